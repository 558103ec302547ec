// A record's XML members listed once, by a generic function that a writer and a reader both
// run: `members(io, record)` calls io.flag, io.number, io.text, ... in attribute order and
// chains their codes. The writer and the reader hold the rules for writing defaults and for
// absent members, so one list gives both directions the same names, order and defaults.
// Used by option records whose XML form is a list of attributes and child records.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

#include <cstdint>
#include <type_traits>

namespace ZPXmlMembers
{
using Element = XmlSerializer::Element;

// Which rule a default serves: both (omitted in storage mode when equal, taken when
// absent) or reading only (always written).
enum class EDefault
{
    both,
    reading_only
};

// Whether a nested record's element may be absent.
enum class EChild
{
    optional, // absent: the record keeps its values
    mandatory // absent: 1090
};

// Marks a member without default that keeps its value when absent (a colour then becomes
// unset: the serializer's rule). Members without default and without this mark are
// mandatory: absent, the read fails with 1090 (pending description cleared).
struct SKept
{
};
inline constexpr SKept kept{};

// Writes the members on one element in mode `mode` (0 storage, 1 report); every call
// returns the serializer's code.
class MemberWriter
{
public:
    MemberWriter(XmlSerializer& serializer, Element element, int mode)
        : m_s(serializer), m_e(element), m_mode(mode)
    {
    }

    int flag(const char* name, bool value)
    {
        return m_s.WriteBool(m_e, name_of(name), value, m_mode);
    }
    int flag(const char* name, bool value, bool def, EDefault rule = EDefault::both)
    {
        return m_s.WriteBool(m_e, name_of(name), value, m_mode,
                             rule == EDefault::both ? &def : nullptr);
    }
    // Read, never written (an older layout's attribute that other defaults depend on).
    int reading_only_flag(const char*, const bool&, bool) { return 0; }
    int number(const char* name, std::int32_t value)
    {
        return m_s.WriteInt(m_e, name_of(name), value, m_mode);
    }
    int number(const char* name, std::int32_t value, std::int32_t def,
               EDefault rule = EDefault::both)
    {
        return m_s.WriteInt(m_e, name_of(name), value, m_mode,
                            rule == EDefault::both ? &def : nullptr);
    }
    template <class Enum>
    requires std::is_enum_v<Enum>
    int number(const char* name, Enum value)
    {
        return number(name, static_cast<std::int32_t>(value));
    }
    int unsigned_number(const char* name, std::uint32_t value)
    {
        return m_s.WriteUInt(m_e, name_of(name), value, m_mode);
    }
    int text(const char* name, const ZubDescStr& value)
    {
        return m_s.WriteString(m_e, name_of(name), value, m_mode);
    }
    int text(const char* name, const ZubDescStr& value, SKept) { return text(name, value); }
    int text(const char* name, const ZubDescStr& value, const ZubDescStr& def)
    {
        return m_s.WriteString(m_e, name_of(name), value, m_mode, &def);
    }
    int date(const char* name, const ZubDate& value)
    {
        return m_s.WriteDateTime(m_e, name_of(name), value, m_mode);
    }
    int date(const char* name, const ZubDate& value, SKept) { return date(name, value); }
    // An unset colour (alpha 0) is not written.
    int colour(const char* name, const ZubColour& value, SKept)
    {
        return m_s.WriteColour(m_e, name_of(name), value, m_mode);
    }
    int encoding(const char* name, EEncoding value)
    {
        return m_s.WriteEncoding(m_e, name_of(name), value, m_mode);
    }
    template <class R, class Save, class Load>
    int child(const char* name, const R& record, Save save, Load, EChild)
    {
        return save(m_s, m_e, name_of(name), record, m_mode);
    }

private:
    static ZubDescStr name_of(const char* name) { return ZPXmlItem::utf8(name); }

    XmlSerializer& m_s;
    Element m_e;
    int m_mode;
};

// Reads the members from one element; what was read before a failure stays.
class MemberReader
{
public:
    MemberReader(XmlSerializer& serializer, Element element) : m_s(serializer), m_e(element) {}

