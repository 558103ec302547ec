// The conflict-file loader over arbitrary text: every marker scheme, and the side-file scheme
// over names taken from the lines. A run found gives a result side last, and every side's
// lines come from the input.
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/app/NQConflictFileLoader.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& scheme : NQConflictFileLoader::markers_schemes())
    {
        std::vector<SConflictSideFile> sides;
        if (NQConflictFileLoader::load_markers("f.txt", text, scheme, sides))
        {
            if (sides.empty() || sides.back().role != 3)
                std::abort();
            for (const auto& side : sides)
                for (const auto& line : side.lines)
                    if (text.find(line) == std::string::npos)
                        std::abort();
        }
    }
    std::vector<std::string> names;
    for (const std::string& line : NQConflictFileLoader::split_lines(text))
        names.push_back(line.substr(0, line.find_first_of("\r\n")));
    if (!names.empty())
    {
        std::vector<SConflictSideFile> sides;
        (void)NQConflictFileLoader::load_side_files(names.front(), names,
                                                    NQConflictFileLoader::side_files_schemes()[0],
                                                    sides);
    }
    return 0;
}
