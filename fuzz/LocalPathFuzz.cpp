// Local paths (FileSystemDataCollector::handles_url and the composition of steps onto a
// local URL): texts that users type and that files and command lines hold.
// Input: everything up to the first newline = the URL text; the rest = the steps composed
// onto the URL it gives (or onto "/base" when it gives none).
// Checks: recognition never throws and takes every non-empty text; a "%" in the text stays
// in the path (no decoding); composition gives 0 or 1042 and nothing else; a composed path
// of an absolute one is absolute, has no empty, "." or ".." step and no trailing "/" but the
// root, and steps without ".." stay inside a URL whose path has no empty or dot step.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <algorithm>
#include <string>

using vindle_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::string text(input.take_until('\n'));
    const std::string steps(input.rest());
    FileSystemDataCollector& fs = fnGetLocalFileSystemCollector();

    ZubError error;
    ZPUrlPtr url;
    const ZubDescStr typed = vindle_fuzz::text_of(text, ZubEnc::utf8);
    const bool handled = fs.handles_url(typed, IZPDCVFSUrl::SFlags(), error, &url, nullptr);
    check(handled == !text.empty(), "every non-empty text is a local path");
    check(!handled || url, "a handled text gives a URL");
    if (url)
    {
        const std::string path = vindle_fuzz::bytes_of(url->get_path());
        const auto percents = [](const std::string& s) {
            return std::count(s.begin(), s.end(), '%');
        };
        // Only the scheme and "." or ".." steps of a relative text are dropped, never a "%".
        if (!text.empty() && text[0] == '/')
            check(percents(path) == percents(text) ||
                      text.find("/.") != std::string::npos || text.find("//") != std::string::npos,
                  "no %XX decoding");
    }
    else
        url = ZPUrlPtr(new IZPFileSystemDCUrl(vindle_fuzz::text_of("/base", ZubEnc::utf8)));

    ZPUrlPtr composed;
    const int code = fs.append_path(*url, vindle_fuzz::text_of(steps, ZubEnc::utf8), composed);
    check(code == 0 || code == 1042, "composition succeeds or goes above the root", code);
    const std::string base = vindle_fuzz::bytes_of(url->get_path());
    if (code == 0 && !base.empty() && base[0] == '/')
    {
        const std::string path = vindle_fuzz::bytes_of(composed->get_path());
        check(!path.empty() && path[0] == '/', "an absolute path stays absolute");
        check(path == "/" || path.back() != '/', "no trailing separator");
        check(path.find("//") == std::string::npos, "no empty step");
        const std::string walled = path + "/";
        check(walled.find("/./") == std::string::npos && walled.find("/../") == std::string::npos,
              "no dot steps");
        // An absolute text is kept as typed: its own empty and dot steps go only when composed.
        const std::string walled_base = base + "/";
        const bool normal_base = base == "/" || (walled_base.find("//") == std::string::npos &&
                                                 walled_base.find("/./") == std::string::npos &&
                                                 walled_base.find("/../") == std::string::npos);
        if (steps.find("..") == std::string::npos && normal_base)
            check(url->contains(*composed, true), "steps without .. stay inside");
    }
    return 0;
}
