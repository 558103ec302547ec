// XmlSerializer: typed values with their fixed text forms, data sets, Base64 content and
// attached streams.
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubBase64.h"
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubDataSetProfile.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// 1090 without details (a parser's own description is not kept).
int bad_format()
{
    ZubError::clear_thread_description();
    return 1090;
}

// Decimal digits only, at least one, no overflow of 64 bits.
bool read_digits(const std::string& text, std::size_t from, std::uint64_t& value)
{
    if (from >= text.size())
        return false;
    value = 0;
    for (std::size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, as the product itself could wrap. At 1844674407370955161 a
        // next digit 5 gives exactly the 64-bit maximum and passes, while 6 lowers the bound to
        // 1844674407370955160 and fails.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// An optional sign, then digits, within [-limit - 1, limit].
bool read_signed(const std::string& text, std::uint64_t limit, std::int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const bool sign = negative || (!text.empty() && text[0] == '+');
    std::uint64_t magnitude = 0;
    // With a sign the digits start at 1, so a lone "-" or "+" fails for want of digits.
    if (!read_digits(text, sign ? 1 : 0, magnitude))
        return false;
    // The negative side reaches one further: with limit 2147483647, "-2147483648" passes and
    // "2147483648" does not.
    if (negative ? magnitude > limit + 1 : magnitude > limit)
        return false;
    // Negated while unsigned, because the magnitude of the lowest 64-bit value,
    // 9223372036854775808, does not fit the signed type.
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

ZubDescStr decimal_signed(std::int64_t value)
{
    std::string text = std::to_string(value);
    return XMLite::utf8_bytes(text.data(), text.size());
}

ZubDescStr decimal_unsigned(std::uint64_t value)
{
    std::string text = std::to_string(value);
    return XMLite::utf8_bytes(text.data(), text.size());
}

// The double's 8 bytes least significant first, two upper-case digits per byte.
ZubDescStr double_hex(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    static const char digits[] = "0123456789ABCDEF";
    char text[16];
    for (int i = 0; i < 8; ++i)
    {
        const unsigned byte = static_cast<unsigned>((bits >> (8 * i)) & 0xFF);
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 15];
    }
    return XMLite::utf8_bytes(text, 16);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The inverse of double_hex, for exactly 16 digits of either case. Byte i goes to bit 8 * i: in
// "000000000000F03F" byte 6 is F0 and byte 7 is 3F, which gives 1.0 again. `value` is untouched on
// failure.
bool read_double_hex(const std::string& text, double& value)
{
    if (text.size() != 16)
        return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
    {
        const int high = hex_value(text[2 * i]);
        const int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bits |= static_cast<std::uint64_t>(high * 16 + low) << (8 * i);
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// NaN differs from itself under ==, so without the second test a NaN default would never be
// recognised. 0.0 and -0.0 count as equal.
bool same_double(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Two null dates match without a look at their numbers.
bool same_date(const ZubDate& a, const ZubDate& b)
{
    return (a.is_null() && b.is_null()) || a.to_double() == b.to_double();
}

ZubDescStr readable_date(const ZubDate& date)
{
    return date.format(ascii("%Y-%m-%d %H:%M:%S.%l"), false, true);
}

ZubDescStr guid_text(const ZubGuid& guid)
{
    char digits[32];
    guid.to_hex(digits);
    // Upper-cases the digits so that the text is the same whichever case to_hex delivers.
    for (char& c : digits)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return XMLite::utf8_bytes(digits, 32);
}
} // namespace

// ---- Shared reading and writing ------------------------------------------------------

int XmlSerializer::write_text(Element e, const ZubDescStr& name, const ZubDescStr& text)
{
    if (name.is_empty())
        return AddText(e, text);
    return SetAttribute(e, name, text);
}

// The default stands in for a missing attribute only. With an empty name the outcome is whatever
// GetElementText returns, and `use_default` stays false. When it is set, `text` is left alone and
// the caller must take the default itself.
int XmlSerializer::read_text(Element e, const ZubDescStr& name, ZubDescStr& text, bool has_default,
                             bool& use_default)
{
    use_default = false;
    if (name.is_empty())
        return GetElementText(e, text);
    const ZubDescStr* value = node(e)->attribute_value(name);
    if (value)
    {
        text = *value;
        return 0;
    }
    if (has_default)
    {
        use_default = true;
        return 0;
    }
    return absent(item_attribute, name);
}

// Reads the text of a typed value and converts it with `parse` (text, its UTF-8 bytes, out
// value -> false for a text of the wrong form); absent values take the default.
template <class T, class Converter>
int XmlSerializer::read_value(Element e, const ZubDescStr& name, T& out, const T* def,
                              Converter&& parse)
{
    ZubDescStr text;
    bool use_default = false;
    const int code = read_text(e, name, text, def != nullptr, use_default);
    if (code >= 1000)
        return code;
    if (use_default)
    {
        out = *def;
        return 0;
    }
    // Converted into a local first, so a text of the wrong form gives 1090 and leaves `out` as it
    // was.
    T value{};
    if (!parse(text, XMLite::utf8_string(text), value))
        return bad_format();
    out = value;
    return 0;
}

// ---- Booleans and integers -----------------------------------------------------------

int XmlSerializer::WriteBool(Element e, const ZubDescStr& name, bool value, int mode,
                             const bool* def)
{
    // In mode 0 a value equal to its default is left out, here and in most writers below; the
    // reader must then be given the same default to get it back. In other modes the value is
    // written anyway.
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, ascii(value ? "yes" : "no"));
}

int XmlSerializer::ReadBool(Element e, const ZubDescStr& name, bool& out, const bool* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, bool& v)
                      {
                          // Exactly "yes" or "no": "Yes", "1" or an empty text give 1090.
                          v = bytes == "yes";
                          return v || bytes == "no";
                      });
}

int XmlSerializer::WriteInt(Element e, const ZubDescStr& name, std::int32_t value, int mode,
                            const std::int32_t* def)
{
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, decimal_signed(value));
}

int XmlSerializer::ReadInt(Element e, const ZubDescStr& name, std::int32_t& out,
                           const std::int32_t* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, std::int32_t& v)
                      {
                          std::int64_t wide = 0;
                          // The limit gives the range from -2147483648 to 2147483647, so the cast
                          // below loses nothing. A leading "+" is accepted.
                          if (!read_signed(bytes, 0x7FFFFFFF, wide))
                              return false;
                          v = static_cast<std::int32_t>(wide);
                          return true;
                      });
}

