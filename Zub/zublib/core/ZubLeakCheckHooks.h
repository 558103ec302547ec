#pragma once
// Leak-checker settings of a program built with AddressSanitizer; nothing otherwise.
// Include in exactly one source file of each executable (the one holding main).
//
// - Leaks inside the desktop libraries (allocated once by GTK's start-up and never freed)
//   are suppressed; leaks in our own code are still reported.
// - The leak check is off in a process being traced (strace, a debugger): it cannot run
//   under ptrace and would end the traced program with a failure of its own.

#if defined(__SANITIZE_ADDRESS__)
#define ZUB_LEAK_CHECK_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUB_LEAK_CHECK_HOOKS 1
#endif
#endif

#ifdef ZUB_LEAK_CHECK_HOOKS
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk-1.0.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libatspi.so\n";
}

extern "C" int __lsan_is_turned_off()
{
    // "TracerPid:\t<pid>" in /proc/self/status; only raw system calls at this point.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    buffer[got] = '\0';
    const char* field = std::strstr(buffer, "TracerPid:");
    if (field == nullptr)
        return 0;
    field += std::strlen("TracerPid:");
    while (*field == ' ' || *field == '\t')
        ++field;
    return *field >= '1' && *field <= '9' ? 1 : 0;
}
#endif
