// The metadata record: merging, equality and its XML form.
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

#include <cmath>

using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// NaN is never equal.
bool same_day(const ZubDate& a, const ZubDate& b)
{
    return a.to_double() == b.to_double();
}

// A double of at least 0 as an unsigned 64-bit integer, without overflow from 2^63 up.
std::uint64_t to_uint64(double value)
{
    // Written as a negated comparison so that NaN also ends up here and gives 0.
    if (!(value > 0))
        return 0;
    // The constant is 2^64, the first value that does not fit; converting it or anything larger
    // would be undefined behaviour, so the largest integer is returned. A size of 1536.7 passes
    // both tests and becomes 1536.
    if (value >= 18446744073709551616.0)
        return ~std::uint64_t(0);
    return std::uint64_t(value);
}

// Ties the XML name, the presence bit and the member of a date together, so that saving, loading
// and same_values go through one list. A new date needs a row here and also its own lines in
// `merge`, which does not use the table.
const struct
{
    const char* name;
    std::uint32_t bit;
    ZubDate SFileMetaData::*field;
} date_fields[] = {
    {"modification-date", SFileMetaData::present_modification_date, &SFileMetaData::modification_date},
    {"creation-date", SFileMetaData::present_creation_date, &SFileMetaData::creation_date},
    {"access-date", SFileMetaData::present_access_date, &SFileMetaData::access_date}};

// The same arrangement for the yes/no fields, again with `merge` handled separately.
const struct
{
    const char* name;
    std::uint32_t bit;
    bool SFileMetaData::*field;
} bool_fields[] = {{"is-folder", SFileMetaData::present_folder, &SFileMetaData::is_folder},
                   {"deleted", SFileMetaData::present_deleted, &SFileMetaData::deleted}};
} // namespace

void SFileMetaData::merge(const SFileMetaData& other, std::uint32_t mask)
{
    // A field is taken over when the other record has it and the mask asks for it. If `other`
    // holds a size and a path and the mask leaves out the path, just the size is copied.
    const std::uint32_t m = other.flags & mask;
    if (m & present_size)
        size = other.size;
    if (m & present_modification_date)
        modification_date = other.modification_date;
    if (m & present_access_date)
        access_date = other.access_date;
    if (m & present_creation_date)
        creation_date = other.creation_date;
    if (m & present_access_rights)
        access_rights = other.access_rights;
    if (m & present_folder)
        is_folder = other.is_folder;
    if (m & present_deleted)
        deleted = other.deleted;
    if (m & present_path)
        path = other.path;
    // Bits are added and none cleared, so values this record already had stay present. The two
    // excluded bits stand for values that are not copied here; marking them present would announce
    // something this record never received.
    flags |= m & ~(present_error_state | present_unix_mode);
}

bool SFileMetaData::same_values(const SFileMetaData& other) const
{
    // Once the flags are known to be equal, testing the bits of this record is enough for both.
    // The path and the access rights are not compared here; operator== adds the rights, and the
    // path takes part in neither.
    if (flags != other.flags)
        return false;
    for (const auto& date : date_fields)
        if ((flags & date.bit) && !same_day(this->*date.field, other.*date.field))
            return false;
    for (const auto& field : bool_fields)
        if ((flags & field.bit) && this->*field.field != other.*field.field)
            return false;
    if ((flags & present_size) && !(size == other.size))
        return false;
    // The error is compared whatever the flags say, since it can be set on a record without any
    // present field.
    return in_error == other.in_error;
}

bool SFileMetaData::operator==(const SFileMetaData& other) const
{
    return (flags & present_access_rights) == (other.flags & present_access_rights) &&
           access_rights == other.access_rights && same_values(other);
}

int SFileMetaData::compare_sizes(const SFileMetaData& a, const SFileMetaData& b)
{
    // Gives 0 just when both sizes are known and differ: 10 against 12 gives 0, while 10 against
    // 10 or against an unknown size gives 2.
    if (a.has(present_size) && b.has(present_size) && !(a.size == b.size))
        return 0;
    return 2;
}

