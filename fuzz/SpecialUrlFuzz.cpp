// Memory URL texts (ZPSpecialFsPlugin::handles_url): texts that users type and that command
// lines and scripts hold.
// Input: the whole text.
// Checks: recognition never throws and takes exactly the texts that begin with "memory://";
// the name is the rest unchanged (the browser path gives the text back) or, for an empty
// rest, 32 upper-case hexadecimal digits; a URL equals its clone and contains only itself.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"

#include <string>

using vindle_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::string text(input.rest());
    ZPSpecialFsPlugin& fs = fnGetSpecialFsPlugin();

    ZubError error;
    ZPUrlPtr url;
    const bool handled = fs.handles_url(vindle_fuzz::text_of(text, ZubEnc::utf8),
                                        IZPDCVFSUrl::SFlags(7), error, &url, nullptr);
    const bool memory = text.rfind("memory://", 0) == 0;
    check(handled == memory, "exactly the memory texts");
    check(handled == bool(url), "a handled text gives a URL");
    if (!url)
        return 0;
    check(url->get_flags() == IZPDCVFSUrl::auto_delete, "only auto_delete is carried over");
    const std::string name = vindle_fuzz::bytes_of(url->get_path());
    if (text.size() == 9)
        check(name.size() == 32 && name.find_first_not_of("0123456789ABCDEF") == std::string::npos,
              "a drawn name");
    else
        check(vindle_fuzz::bytes_of(url->get_browser_path()) == text, "the name unchanged");
    const ZPUrlPtr copy = url->clone();
    check(copy->compare_values(*url) && copy->hash() == url->hash(), "a clone is equal");
    check(url->contains(*copy, true) && !url->contains(*copy, false), "contains only itself");
    return 0;
}
