// Helpers shared by the option processing files: reading options of the parsed command line
// and the refusals of the command line (ZubError 1023 with a translated message).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <wx/cmdline.h>

namespace ZPVindleOptionSupport
{
inline ZubDescStr text_of(const char* s)
{
    return ZubDescStr(s, ZUB_STR_END, ZubEnc::utf8);
}

// The message is translated in the application's catalogue; "$0" and "$1" take the texts.
inline ZubError refuse(const char* message)
{
    return ZubError(1023, zub_translate(message, "nordtafel-pallwick-vindle"));
}
inline ZubError refuse(const char* message, const ZubDescStr& p0)
{
    return ZubError(1023, zub_translate(message, "nordtafel-pallwick-vindle"), p0);
}
inline ZubError refuse(const char* message, const ZubDescStr& p0, const ZubDescStr& p1)
{
    return ZubError(1023, zub_translate(message, "nordtafel-pallwick-vindle"), p0, p1);
}

inline bool found(wxCmdLineParser& parser, const char* name)
{
    return parser.Found(name);
}
// The option's value (UTF-8 of the parser's text) when given.
inline bool found(wxCmdLineParser& parser, const char* name, ZubDescStr& value)
{
    wxString text;
    if (!parser.Found(name, &text))
        return false;
    value = ZubDescStr(text);
    return true;
}
} // namespace ZPVindleOptionSupport
