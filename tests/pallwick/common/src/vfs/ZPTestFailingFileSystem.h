// A test in-memory file system whose written streams fail after a set number of bytes, with
// moves, so that backups and their restoration can be checked without touching a disk.
// Builds on ZPTestMemoryFileSystem.h (whose URL class the program registers once).
#pragma once

#include "Zub/zublib/core/ZubWatched.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include <chrono>
#include <thread>

namespace vindle_test
{

// Forwards to a memory stream; writes fail with 1039 once `fail_after` bytes went through
// (negative: never), keeping what fitted. Nothing reaches the file unless it is validated.
class FailingStream : public IZPDCFileStream
{
public:
    FailingStream(const ZubSmartPtr<IZPDCFileStream>& inner, long long fail_after)
        : m_inner(inner), m_fail_after(fail_after)
    {
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        return m_inner->Read(buffer, count, read);
    }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override
    {
        if (m_fail_after >= 0 && m_written + count > std::uint64_t(m_fail_after))
        {
            const std::uint64_t allowed = std::uint64_t(m_fail_after) - m_written;
            std::uint64_t done = 0;
            (void)m_inner->Write(buffer, allowed, &done);
            m_written += done;
            if (written)
                *written = done;
            return ZubError(1039, "injected write failure");
        }
        std::uint64_t done = 0;
        const ZubError code = m_inner->Write(buffer, count, &done);
        m_written += done;
        if (written)
            *written = done;
        return code;
    }
    ZubError Flush() override { return m_inner->Flush(); }
    ZubError Close() override { return 0; }
    ZubError Abort() override { return 0; }
    ZubError Validate() override { return m_inner->Validate(); }
    ZubError set_breaker(Breaker* breaker) override { return m_inner->set_breaker(breaker); }
    Breaker* get_breaker() const override { return m_inner->get_breaker(); }

private:
    ZubSmartPtr<IZPDCFileStream> m_inner;
    long long m_fail_after;
    std::uint64_t m_written = 0;
};

class FailingMemoryFileSystem;

// A runnable that another thread finishes, with a set outcome.
class LaterRunnable : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
    ZubError get_completion_state() const override { return outcome; }
    int outcome = 0;
};

// An item whose metadata and rights changes the failing file system can spoil.
class FailingItem : public MemoryItem
{
public:
    FailingItem(FailingMemoryFileSystem* fs, const std::string& path);
    SFileMetaData get_metadata(std::uint32_t wanted, bool again, NQUserInterface* ui) override;
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker* breaker) override;

private:
    FailingMemoryFileSystem* m_failing;
};

