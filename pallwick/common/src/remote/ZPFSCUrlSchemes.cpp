// The scheme table and the authentication kinds.
#include "pallwick/common/src/remote/ZPFSCUrlSchemes.h"

#include "Zub/zublib/xml/XMLite.h"

#include <cstring>
#include <string>

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The rows, made once; lookups take the first match in this order.
const SSchemeDescription* scheme_rows()
{
    static const SSchemeDescription rows[] = {
        {ezpcurl_ftp, ezpcurl_security_none, ascii("ftp"), ascii("FTP"), 21},
        {ezpcurl_ftp, ezpcurl_security_ssl, ascii("ftps"), ascii("FTP (over SSL)"), 990},
        {ezpcurl_http, ezpcurl_security_none, ascii("http"), ascii("HTTP"), 80},
        {ezpcurl_http, ezpcurl_security_ssl, ascii("https"), ascii("HTTPS"), 443},
        {ezpcurl_sftp, ezpcurl_security_none, ascii("sftp"), ascii("Secure FTP (SSH)"), 22},
    };
    return rows;
}
constexpr std::uint32_t scheme_row_count = 5;

ZubError no_such_scheme()
{
    ZubError::clear_thread_description();
    return ZubError(1064);
}

const char* const kind_names[] = {"anonymous", "password", "private-key", "agent"};

ZubDescStr format_kind(int value)
{
    return fnZPCUrlAuthenticationKind_to_name(value);
}

static_assert(sizeof(EZPCUrlAuthenticationKind) == sizeof(int));

RuntimeError set_kind(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    return ZubInterpreter::set_enum_by_name(stack, *static_cast<int*>(field), value,
                                            fnZPCUrlAuthenticationKind_parse);
}

RuntimeError get_kind(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                      EZubVariantType, void*, const ZubDescStr&)
{
    return ZubInterpreter::get_enum_name(stack, *static_cast<const int*>(field), value,
                                         format_kind);
}
} // namespace

const ZubInterpreter::SNativeTypeDesc native_type_authentication_kind = {
    set_kind, get_kind, nullptr, nullptr, 0, false};

const SSchemeDescription* fnGetSchemeDescriptions(std::uint32_t& count)
{
    count = scheme_row_count;
    return scheme_rows();
}

ZubError fnGetSchemeDescription(EZPCUrlScheme protocol, std::int32_t security,
                                SSchemeDescription& out, bool match_security)
{
    const SSchemeDescription* rows = scheme_rows();
    for (int pass = match_security ? 0 : 1; pass < 2; ++pass)
        for (std::uint32_t i = 0; i < scheme_row_count; ++i)
            if (rows[i].protocol == protocol && (pass == 1 || rows[i].security == security))
            {
                out = rows[i];
                return ZubError(0);
            }
    return no_such_scheme();
}

ZubError fnGetSchemeDescriptionByScheme(const ZubDescStr& scheme, SSchemeDescription& out)
{
    const std::string wanted = XMLite::utf8_string(scheme);
    const SSchemeDescription* rows = scheme_rows();
    for (std::uint32_t i = 0; i < scheme_row_count; ++i)
        if (XMLite::utf8_string(rows[i].scheme) == wanted)
        {
            out = rows[i];
            return ZubError(0);
        }
    return no_such_scheme();
}

void fnGetSchemesChoiceLines(CZUBList<SControlWithItemLine>& lines)
{
    const SSchemeDescription* rows = scheme_rows();
    for (std::uint32_t i = 0; i < scheme_row_count; ++i)
    {
        SControlWithItemLine line;
        line.text = rows[i].label.to_wx();
        line.client_data = const_cast<SSchemeDescription*>(&rows[i]);
        lines.AddTail(line);
    }
}

bool fnZPCUrlAuthenticationKind_from_name(const ZubDescStr& name, EZPCUrlAuthenticationKind& kind)
{
    const std::string text = XMLite::utf8_string(name);
    for (int i = 0; i < 4; ++i)
        if (text == kind_names[i])
        {
            kind = EZPCUrlAuthenticationKind(i);
            return true;
        }
    return false;
}

bool fnZPCUrlAuthenticationKind_parse(const ZubDescStr& name, int& value)
{
    EZPCUrlAuthenticationKind kind = ezpcurl_auth_anonymous;
    if (!fnZPCUrlAuthenticationKind_from_name(name, kind))
        return false;
    value = kind;
    return true;
}

ZubDescStr fnZPCUrlAuthenticationKind_to_name(std::int32_t kind)
{
    return ascii(kind_names[kind >= 0 && kind < 4 ? kind : 0]);
}
