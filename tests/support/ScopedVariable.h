// An environment variable set for the life of an object, then restored; and the C
// library's time zone switched for a scope.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vindle_test
{
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// TZ set to `zone` and reread; the test processes' UTC afterwards.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone) : m_variable("TZ", zone) { tzset(); }
    ~ScopedTimeZone()
    {
        ::setenv("TZ", "UTC", 1);
        tzset();
    }

private:
    ScopedVariable m_variable;
};
} // namespace vindle_test