// Files written through `create_file` fail after `fail_after` bytes (negative: never);
// `fail_create` makes creations of files and folders throw 1039; `moves` counts moves. Files keep their
// old bytes until a stream is validated (unlike the plain memory file system).
class FailingMemoryFileSystem : public MemoryFileSystem
{
public:
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool flag,
                                                 NQUserInterface* ui,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl* attributes) override
    {
        if (fail_create)
            throw ZubError(1039, "injected creation failure");
        const std::string path = str8(url.get_path());
        const bool existed = has(path);
        const std::string old = existed ? nodes[path].data : std::string();
        ZubSmartPtr<IZPDCFileSystemItem> item =
            MemoryFileSystem::create_file(url, mode, flag, ui, stream, attributes);
        if (existed)
            nodes[path].data = old;
        stream = new FailingStream(stream, fail_after);
        created.push_back(path);
        return item;
    }
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode, bool parents,
                                                   NQUserInterface* ui) override
    {
        if (fail_create)
            throw ZubError(1039, "injected creation failure");
        return MemoryFileSystem::create_folder(url, mode, parents, ui);
    }
    // With `async_folders`, the asynchronous creation leaves a runnable that a worker
    // finishes 20 ms later with `async_outcome` (the folder exists only on success).
    void create_folder(const IZPDCVFSUrl& url, int mode, bool parents, NQUserInterface* ui,
                       ZubSmartPtr<ZubRunnable>& runnable) override
    {
        if (!async_folders)
            return IZPDCFileSystem::create_folder(url, mode, parents, ui, runnable);
        ZubSmartPtr<LaterRunnable> later(new LaterRunnable());
        later->outcome = async_outcome;
        if (async_outcome == 0)
            add_folder(str8(url.get_path()));
        runnable = later;
        workers.emplace_back([later] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            later->set_task_finished();
        });
    }
    ~FailingMemoryFileSystem() override
    {
        for (std::thread& worker : workers)
            worker.join();
    }
    int move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite, NQUserInterface*,
             ZubSmartPtr<ZubRunnable>& runnable) override
    {
        runnable.empty();
        const std::string source = str8(from.get_path());
        const std::string target = str8(to.get_path());
        if (!has(source))
            return ZubError(1064, "missing");
        if (has(target) && !overwrite)
            return ZubError(1049, "exists");
        ++moves;
        const MemoryNode node = nodes[source];
        nodes.erase(source);
        nodes[target] = node;
        return 0;
    }

    // Not a local file system (no 0x800): other programs cannot write its files.
    std::uint32_t get_capabilities() const override { return 0x2283; }
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override
    {
        const std::string path = str8(url.get_path());
        if (!has(path))
            return ZubSmartPtr<IZPDCFileSystemItem>();
        return ZubSmartPtr<IZPDCFileSystemItem>(new FailingItem(this, path));
    }
    // A checkout makes the file writable unless `checkout_keeps_protection`.
    int scc_do(EVFSSCCAction action, const IZPDCVFSUrl&, const ZubDescStr& argument,
               NQUserInterface*, SNQUserSettings*, ZubSmartPtr<ZubRunnable>& runnable) override
    {
        runnable.empty();
        checkouts.push_back(std::to_string(int(action)) + " " + str8(argument));
        if (!checkout_keeps_protection && has(str8(argument)))
            nodes[str8(argument)].writable = true;
        return 0;
    }

    long long fail_after = -1;
    bool fail_create = false;
    int moves = 0;
    std::vector<std::string> created;
    // Rights changes: the next `fail_rights` attempts fail with 1002; `rights_attempts`
    // counts every attempt.
    int fail_rights = 0;
    int rights_attempts = 0;
    // Metadata: without the deleted presence bit, or carrying this error code (0: none).
    bool drop_deleted_bit = false;
    int metadata_error = 0;
    std::vector<std::string> checkouts;
    bool checkout_keeps_protection = false;
    bool async_folders = false;
    int async_outcome = 0;
    std::vector<std::thread> workers;
};

inline FailingItem::FailingItem(FailingMemoryFileSystem* fs, const std::string& path)
    : MemoryItem(fs, path), m_failing(fs)
{
}

inline IZPDCFileSystemItem::SFileMetaData FailingItem::get_metadata(std::uint32_t wanted,
                                                                    bool again,
                                                                    NQUserInterface* ui)
{
    SFileMetaData meta = MemoryItem::get_metadata(wanted, again, ui);
    if (m_failing->drop_deleted_bit)
        meta.flags &= ~std::uint32_t(SFileMetaData::present_deleted);
    if (m_failing->metadata_error)
    {
        meta.in_error = ZubDescriptiveError(ZubError(m_failing->metadata_error, "unreadable"));
        meta.flags |= SFileMetaData::present_error_state;
    }
    return meta;
}

inline int FailingItem::change_access_rights(std::uint32_t mask, std::uint32_t values,
                                             CZUBIODesc::Breaker* breaker)
{
    ++m_failing->rights_attempts;
    if (m_failing->fail_rights > 0)
    {
        --m_failing->fail_rights;
        return ZubError(1002, "injected rights failure");
    }
    return MemoryItem::change_access_rights(mask, values, breaker);
}

} // namespace vindle_test
