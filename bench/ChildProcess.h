// Measuring in fresh processes: forked children, and whole programs watched from outside.
#pragma once

// Measuring in fresh processes, so that every measurement is a first run on a
// fresh heap with a peak memory of its own: work run in a child forked from a
// lean parent, and whole programs started and watched from outside.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

struct Measure
{
    double seconds = 0;
    double peakMiB = 0;
    std::uint64_t check = 0; // what the work answered, to compare with its peer's
};

// A value of /proc/<pid>/status in KiB ("VmRSS:", "VmHWM:"), 0 when absent.
inline long StatusKiB(const std::string& pid, const char* key)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return 0;
}

// Runs `setUp` and then the measured `work` in a child process. The peak is
// the growth of the child's peak resident set over its size just before the
// work; `work` may return a number to compare with its peer's.
template <class SetUp, class Work>
bool InChild(SetUp setUp, Work work, Measure& measure)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        auto state = setUp();
        // Start the peak resident set afresh at the current size.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long baseKiB = StatusKiB("self", "VmRSS:");
        Measure result;
        const auto start = std::chrono::steady_clock::now();
        if constexpr (std::is_void_v<decltype(work(state))>)
            work(state);
        else
            result.check = static_cast<std::uint64_t>(work(state));
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peakMiB = static_cast<double>(StatusKiB("self", "VmHWM:") - baseKiB) / 1024.0;
        const bool sent = ::write(pipeEnds[1], &result, sizeof result) == sizeof result;
        ::_exit(sent ? 0 : 1); // whatever the child made goes with it, unfreed
    }
    ::close(pipeEnds[1]);
    const bool received = child > 0 && ::read(pipeEnds[0], &measure, sizeof measure) == sizeof measure;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A whole program to run: its path, arguments, added environment ("NAME=value")
// and the file its standard input reads (none: /dev/null).
struct Program
{
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string input = "/dev/null";
    std::string output = "/dev/null"; // standard output and error
};

// A started program, watched from outside: its peak resident set is read
// from /proc while it runs, once it is the program (its name has changed from
// this process's).
class RunningProgram
{
public:
    explicit RunningProgram(const Program& program)
        : m_name(program.path.substr(program.path.rfind('/') + 1).substr(0, 15))
    {
        // Everything the child needs is made before the fork.
        std::vector<char*> argv {const_cast<char*>(program.path.c_str())};
        for (const std::string& argument : program.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : program.environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        for (char** variable = environ; *variable; ++variable)
            envp.push_back(*variable);
        envp.push_back(nullptr);
        const int in = ::open(program.input.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(program.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        m_start = std::chrono::steady_clock::now();
        m_pid = ::fork();
        if (m_pid == 0) {
            if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0
                || ::dup2(out, STDERR_FILENO) < 0)
                ::_exit(127);
            ::execve(program.path.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in);
        ::close(out);
    }

    ~RunningProgram()
    {
        if (!m_bEnded) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_pid; }
    double seconds() const { return std::chrono::duration<double>(m_end - m_start).count(); }
    double peakMiB() const { return static_cast<double>(m_peakKiB) / 1024.0; }

    // Notes the time and the peak so far; false once the program has ended.
    bool Watch()
    {
        if (m_bEnded)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_bEnded = true;
            m_bSucceeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            m_end = std::chrono::steady_clock::now();
            return false;
        }
        m_end = std::chrono::steady_clock::now();
        std::ifstream comm("/proc/" + std::to_string(m_pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == m_name)
            m_peakKiB = std::max(m_peakKiB, StatusKiB(std::to_string(m_pid), "VmHWM:"));
        return true;
    }

    // Watches the program to its end; whether it ended with exit code 0.
    bool Finish()
    {
        while (Watch())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_bSucceeded;
    }

    // Ends the program at once (nothing it holds is saved), its time and
    // peak taken now.
    void Kill()
    {
        Watch();
        const auto end = m_end;
        ::kill(m_pid, SIGKILL);
        Wait();
        m_end = end;
    }

private:
    void Wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_bEnded = true;
    }

    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_end;
    pid_t m_pid = -1;
    long m_peakKiB = 0;
    bool m_bEnded = false;
    bool m_bSucceeded = false;
};

// For the helper programs that are measured from outside: their own peak
// resident set, printed last as "peak_kib N".
inline void PrintPeak()
{
    std::printf("peak_kib %ld\n", StatusKiB("self", "VmHWM:"));
}

// The peak that a helper program printed into `outputFile`, in MiB; 0 when
// it printed none.
inline double PrintedPeakMiB(const std::string& outputFile)
{
    std::ifstream output(outputFile);
    std::string word;
    long kib = 0;
    while (output >> word)
        if (word == "peak_kib")
            output >> kib;
    return static_cast<double>(kib) / 1024.0;
}
