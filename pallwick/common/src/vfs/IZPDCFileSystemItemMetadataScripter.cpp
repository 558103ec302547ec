// The script view of metadata records: member table, values by presence, refusal of
// writes, XML form and class-checked comparison.
#include "pallwick/common/src/vfs/IZPDCFileSystemItemMetadataScripter.h"

#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"

#include <iterator>

using Scripter = IZPDCFileSystemItem::MetadataScripter;

wxIMPLEMENT_DYNAMIC_CLASS(IZPDCFileSystemItem::MetadataScripter, IZPConfigurationObject);

namespace
{
// The uid is the presence bit a member needs; a negative uid is an attribute bit of the
// access rights, which needs presence bit 0x4.
const SZubSOITable::SEntry metadata_entries[] = {
    {zub_static_str("unix_modes"), 0x404, true, true},
    {zub_static_str("last_update"), 0x2, true, true},
    {zub_static_str("size"), 0x80, true, true},
    {zub_static_str("present"), 0x100, true, true},
    {zub_static_str("name"), 0x1, true, true},
    {zub_static_str("error_state"), 0x200, true, true},
    {zub_static_str("folder"), 0x8, true, true},
    {zub_static_str("to_archive"), -std::int32_t(kFileAttrArchive), true, true},
    {zub_static_str("file"), -std::int32_t(kFileAttrNormal), true, true},
    {zub_static_str("compressed"), -std::int32_t(kFileAttrCompressed), true, true},
    {zub_static_str("encrypted"), -std::int32_t(kFileAttrEncrypted), true, true},
    {zub_static_str("hidden"), -std::int32_t(kFileAttrHidden), true, true},
    {zub_static_str("last_access"), 0x800, true, true},
    {zub_static_str("creation"), 0x1000, true, true},
};

// The uids serve both as table keys and as masks on the record, so a new member needs a matching
// presence bit or negated attribute bit, and a positive uid also needs its own case in
// `get_local_state`.
SZubSOIClassTable metadata_table(metadata_entries, std::uint32_t(std::size(metadata_entries)),
                                 "IZPDCFileSystemItem::MetadataScripter");

const char* const read_only_message = "trying to modify read-only object";
} // namespace

void vfs_script::fill_tables(ZubInterpretHeap* heap)
{
    // Called for its effect on `heap` alone; the lookups below reach the table through the same
    // `get`, with the heap of their stack.
    metadata_table.get(heap);
}

RuntimeError Scripter::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                       ZubVariant& value)
{
    const SZubSOITable::SEntry* entry = metadata_table.get(stack.get_heap()).find_entry(id);
    if (!entry)
        return sst_no_value;
    const SFileMetaData& r = m_record;
    // Attribute members separate unknown from false: without bit 0x4 there is no value, with it a
    // clear bit gives false. For "hidden" the uid is -2, so the mask tested is 0x2.
    if (entry->uid < 0)
    {
        if (!(r.flags & SFileMetaData::present_access_rights))
            return sst_no_value;
        value.set_boolean((r.access_rights & std::uint32_t(-entry->uid)) != 0);
        return 0;
    }
    // Any shared bit is enough here, unlike `has`, which wants all of them. This matters for
    // 0x404: "unix_modes" has a value when either 0x4 or 0x400 is set.
    if ((r.flags & std::uint32_t(entry->uid)) == 0)
        return sst_no_value;
    switch (entry->uid)
    {
    case 0x404:
        // Undoes the 0x40000 multiplier and keeps the twelve mode bits. Owner write, 0x2000000,
        // becomes 128 (octal 0200); the symbolic link bit 0x40000000 would land at 0x1000 and is
        // masked off.
        value.set_number(double((r.access_rights >> 18) & 0xFFF));
        return 0;
    case 0x2:
        return ZubInterpreter::native_type_date.get(stack, r.modification_date, value);
    case 0x80:
        value.set_number(r.size);
        return 0;
    case 0x100:
        // Inverted, since the record stores deletion. When deletion was never determined the
        // presence test above has already returned no value, so scripts don't read true by
        // default.
        value.set_boolean(!r.deleted);
        return 0;
    case 0x1:
        return ZubInterpreter::set_utf8_string(r.path.GetName(true), value);
    case 0x200:
        return ZubInterpreter::set_utf8_string(r.in_error.get_full_text(), value);
    case 0x8:
        value.set_boolean(r.is_folder);
        return 0;
    case 0x800:
        return ZubInterpreter::native_type_date.get(stack, r.access_date, value);
    case 0x1000:
        return ZubInterpreter::native_type_date.get(stack, r.creation_date, value);
    default:
        return sst_no_value;
    }
}

RuntimeError Scripter::fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                              bool all)
{
    return metadata_table.get(stack.get_heap()).fill_members_map(list, all);
}

bool Scripter::has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                                  bool& writable)
{
    // Answers from the table alone, without looking at the record: a name can be reported as a
    // property while `get_local_state` has no value for it.
    return metadata_table.get(stack.get_heap()).has_local_property(id, enumerable, writable);
}

bool Scripter::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    // Every entry of the table is flagged writable, so a known member gets true here even on a
    // read-only object; the refusal comes from `set_state`. Names outside the table are left to
    // the base class.
    if (const SZubSOITable::SEntry* entry = metadata_table.get(stack.get_heap()).find_entry(id))
        return entry->writable;
    return IZPConfigurationObject::can_put(id, stack);
}

RuntimeError Scripter::set_state(const SZubSOI&, ZubInterpretStack& stack, const ZubVariant&)
{
    if (is_read_only())
        return stack.raise_error(sec_error, vfs_script::ascii(read_only_message));
    return 0;
}

int Scripter::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                          int mode) const
{
    // The argument order differs from the record's own method: parent comes before name there. The
    // final false leaves out the "filename" attribute, so only "path" carries the name.
    return m_record.save_to_xml(serializer, parent, name, mode, false);
}

int Scripter::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    // Checked before the record is touched, so a refused load keeps the old values. With no
    // interpreter stack at hand, the refusal is returned as error 1007 instead of being raised in
    // the script.
    if (is_read_only())
        return ZubError(1007, read_only_message);
    return m_record.load_from_xml(serializer, parent, name);
}

bool Scripter::operator==(const IZPConfigurationObject& other) const
{
    // The record's equality ignores `path`, so views of two differently named items can compare
    // equal.
    return m_record == of_class<Scripter>(other).m_record;
}

IZPConfigurationObject& Scripter::operator=(const IZPConfigurationObject& other)
{
    // The argument passes through `of_class` before anything is assigned, and the base part is
    // copied last.
    m_record = of_class<Scripter>(other).m_record;
    return IZPConfigurationObject::operator=(other);
}