int XmlSerializer::WriteUInt(Element e, const ZubDescStr& name, std::uint32_t value, int mode,
                             const std::uint32_t* def)
{
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, decimal_unsigned(value));
}

int XmlSerializer::ReadUInt(Element e, const ZubDescStr& name, std::uint32_t& out,
                            const std::uint32_t* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, std::uint32_t& v)
                      {
                          std::uint64_t wide = 0;
                          // Digits without a sign: "+5" is refused here although ReadInt takes it.
                          // 4294967295 is the highest value accepted.
                          if (!read_digits(bytes, 0, wide) || wide > 0xFFFFFFFFu)
                              return false;
                          v = static_cast<std::uint32_t>(wide);
                          return true;
                      });
}

int XmlSerializer::WriteInt64(Element e, const ZubDescStr& name, std::int64_t value, int mode,
                              const std::int64_t* def)
{
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, decimal_signed(value));
}

int XmlSerializer::ReadInt64(Element e, const ZubDescStr& name, std::int64_t& out,
                             const std::int64_t* def)
{
    // Converts directly into the result, as read_signed with this limit covers the whole 64-bit
    // range, down to -9223372036854775808.
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, std::int64_t& v)
                      { return read_signed(bytes, 0x7FFFFFFFFFFFFFFFull, v); });
}

int XmlSerializer::WriteUInt64(Element e, const ZubDescStr& name, std::uint64_t value, int mode,
                               const std::uint64_t* def)
{
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, decimal_unsigned(value));
}

int XmlSerializer::ReadUInt64(Element e, const ZubDescStr& name, std::uint64_t& out,
                              const std::uint64_t* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, std::uint64_t& v)
                      { return read_digits(bytes, 0, v); });
}

int XmlSerializer::ReadIntItem(Element e, const ZubDescStr& name, CZUBListNode<std::int32_t>* item)
{
    return ReadInt(e, name, item->value);
}

// ---- Doubles and dates ---------------------------------------------------------------

int XmlSerializer::WriteDouble(Element e, const ZubDescStr& name, double value, int mode,
                               const double* def)
{
    if (def && mode == 0 && same_double(*def, value))
        return 0;
    return write_text(e, name, double_hex(value));
}

int XmlSerializer::ReadDouble(Element e, const ZubDescStr& name, double& out, const double* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, double& v)
                      { return read_double_hex(bytes, v); });
}

