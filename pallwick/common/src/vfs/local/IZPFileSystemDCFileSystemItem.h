// The bound items of the local file system: the item with its metadata record, the file
// and folder facets, the file stream over `CZUBFile`, and the reading of an item's record
// from the disk shared with the file system and the listing.
#pragma once

#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

class FileSystemDataCollector;

// Items and streams are used by one thread at a time; reports to the cache take its lock.
class IZPFileSystemDCFileSystemItem : public IZPDCFileSystemItem
{
public:
    using Record = SFileMetaData;

    // The record of a read of the platform (`code`, `data`) for the item named `name`:
    // rights, folder, size, deleted (0x18C) and the dates read; a missing item 0x100 with
    // deleted; another failure its error and 0x100. The path is `name` (0x1).
    static Record record_from(const ZubError& code, const ALFindFileData& data,
                              const ZubDescStr& name);
    // Reads the item at `path` (every link marked 0x40000000) into a record as above.
    static Record read_from_disk(const CZUBFileName& path);

    // `url` not null (else 1003 thrown); `record` the known record or null.
    IZPFileSystemDCFileSystemItem(const ZPUrlPtr& url, bool folder, const Record* record);

    // Reads the disk only for the wanted fields not known (all with `read_again`); a wish
    // for the path alone reads nothing. A changed record is stored and reported.
    Record get_metadata(std::uint32_t wanted, bool read_again, NQUserInterface* ui) override;
    ZPUrlPtr get_url() const override { return m_url; }
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker* breaker) override;
    // Dates never read stay unknown in the record.
    int set_dates(NQUserInterface* ui, const ZubDate* access, const ZubDate* modification,
                  const ZubDate* creation) override;
    // Not recursive: an empty folder or a file (a link as a link); the deletion reported.
    int remove(bool recursive, SNQUserSettings& answers, int question,
               NQUserInterface* ui) override;

    // Replaces the record when it differs, and reports it then.
    void store(const Record& record);
    const Record& metadata() const { return m_metadata; }
    // The record read again from the disk, stored as it is, reported changed or not.
    void reread_and_report();

protected:
    FileSystemDataCollector& file_system() const;

    ZPUrlPtr m_url;
    Record m_metadata;

    wxDECLARE_ABSTRACT_CLASS(IZPFileSystemDCFileSystemItem);
};

class IZPFileSystemDCFile : public IZPDCFile, public IZPFileSystemDCFileSystemItem
{
public:
    IZPFileSystemDCFile(const ZPUrlPtr& url, const Record* record)
        : IZPFileSystemDCFileSystemItem(url, false, record)
    {
    }
    IZPDCFile* get_file_interface() const override { return const_cast<IZPFileSystemDCFile*>(this); }
    // Bytes, from the record once known; -1 unknown (a vanished file).
    double size() override;
    // A local template is accepted; another kind throws 1023. Open failures thrown.
    ZubSmartPtr<IZPDCFileStream> open(int mode, NQUserInterface* ui,
                                      const IZPDCVFSUrl* attribute_template) override;

    wxDECLARE_ABSTRACT_CLASS(IZPFileSystemDCFile);
};

class IZPFileSystemDCFolder : public IZPDCFolder, public IZPFileSystemDCFileSystemItem
{
public:
    IZPFileSystemDCFolder(const ZPUrlPtr& url, const Record* record)
        : IZPFileSystemDCFileSystemItem(url, true, record)
    {
    }
    IZPDCFolder* get_folder_interface() const override
    {
        return const_cast<IZPFileSystemDCFolder*>(this);
    }
    // A complete cached listing not older than `oldest` (a null date takes any) fills the
    // contents at once, no runnable; else a listing fills them when it has run (already,
    // when it ran in this thread: after `disable_any_threading` or off the main thread).
    ZubSmartPtr<IZPDCFolderContents> get_contents(const ZubDate& oldest, NQUserInterface* ui,
                                                  ZubSmartPtr<ZubRunnable>& runnable,
                                                  bool for_removal) override;
    // A listing that updates the cache only (dropped for a folder nobody cached).
    void refresh_contents(const ZubDate& oldest, NQUserInterface* ui,
                          ZubSmartPtr<ZubRunnable>& runnable, bool for_removal) override;

    // Starts a listing of `url` (contents null: a refresh).
    static void start_listing(const ZPUrlPtr& url, const ZubDate& date, NQUserInterface* ui,
                              const ZubSmartPtr<IZPDCFolderContents>& contents,
                              ZubSmartPtr<ZubRunnable>& runnable);

    wxDECLARE_ABSTRACT_CLASS(IZPFileSystemDCFolder);
};

// A stream on a local file. An open that would empty an existing regular file (kCreateAlways,
// kTruncateExisting, a write-only kOpenAlways) writes a hidden sibling instead (exclusive,
// mode 0600) that `Validate`, or `Close` without kAutoAbort, flushes, gives the target's
// permission bits and renames over the target (a link's target is replaced where it
// resolves); `Abort`, or `Close` under kAutoAbort, removes only the sibling. Where the
// folder refuses a new file the open writes in place, with a warning logged.
class IZPFileSystemDCFileStream : public IZPDCFileStream
{
public:
    // Opens; failures thrown. Mode bits `CZUBFile` does not know are dropped.
    IZPFileSystemDCFileStream(const ZubSmartPtr<IZPFileSystemDCFile>& item, int mode);
    ~IZPFileSystemDCFileStream() override;

    ZPUrlPtr get_local_url() const override { return m_item->get_url(); }
    ZubSmartPtr<IZPDCFileSystemItem> get_file() const override;

    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_file.Length(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override
    {
        return m_file.Seek(offset, mode, position);
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        return m_file.Read(buffer, count, read);
    }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override;
    // Commits or discards as the open mode says, closes, and (written streams) reports
    // the file's new record.
    ZubError Close() override;
    ZubError Flush() override { return m_file.Flush(); }
    ZubError Abort() override;
    ZubError Validate() override;
    ZubError set_breaker(Breaker* breaker) override { return m_file.set_breaker(breaker); }
    Breaker* get_breaker() const override { return m_file.get_breaker(); }

    // Test hook: the destination descriptor fails (EIO) once this many bytes went through
    // it; negative: never. Affects streams opened afterwards, on any thread.
    static void set_failure_after_bytes(long long bytes);

private:
    // Renames the finished sibling over the target.
    ZubError commit();
    ZubError finish(bool keep);

    CZUBFile m_file;
    int m_open_mode;
    ZubSmartPtr<IZPFileSystemDCFile> m_item;
    CZUBFileName m_target; // where the sibling goes; empty when writing in place
    bool m_finished = false;
    long long m_fail_after = -1; // the test hook's limit when opened
    std::uint64_t m_written = 0;

    wxDECLARE_ABSTRACT_CLASS(IZPFileSystemDCFileStream);
};
