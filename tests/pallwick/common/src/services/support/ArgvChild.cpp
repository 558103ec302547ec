// Test child of the launcher tests: writes each argument after the program name to standard
// output followed by a NUL byte, and its whole command line (the arguments joined by blanks)
// as one line on standard error. Exits with 0.
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        std::fputs(argv[i], stdout);
        std::fputc('\0', stdout);
    }
    for (int i = 0; i < argc; ++i)
    {
        if (i != 0)
            std::fputc(' ', stderr);
        std::fputs(argv[i], stderr);
    }
    std::fputc('\n', stderr);
    return 0;
}
