// CZUBIODesc: the byte-moving interface of files, byte streams, virtual-file-system
// streams and the null sink, with its cancellation and progress breaker.
#pragma once

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>

// Origin of a Seek offset. Implementations may receive other values: each says what it
// does with them.
enum CFileSeekMode : int
{
    CFileSeekFromStart = 0,
    CFileSeekFromCurrent = 1,
    CFileSeekFromEnd = 2,
};

// Units: counts, positions and lengths are bytes, unsigned 64-bit unless stated.
//
// Results: every operation that can fail returns a ZubError: 0 success, 1..999 success with
// a warning, 1000 and above failure, with the details in the calling thread's pending
// description. Length and Seek of this base throw their refusal instead (1091).
//
// Threads: the descriptor owns a recursive critical section that this base never takes;
// implementations and users (the text enumerator over a descriptor) take it to serialise
// their operations. Without it a descriptor belongs to one thread at a time.
//
// Ownership: a descriptor borrows its breaker; the breaker must outlive the descriptor or
// be replaced first.
class CZUBIODesc
{
public:
    class Breaker;

    CZUBIODesc() = default;
    CZUBIODesc(const CZUBIODesc&) = delete;
    CZUBIODesc& operator=(const CZUBIODesc&) = delete;
    virtual ~CZUBIODesc();

    // Installs the breaker asked before transfers (null: none). Base: 1091 "set_breaker not
    // supported".
    virtual ZubError set_breaker(Breaker* breaker);
    // The installed breaker. Base: null.
    virtual Breaker* get_breaker() const;
    // True when the position can be changed. Base: false.
    virtual bool IsSeekable() const;
    // Length of the data in bytes. Base: throws ZubError 1091 "CZUBIODesc does not have
    // Length"; callers that ask any kind of descriptor catch it.
    virtual std::uint64_t Length();
    // Moves the position by `offset` from the origin `mode` and reports the new position in
    // `new_position` (optional). A descriptor that is not seekable refuses a change. Base:
    // throws ZubError 1091 "CZUBIODesc does not have Seek".
    virtual ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                          std::uint64_t* new_position = nullptr);
    // The current position: Seek by 0 from the current position (so the base throws 1091).
    virtual ZubError Tell(std::uint64_t& position);
    // Delivers at most `count` bytes at the position into `buffer`, advances the position by
    // what it delivered and reports that in `read` (optional); may deliver fewer. At the end
    // of the data it delivers 0 bytes (a file also returns the warning 1): loops stop on
    // either sign. Base: 1002 "CZUBIODesc::Read", `read` 0.
    virtual ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr);
    // Writes `count` bytes at the position and advances it; `written` (optional) receives
    // the bytes taken: a failure or a smaller count when not every byte was taken. Base:
    // 1002 "CZUBIODesc::Write", `written` 0.
    virtual ZubError Write(const void* buffer, std::uint64_t count,
                           std::uint64_t* written = nullptr);
    // Base: 1002 "CZUBIODesc::Close".
    virtual ZubError Close();
    // Pushes written data to the device (for files: the disk). Base: 1002
    // "CZUBIODesc::Flush".
    virtual ZubError Flush();
    // Waiting for data (true) or returning at once (false), for stream-like descriptors.
    // Base: 1002 "CZUBIODesc::SetBlockingMode".
    virtual ZubError SetBlockingMode(bool blocking);
    // Discards and closes: a file created by this open is removed, cached bytes not yet
    // written are dropped. Base: 1091, pending description cleared.
    virtual ZubError Abort();
    // Commits and closes: what was written stays. Base: 1091, pending description cleared.
    virtual ZubError Validate();
    // Pushes the descriptor's own buffers down to the channel beneath, without closing.
    // Base: 0.
    virtual ZubError WriteBuffers();
    // Seek to `offset` from the start, then Read. A Seek failure (1000 and above) is
    // returned as is, with nothing read; an offset beyond the signed 64-bit range gives 1005.
    virtual ZubError ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count,
                            std::uint64_t* read = nullptr);

    // Calls Read for the bytes still missing until `count` bytes have arrived. A failure
    // (1000 and above) is returned as is, warnings are ignored, a Read that delivers nothing
    // gives 1039 "in CZUBIODesc::ReadExactly". Count 0 returns 0 without a Read. On failure
    // the bytes already read stay in the buffer and the position where the last Read left it.
    ZubError ReadExactly(void* buffer, std::uint64_t count);
    // The same loop over Write; a Write that takes nothing gives 1001 "in
    // CZUBIODesc::WriteExactly, cannot write all data".
    ZubError WriteExactly(const void* buffer, std::uint64_t count);

    // The descriptor's lock (recursive; never taken by this base).
    ZubCriticalSection& get_critical_section() const { return m_lock; }

private:
    mutable ZubCriticalSection m_lock;
};

// Asked by descriptors during long transfers; implemented by the user interfaces. No
// state. Not owned by the descriptors that hold it.
class CZUBIODesc::Breaker
{
public:
    // True to go on, false to stop: the descriptor then fails the transfer with 1004
    // (cancelled by the user) and rolls nothing back.
    virtual bool viod_yield() = 0;
    // The byte position a transfer has reached. Default: nothing.
    virtual void viod_report_progress(std::int64_t position);

protected:
    // Not deleted through this interface.
    ~Breaker() = default;
};
