// IZPDCFileSystemItem: an item of a file system (file or folder) with its metadata record
// `SFileMetaData`; the file and folder facets `IZPDCFile` and `IZPDCFolder`; the listed
// contents of a folder `IZPDCFolderContents`; the access-rights bits.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/vfs/IZPDCUnknown.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

class IZPDCFile;
class IZPDCFileStream;
class IZPDCFolder;
class NQUserInterface;
class ZubRunnable;
struct SNQUserSettings;

// Access-rights bits: attributes plus the Unix mode times 0x40000 (bits 18 to 29).
enum EFileAttributes : std::uint32_t
{
    kFileAttrHidden = 0x2,
    kFileAttrSystem = 0x4,
    kFileAttrDirectory = 0x10,
    kFileAttrArchive = 0x20,
    kFileAttrNormal = 0x80,
    kFileAttrTemporary = 0x100,
    kFileAttrCompressed = 0x800,
    kFileAttrOffline = 0x1000,
    kFileAttrEncrypted = 0x4000,
    kFileAttrReadWrite = 0x2000000, // the owner's write permission (0200 * 0x40000)
    kFileAttrSymLink = 0x40000000,  // the item is a symbolic link, live or dangling
    kFileAttrUnixModesMultiplier = 0x40000
};

class IZPDCFileSystemItem : public IZPDCUnknown
{
public:
    // What a file system knows of one item. Every field counts only when its presence bit
    // in `flags` is set. A plain value: copies share the description of `in_error`.
    struct SFileMetaData
    {
        // Presence bits of `flags`.
        enum EPresence : std::uint32_t
        {
            present_path = 0x1,
            present_modification_date = 0x2,
            present_access_rights = 0x4,
            present_folder = 0x8,
            present_size = 0x80,
            present_deleted = 0x100,
            present_error_state = 0x200, // `in_error` holds what was learnt
            present_unix_mode = 0x400,   // read by scripts as an alternative to 0x4
            present_access_date = 0x800,
            present_creation_date = 0x1000
        };

        ZubDescriptiveError in_error; // code 0 when none
        ZubDate modification_date;    // null dates are NaN
        ZubDate access_date;
        ZubDate creation_date;
        CZUBFileName path; // the name within its folder, or a path, as the producer states
        std::uint32_t access_rights = 0; // EFileAttributes; kept 0 when absent
        bool is_folder = false;
        bool deleted = false;
        double size = -1.0; // bytes
        std::uint32_t flags = 0;

        bool has(std::uint32_t bits) const { return (flags & bits) == bits; }
        // Convenience readers that honour the presence bits.
        bool is_deleted() const { return has(present_deleted) && deleted; }
        bool is_a_folder() const { return has(present_folder) && is_folder; }
        bool is_hidden() const
        {
            return has(present_access_rights) && (access_rights & kFileAttrHidden) != 0;
        }

        // Copies the fields present in `other` and selected by `mask`, setting their bits;
        // never 0x200, 0x400 nor `in_error`.
        void merge(const SFileMetaData& other, std::uint32_t mask);
        // Same presence words and equal present values (dates as day numbers, NaN never
        // equal) and equal `in_error`; `path` and `access_rights` are not compared.
        bool same_values(const SFileMetaData& other) const;
        // Same bit 0x4, same `access_rights` words (even when absent) and `same_values`.
        bool operator==(const SFileMetaData& other) const;
        bool operator!=(const SFileMetaData& other) const { return !(*this == other); }
        // 0 when both have sizes and they differ (NaN differs), else 2 (cannot tell).
        static int compare_sizes(const SFileMetaData& a, const SFileMetaData& b);

        // The record as element `name` under parent: "in-error" child, then attributes
        // "modification-date", "creation-date", "access-date", "path" (and "filename", the
        // path's last step, with `with_file_name`), "access-rights", "is-folder", "deleted",
        // "size" (mode 1: a decimal integer; else the double form). Flags 0 and no error
        // write nothing. The first failure is returned.
        int save_to_xml(XmlSerializer& serializer, XmlSerializer::Element parent,
                        const ZubDescStr& name, int mode, bool with_file_name) const;
        // Reads what `save_to_xml` wrote; unreadable values are dropped. An absent element
        // gives 0 with flags 0; an element that carried nothing 1090.
        int load_from_xml(XmlSerializer& serializer, XmlSerializer::Element parent,
                          const ZubDescStr& name);
    };