int XmlSerializer::WriteDateTime(Element e, const ZubDescStr& name, const ZubDate& value, int mode,
                                 const ZubDate* def)
{
    if (def && mode == 0 && same_date(*def, value))
        return 0;
    // Mode 0 stores the exact 16-digit form, which is the one ReadDateTime understands. The
    // readable form of the other modes is for people: reading it back gives 1090.
    return write_text(e, name, mode == 0 ? double_hex(value.to_double()) : readable_date(value));
}

int XmlSerializer::ReadDateTime(Element e, const ZubDescStr& name, ZubDate& out, const ZubDate* def)
{
    return read_value(e, name, out, def,
                      [](const ZubDescStr&, const std::string& bytes, ZubDate& v)
                      {
                          double days = 0;
                          if (!read_double_hex(bytes, days))
                              return false;
                          v = ZubDate(days);
                          return true;
                      });
}

// ---- Texts, file names, identifiers, colours, encodings, enumerations ----------------

int XmlSerializer::WriteString(Element e, const ZubDescStr& name, const ZubDescStr& value, int mode,
                               const ZubDescStr* def)
{
    if (def && mode == 0 && def->compare(value, 0) == 0)
        return 0;
    return write_text(e, name, value);
}

// Any text is valid, so there is nothing to convert and read_text fills `out` directly. The
// default is applied here because read_text only reports that it is due.
int XmlSerializer::ReadString(Element e, const ZubDescStr& name, ZubDescStr& out,
                              const ZubDescStr* def)
{
    bool use_default = false;
    const int code = read_text(e, name, out, def != nullptr, use_default);
    if (use_default)
        out = *def;
    return code;
}

int XmlSerializer::ReadFileName(Element e, const ZubDescStr& name, CZUBFileName& out,
                                const ZubDescStr* def)
{
    ZubDescStr text;
    const int code = ReadString(e, name, text, def);
    // Built only after a successful read, from the stored text or the default, so a failure leaves
    // the file name unchanged.
    if (code < 1000)
        out = CZUBFileName(text);
    return code;
}

int XmlSerializer::WriteGuid(Element e, const ZubDescStr& name, const ZubGuid& value, int mode,
                             const ZubGuid* def)
{
    if (def && mode == 0 && *def == value)
        return 0;
    return write_text(e, name, guid_text(value));
}

int XmlSerializer::ReadGuid(Element e, const ZubDescStr& name, ZubGuid& out, const ZubGuid* def)
{
    // Read into a copy: set_from_text keeps the bytes read before a fault.
    const ZubGuid kept = out;
    return read_value(e, name, out, def,
                      [&kept](const ZubDescStr& text, const std::string& bytes, ZubGuid& v)
                      {
                          v = kept;
                          // The length test comes first: a text with separators between the
                          // groups, 36 characters long, is refused whatever set_from_text would
                          // make of it.
                          return bytes.size() == 32 && v.set_from_text(text).code() < 1000;
                      });
}

int XmlSerializer::WriteColour(Element e, const ZubDescStr& name, const ZubColour& value, int mode,
                               const ZubColour* def)
{
    // A fully transparent colour is not written in any mode, even when the default is another
    // colour. Its absence in the document therefore stands for "no colour", and a reader that
    // passes a default gets that default instead.
    if (value.alpha == 0 || (def && mode == 0 && *def == value))
        return 0;
    return write_text(e, name, ZubColour::to_string(value));
}

int XmlSerializer::ReadColour(Element e, const ZubDescStr& name, ZubColour& out,
                              const ZubColour* def)
{
    ZubDescStr text;
    bool use_default = false;
    const int code = read_text(e, name, text, def != nullptr, use_default);
    if (code >= 1000)
    {
        // Unlike the other readers this one sets `out` on failure too, to all zeros, so a caller
        // that ignores the code still has a defined colour.
        out = ZubColour{0, 0, 0, 0};
        return code;
    }
    if (use_default)
    {
        out = *def;
        return 0;
    }
    ZubColour colour;
    // A text that is no colour counts as no colour: the result is all zeros with code 0, and the
    // description left by the failed conversion is dropped.
    if (ZubColour::from_string(colour, text).code() >= 1000)
        colour = ZubColour{0, 0, 0, 0};
    ZubError::clear_thread_description();
    out = colour;
    return 0;
}

