// Stream buffers with the data file's CR LF line ends, for Boost's text archives.
#pragma once

// Stream buffers that store each LF of a data file as CR LF and read CR LF
// back as LF, the way a text-mode stream does, through one reused buffer:
// what Boost's text archives read and write data files through.

#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <string>
#include <string_view>
#include <unistd.h>

// Reads the file with CR LF turned into LF, the way a text-mode stream does,
// through one reused buffer.
class CrLfReadBuffer : public std::streambuf
{
public:
    explicit CrLfReadBuffer(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY))
    { }
    ~CrLfReadBuffer() override { ::close(m_fd); }

protected:
    int_type underflow() override
    {
        for (;;) {
            const std::size_t start = m_heldCR ? 1 : 0;
            m_buffer[0] = '\r';
            const ssize_t got = ::read(m_fd, m_buffer + start, sizeof m_buffer - start);
            m_heldCR = false;
            if (got <= 0) {
                if (start == 0)
                    return traits_type::eof();
                setg(m_buffer, m_buffer, m_buffer + 1);
                return '\r';
            }
            std::size_t size = start + static_cast<std::size_t>(got);
            m_heldCR = m_buffer[size - 1] == '\r';
            size -= m_heldCR ? 1 : 0;
            char* end = m_buffer;
            for (std::size_t in = 0; in < size;) {
                const void* cr = std::memchr(m_buffer + in, '\r', size - in);
                const std::size_t stop
                    = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - m_buffer) : size;
                std::memmove(end, m_buffer + in, stop - in);
                end += stop - in;
                in = stop;
                if (in < size) {
                    const bool pair = in + 1 < size && m_buffer[in + 1] == '\n';
                    *end++ = pair ? '\n' : '\r';
                    in += pair ? 2 : 1;
                }
            }
            if (end != m_buffer) {
                setg(m_buffer, m_buffer, end);
                return traits_type::to_int_type(m_buffer[0]);
            }
        }
    }

private:
    int m_fd;
    bool m_heldCR = false;
    char m_buffer[1 << 16];
};

// Writes the file with every LF stored as CR LF, through one reused buffer.
class CrLfWriteBuffer : public std::streambuf
{
public:
    explicit CrLfWriteBuffer(const std::string& path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644))
    {
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }
    ~CrLfWriteBuffer() override
    {
        sync();
        ::close(m_fd);
    }

protected:
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override
    {
        m_out.clear();
        std::string_view rest(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        while (!rest.empty()) {
            const std::size_t lf = rest.find('\n');
            m_out.append(rest.substr(0, lf));
            if (lf == std::string_view::npos)
                break;
            m_out += "\r\n";
            rest.remove_prefix(lf + 1);
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return ::write(m_fd, m_out.data(), m_out.size()) == static_cast<ssize_t>(m_out.size()) ? 0 : -1;
    }

private:
    int m_fd;
    std::string m_out;
    char m_buffer[1 << 16];
};
