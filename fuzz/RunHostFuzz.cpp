// The silent pre-parse of the program's command line that chooses the run host
// (fnChooseRunHost) over the option table.
// Input: the arguments, separated by NUL bytes; the first byte's bit 0 says whether a display
// is available.
// Checks: nothing is printed (the previous message output is back afterwards), and the
// choice never depends on a display unless "--sip" is among the arguments.
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"

#include <wx/msgout.h>

#include <string>
#include <vector>

namespace
{
using vindle_fuzz::check;

// Records whether anything reached the message output.
class FlagOutput : public wxMessageOutput
{
public:
    bool used = false;

protected:
    void Output(const wxString&) override { used = true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const bool display = input.flag();
    std::vector<std::string> args{"vindle"};
    bool sip = false;
    while (!input.at_end() && args.size() < 64) {
        args.emplace_back(input.take_until('\0'));
        sip = sip || args.back() == "--sip";
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    FlagOutput flag;
    wxMessageOutput* previous = wxMessageOutput::Set(&flag);
    const ERunHost with = fnChooseRunHost(int(args.size()), argv.data(), display);
    const ERunHost without = fnChooseRunHost(int(args.size()), argv.data(), !display);
    check(wxMessageOutput::Set(previous) == &flag, "the pre-parse gives the output back");
    check(!flag.used, "the pre-parse prints nothing");
    check(sip || with == without, "only --sip depends on a display");
    return 0;
}