int XmlSerializer::WriteEncoding(Element e, const ZubDescStr& name, EEncoding value, int mode)
{
    // The signed 32-bit form: ReadInt reads it back, also for a number read as negative.
    if (mode != 1)
        return write_text(e, name, decimal_signed(static_cast<std::int32_t>(value)));
    const ZubDescStr description =
        zub_translate_str(ZubMbcsTool::get_encoding_description(value), zub_catalog_domain);
    // Mode 1 writes the encoding's name followed by its translated description in brackets. This
    // text depends on the language in use, and ReadInt cannot read it.
    return write_text(
        e, name,
        ascii("$0 ($1)").parameterize(2, ZubMbcsTool::get_encoding_name(value), description));
}

int XmlSerializer::WriteEnum(Element e, const ZubDescStr& name, int value, int mode, const int* def,
                             const EnumNamer& namer)
{
    (void)mode;
    // The mode plays no part here, so a value equal to its default is left out in every mode.
    if (def && *def == value)
        return 0;
    return write_text(e, name, namer(value));
}

int XmlSerializer::ReadEnum(Element e, const ZubDescStr& name, int& out, const int* def,
                            const EnumParser& parser)
{
    ZubDescStr text;
    bool use_default = false;
    const int code = read_text(e, name, text, def != nullptr, use_default);
    if (code >= 1000)
        return code;
    if (use_default)
    {
        out = *def;
        return 0;
    }
    int value = 0;
    // The parser works on a local, so `out` keeps its value when the text is not known. The error
    // names both the text and the attribute, unlike the plain 1090 of the other readers.
    if (!parser(text, value))
        return ZubError(1090,
                        zub_translate("'$0' is not a valid value for '$1'", zub_catalog_domain),
                        text, name)
            .code();
    out = value;
    return 0;
}

// ---- Data sets -----------------------------------------------------------------------

int XmlSerializer::SaveToXML(Element e, const ZubDescStr& name, const ZubDataSet* set, int mode)
{
    if (!set || !set->get_profile())
        return 0;
    Element element = nullptr;
    int code = CreateElement(e, name, element);
    if (code >= 1000)
        return code;
    const ZubDataSetProfile& profile = *set->get_profile();
    for (std::uint32_t i = 0; i < profile.get_member_count(); ++i)
    {
        const ZubDataSetProfile::SDataDescription& member = profile.get_member(i);
        // Without a name there is no place to write to, and a member that is not present leaves no
        // trace in the document.
        if (member.name.is_empty() || !set->is_present(member))
            continue;
        Element target = nullptr;
        ZubDescStr attribute;
        // A member's name is a path, resolved in create mode. "pos/@x" finds or creates the
        // element pos and writes the attribute x; a plain "pos" leaves `attribute` empty, so the
        // value becomes the text of pos. Two members with a common first step share that element.
        code = ResolvePath(element, member.name, false, target, attribute);
        if (code >= 1000)
            return code;
        switch (member.type)
        {
        case ZubDataSetProfile::TYPE_INT32:
            // Written as signed, so a value with the top bit set appears as a negative number, in
            // the range ReadInt accepts.
            code = WriteInt(target, attribute, static_cast<std::int32_t>(set->get_int32(member)),
                            mode);
            break;
        case ZubDataSetProfile::TYPE_INT64:
            code = WriteInt64(target, attribute, static_cast<std::int64_t>(set->get_int64(member)),
                              mode);
            break;
        case ZubDataSetProfile::TYPE_DOUBLE:
            code = WriteDouble(target, attribute, set->get_double(member), mode);
            break;
        case ZubDataSetProfile::TYPE_BYTE:
            code = WriteInt(target, attribute, set->get_byte(member), mode);
            break;
        case ZubDataSetProfile::TYPE_STRING:
            code = WriteString(target, attribute, set->get_string(member), mode);
            break;
        default:
            return ZubError(1002, "in XmlSerializer::SaveToXML, dataset data type not handled")
                .code();
        }
        if (code >= 1000)
            return code;
    }
    // With an empty name no element of its own was asked for, so closing is left to the caller.
    if (!name.is_empty())
        CloseElement(element);
    return 0;
}

int XmlSerializer::LoadFromXML(Element, const ZubDescStr&, ZubDataSet*)
{
    return ZubError(1002).code();
}

// ---- Binary content and attached streams ---------------------------------------------

