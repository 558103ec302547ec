// The URI value's components, text forms, hash and equality, and percent-encoding.
#include "pallwick/common/src/remote/NQUri.h"

#include "Zub/zublib/text/ZubStringTools.h"

#include <cstring>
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

// A component percent-decoded, for the decoded text form.
wxString decoded_component(const wxString& component)
{
    return NQUri::unescape(text_of(component)).to_wx();
}
} // namespace

NQUri::NQUri(const ZubDescStr& text)
{
    Create(text.to_wx());
}

NQUri::NQUri(const ZubDescStr& scheme, const ZubDescStr& user, const ZubDescStr& password,
             const ZubDescStr& server, std::uint32_t port, const ZubDescStr& path,
             const ZubDescStr& query, const ZubDescStr& fragment)
{
    set_scheme(scheme);
    set_user_info(user, password);
    set_server(server);
    set_port(port);
    set_path(path);
    set_query(query);
    set_fragment(fragment);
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

void NQUri::clear_user_info()
{
    if (HasUserInfo())
        set_user_info(ZubDescStr(), ZubDescStr());
}

void NQUri::clear_password()
{
    if (HasUserInfo())
        set_user_info(user(), ZubDescStr());
}

bool NQUri::has_password() const
{
    if (!HasUserInfo())
        return false;
    const int colon = m_userinfo.Find(':');
    return colon != wxNOT_FOUND && std::size_t(colon) + 1 < m_userinfo.length();
}

void NQUri::clear_path_query_fragment()
{
    set_path(ZubDescStr());
    set_query(ZubDescStr());
    set_fragment(ZubDescStr());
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

ZubDescStr NQUri::user_info() const
{
    return text_of(m_userinfo);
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

ZubDescStr NQUri::text(bool decoded) const
{
    return text_of(DoBuildURI(decoded ? &decoded_component : &wxURI::Nothing));
}

ZubDescStr NQUri::text_without_password(bool decoded) const
{
    NQUri copy(*this);
    copy.clear_password();
    return copy.text(decoded);
}

ZubDescStr NQUri::text_without_credentials(bool decoded) const
{
    NQUri copy(*this);
    copy.clear_user_info();
    return copy.text(decoded);
}

std::array<const wxString*, 7> NQUri::components() const
{
    return {&m_scheme, &m_userinfo, &m_server, &m_port, &m_path, &m_query, &m_fragment};
}

std::uint32_t NQUri::hash(std::uint32_t mask) const
{
    const std::uint32_t selected = mask & present();
    const auto texts = components();
    std::uint32_t result = selected;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (selected & (1u << i))
            result ^= text_of(*texts[i]).hash();
    return result;
}

bool NQUri::is_equal(const NQUri& other, std::uint32_t mask) const
{
    if ((present() ^ other.present()) & mask)
        return false;
    const auto mine = components();
    const auto theirs = other.components();
    for (std::size_t i = 0; i < mine.size(); ++i)
        if ((mask & (1u << i)) && *mine[i] != *theirs[i])
            return false;
    return true;
}

ZubDescStr NQUri::escape(const ZubDescStr& text, bool escape_spaces, bool escape_non_ascii,
                         bool escape_slashes)
{
    return url_escape(text, escape_spaces, escape_non_ascii, escape_slashes);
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

ZubDescStr NQUri::escape_only(const ZubDescStr& text, const char* special)
{
    static const char digits[] = "0123456789ABCDEF";
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    const char* data = reinterpret_cast<const char*>(utf8.get_data());
    std::string out;
    for (std::size_t i = 0; i < utf8.get_byte_length(); ++i)
    {
        const char c = data[i];
        if (c != '\0' && std::strchr(special, c) != nullptr)
        {
            out += '%';
            out += digits[(unsigned char)c >> 4];
            out += digits[(unsigned char)c & 15];
        }
        else
            out += c;
    }
    return ZubDescStr(out.data(), out.size(), ZubEnc::utf8);
}

ZubDescStr NQUri::text_for_users(bool with_user) const
{
    NQUri uri(*this);
    uri.set_path(escape_only(path(), "%#?"));
    if (!with_user || !(uri.present() & has_user_info))
        return uri.text_without_credentials(false);
    const ZubDescStr escaped_user = escape_only(user(), "%@:/?#");
    uri.set_user_info(escaped_user, ZubDescStr());
    // The joined user information keeps its ":" before the empty password; it goes.
    const ZubDescStr joined = uri.text_without_password(false).converted(ZubEnc::utf8, false);
    std::string text(reinterpret_cast<const char*>(joined.get_data()), joined.get_byte_length());
    const ZubDescStr user_utf8 = escaped_user.converted(ZubEnc::utf8, false);
    const std::string held =
        std::string(reinterpret_cast<const char*>(user_utf8.get_data()), user_utf8.get_byte_length())
        + ":@";
    const std::size_t at = text.find(held);
    if (at != std::string::npos)
        text.erase(at + held.size() - 2, 1);
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}
