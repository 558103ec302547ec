// The URI's XML form and the protected form of stored passwords.
#include "Zub/zublib/core/ZubBase64.h"
#include "Zub/zublib/core/ZubBlowfish.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/NQUri.h"

#include <cstring>
#include <vector>

using ZPXmlItem::utf8;

namespace
{
// The message of every stored password that is not a well-formed record.
constexpr const char* bad_record_text = "bad password length encrypted in buffer";

// Overwrites a buffer that held a password or its record before it is released.
void wipe(std::vector<std::uint8_t>& bytes)
{
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

void wipe(ZubDesc& bytes)
{
    volatile std::uint8_t* p = bytes.get_data();
    for (std::uint32_t i = 0; p && i < bytes.get_byte_length(); ++i)
        p[i] = 0;
}

// The Blowfish schedule of the password key, which is never part of a description.
ZubError password_key_schedule(symmetric_key& schedule)
{
    std::string key = ZubBlowfish::get_password_key();
    const ZubError code = ZubBlowfish::setup(
        schedule, reinterpret_cast<const std::uint8_t*>(key.data()), std::uint32_t(key.size()));
    std::memset(key.data(), 0, key.size());
    return code;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The port's number when its text is a decimal number of 32 bits.
bool port_number(const wxString& text, std::uint32_t& number)
{
    if (text.empty() || text.length() > 10)
        return false;
    std::uint64_t value = 0;
    for (const wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c.GetValue() - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    number = std::uint32_t(value);
    return true;
}

// Reads a text attribute; `present` tells whether it was there (absence is no failure).
int read_present(XmlSerializer& s, XmlSerializer::Element e, const char* name, ZubDescStr& out,
                 bool& present)
{
    present = false;
    const int code = s.ReadString(e, utf8(name), out);
    if (code == 1116)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    present = code < 1000;
    return code;
}
} // namespace

ZubError fnProtectPassword(const ZubDescStr& password, ZubDescStr& stored)
{
    symmetric_key schedule;
    ZubError code = password_key_schedule(schedule);
    if (code.code() >= 1000)
        return code;
    ZubDescStr text;
    try
    {
        text = password.converted(ZubEnc::utf8, false);
    }
    catch (const ZubError& error)
    {
        ZubBlowfish::done(schedule);
        return error;
    }
    const std::uint32_t length = text.get_byte_length();
    std::vector<std::uint8_t> record;
    try
    {
        record.resize(std::size_t(length) + 8);
    }
    catch (const std::bad_alloc&)
    {
        ZubBlowfish::done(schedule);
        ZubError::clear_thread_description();
        return ZubError(1024);
    }
    for (int i = 0; i < 4; ++i)
        record[std::size_t(i)] = std::uint8_t(length >> (8 * i));
    if (length > 0)
        std::memcpy(record.data() + 8, text.get_data(), length);
    ZubDesc enciphered;
    code = ZubBlowfish::encrypt(schedule, record, enciphered);
    ZubBlowfish::done(schedule);
    wipe(record);
    if (code.code() >= 1000)
        return code;
    code = ZubBase64().encode(
        std::span<const std::uint8_t>(enciphered.get_data(), enciphered.get_byte_length()), stored);
    return code;
}

ZubError fnUnprotectPassword(const ZubDescStr& stored, ZubDescStr& password)
{
    if (stored.is_empty())
    {
        password = ZubDescStr(ZubEnc::utf8);
        return ZubError(0);
    }
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes.resize(std::size_t(stored.get_length()));
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        return ZubError(1024);
    }
    std::uint64_t count = 0;
    // A text that is not base64 decodes to nothing, which no record is.
    if (ZubBase64().decode(stored, bytes, count).code() >= 1000)
        count = 0;
    // Only whole blocks are deciphered, and only when they hold the 8-byte header.
    if (count < 8 || count % 8 != 0)
        return ZubError(1001, bad_record_text);
    symmetric_key schedule;
    ZubError code = password_key_schedule(schedule);
    if (code.code() >= 1000)
        return code;
    ZubDesc record;
    code =
        ZubBlowfish::decrypt(schedule, std::span<const std::uint8_t>(bytes.data(), count), record);
    ZubBlowfish::done(schedule);
    if (code.code() >= 1000)
        return code;
    const std::uint8_t* data = record.get_data();
    const std::uint32_t length = le32(data);
    if (le32(data + 4) != 0 || length > count - 8)
    {
        wipe(record);
        return ZubError(1001, bad_record_text);
    }
    ZubDescStr text(data + 8, length, ZubEnc::utf8);
    wipe(record);
    ZubDescStr::DescriptiveError check;
    if (!text.check_encoding(&check))
        return ZubError(check);
    password = text;
    return ZubError(0);
}

int NQUri::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            const auto write = [&](const char* key, const wxString& value)
            { return s.WriteString(e, utf8(key), ZubDescStr(value), mode); };
            int code = 0;
            if (HasScheme() && (code = write("scheme", m_scheme)) >= 1000)
                return code;
            if (HasUserInfo())
            {
                if ((code = s.WriteString(e, utf8("username"), user(), mode)) >= 1000)
                    return code;
                // A report never carries a password, whatever the flag says.
                if (save_password && mode != 1 && has_password())
                {
                    ZubDescStr stored;
                    if ((code = fnProtectPassword(password(), stored).code()) >= 1000)
                        return code;
                    if ((code = s.WriteString(e, utf8("password"), stored, mode)) >= 1000)
                        return code;
                    s.MarkHoldsSecret();
                }
            }
            if (HasServer() && (code = write("server", m_server)) >= 1000)
                return code;
            std::uint32_t number = 0;
            if (HasPort() && port_number(m_port, number) &&
                (code = s.WriteUInt(e, utf8("port"), number, mode)) >= 1000)
                return code;
            if (HasPath() && (code = write("path", m_path)) >= 1000)
                return code;
            if (HasQuery() && (code = write("query", m_query)) >= 1000)
                return code;
            if (HasFragment() && (code = write("fragment", m_fragment)) >= 1000)
                return code;
            return 0;
        });
}

