// ScopedConsole: feeds a text to descriptor 0 and collects what reaches descriptor 2, for
// the tests of interfaces that talk on the console.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace vindle_test
{

// Both descriptors are pipes until `finish` (or the destructor) puts the saved ones back.
// The input is written and its pipe closed at once, so a reader meets end of input after
// it; input and output must each fit in a pipe (64 KiB).
class ScopedConsole
{
public:
    explicit ScopedConsole(const std::string& input)
    {
        std::fflush(stderr);
        int in[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (::pipe(in) != 0 || ::pipe(err) != 0)
            return;
        (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
        m_saved_in = ::dup(STDIN_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        m_saved_err = ::dup(STDERR_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[1]);
        m_err_read = err[0];
    }
    ~ScopedConsole() { finish(); }
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;

    // What is left unread of the input; the console stays redirected.
    std::string unread_input()
    {
        std::string rest;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            rest.append(buffer, std::size_t(got));
        return rest;
    }

    // Restores both descriptors and returns everything written to descriptor 2 (once; later
    // calls return what the first one did).
    const std::string& finish()
    {
        if (m_err_read < 0)
            return m_output;
        std::fflush(stderr);
        ::dup2(m_saved_err, STDERR_FILENO);
        ::close(m_saved_err);
        ::dup2(m_saved_in, STDIN_FILENO);
        ::close(m_saved_in);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_err_read, buffer, sizeof buffer)) > 0)
            m_output.append(buffer, std::size_t(got));
        ::close(m_err_read);
        m_err_read = -1;
        return m_output;
    }

private:
    int m_saved_in = -1;
    int m_saved_err = -1;
    int m_err_read = -1;
    std::string m_output;
};

} // namespace vindle_test