    // The read-only script view of a record (IZPDCFileSystemItemMetadataScripter.h).
    class MetadataScripter;

    // ---- Operations, in slot order -----------------------------------------------------
    // The record with (at least) the wanted presence bits; `read_again` asks the file
    // system even for what is known.
    virtual SFileMetaData get_metadata(std::uint32_t wanted, bool read_again,
                                       NQUserInterface* ui) = 0;
    virtual ZPUrlPtr get_url() const = 0;
    // 1 folder, 0 not, 2 not known yet. Default: whether there is a folder facet.
    virtual int is_object_folder() const;
    // folder := (is_object_folder() == 1); 0. `check_again` is ignored here.
    virtual int is_object_folder_safe(bool& folder, NQUserInterface* ui, bool check_again);
    // The facets; they live as long as the item. Default null.
    virtual IZPDCFolder* get_folder_interface() const;
    virtual IZPDCFile* get_file_interface() const;
    // The rights bits in `mask` take `values`.
    virtual int change_access_rights(std::uint32_t mask, std::uint32_t values,
                                     CZUBIODesc::Breaker* breaker) = 0;
    // Which rights bits can be changed. Default: the file system's answer for `get_url`.
    virtual int get_changeable_access_rights(std::uint32_t& rights);
    // Dates to set; null leaves one unchanged. Default 1091.
    virtual int set_dates(NQUserInterface* ui, const ZubDate* access, const ZubDate* modification,
                          const ZubDate* creation);
    // Removes the item; `recursive` goes through `remove_recursively`. `question` -1: none.
    virtual int remove(bool recursive, SNQUserSettings& answers, int question,
                       NQUserInterface* ui) = 0;

    // ---- Common operations -------------------------------------------------------------
    // Exists unless `get_metadata(0x100, read_again)` says deleted.
    static bool exists(IZPDCFileSystemItem& item, bool read_again);
    // Removes a tree: content first (never through a symbolic link), items below the top
    // asked `question` before a read-only one is removed. `ui` is not null. 1004 when the
    // user stops or refuses; the first failure ends the walk (removed items stay removed).
    static int remove_recursively(IZPDCFileSystemItem& item, SNQUserSettings& answers,
                                  int question, NQUserInterface* ui, bool top);
    // For a read-only item asks `question` with the item's editable path; else yes.
    static int confirm_read_only_removal(IZPDCFileSystemItem& item, SNQUserSettings& answers,
                                         int question, int& answer, bool& was_read_only,
                                         NQUserInterface* ui);

    wxDECLARE_ABSTRACT_CLASS(IZPDCFileSystemItem);
};

// The file facet of an item.
class IZPDCFile
{
public:
    // Size in bytes, -1 when unknown.
    virtual double size() = 0;
    // Opens the file as a stream (open modes of IZPDCFileSystem); failures are thrown.
    virtual ZubSmartPtr<IZPDCFileStream> open(int mode, NQUserInterface* ui,
                                              const IZPDCVFSUrl* attribute_template) = 0;

protected:
    virtual ~IZPDCFile() = default;
};

// The listed contents of a folder: metadata records in listing order.
class IZPDCFolderContents : public IZPDCUnknown
{
public:
    virtual long count() const { return long(records.nb_elem()); }
    // A copy of the record at `index` (0 to count - 1).
    virtual IZPDCFileSystemItem::SFileMetaData item(long index) const
    {
        return records[static_cast<unsigned long>(index)];
    }

    CombStorage<IZPDCFileSystemItem::SFileMetaData> records;

    wxDECLARE_DYNAMIC_CLASS(IZPDCFolderContents);
};

// The folder facet of an item.
class IZPDCFolder
{
public:
    // The contents, complete when `runnable` (set when the work goes on elsewhere) has
    // finished. A listing known since `oldest` may be reused (the infinite past takes any).
    // `for_removal`: the folder is listed to be removed.
    virtual ZubSmartPtr<IZPDCFolderContents> get_contents(const ZubDate& oldest,
                                                          NQUserInterface* ui,
                                                          ZubSmartPtr<ZubRunnable>& runnable,
                                                          bool for_removal) = 0;
    // Lists the folder again.
    virtual void refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                                  ZubSmartPtr<ZubRunnable>& runnable, bool for_removal) = 0;

protected:
    virtual ~IZPDCFolder() = default;
};