    int flag(const char* name, bool& field)
    {
        return ZPXmlItem::required(m_s.ReadBool(m_e, name_of(name), field));
    }
    int flag(const char* name, bool& field, bool def, EDefault = EDefault::both)
    {
        return m_s.ReadBool(m_e, name_of(name), field, &def);
    }
    int reading_only_flag(const char* name, bool& field, bool def)
    {
        return flag(name, field, def);
    }
    int number(const char* name, std::int32_t& field)
    {
        return ZPXmlItem::required(m_s.ReadInt(m_e, name_of(name), field));
    }
    int number(const char* name, std::int32_t& field, std::int32_t def, EDefault = EDefault::both)
    {
        return m_s.ReadInt(m_e, name_of(name), field, &def);
    }
    template <class Enum>
    requires std::is_enum_v<Enum>
    int number(const char* name, Enum& field)
    {
        std::int32_t value = 0;
        const int code = number(name, value);
        if (code < 1000)
            field = static_cast<Enum>(value);
        return code;
    }
    int unsigned_number(const char* name, std::uint32_t& field)
    {
        return ZPXmlItem::required(m_s.ReadUInt(m_e, name_of(name), field));
    }
    int text(const char* name, ZubDescStr& field)
    {
        return ZPXmlItem::required(m_s.ReadString(m_e, name_of(name), field));
    }
    int text(const char* name, ZubDescStr& field, SKept)
    {
        return ZPXmlItem::optional(m_s.ReadString(m_e, name_of(name), field));
    }
    int text(const char* name, ZubDescStr& field, const ZubDescStr& def)
    {
        return m_s.ReadString(m_e, name_of(name), field, &def);
    }
    int date(const char* name, ZubDate& field)
    {
        return ZPXmlItem::required(m_s.ReadDateTime(m_e, name_of(name), field));
    }
    int date(const char* name, ZubDate& field, SKept)
    {
        return ZPXmlItem::optional(m_s.ReadDateTime(m_e, name_of(name), field));
    }
    int colour(const char* name, ZubColour& field, SKept)
    {
        return ZPXmlItem::optional(m_s.ReadColour(m_e, name_of(name), field));
    }
    // Only the decimal code-page number reads back.
    int encoding(const char* name, EEncoding& field)
    {
        std::int32_t value = 0;
        const int code = number(name, value);
        if (code < 1000)
            field = static_cast<EEncoding>(value);
        return code;
    }
    template <class R, class Save, class Load>
    int child(const char* name, R& record, Save, Load load, EChild kind)
    {
        const int code = load(m_s, m_e, name_of(name), record);
        if (code != ZPXmlItem::absent_code)
            return code;
        return kind == EChild::optional ? ZPXmlItem::optional(code) : ZPXmlItem::required(code);
    }

private:
    static ZubDescStr name_of(const char* name) { return ZPXmlItem::utf8(name); }

    XmlSerializer& m_s;
    Element m_e;
};

// Writes the members of `record` on the element e; the first failure.
template <class R, class Members>
int write(XmlSerializer& s, Element e, const R& record, int mode, Members members)
{
    MemberWriter io(s, e, mode);
    return members(io, record);
}

// Reads the members of `record` from the element e; 0 or the first failure.
template <class R, class Members>
int read(XmlSerializer& s, Element e, R& record, Members members)
{
    MemberReader io(s, e);
    return members(io, record);
}

// Saves `record` as the element `name` under parent with the members `members` lists.
template <class R, class Members>
int save(XmlSerializer& s, Element parent, const ZubDescStr& name, const R& record, int mode,
         Members members)
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e) { return write(s, e, record, mode, members); });
}

// Loads `record` from the element `name` under parent (its absence, 1116, is returned for
// the caller to judge).
template <class R, class Members>
int load(XmlSerializer& s, Element parent, const ZubDescStr& name, R& record, Members members)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e) { return read(s, e, record, members); });
}
} // namespace ZPXmlMembers
