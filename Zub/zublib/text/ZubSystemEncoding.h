// ZubSystemEncoding: the encodings the platform implies: of file names, of 8-bit texts
// without other information, and of the user's locale.
#pragma once

#include "Zub/zublib/text/EEncoding.h"

// Static functions only, on any thread; none throws. The platform class ZubSystem is
// meant to offer them as its own (by deriving from this class).
class ZubSystemEncoding
{
public:
    // 65001: file names and strings passed to system calls are UTF-8.
    static EEncoding get_filesystem_encoding() { return ZubEnc::utf8; }

    // 1252: the default single-byte encoding, what an 8-bit text without other
    // information is taken to be.
    static EEncoding get_ansi_encoding() { return ZubEnc::windows_1252; }

    // The codeset of the environment's LC_CTYPE locale (read with newlocale and
    // nl_langinfo_l, leaving the process locale alone) parsed as an encoding name; 65001
    // when the locale cannot be loaded or its codeset has no known name. Computed on the
    // first call and cached for the life of the process in an atomic; two threads that
    // race on the first call compute and store the same value.
    static EEncoding get_locale_encoding();
};
