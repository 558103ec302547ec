// A record's scalar members as one table of attributes, each with its type, its writing
// default and what its reader does when it is absent; one writer and one reader walk the
// table in order. Used by option records whose XML form is a flat list of attributes.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

#include <cstdint>

namespace ZPXmlAttributeTable
{
enum class EType
{
    flag,            // bool: "yes" or "no"
    number,          // std::int32_t: signed decimal
    unsigned_number, // std::uint32_t: unsigned decimal
    text,            // ZubDescStr
    date,            // ZubDate: the serializer's date-time form
    colour           // ZubColour: never written when unset (alpha 0)
};

enum class EAbsent
{
    mandatory, // the read fails with 1090 (pending description cleared)
    defaulted, // the member takes `value`
    kept,      // the member keeps its value (a colour becomes unset: the serializer's rule)
    context    // a flag takes the reader's context flag (a value read earlier)
};

template <class R>
struct SAttribute
{
    const char* name;
    EType type;
    // The member's address in a record.
    void* (*member)(R& record);
    // Whether a storage-mode writer leaves out a member equal to `value`.
    bool write_default;
    // The writing default and the reading default (flags: 0 or 1).
    std::int32_t value;
    EAbsent absent;
};

// Writes the attributes [begin, end) of the record on e; the first failure.
template <class R>
int write(XmlSerializer& s, XmlSerializer::Element e, const R& record, const SAttribute<R>* begin,
          const SAttribute<R>* end, int mode)
{
    for (const SAttribute<R>* a = begin; a != end; ++a)
    {
        // Writers only read the member.
        void* m = a->member(const_cast<R&>(record));
        const ZubDescStr name = ZPXmlItem::utf8(a->name);
        const bool flag_default = a->value != 0;
        const std::int32_t number_default = a->value;
        const std::uint32_t unsigned_default = static_cast<std::uint32_t>(a->value);
        int code = 0;
        switch (a->type)
        {
        case EType::flag:
            code = s.WriteBool(e, name, *static_cast<bool*>(m), mode,
                               a->write_default ? &flag_default : nullptr);
            break;
        case EType::number:
            code = s.WriteInt(e, name, *static_cast<std::int32_t*>(m), mode,
                              a->write_default ? &number_default : nullptr);
            break;
        case EType::unsigned_number:
            code = s.WriteUInt(e, name, *static_cast<std::uint32_t*>(m), mode,
                               a->write_default ? &unsigned_default : nullptr);
            break;
        case EType::text:
            code = s.WriteString(e, name, *static_cast<ZubDescStr*>(m), mode);
            break;
        case EType::date:
            code = s.WriteDateTime(e, name, *static_cast<ZubDate*>(m), mode);
            break;
        case EType::colour:
            code = s.WriteColour(e, name, *static_cast<ZubColour*>(m), mode);
            break;
        }
        if (code >= 1000)
            return code;
    }
    return 0;
}

// Reads the attributes [begin, end) of the record from e in order; `context` is the default
// of the entries of kind context. 0, 1090 for an absent mandatory one, or the first other
// failure; what was read before a failure stays.
template <class R>
int read(XmlSerializer& s, XmlSerializer::Element e, R& record, const SAttribute<R>* begin,
         const SAttribute<R>* end, bool context = false)
{
    for (const SAttribute<R>* a = begin; a != end; ++a)
    {
        void* m = a->member(record);
        const ZubDescStr name = ZPXmlItem::utf8(a->name);
        const bool defaulted = a->absent == EAbsent::defaulted || a->absent == EAbsent::context;
        const bool flag_default = a->absent == EAbsent::context ? context : a->value != 0;
        const std::int32_t number_default = a->value;
        const std::uint32_t unsigned_default = static_cast<std::uint32_t>(a->value);
        int code = 0;
        switch (a->type)
        {
        case EType::flag:
            code = s.ReadBool(e, name, *static_cast<bool*>(m), defaulted ? &flag_default : nullptr);
            break;
        case EType::number:
            code = s.ReadInt(e, name, *static_cast<std::int32_t*>(m),
                             defaulted ? &number_default : nullptr);
            break;
        case EType::unsigned_number:
            code = s.ReadUInt(e, name, *static_cast<std::uint32_t*>(m),
                              defaulted ? &unsigned_default : nullptr);
            break;
        case EType::text:
            code = s.ReadString(e, name, *static_cast<ZubDescStr*>(m));
            break;
        case EType::date:
            code = s.ReadDateTime(e, name, *static_cast<ZubDate*>(m));
            break;
        case EType::colour:
            code = s.ReadColour(e, name, *static_cast<ZubColour*>(m));
            break;
        }
        code =
            a->absent == EAbsent::mandatory ? ZPXmlItem::required(code) : ZPXmlItem::optional(code);
        if (code >= 1000)
            return code;
    }
    return 0;
}
} // namespace ZPXmlAttributeTable

// An entry's member accessor: ZP_XML_MEMBER(Record, expression naming the member of r).
#define ZP_XML_MEMBER(Record, expr)                                                                \
    [](Record& r) -> void* { return &r.expr; }
