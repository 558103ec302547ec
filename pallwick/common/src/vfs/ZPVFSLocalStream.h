// ZPVFSLocalStream: a file stream for file systems that only move whole files (capability
// 0x400): the data lives in a local temporary copy, fetched with `get` when first used and
// put back with `put` when closed, the file system's cache told the outcome.
#pragma once

#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

class NQUserInterface;

// One thread at a time. Waits (the fetch, the close) go through the user interface's
// runnable breaker; without a user interface they wait to the end. Positions and lengths in
// bytes. Under kAppend every write goes to the end of the copy.
class ZPVFSLocalStream : public IZPDCFileStream
{
public:
    class CloseTask;

    ZPVFSLocalStream() = default;
    // Takes a reference to itself, closes (commits unless aborted or kAutoAbort), keeps the
    // caller's pending description; a failed close is logged at error level (through the
    // user interface, else the application's log).
    ~ZPVFSLocalStream() override;

    // Opens `url` (its `item` when given; `exists`: the remote file exists) in `mode`
    // through `ui` (borrowed, may be null). 1003 "using ZPVFSLocalStream, on a filesystem
    // without get/put ($0)" without capability 0x400; 1091 "Write operations not supported
    // on this file system ($0)" for a writing mode without capability 0x1; else the code
    // of starting the fetch or of creating the empty copy.
    int open(const IZPDCVFSUrl& url, const ZubSmartPtr<IZPDCFileSystemItem>& item, int mode,
             NQUserInterface* ui, bool exists);

    // The fetch still under way (or empty).
    void make_local(ZubSmartPtr<ZubRunnable>& runnable) override { runnable = m_pending; }
    // Clears kAutoAbort, then `close_async`.
    int validate_async(ZubSmartPtr<ZubRunnable>& runnable) override;
    // Ends the open state once (a second call hands out nothing): the copy is discarded
    // (kAutoAbort) or put back; the runnable is finished when the put and, after a failed
    // put, the parent folder's new listing have ended.
    int close_async(ZubSmartPtr<ZubRunnable>& runnable) override;
    ZPUrlPtr get_local_url() const override { return m_local_url; }
    ZubSmartPtr<IZPDCFileSystemItem> get_file() const override { return m_item; }

    bool IsSeekable() const override { return true; }
    // Throws the failure of making the copy ready.
    std::uint64_t Length() override;
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override;
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override;
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override;
    // Wait for `close_async`'s runnable: its outcome, 1004 when the wait is broken.
    ZubError Close() override;
    // Sets kAutoAbort, then Close.
    ZubError Abort() override;
    ZubError Validate() override;
    ZubError Flush() override { return 0; }
    ZubError SetBlockingMode(bool blocking) override
    {
        return m_local_file.SetBlockingMode(blocking);
    }

    // The copy is open (fetched or created).
    bool is_copy_open() const { return m_opened; }

private:
    // Waits for the fetch and opens the copy; its failure is returned until the close.
    ZubError make_ready();
    // Tells the file system's cache that the file exists (or not) with `size` bytes now.
    void notify_written(bool exists, std::uint64_t size);
    // Waits for `runnable` through the user interface (to its end without one).
    int wait(const ZubSmartPtr<ZubRunnable>& runnable);

    CZUBFile m_local_file;
    int m_mode = 0;
    bool m_opened = false;
    bool m_must_fetch = false;
    NQUserInterface* m_ui = nullptr;
    ZubSmartPtr<ZubRunnable> m_pending;
    ZPUrlPtr m_url;
    ZPUrlPtr m_local_url;
    ZubSmartPtr<IZPDCFileSystemItem> m_item;

    wxDECLARE_ABSTRACT_CLASS(ZPVFSLocalStream);
};
