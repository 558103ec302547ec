// LiveRunDriver: the library's side of bench/peers/live-run.sh.
//
//   LiveRunDriver A B    the two files as the texts of a diff controller (one couple, one
//                        association over both whole files, the automatic demand over A),
//                        run synchronously until no work remains with the positional
//                        matcher; prints the number of bytes of A its changes cover (the
//                        differing bytes when A and B have the same length)
#include "tests/support/LivePass.h"
#include "tests/support/PositionalComparison.h"

#include <cstdio>
#include <wx/init.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: LiveRunDriver A B\n");
        return 1;
    }
    vindle_test::FileText a(argv[1]), b(argv[2]);
    if (!a.text || !b.text)
        return 2;
    wxInitializer wx; // the pool's threads
    unsigned long long covered = 0;
    {
        vindle_test::LiveComparison controller(a.text, a.length, b.text, b.length,
                                               vindle_test::positional_code);
        if (!controller.run_until_satisfied())
            return 3;
        for (const auto& change : controller.pair_changes())
            covered += change.end[0] - change.start[0];
    }
    std::printf("%llu\n", covered);
    return 0;
}