int SFileMetaData::save_to_xml(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, int mode, bool with_file_name) const
{
    // A record that knows nothing writes no element, and load_from_xml reads a missing element
    // back as an empty record with success.
    if (flags == 0 && in_error.code() == 0)
        return 0;
    XmlSerializer::Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    if (in_error.code() != 0)
    {
        // The error is rebuilt from its code, so its description is not saved; loading likewise
        // creates it without one.
        code = SaveErrorCodeToXML(serializer, e, ascii("in-error"), ZubError(in_error.code()), mode);
        if (code >= 1000)
            return code;
    }
    for (const auto& date : date_fields)
        if (flags & date.bit)
        {
            code = serializer.WriteDateTime(e, ascii(date.name), this->*date.field, mode);
            if (code >= 1000)
                return code;
        }
    if (flags & present_path)
    {
        code = serializer.WriteString(e, ascii("path"), path, mode);
        // The file name is an extra for other readers of the XML: load_from_xml takes the name
        // from "path" and does not read this value.
        if (code < 1000 && with_file_name)
            code = serializer.WriteString(e, ascii("filename"), path.GetName(true), mode);
        if (code >= 1000)
            return code;
    }
    if (flags & present_access_rights)
    {
        code = serializer.WriteUInt(e, ascii("access-rights"), access_rights, mode);
        if (code >= 1000)
            return code;
    }
    for (const auto& field : bool_fields)
        if (flags & field.bit)
        {
            code = serializer.WriteBool(e, ascii(field.name), this->*field.field, mode);
            if (code >= 1000)
                return code;
        }
    if (flags & present_size)
    {
        // Mode 1 writes a whole number and the other modes a floating-point one; loading reads
        // either as a double.
        code = mode == 1 ? serializer.WriteUInt64(e, ascii("size"), to_uint64(size), mode)
                         : serializer.WriteDouble(e, ascii("size"), size, mode);
        if (code >= 1000)
            return code;
    }
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int SFileMetaData::load_from_xml(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name)
{
    XmlSerializer::Element e = nullptr;
    int code = serializer.GetElement(parent, name, e);
    // Cleared before the result is checked, so that a failed load leaves no field marked as
    // present.
    flags = 0;
    if (code == 1116)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    if (code >= 1000)
        return code;
    // An "in-error" that cannot be read is dropped like any unreadable value.
    XmlSerializer::Element error_element = nullptr;
    // This lookup just tests whether the element is there; the error itself is read through the
    // parent element.
    if (serializer.GetElement(e, ascii("in-error"), error_element) < 1000)
    {
        ZubError error;
        if (LoadErrorCodeFromXML(serializer, e, ascii("in-error"), error) < 1000)
            in_error = ZubDescriptiveError(error.code(), nullptr);
    }
    for (const auto& date : date_fields)
    {
        // Values are read into a local variable first, so an unreadable one leaves both the field
        // and its bit alone. A NaN date is refused as well, because a record holding it would not
        // even equal itself.
        ZubDate value;
        if (serializer.ReadDateTime(e, ascii(date.name), value) < 1000 &&
            !std::isnan(value.to_double()))
        {
            this->*date.field = value;
            flags |= date.bit;
        }
    }
    CZUBFileName read_path;
    if (serializer.ReadFileName(e, ascii("path"), read_path) < 1000)
    {
        path = read_path;
        flags |= present_path;
    }
    std::uint32_t rights = 0;
    if (serializer.ReadUInt(e, ascii("access-rights"), rights) < 1000)
    {
        access_rights = rights;
        flags |= present_access_rights;
    }
    for (const auto& field : bool_fields)
    {
        bool value = false;
        if (serializer.ReadBool(e, ascii(field.name), value) < 1000)
        {
            this->*field.field = value;
            flags |= field.bit;
        }
    }
    double read_size = 0;
    if (serializer.ReadDouble(e, ascii("size"), read_size) < 1000)
    {
        size = read_size;
        flags |= present_size;
    }
    // Missing optional values above may have left an error description on the thread, although
    // they are no failure of the load.
    ZubError::clear_thread_description();
    // An element that exists but yields nothing usable is an error, unlike a missing element,
    // which gave 0 above.
    if (flags == 0 && in_error.code() == 0)
        return 1090;
    return 0;
}
