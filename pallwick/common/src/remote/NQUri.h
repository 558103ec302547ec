// NQUri: the program's URI value, a wxURI whose components are set from the program's
// texts with their presence flags kept; percent-decoding of path texts.
//
// Stand-in: the components, their setters and readers and `unescape` only; the remote
// file systems complete it (hash, equality, escape, XML form, protected password).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>
#include <wx/uri.h>

// A value: copied and destroyed with its holder, used by one thread at a time. Texts are
// stored as given: nothing is percent-encoded or decoded on the way.
class NQUri : public wxURI
{
public:
    // Presence bits of the components (wxURI's field bits).
    static constexpr std::uint32_t has_scheme = wxURI_SCHEME;
    static constexpr std::uint32_t has_user_info = wxURI_USERINFO;
    static constexpr std::uint32_t has_server = wxURI_SERVER;
    static constexpr std::uint32_t has_port = wxURI_PORT;
    static constexpr std::uint32_t has_path = wxURI_PATH;
    static constexpr std::uint32_t has_query = wxURI_QUERY;
    static constexpr std::uint32_t has_fragment = wxURI_FRAGMENT;

    NQUri() = default;
    // Parsed by wxURI's generic syntax; what the parser managed to fill stays.
    explicit NQUri(const ZubDescStr& text);

    // The component becomes the text; its flag is set for a non-empty text, else cleared.
    void set_scheme(const ZubDescStr& text);
    void set_server(const ZubDescStr& text);
    void set_path(const ZubDescStr& text);
    void set_query(const ZubDescStr& text);
    void set_fragment(const ZubDescStr& text);
    // User info := user ":" password (the ":" always there); flagged when either part is
    // non-empty.
    void set_user_info(const ZubDescStr& user, const ZubDescStr& password);
    // The port text becomes the unsigned decimal number; the flag is always set.
    void set_port(std::uint32_t port);

    std::uint32_t present() const { return std::uint32_t(m_fields); }
    // The components as UTF-8 texts.
    ZubDescStr scheme() const;
    ZubDescStr server() const;
    ZubDescStr port() const;
    ZubDescStr path() const;
    ZubDescStr query() const;
    ZubDescStr fragment() const;
    // The user info before its first ':' (all of it without one), and after it (empty
    // without one).
    ZubDescStr user() const;
    ZubDescStr password() const;

    // The text with its "%XX" escapes (either case) decoded as bytes; a "%" not followed by
    // two hexadecimal digits stays. Bytes that are not valid UTF-8 are read as Windows-1252.
    // Always valid UTF-8.
    static ZubDescStr unescape(const ZubDescStr& text);

private:
    void set_component(wxString& component, std::uint32_t bit, const ZubDescStr& text);
};
