// The virtual file system's XML loaders over arbitrary text: the metadata record (element
// "m") and URL flags (element "flags"). Whatever loads must save in storage mode and load
// back to the same values.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <cmath>

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

using Meta = IZPDCFileSystemItem::SFileMetaData;

// Round trip of one record: load, save, parse the saved text, load again, then compare the
// presence bits and the values. Input that does not load ends the run quietly; after that only a
// failed reparse is tolerated.
void metadata(XmlSerializer& xml)
{
    Meta record;
    if (record.load_from_xml(xml, nullptr, utf8("m")) != 0 || record.flags == 0)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(record.save_to_xml(saved, nullptr, utf8("m"), 0, true) == 0,
                       "a loaded record saves");
    XmlSerializer reread;
    if (reread.Parse(saved.GetXML()) != 0)
        return; // texts XML cannot carry
    Meta back;
    vindle_fuzz::check(back.load_from_xml(reread, nullptr, utf8("m")) == 0, "a saved record loads");
    vindle_fuzz::check(back.flags == record.flags, "the presence bits survive");
    // NaN is unequal even to itself, so a size holding one could fail the comparison below after a
    // faithful round trip. It is excused only when bit 0x80 is set in flags.
    const bool nan_inside = ((record.flags & 0x80) && std::isnan(record.size));
    vindle_fuzz::check(nan_inside || record == back, "the values survive");
}

void flags(XmlSerializer& xml)
{
    IZPFileSystemDCUrl url(utf8("/u"));
    if (url.load_flags_from_xml(xml, nullptr, utf8("flags")) != 0)
        return;
    vindle_fuzz::check((url.get_flags() & IZPDCVFSUrl::auto_delete) == 0,
                       "a loaded URL is never temporary");
    XmlSerializer saved;
    vindle_fuzz::check(url.save_flags_to_xml(saved, nullptr, utf8("flags"), 0) == 0,
                       "flags save");
    XmlSerializer reread;
    // Unlike in metadata(), a failed reparse counts as an error here.
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "saved flags parse");
    IZPFileSystemDCUrl back(utf8("/u"));
    vindle_fuzz::check(back.load_flags_from_xml(reread, nullptr, utf8("flags")) == 0 &&
                           back.get_flags() == url.get_flags(),
                       "flags survive");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlSerializer xml;
    if (xml.Parse(vindle_fuzz::text_of(std::string_view(reinterpret_cast<const char*>(data), size),
                                       ZubEnc::utf8)) != 0)
        return 0;
    // Both loaders read the same parsed document, and an early return from the first does not skip
    // the second.
    metadata(xml);
    flags(xml);
    // The fuzzer calls this function repeatedly in one process, so error text left by a rejected
    // load is cleared before the next input.
    ZubError::clear_thread_description();
    return 0;
}
