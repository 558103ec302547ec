// NQUri: the program's URI value, a wxURI whose components are set from the program's
// texts with their presence flags kept; hash and equality over chosen components,
// percent-encoding and decoding, the text forms, the XML form and the protected form of
// stored passwords.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <array>
#include <cstdint>
#include <wx/uri.h>

// A value: copied and destroyed with its holder, used by one thread at a time. Texts are
// stored as given: nothing is percent-encoded or decoded on the way.
class NQUri : public wxURI
{
public:
    using Element = XmlSerializer::Element;

    // Presence bits of the components (wxURI's field bits), also the mask bits of `hash`
    // and `is_equal`.
    static constexpr std::uint32_t has_scheme = wxURI_SCHEME;
    static constexpr std::uint32_t has_user_info = wxURI_USERINFO;
    static constexpr std::uint32_t has_server = wxURI_SERVER;
    static constexpr std::uint32_t has_port = wxURI_PORT;
    static constexpr std::uint32_t has_path = wxURI_PATH;
    static constexpr std::uint32_t has_query = wxURI_QUERY;
    static constexpr std::uint32_t has_fragment = wxURI_FRAGMENT;
    // Scheme, server and port: what identifies a site.
    static constexpr std::uint32_t site_mask = has_scheme | has_server | has_port;

    // Empty; `save_password` on (after every constructor).
    NQUri() = default;
    // Parsed by wxURI's generic syntax; what the parser managed to fill stays.
    explicit NQUri(const ZubDescStr& text);
    // Empty, then set_scheme, set_user_info, set_server, set_port, set_path, set_query and
    // set_fragment in that order.
    NQUri(const ZubDescStr& scheme, const ZubDescStr& user, const ZubDescStr& password,
          const ZubDescStr& server, std::uint32_t port, const ZubDescStr& path,
          const ZubDescStr& query, const ZubDescStr& fragment);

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

    // A present port in the form the XML keeps: a 32-bit decimal number is written again
    // without leading zeros, any other port text is dropped with its flag.
    void normalize_port();
    // With user info present: set_user_info with two empty texts.
    void clear_user_info();
    // With user info present: set_user_info with the user name and an empty password.
    void clear_password();
    // User info present and its password part non-empty.
    bool has_password() const;
    // Empty path, query and fragment.
    void clear_path_query_fragment();

    std::uint32_t present() const { return std::uint32_t(m_fields); }
    // The components as UTF-8 texts.
    ZubDescStr scheme() const;
    ZubDescStr server() const;
    ZubDescStr port() const;
    ZubDescStr path() const;
    ZubDescStr query() const;
    ZubDescStr fragment() const;
    ZubDescStr user_info() const;
    // The user info before its first ':' (all of it without one), and after it (empty
    // without one).
    ZubDescStr user() const;
    ZubDescStr password() const;

    // The held components joined as wxURI joins them, with each component percent-decoded
    // (`unescape`) or as held. The forms for users carry no password: `text_without_password`
    // keeps the user name, `text_without_credentials` drops the user info.
    ZubDescStr text(bool decoded) const;
    ZubDescStr text_without_password(bool decoded) const;
    ZubDescStr text_without_credentials(bool decoded) const;

    // Starts from the mask's present bits and XORs in the hash of the UTF-8 text of every
    // present component the mask names.
    std::uint32_t hash(std::uint32_t mask) const;
    // False when the present bits differ within the mask, or when a component the mask names
    // has another text (exact, whether present or not).
    bool is_equal(const NQUri& other, std::uint32_t mask) const;

    // The UTF-8 text with every byte "%xx" (lower-case digits) except ASCII letters, digits
    // and "-._$&,:@~"; a space, bytes from 0x80 and "/" and "\" only with their flags.
    static ZubDescStr escape(const ZubDescStr& text, bool escape_spaces, bool escape_non_ascii,
                             bool escape_slashes);
    // The text with its "%XX" escapes (either case) decoded as bytes; a "%" not followed by
    // two hexadecimal digits stays. Bytes that are not valid UTF-8 are read as Windows-1252.
    // Always valid UTF-8.
    static ZubDescStr unescape(const ZubDescStr& text);
    // The UTF-8 text with each byte of `special` written as "%XX" (upper-case digits), all
    // other bytes unchanged.
    static ZubDescStr escape_only(const ZubDescStr& text, const char* special);
    // The text users see and may type again to name the same item: no password; the path's
    // "%", "#" and "?" escaped; with `with_user` the user name with its "%", "@", ":", "/",
    // "?" and "#" escaped, without it no user information.
    ZubDescStr text_for_users(bool with_user) const;

    // The element `name` under parent (empty: parent itself) with the attributes "scheme",
    // "username", "password", "server", "port", "path", "query" and "fragment", each for a
    // present component. "password" only with `save_password` on, a non-empty password and
    // a mode other than report (1); it holds the protected form and marks the serializer as
    // holding a secret. A port that is not a 32-bit decimal number is left out.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const;
    // Reads the attributes in the same order; an absent one leaves its component, an empty
    // "server" is an empty authority (the server stays present). A stored password turns
    // `save_password` on. The first failure (1116 for an absent element,
    // 1024 for a port that is not a number, the password's) stops it; components read
    // before stay set.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent);

    // Whether the XML form carries the password.
    bool save_password = true;

private:
    void set_component(wxString& component, std::uint32_t bit, const ZubDescStr& text);
    // The components in the order of their bits (1, 2, 4, ... 64).
    std::array<const wxString*, 7> components() const;
};

// The stored form of a password: the record (UTF-8 byte length as 32-bit little-endian, a
// zero word, the UTF-8 bytes) enciphered with Blowfish in ECB mode under the foundation's
// password key, in base64. 1001 when the key cannot be set up, 1024 without memory.
// Thread-safe; neither the password nor the key reaches a description.
ZubError fnProtectPassword(const ZubDescStr& password, ZubDescStr& stored);
// Back from the stored form; an empty text is the empty password. 1001 "bad password length
// encrypted in buffer" for a text that is not base64 of whole blocks or whose record is
// malformed; the UTF-8 check's error for a password that is not UTF-8. On failure `password`
// is left as it was. Thread-safe.
ZubError fnUnprotectPassword(const ZubDescStr& stored, ZubDescStr& password);
