// The user-dirs settings reader (fnParseUserDirsEntry).
// Input: the text of a "user-dirs.dirs" file (UTF-8; other bytes make an empty text).
// Checks: never throws; a found value holds no line end; a value not found leaves the
// destination unchanged.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/services/NQUserDirs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vindle_fuzz::check;
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    wxString value = "unchanged";
    const bool found = fnParseUserDirsEntry(text, "XDG_DESKTOP_DIR", "/home/u", value);
    if (found)
        check(value.Find('\n') == wxNOT_FOUND, "a value holds no line end");
    else
        check(value == "unchanged", "a missing key leaves the value");
    return 0;
}