int NQUri::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            ZubDescStr text;
            bool present = false;
            int code = read_present(s, e, "scheme", text, present);
            if (code >= 1000)
                return code;
            if (present)
                set_scheme(text);

            ZubDescStr user_name;
            bool has_user = false;
            if ((code = read_present(s, e, "username", user_name, has_user)) >= 1000)
                return code;
            ZubDescStr stored;
            bool has_stored = false;
            if ((code = read_present(s, e, "password", stored, has_stored)) >= 1000)
                return code;
            ZubDescStr secret;
            if (has_stored)
            {
                if ((code = fnUnprotectPassword(stored, secret).code()) >= 1000)
                    return code;
                save_password = true;
            }
            if (has_user || has_stored)
                set_user_info(user_name, secret);

            if ((code = read_present(s, e, "server", text, present)) >= 1000)
                return code;
            if (present)
            {
                set_server(text);
                // An empty server written is an empty authority ("file:///x"): it stays.
                m_fields |= wxURI_SERVER;
            }
            std::uint32_t port_value = 0;
            code = s.ReadUInt(e, utf8("port"), port_value);
            if (code == 1116)
                ZubError::clear_thread_description();
            else if (code >= 1000)
                return code;
            else
                set_port(port_value);

            using Setter = void (NQUri::*)(const ZubDescStr&);
            const struct
            {
                const char* key;
                Setter setter;
            } rest[] = {{"path", &NQUri::set_path},
                        {"query", &NQUri::set_query},
                        {"fragment", &NQUri::set_fragment}};
            for (const auto& item : rest)
            {
                if ((code = read_present(s, e, item.key, text, present)) >= 1000)
                    return code;
                if (present)
                    (this->*item.setter)(text);
            }
            return 0;
        });
}

void NQUri::normalize_port()
{
    if (!HasPort())
        return;
    std::uint32_t number = 0;
    if (port_number(m_port, number))
    {
        set_port(number);
        return;
    }
    m_port.clear();
    m_fields &= ~wxURI_PORT;
}
