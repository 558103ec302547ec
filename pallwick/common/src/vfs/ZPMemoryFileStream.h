// ZPMemoryFileStream: the stream of a named memory file, kept in the special file system's
// registry: content and position stay from one holder to the next.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"

#include <atomic>

class ZPSpecialFsFileSystemItem;
class ZPSpecialFsPlugin;

// In use while anyone besides the registry holds a reference (count above 1); `Close` does
// not end the use, releasing does. Positions and lengths in bytes. One thread at a time;
// the access mode is set under the plug-in lock when the stream is handed out.
class ZPMemoryFileStream : public IZPDCFileStream
{
public:
    ZPMemoryFileStream(ZPSpecialFsPlugin* owner,
                       const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item);

    // A transient stream leaves the registry with its last outside reference.
    bool release(int n = 0) override;

    // The access the open mode grants: read and write when it holds kCreateAlways,
    // kCreateNew or kOpenAlways, else its own kRead and kWrite bits.
    void set_access(int mode);
    void set_transient(bool transient) { m_transient.store(transient); }
    bool is_transient() const { return m_transient.load(); }

    ZubSmartPtr<IZPDCFileSystemItem> get_file() const override;

    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override { return m_content.Length(); }
    // Origin 0, 1, 2; another 1023; a position below 0 1005; past the end is allowed.
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* position) override;
    // 1025 without read access.
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override;
    // 1025 without write access; 1024 when memory runs out (position kept).
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override;
    // 0: content and position stay for the next opener.
    ZubError Close() override { return 0; }
    ZubError Flush() override;
    ZubError Abort() override;
    ZubError Validate() override;
    ZubError set_breaker(Breaker* breaker) override { return m_content.set_breaker(breaker); }
    Breaker* get_breaker() const override { return m_content.get_breaker(); }

private:
    ZPSpecialFsPlugin* m_owner;
    int m_access = 0;
    std::atomic<bool> m_transient{false};
    CZUBIODescOverByteStream m_content;
    ZubSmartPtr<ZPSpecialFsFileSystemItem> m_item;

    wxDECLARE_ABSTRACT_CLASS(ZPMemoryFileStream);
};