int XmlSerializer::WriteBinary(Element e, ZubByteStreamConstIter& position)
{
    // 600 bytes are 200 groups of three and encode to 800 characters without padding, so the texts
    // of full blocks join into one valid Base64 text. A size that is not a multiple of three would
    // put "=" in the middle.
    std::uint8_t block[600];
    const ZubBase64 codec;
    for (;;)
    {
        std::uint64_t got = 0;
        // The end of the data and a failed read both leave the loop here; the stream's error,
        // returned below, tells them apart.
        if (!position.read_some(block, sizeof block, got) || got == 0)
            break;
        ZubDescStr text;
        int code = codec.encode(std::span<const std::uint8_t>(block, got), text);
        if (code >= 1000)
            return code;
        code = AddText(e, text);
        if (code >= 1000)
            return code;
    }
    return position.get_stream() ? position.get_stream()->get_error().code() : 0;
}

int XmlSerializer::ReadBinary(Element e, ZubByteStreamIter& position)
{
    ZubDescStr text;
    GetElementText(e, text);
    const ZubDescStr utf8 = XMLite::to_utf8(text);
    std::vector<std::uint8_t> room;
    try
    {
        // Base64 turns four characters into at most three bytes, so as many bytes as the text has
        // are enough, and the decoder's own count says how many were used.
        room.resize(utf8.get_byte_length());
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory is thrown as a ZubError, while the other failures here come back
        // as codes.
        throw ZubError(1024, "FixedStorage");
    }
    std::uint64_t count = 0;
    const int code =
        ZubBase64().decode(utf8, std::span<std::uint8_t>(room.data(), room.size()), count);
    if (code >= 1000)
        return code;
    position.write(room.data(), count);
    return position.get_stream() ? position.get_stream()->get_error().code() : 0;
}

// The index is the entry's place in the list. ReadStream empties entries but does not take them
// out, so an index already written to the document stays valid.
int XmlSerializer::AttachStream(ZubByteStream* stream, std::uint32_t attached, std::uint32_t& index)
{
    index = static_cast<std::uint32_t>(m_streams.Count());
    m_streams.AddTail(SXStream{stream, attached});
    return 0;
}

namespace
{
// Copies every byte of `source` into `destination` from position 0.
int copy_stream(ZubByteStream& source, ZubByteStream& destination)
{
    ZubByteStreamConstIter from(&source, 0);
    ZubByteStreamIter to(&destination, 0);
    // The largest possible count means no limit, so the copy runs to the end of the source.
    const ZubError code = to.append(from, ~std::uint64_t(0));
    if (code.code() >= 1000)
        return code.code();
    // An error recorded by the destination is reported even if append itself gave none.
    return destination.get_error().code();
}
} // namespace

// The document receives only the index; the bytes stay beside it in the list of attached streams.
// They are copied, so the caller may change or delete its stream afterwards.
int XmlSerializer::WriteStream(Element e, const ZubDescStr& name, ZubByteStream& stream, int mode)
{
    auto* copy = new ZubByteStream;
    const int code = copy_stream(stream, *copy);
    if (code >= 1000)
    {
        // The list does not hold the copy yet, so it must be deleted here. After AttachStream it
        // belongs to the list, until ReadStream takes it out.
        delete copy;
        return code;
    }
    std::uint32_t index = 0;
    AttachStream(copy, 1, index);
    return WriteUInt(e, name, index, mode);
}

// Hands out an attached stream once: it is copied to `out` and then deleted, so a second read of
// the same index gives 1039, as does an index beyond the list.
int XmlSerializer::ReadStream(Element e, const ZubDescStr& name, ZubByteStream& out)
{
    std::uint32_t index = 0;
    const int code = ReadUInt(e, name, index);
    if (code >= 1000)
        return code;
    if (index >= static_cast<std::uint32_t>(m_streams.Count()))
        return ZubError(1039).code();
    auto it = m_streams.Begin();
    for (std::uint32_t i = 0; i < index; ++i)
        ++it;
    ZubByteStream* taken = it->stream;
    // Only the pointer is cleared. Removing the entry would shift the later ones, and their
    // indexes are already in the document.
    it->stream = nullptr;
    if (!taken)
        return ZubError(1039).code();
    const int copied = copy_stream(*taken, out);
    // Deleted even when the copy failed, since no entry refers to it any more.
    delete taken;
    return copied;
}

// Adds up the streams still held; those taken by ReadStream no longer count. If a length cannot be
// read, the sum ends there and `length` keeps what was added before, still with code 0.
int XmlSerializer::GetAttachedStreamsLength(std::uint64_t& length)
{
    length = 0;
    for (auto it = m_streams.Begin(); it != m_streams.End(); ++it)
    {
        if (!it->stream)
            continue;
        std::uint64_t one = 0;
        if (!it->stream->get_length(one))
            break;
        length += one;
    }
    return 0;
}
