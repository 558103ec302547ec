// The URI value's setters, readers and percent-decoding.
#include "pallwick/common/src/remote/NQUri.h"

#include "Zub/zublib/text/ZubStringTools.h"

#include <string>

namespace
{
ZubDescStr text_of(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return ZubDescStr(bytes.data(), bytes.length(), ZubEnc::utf8);
}

std::string utf8_bytes(const ZubDescStr& text)
{
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}
} // namespace

NQUri::NQUri(const ZubDescStr& text)
{
    Create(text.to_wx());
}

void NQUri::set_component(wxString& component, std::uint32_t bit, const ZubDescStr& text)
{
    component = text.to_wx();
    if (component.empty())
        m_fields &= ~std::size_t(bit);
    else
        m_fields |= bit;
}

void NQUri::set_scheme(const ZubDescStr& text)
{
    set_component(m_scheme, has_scheme, text);
}

void NQUri::set_server(const ZubDescStr& text)
{
    set_component(m_server, has_server, text);
}

void NQUri::set_path(const ZubDescStr& text)
{
    set_component(m_path, has_path, text);
}

void NQUri::set_query(const ZubDescStr& text)
{
    set_component(m_query, has_query, text);
}

void NQUri::set_fragment(const ZubDescStr& text)
{
    set_component(m_fragment, has_fragment, text);
}

void NQUri::set_user_info(const ZubDescStr& user, const ZubDescStr& password)
{
    const wxString name = user.to_wx();
    const wxString secret = password.to_wx();
    m_userinfo = name + ":" + secret;
    if (name.empty() && secret.empty())
        m_fields &= ~std::size_t(has_user_info);
    else
        m_fields |= has_user_info;
}

void NQUri::set_port(std::uint32_t port)
{
    m_port = wxString::Format("%u", unsigned(port));
    m_fields |= has_port;
}

ZubDescStr NQUri::scheme() const
{
    return text_of(m_scheme);
}

ZubDescStr NQUri::server() const
{
    return text_of(m_server);
}

ZubDescStr NQUri::port() const
{
    return text_of(m_port);
}

ZubDescStr NQUri::path() const
{
    return text_of(m_path);
}

ZubDescStr NQUri::query() const
{
    return text_of(m_query);
}

ZubDescStr NQUri::fragment() const
{
    return text_of(m_fragment);
}

ZubDescStr NQUri::user() const
{
    const int colon = m_userinfo.Find(':');
    return text_of(colon == wxNOT_FOUND ? m_userinfo : m_userinfo.Left(std::size_t(colon)));
}

ZubDescStr NQUri::password() const
{
    const int colon = m_userinfo.Find(':');
    return text_of(colon == wxNOT_FOUND ? wxString() : m_userinfo.Mid(std::size_t(colon) + 1));
}

ZubDescStr NQUri::unescape(const ZubDescStr& text)
{
    // "%" and hexadecimal digits are ASCII: walking the UTF-8 form's bytes meets them where
    // a walk of the characters would.
    const std::string input = utf8_bytes(text);
    std::string bytes;
    bytes.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        if (input[i] == '%' && i + 2 < input.size())
        {
            const int high = hex_value(static_cast<unsigned char>(input[i + 1]));
            const int low = hex_value(static_cast<unsigned char>(input[i + 2]));
            if (high >= 0 && low >= 0)
            {
                bytes.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(input[i]);
    }
    if (bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty())
        return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::windows_1252)
        .converted(ZubEnc::utf8, false);
}
