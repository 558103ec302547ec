// ZPSpecialFsPlugin: the special file system, at once plug-in and file system: "memory://"
// texts, the standard streams (standard input read through a seekable copy), named memory
// files in a registry; its items `ZPSpecialFsFileSystemItem` and the standard-stream
// stream `ZPSpecialFsFileStream`.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPSpecialFsUrl.h"

#include <mutex>

class ZPMemoryFileStream;

// A special item: always a file. Holds its URL.
class ZPSpecialFsFileSystemItem : public IZPDCFileSystemItem, public IZPDCFile
{
public:
    explicit ZPSpecialFsFileSystemItem(const ZPSpecialFsUrl& url);

    // Deleted: false for stdin and a registered memory file, true otherwise; a memory file
    // also gives its name as path and its length as size (-1 when not registered).
    SFileMetaData get_metadata(std::uint32_t wanted, bool read_again, NQUserInterface* ui) override;
    ZPUrlPtr get_url() const override { return m_url; }
    IZPDCFile* get_file_interface() const override
    {
        return const_cast<ZPSpecialFsFileSystemItem*>(this);
    }
    // 1091.
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker* breaker) override;
    int set_dates(NQUserInterface* ui, const ZubDate* access, const ZubDate* modification,
                  const ZubDate* creation) override;
    // Memory files: `ZPSpecialFsPlugin::remove_memory_file`; other objects 1091.
    int remove(bool recursive, SNQUserSettings& answers, int question,
               NQUserInterface* ui) override;

    // -1: no size is given.
    double size() override { return -1.0; }
    // `create_or_open` without the create flag; its item is dropped. Throws.
    ZubSmartPtr<IZPDCFileStream> open(int mode, NQUserInterface* ui,
                                      const IZPDCVFSUrl* attribute_template) override;

    const ZPSpecialFsUrl& special_url() const { return *m_url; }

private:
    ZubSerializableSmartPtr<ZPSpecialFsUrl> m_url;

    wxDECLARE_ABSTRACT_CLASS(ZPSpecialFsFileSystemItem);
};

// A stream on a duplicate of descriptor 1 or 2 (a well: not seekable), or on the private
// copy of standard input (seekable). One thread at a time.
class ZPSpecialFsFileStream : public IZPDCFileStream
{
public:
    explicit ZPSpecialFsFileStream(const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item);
    // Closes the file (result dropped), the pending error description kept.
    ~ZPSpecialFsFileStream() override;

    // Wraps a duplicate of `descriptor`; a failure leaves the file closed, so reads and
    // writes fail as `CZUBFile` reports. Returns the duplication's code.
    ZubError attach(int descriptor);
    // Opens the copy `name` for reading from offset 0.
    ZubError open_copy(const CZUBFileName& name);

    ZPUrlPtr get_local_url() const override;
    ZubSmartPtr<IZPDCFileSystemItem> get_file() const override;

    bool IsSeekable() const override { return m_file.IsSeekable(); }
    std::uint64_t Length() override { return m_file.Length(); }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override
    {
        return m_file.Seek(offset, mode, position);
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        return m_file.Read(buffer, count, read);
    }
    // A write that fails because nobody reads the pipe or socket any more marks the
    // standard streams closed (`fnStandardOutputClosed`).
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override;
    ZubError Close() override { return m_file.Close(); }
    ZubError Flush() override { return m_file.Flush(); }
    // The file's Abort (never unlinks: the stream created nothing), then Close.
    ZubError Abort() override;
    ZubError Validate() override;
    ZubError set_breaker(Breaker* breaker) override { return m_file.set_breaker(breaker); }
    Breaker* get_breaker() const override { return m_file.get_breaker(); }

private:
    CZUBFile m_file;
    ZubSmartPtr<ZPSpecialFsFileSystemItem> m_item;

    wxDECLARE_ABSTRACT_CLASS(ZPSpecialFsFileStream);
};

// One instance in the process (`fnSpecialFsPluginFactory`); each base keeps a reference of
// its own, so users' releases never delete it. The plug-in lock guards the memory-file
// registry; the standard-input copy has a lock of its own. Starts no thread.
// True once a write to standard output or error failed because its reader went away (a
// closed pipe): the run then ends quietly, as a filter does whose reader stopped. Any thread.
bool fnStandardOutputClosed();

class ZPSpecialFsPlugin : public IZPDCFileSystem, public IZPDCFileSystemPlugin
{
public:
    explicit ZPSpecialFsPlugin(ZPVindleApp* app);
    // Forgets the memory files (held streams live on) and removes the standard-input copy.
    ~ZPSpecialFsPlugin() override;

