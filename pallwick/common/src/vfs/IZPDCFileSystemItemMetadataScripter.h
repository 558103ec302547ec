// IZPDCFileSystemItem::MetadataScripter: a metadata record shown to scripts as a read-only
// configuration object whose members are the record's present fields.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

// Holds a copy of a record; it does not follow the item afterwards. Members, all
// enumerable, each read only when its presence bit is set (undefined otherwise):
// "unix_modes" (0x4 or 0x400), "last_update" (Date, 0x2), "size" (0x80), "present" (not
// deleted, 0x100), "name" (last step with extension, 0x1), "error_state" (0x200),
// "folder" (0x8), and with 0x4 the attribute tests "to_archive", "file", "compressed",
// "encrypted", "hidden"; "last_access" (0x800) and "creation" (0x1000) as Dates. Writes
// raise "trying to modify read-only object" on a read-only object and are ignored on
// others. Compared and assigned only with its own class (1029 otherwise). Created by name
// as "IZPDCFileSystemItem::MetadataScripter".
class IZPDCFileSystemItem::MetadataScripter : public ZPCounted<IZPConfigurationObject>
{
public:
    MetadataScripter() = default;
    explicit MetadataScripter(const SFileMetaData& record) : m_record(record) {}

    const SFileMetaData& record() const { return m_record; }
    SFileMetaData& record() { return m_record; }

    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // Table members are marked writable: their writes reach `set_state`.
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;

    // The record without the file name.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // 1007 "trying to modify read-only object" when read-only; else the record's reading.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // The record's equality; copies of the whole record (the read-only flag stays).
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override { *this = other; }

private:
    SFileMetaData m_record;

    wxDECLARE_DYNAMIC_CLASS(MetadataScripter);
};
