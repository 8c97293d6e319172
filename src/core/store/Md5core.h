// MD5, which digests the book's password.
#pragma once

#include <cstdint>
#include <string>

// MD5 (RFC 1321) in the form of its reference design.
class CMd5
{
public:
    void Init();
    void Update(const unsigned char* input, uint32_t length);
    void Final();

    uint32_t m_state[4];
    uint32_t m_count[2];
    unsigned char m_buffer[64];
    unsigned char m_digest[16];

private:
    void Transform(const unsigned char block[64]);
    static void Encode(unsigned char* output, const uint32_t* input, uint32_t length);
    static void Decode(uint32_t* output, const unsigned char* input, uint32_t length);
};

// The 16 digest bytes as 32 lowercase hexadecimal characters.
std::string Md5DigestToHex(const unsigned char digest[16]);

// Digest text of the bytes of `text`.
std::string Md5OfString(const std::string& text);