    // ---- IZPDCFileSystem ----------------------------------------------------------------
    // 1091.
    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override;
    // A new item holding the URL (another class: 1003 thrown).
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override;
    // `create_or_open` with the create flag.
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool flag,
                                                 NQUserInterface* ui,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl* attribute_template) override;
    // Throws 1091.
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode,
                                                   bool create_parents,
                                                   NQUserInterface* ui) override;
    using IZPDCFileSystem::create_folder;
    // 1091.
    int copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, NQUserInterface* ui,
                  ZubSmartPtr<ZubRunnable>& runnable) override;
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override;
    std::uint32_t get_capabilities() const override { return 0x401; }
    // 1091.
    int get_changeable_access_rights(const IZPDCVFSUrl& url, std::uint32_t& rights) const override;

    // ---- IZPDCFileSystemPlugin ----------------------------------------------------------
    // Texts beginning with "memory://" (exact case); the rest is the name, unchanged; an
    // empty rest draws a new name. Only `auto_delete` of `flags` is carried over.
    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError& error,
                     ZPUrlPtr* out, ZubScriptableObject* options) override;
    // No menu item.
    void get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                     CZUBList<SMenuItemInfo>& items) override;
    // Shows nothing: the URL unchanged.
    ZPUrlPtr open_url_selector(wxWindow* parent, const ZPUrlPtr& current, const ZPUrlPtr& reference,
                               bool folder, bool for_writing, const wxString& wildcard,
                               int* filter_index) override;
    // Empties the memory-file registry (streams held outside live on, unnamed).
    void clean_plugin_up() override;
    void disable_any_threading() override {}

    // ---- Own operations -----------------------------------------------------------------
    // Creates (`create`) or opens the object of `url` (a `ZPSpecialFsUrl`, else 1003) in
    // `mode` into `stream`; returns a fresh item for the URL. Failures thrown. The first
    // open of standard input copies descriptor 0 to its end (through `ui` as breaker:
    // 1004 when cancelled) into a private file; every open reads that copy from 0.
    ZubSmartPtr<IZPDCFileSystemItem> create_or_open(bool create, const IZPDCVFSUrl& url, int mode,
                                                    bool flag, const IZPDCVFSUrl* second,
                                                    NQUserInterface* ui,
                                                    ZubSmartPtr<IZPDCFileStream>& stream);
    // Removes the memory file of `item`: 0; 1025 "memory file $0 already in use" or
    // "memory file $0 not found"; 1091 for another object.
    int remove_memory_file(const ZPSpecialFsFileSystemItem& item);
    // True and the length in bytes when `name` is registered; else false, `length` untouched.
    bool get_memory_file_length(const ZubDescStr& name, std::uint64_t& length);
    // Marks the memory file of `url` transient: it is forgotten as soon as its stream loses
    // its last outside reference. Only for a name the plug-in drew itself and that is
    // registered; false otherwise (nothing changed).
    bool mark_transient(const IZPDCVFSUrl& url);
    // The number of registered memory files.
    std::size_t memory_file_count();

    // A new special URL (memory files: `name`, empty draws a new one).
    ZPUrlPtr make_special_url(ESpecialFsObject object, const ZubDescStr& name, std::uint32_t flags);

private:
    friend class ZPMemoryFileStream;
    using Registry = CZUBDictionary<ZubDescStrE<ZubEnc::wide>, ZubSmartPtr<ZPMemoryFileStream>>;

    // The memory-file steps of `create_or_open`, under the plug-in lock.
    void open_memory_file(const ZPSpecialFsUrl& url,
                          const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item, int mode,
                          ZubSmartPtr<IZPDCFileStream>& stream);
    // Releases one reference of a transient memory stream, forgetting its entry when only
    // the registry would hold it then.
    bool release_transient(ZPMemoryFileStream& stream, int n);
    // Empties the registry, clearing the transient marks first.
    void forget_memory_files();
    // The copy of standard input, made on first use; its failure is kept and thrown again.
    CZUBFileName standard_input_copy(NQUserInterface* ui);

    ZPVindleApp* m_application;
    ZubCriticalSection m_lock;
    Registry m_memory_files;
    std::mutex m_stdin_lock;
    CZUBFileName m_stdin_copy;
    int m_stdin_failure = 0;
};

// The registry's factory (makes the instance on its first call; later arguments ignored)
// and destroy function (deletes it whatever its counts).
IZPDCFileSystemPlugin* fnSpecialFsPluginFactory(ZPVindleApp* app);
void fnDestroySpecialFsPlugin();
// The special file system, made when needed.
ZubSmartPtr<IZPDCFileSystem> fnGetSpecialFileSystem();
ZPSpecialFsPlugin& fnGetSpecialFsPlugin();
// A new URL of `object` with an empty name and default flags ("-" of the command line:
// kSpecialStdin for an input, kSpecialStdout for an output).
ZPUrlPtr fnMakeSpecialUrl(ESpecialFsObject object);
