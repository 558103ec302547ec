/*
 * Gives access to bytes by position over one of three backings: a borrowed read-only block
 * (m_block), memory that grows (m_cache), or an I/O descriptor (m_io) seen through a single window
 * of up to CACHE_SIZE bytes, for which m_cache then serves as the buffer. Descriptor access finds
 * or moves the window, and changed bytes are written back before it moves. The first failure is
 * kept in m_error and stops later reads and writes until the stream is cleared. The iterators add
 * a current position to these calls, and CZUBIODescOverByteStream turns a stream back into a
 * descriptor.
 */
#include "Zub/zublib/core/ZubByteStream.h"

#include "Zub/zublib/core/ZubMessageDigest.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubLEB128.h"
#include "Zub/zublin/platform/CZUBFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{

// As the count given to append(), it asks for everything left in the source.
constexpr std::uint64_t kAll = ~std::uint64_t(0);
constexpr std::uint64_t kFourGiB = std::uint64_t(1) << 32;
// Positions in m_cache are 32-bit, so a stream in memory cannot grow beyond this.
constexpr std::uint64_t kMaxMemory = 0xFFFFFFFFu;
constexpr std::uint64_t kBufferedAppendThreshold = 131072;

// A request of exactly CACHE_SIZE still goes through the window. write() relies on this bound:
// what it puts through the window touches at most two windows.
bool bypasses_window(std::uint64_t n)
{
    return n > ZubByteStream::CACHE_SIZE || n >= kFourGiB;
}

ZubError no_memory()
{
    return ZubError(1024, zub_translate("in ZubByteStream", zub_catalog_domain));
}

ZubError bare(int code)
{
    // A description left by an earlier failure on this thread would otherwise be taken for this
    // one's.
    ZubError::clear_thread_description();
    return ZubError(code);
}

} // namespace

// ---- ZubByteStream -------------------------------------------------------------------------

ZubByteStream::ZubByteStream() : m_cache(1, CACHE_SHIFT, 0, 0) {}

// Delegating builds m_cache first, which attach_io() needs because it starts with clear().
ZubByteStream::ZubByteStream(CZUBIODesc* io, bool owns, std::uint64_t limit) : ZubByteStream()
{
    attach_io(io, owns, limit);
}

ZubByteStream::~ZubByteStream()
{
    clear();
}

// Records the first failure only; codes below 1000 are not recorded, and later failures do not
// replace the first. The error is handed back unchanged so that callers can test it in the same
// expression.
ZubError ZubByteStream::note_error(ZubError error)
{
    if (error.code() >= 1000 && m_error.code() < 1000)
    {
        m_error = error;
        // The text is copied now because the thread's description changes with later calls. If
        // this allocation fails the pointer is null, which stream_error() checks for.
        m_error_description = ZubSmartPtr<ZubError::Description>(
            new (std::nothrow) ZubError::Description(ZubError::get_thread_description()));
    }
    return error;
}

// Positions are those of the descriptor itself: a seekable one that already stands at 500 starts
// the window at 500, not at 0. For a descriptor m_length_or_limit is the position where window
// reads stop, not a length.
void ZubByteStream::attach_io(CZUBIODesc* io, bool owns, std::uint64_t limit)
{
    clear();
    m_io = io;
    m_owns_io = owns;
    m_length_or_limit = limit;
    m_window_position = 0;
    if (io != nullptr && io->IsSeekable())
    {
        // The descriptor's error may come back as a result or as an exception; both end in
        // m_error.
        try
        {
            std::uint64_t position = 0;
            if (note_error(io->Tell(position)).code() < 1000)
                m_window_position = position;
        }
        catch (const ZubError& error)
        {
            note_error(error);
        }
    }
    m_io_position = m_window_position;
    // The full window is allocated at once, so later code can copy up to CACHE_SIZE bytes into it
    // while the element count says how many are valid.
    if (!m_cache.extends_to(std::uint32_t(CACHE_SIZE)))
        note_error(no_memory());
}

// The block is not copied, so it must stay alive and unchanged in place for as long as the stream
// uses it.
void ZubByteStream::attach_memory(const void* block, std::uint64_t length)
{
    clear();
    m_block = static_cast<const std::uint8_t*>(block);
    m_length_or_limit = length;
}

ZubError ZubByteStream::open_file(const ZubDescStr& name, std::uint32_t flags)
{
    clear();
    auto* file = new (std::nothrow) CZUBFile(name);
    if (file == nullptr)
        return note_error(no_memory());
    ZubError result = file->Open(flags);
    if (result.is_failure())
    {
        // Deleting the file may change the thread's description, so the text that belongs to
        // `result` is saved and put back. The failure is only returned here; it is not recorded in
        // m_error.
        ZubError::Description description = ZubError::get_thread_description();
        delete file;
        ZubError::set_thread_description(description);
        return result;
    }
    // The stream owns the file from here on. Attaching can fail too, in asking for the position or
    // allocating the window, hence the return of m_error.
    attach_io(file, true, NO_LIMIT);
    return m_error;
}

void ZubByteStream::move_from(ZubByteStream& other)
{
    if (&other == this)
        return;
    // Writes back this stream's own pending bytes and lets go of its descriptor before the members
    // are overwritten.
    clear();
    m_block = other.m_block;
    m_length_or_limit = other.m_length_or_limit;
    m_io = other.m_io;
    m_window_position = other.m_window_position;
    m_io_position = other.m_io_position;
    m_dirty = other.m_dirty;
    m_owns_io = other.m_owns_io;
    m_error = other.m_error;
    m_error_description = other.m_error_description;
    m_cache.move_from(other.m_cache);
    // The descriptor and any unwritten window bytes now belong to this stream. Without these
    // resets other.clear() would flush to the descriptor and delete it.
    other.m_io = nullptr;
    other.m_owns_io = false;
    other.m_dirty = false;
    other.clear();
}

// Returns the stream to empty growing memory. An error from the flush is wiped with the rest of
// the state, so a caller who must know whether the last bytes were written calls close_io()
// instead.
void ZubByteStream::clear()
{
    if (m_io != nullptr)
    {
        // Must come before the delete, since the window's bytes still need the descriptor. On a
        // stream that has already failed flush() does nothing, and pending bytes are dropped.
        flush(false);
        if (m_owns_io)
            delete m_io;
    }
    m_block = nullptr;
    m_length_or_limit = NO_LIMIT;
    m_io = nullptr;
    m_window_position = 0;
    m_io_position = 0;
    m_dirty = false;
    m_owns_io = false;
    m_cache.empty();
    m_error = ZubError();
    m_error_description = ZubSmartPtr<ZubError::Description>();
}

ZubError ZubByteStream::close_io()
{
    if (m_io == nullptr)
        return m_error;
    // Pending bytes have to reach the descriptor before it is closed.
    flush(true);
    note_error(m_io->Close());
    if (m_owns_io)
        delete m_io;
    // With m_io null, the clear() below neither flushes to the closed descriptor nor deletes it a
    // second time.
    m_io = nullptr;
    m_owns_io = false;
    m_dirty = false;
    // clear() resets the error, so it is held aside and restored; the caller can still query it
    // after closing.
    ZubError error = m_error;
    ZubSmartPtr<ZubError::Description> description = m_error_description;
    clear();
    m_error = error;
    m_error_description = description;
    return m_error;
}

bool ZubByteStream::IsSeekable() const
{
    return m_io == nullptr || m_io->IsSeekable();
}

bool ZubByteStream::get_length(std::uint64_t& length)
{
    if (m_io == nullptr)
    {
        length = m_block != nullptr ? m_length_or_limit : std::uint64_t(m_cache.nb_elem());
        return true;
    }
    // An unknown length is not a failure: the answer is false and m_error stays as it was.
    if (!m_io->IsSeekable())
        return false;
    try
    {
        length = m_io->Length();
        return true;
    }
    catch (const ZubError& error)
    {
        note_error(error);
        return false;
    }
}

std::uint64_t ZubByteStream::memory_length() const
{
    return m_block != nullptr ? m_length_or_limit : std::uint64_t(m_cache.nb_elem());
}

// m_io_position is where the descriptor really stands, which can differ from m_window_position:
// after a refill it is at the window's end.
void ZubByteStream::seek_io_to(std::uint64_t position)
{
    // Besides saving a call, this lets a sequential descriptor work as long as it is used strictly
    // in order.
    if (position == m_io_position)
        return;
    if (!m_io->IsSeekable())
    {
        note_error(ZubError(1091, "in ZubByteStream::io_seek, IO descriptor not seek-able"));
        return;
    }
    // Seek() takes a signed offset, so a larger position would turn negative in the cast.
    if (position > std::uint64_t(INT64_MAX))
    {
        note_error(bare(1005));
        return;
    }
    try
    {
        if (note_error(m_io->Seek(std::int64_t(position), CFileSeekFromStart)).code() < 1000)
            m_io_position = position;
    }
    catch (const ZubError& error)
    {
        note_error(error);
    }
}

bool ZubByteStream::io_seek(std::uint64_t position)
{
    if (!is_ok() || m_io == nullptr)
        return is_ok();
    // The position just after the window counts as reached, and the window is kept. With 20 bytes
    // at 100, asking for 120 changes nothing, which lets write() go on appending. Callers that
    // need an empty window flush first.
    if (position == m_window_position + window_length())
        return true;
    // A window still holding bytes is written back before it moves.
    flush(false);
    if (!is_ok())
        return false;
    seek_io_to(position);
    m_window_position = position;
    return is_ok();
}

// True does not promise any bytes: at the end of the data or at the limit the window stays empty,
// so callers also check in_window().
bool ZubByteStream::refill(std::uint64_t position)
{
    if (!io_seek(position))
        return false;
    // io_seek() keeps a window that ends at the position; it is not replaced here, which is why
    // callers flush before they refill.
    if (window_length() != 0)
        return true;
    std::uint64_t n = CACHE_SIZE;
    // With a limit of 1000 and the window at 900, at most 100 bytes are requested; at 1000 or
    // beyond, none.
    if (m_length_or_limit != NO_LIMIT)
        n = m_window_position >= m_length_or_limit
                ? 0
                : std::min(CACHE_SIZE, m_length_or_limit - m_window_position);
    if (n == 0)
        return true;
    std::uint64_t got = 0;
    note_error(m_io->Read(window(), n, &got));
    if (!is_ok())
        got = 0;
    // Keeps the element count within the window even if the descriptor reports more than was
    // requested.
    got = std::min(got, n);
    m_cache.set_nb_elem(std::uint32_t(got));
    // A short read is normal, so the descriptor's position follows from what arrived, not from
    // what was requested.
    m_io_position = m_window_position + got;
    return is_ok();
}

// Empties the window, writing it back first if it was changed. `flush_io_desc` also asks the
// descriptor to write its own buffers, even when the window had nothing to write.
void ZubByteStream::flush(bool flush_io_desc)
{
    if (!is_ok() || m_io == nullptr)
        return;
    std::uint64_t length = window_length();
    if (m_dirty && length > 0)
    {
        // After a refill the descriptor stands behind the window, so it must go back to the start
        // before the bytes are written over.
        seek_io_to(m_window_position);
        if (!is_ok())
            return;
        std::uint64_t written = 0;
        note_error(m_io->Write(window(), length, &written));
        // A descriptor may write less without reporting an error; that would lose bytes unnoticed,
        // so it becomes a failure.
        if (is_ok() && written < length)
            note_error(ZubError(1001, "in ZubByteStream, cannot write all data"));
        if (!is_ok())
            return;
        m_io_position = m_window_position + length;
        if (flush_io_desc)
            note_error(m_io->WriteBuffers());
        m_dirty = false;
    }
    else if (flush_io_desc)
        note_error(m_io->WriteBuffers());
    m_dirty = false;
    // The empty window now starts right after its old bytes, where the descriptor also stands, so
    // sequential access goes on without a seek.
    m_window_position += length;
    m_cache.set_nb_elem(0);
}

void ZubByteStream::flush_io()
{
    flush(false);
    if (m_io != nullptr)
        note_error(m_io->Flush());
}

void ZubByteStream::extend_io_limit(std::uint64_t n)
{
    if (m_io == nullptr || m_length_or_limit == NO_LIMIT)
        throw ZubError(1003, "in ZubByteStream::extend_io_limit, extending IO limit on non-IO or "
                             "already not limited");
    // The sum is capped one below NO_LIMIT, since reaching that value would mean that there is no
    // limit at all.
    m_length_or_limit =
        (NO_LIMIT - 1 - m_length_or_limit < n) ? NO_LIMIT - 1 : m_length_or_limit + n;
}

// Works for the two memory backings only; a stream over a descriptor returns false. Errors show in
// the result alone and are not recorded in the stream.
bool ZubByteStream::save_to(CZUBIODesc* io) const
{
    if (m_io != nullptr || io == nullptr)
        return false;
    auto put = [io](const void* bytes, std::uint64_t n)
    {
        std::uint64_t written = 0;
        ZubError result = io->Write(bytes, n, &written);
        return !result.is_failure() && written == n;
    };
    if (m_block != nullptr)
        return m_length_or_limit == 0 || put(m_block, m_length_or_limit);
    std::uint32_t position = 0;
    // The cache may hand out its bytes in several runs, each written in turn. A run of length 0
    // ends the loop as a failure instead of repeating forever.
    while (position < m_cache.nb_elem())
    {
        std::uint32_t n = 0;
        const void* bytes = m_cache.contiguous_at(position, n);
        if (bytes == nullptr || n == 0 || !put(bytes, n))
            return false;
        position += n;
    }
    return true;
}

ZubByteStreamIter ZubByteStream::begin_write()
{
    return ZubByteStreamIter(this, 0);
}

ZubByteStreamConstIter ZubByteStream::begin_read()
{
    return ZubByteStreamConstIter(this, 0);
}

// Succeeds only if all `count` bytes were read. Running past the end returns false without
// recording an error, so is_ok() tells the end of the data from a failure. On a descriptor the
// buffer may already be partly filled when false is returned.
bool ZubByteStream::read(std::uint64_t position, void* buffer, std::uint64_t count)
{
    if (!is_ok())
        return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (m_io == nullptr)
    {
        std::uint64_t length = memory_length();
        // Written as a subtraction because position + count could wrap around.
        if (position > length || count > length - position)
            return false;
        if (count == 0)
            return true;
        if (m_block != nullptr)
            std::memcpy(out, m_block + position, count);
        else
            m_cache.read(std::uint32_t(position), out, std::uint32_t(count));
        return true;
    }
    while (count > 0)
    {
        if (!in_window(position))
        {
            // io_seek() alone would keep a window that ends at this position, but the direct read
            // and refill() both need it empty.
            flush(false);
            if (!io_seek(position))
                return false;
            if (bypasses_window(count))
            {
                note_error(m_io->ReadExactly(out, count));
                // The direct read went past the window, so the window is placed, still empty,
                // where the descriptor now stands.
                m_window_position = position + count;
                m_io_position = m_window_position;
                return is_ok();
            }
            if (!refill(position) || !in_window(position))
                return false;
        }
        // With 50 bytes at 100, a read of 20 at 140 copies 10 here; the next pass refills at 150
        // and copies the other 10.
        std::uint64_t offset = position - m_window_position;
        std::uint64_t n = std::min(count, window_length() - offset);
        std::memcpy(out, window() + offset, n);
        out += n;
        position += n;
        count -= n;
    }
    return true;
}

// Reads what is at hand, possibly less than `count`. For a nonzero count, true means at least one
// byte in `got`; false means the end or a failure, again told apart by is_ok().
bool ZubByteStream::read_some(std::uint64_t position, void* buffer, std::uint64_t count,
                              std::uint64_t& got)
{
    got = 0;
    if (!is_ok())
        return false;
    if (count == 0)
        return true;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (m_io == nullptr)
    {
        std::uint64_t length = memory_length();
        if (position >= length)
            return false;
        count = std::min(count, length - position);
        if (m_block != nullptr)
            std::memcpy(out, m_block + position, count);
        else
            m_cache.read(std::uint32_t(position), out, std::uint32_t(count));
        got = count;
        return true;
    }
    while (count > 0 && is_ok())
    {
        if (in_window(position))
        {
            std::uint64_t offset = position - m_window_position;
            std::uint64_t n = std::min(count, window_length() - offset);
            std::memcpy(out, window() + offset, n);
            out += n;
            position += n;
            count -= n;
            got += n;
            // Only a full window may be followed by more bytes at once.
            if (window_length() != CACHE_SIZE)
                break;
            continue;
        }
        flush(false);
        if (!io_seek(position))
            break;
        // Reads directly into the caller's buffer and leaves the window empty. Only a limit no
        // larger than one window goes through refill().
        if (m_length_or_limit == NO_LIMIT || m_length_or_limit > CACHE_SIZE)
        {
            // Straight from the descriptor, never past the limit.
            std::uint64_t n = count;
            if (m_length_or_limit != NO_LIMIT)
                n = position >= m_length_or_limit ? 0 : std::min(n, m_length_or_limit - position);
            std::uint64_t r = 0;
            if (n > 0)
            {
                // Read() is called once and may deliver less than n; callers that need more call
                // again.
                note_error(m_io->Read(out, n, &r));
                if (!is_ok())
                    r = 0;
                r = std::min(r, n);
            }
            m_window_position = position + r;
            m_io_position = m_window_position;
            got += r;
            break;
        }
        if (!refill(position) || !in_window(position))
            break;
    }
    // Bytes copied before a later read failed still count as success; the recorded error then
    // stops the next call.
    return got > 0;
}

// Lends a pointer into the stream's storage instead of copying. `available` is only the length of
// this piece, so callers loop for more. The pointer must not be kept across calls that move the
// window or change the memory.
const std::uint8_t* ZubByteStream::get_chunk(std::uint64_t position, std::uint64_t& available)
{
    available = 0;
    if (!is_ok())
        return nullptr;
    if (m_block != nullptr)
    {
        if (position >= m_length_or_limit)
            return nullptr;
        available = m_length_or_limit - position;
        return m_block + position;
    }
    if (m_io == nullptr)
    {
        if (position >= m_cache.nb_elem())
            return nullptr;
        std::uint32_t n = 0;
        const void* bytes = std::as_const(m_cache).contiguous_at(std::uint32_t(position), n);
        available = n;
        return static_cast<const std::uint8_t*>(bytes);
    }
    if (!in_window(position))
    {
        flush(false);
        if (!refill(position) || !in_window(position))
            return nullptr;
    }
    std::uint64_t offset = position - m_window_position;
    available = window_length() - offset;
    return window() + offset;
}

// Has an effect on growing memory only. Memory that cannot be had puts the stream into its failed
// state before anything is written.
void ZubByteStream::reserve(std::uint64_t position, std::uint64_t count)
{
    if (m_io != nullptr || m_block != nullptr || !is_ok())
        return;
    if (position > kMaxMemory || count > kMaxMemory - position)
    {
        note_error(no_memory());
        return;
    }
    if (!m_cache.extends_to(std::uint32_t(position + count)))
        note_error(no_memory());
}

// Nothing is returned: failures go to m_error, and callers check is_ok() afterwards.
void ZubByteStream::write(std::uint64_t position, const void* buffer, std::uint64_t count)
{
    if (!is_ok())
        return;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    // A borrowed block is read-only; even a write of zero bytes to it puts the stream into the
    // failed state.
    if (m_block != nullptr)
    {
        note_error(no_memory());
        return;
    }
    if (m_io == nullptr)
    {
        if (position > kMaxMemory || count > kMaxMemory - position)
        {
            note_error(no_memory());
            return;
        }
        std::uint32_t old_count = m_cache.nb_elem();
        // A gap before the position reads as zeros.
        if (position > old_count &&
            !m_cache.fill(old_count, std::uint32_t(position), std::uint8_t(0)))
        {
            note_error(no_memory());
            return;
        }
        if (count > 0 && !m_cache.write(std::uint32_t(position), in, std::uint32_t(count)))
            note_error(no_memory());
        return;
    }
    if (count == 0)
        return;
    // Pending bytes go out first and the window is left empty behind the new range, so no older
    // copy in the window can hide or overwrite what was written directly.
    if (bypasses_window(count))
    {
        flush(false);
        if (!io_seek(position))
            return;
        note_error(m_io->WriteExactly(in, count));
        m_window_position = position + count;
        m_io_position = m_window_position;
        return;
    }
    if (!in_window(position))
    {
        std::uint64_t length = window_length();
        // A window that is not full and ends exactly at the position is kept, so that small
        // consecutive writes gather in it. In other cases it is written back and a new one starts
        // at the position itself, so nothing has to be read in beforehand.
        if (length == CACHE_SIZE || position != m_window_position + length)
            flush(false);
        if (!io_seek(position))
            return;
    }
    std::uint64_t offset = position - m_window_position;
    // With room for 10 bytes, a write of 30 puts in 10, which fills the window; it is flushed and
    // the other 20 start the next one. These always fit, as count is at most CACHE_SIZE here.
    std::uint64_t n = std::min(count, CACHE_SIZE - offset);
    copy_into_window(offset, in, n);
    if (window_length() == CACHE_SIZE)
    {
        flush(false);
        if (is_ok() && count > n)
            copy_into_window(0, in + n, count - n);
    }
}

void ZubByteStream::copy_into_window(std::uint64_t offset, const std::uint8_t* bytes,
                                     std::uint64_t n)
{
    std::memcpy(window() + offset, bytes, n);
    // Overwriting bytes inside the window leaves its length alone; only bytes beyond the end
    // extend it.
    if (offset + n > window_length())
        m_cache.set_nb_elem(std::uint32_t(offset + n));
    m_dirty = true;
}

// ---- Typed accessors -----------------------------------------------------------------------

namespace
{

// Shifting instead of copying memory makes the result independent of the machine's byte order: the
// 16-bit value 0x1234 becomes 34 12.
template <class T>
void put_le(std::uint8_t* out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
}

// Fills from the last byte backwards: 0x1234 becomes 12 34.
template <class T>
void put_be(std::uint8_t* out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[sizeof(T) - 1 - i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
}

template <class T>
T get_le(const std::uint8_t* in)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint64_t(in[i]) << (8 * i);
    return T(value);
}

template <class T>
T get_be(const std::uint8_t* in)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = (value << 8) | in[i];
    return T(value);
}

// Going through read() into a local array lets a value lie across two windows and at any
// alignment. `value` is set only when all its bytes were read.
template <class T>
bool read_le(ZubByteStream& s, std::uint64_t position, T& value)
{
    std::uint8_t bytes[sizeof(T)];
    if (!s.read(position, bytes, sizeof(T)))
        return false;
    value = get_le<T>(bytes);
    return true;
}

template <class T>
bool read_be(ZubByteStream& s, std::uint64_t position, T& value)
{
    std::uint8_t bytes[sizeof(T)];
    if (!s.read(position, bytes, sizeof(T)))
        return false;
    value = get_be<T>(bytes);
    return true;
}

template <class T>
void write_le(ZubByteStream& s, std::uint64_t position, T value)
{
    std::uint8_t bytes[sizeof(T)];
    put_le(bytes, value);
    s.write(position, bytes, sizeof(T));
}

template <class T>
void write_be(ZubByteStream& s, std::uint64_t position, T value)
{
    std::uint8_t bytes[sizeof(T)];
    put_be(bytes, value);
    s.write(position, bytes, sizeof(T));
}

} // namespace

bool ZubByteStream::read_byte(std::uint64_t position, std::uint8_t& value)
{
    return read(position, &value, 1);
}
bool ZubByteStream::read_u16(std::uint64_t position, std::uint16_t& value)
{
    return read_le(*this, position, value);
}
bool ZubByteStream::read_u32(std::uint64_t position, std::uint32_t& value)
{
    return read_le(*this, position, value);
}
bool ZubByteStream::read_u64(std::uint64_t position, std::uint64_t& value)
{
    return read_le(*this, position, value);
}
bool ZubByteStream::read_be_u16(std::uint64_t position, std::uint16_t& value)
{
    return read_be(*this, position, value);
}
bool ZubByteStream::read_be_u32(std::uint64_t position, std::uint32_t& value)
{
    return read_be(*this, position, value);
}
bool ZubByteStream::read_be_u64(std::uint64_t position, std::uint64_t& value)
{
    return read_be(*this, position, value);
}
void ZubByteStream::write_byte(std::uint64_t position, std::uint8_t value)
{
    write(position, &value, 1);
}
void ZubByteStream::write_u16(std::uint64_t position, std::uint16_t value)
{
    write_le(*this, position, value);
}
void ZubByteStream::write_u32(std::uint64_t position, std::uint32_t value)
{
    write_le(*this, position, value);
}
void ZubByteStream::write_u64(std::uint64_t position, std::uint64_t value)
{
    write_le(*this, position, value);
}
void ZubByteStream::write_be_u16(std::uint64_t position, std::uint16_t value)
{
    write_be(*this, position, value);
}
void ZubByteStream::write_be_u32(std::uint64_t position, std::uint32_t value)
{
    write_be(*this, position, value);
}
void ZubByteStream::write_be_u64(std::uint64_t position, std::uint64_t value)
{
    write_be(*this, position, value);
}

// Returns the encoded length, which depends on the value, so that the caller can advance. It is
// returned even if the write failed; that shows in is_ok().
std::uint32_t ZubByteStream::write_uleb128(std::uint64_t position, std::uint64_t value)
{
    std::uint8_t bytes[ZUB_LEB128_MAX_BYTES];
    std::uint32_t n = fnEncodeUnsignedLEB128(bytes, value);
    write(position, bytes, n);
    return n;
}

std::uint32_t ZubByteStream::write_sleb128(std::uint64_t position, std::int64_t value)
{
    std::uint8_t bytes[ZUB_LEB128_MAX_BYTES];
    std::uint32_t n = fnEncodeSignedLEB128(bytes, value);
    write(position, bytes, n);
    return n;
}

// Each byte carries 7 bits, lowest group first, and its top bit says that another follows: AC 02
// gives 0x2C + (2 << 7) = 300. `value` and `used` are set only on success.
bool ZubByteStream::read_leb(std::uint64_t position, std::uint64_t& value, std::uint64_t& used,
                             bool is_signed)
{
    std::uint64_t result = 0;
    std::uint32_t shift = 0;
    std::uint64_t count = 0;
    while (true)
    {
        std::uint64_t available = 0;
        // A number may continue in the next chunk, so each round asks for the bytes after those
        // already consumed. If the data ends in the middle, false is returned and no error is
        // recorded.
        const std::uint8_t* bytes = get_chunk(position + count, available);
        if (bytes == nullptr || available == 0)
            return false;
        for (std::uint64_t i = 0; i < available; ++i)
        {
            std::uint8_t byte = bytes[i];
            std::uint64_t group = byte & 0x7F;
            if (++count > ZUB_LEB128_MAX_BYTES)
            {
                note_error(bare(1090));
                return false;
            }
            if (shift == 63)
            {
                // The tenth group holds bit 63 only; a signed value may repeat its sign.
                bool fits = is_signed ? (group == 0 || group == 0x7F) : group <= 1;
                // A tenth byte that asks for another is refused as well, so no group is ever
                // shifted by more than 63.
                if (!fits || (byte & 0x80) != 0)
                {
                    note_error(bare(1090));
                    return false;
                }
            }
            result |= group << shift;
            shift += 7;
            if ((byte & 0x80) == 0)
            {
                // Bit 0x40 of the last group is the sign: the single byte 7F gives -1. After ten
                // groups shift is 70, bit 63 is already set from the data, and a further shift
                // would be undefined.
                if (is_signed && shift < 64 && (byte & 0x40) != 0)
                    result |= ~std::uint64_t(0) << shift;
                value = result;
                used = count;
                return true;
            }
        }
    }
}

bool ZubByteStream::read_uleb128(std::uint64_t position, std::uint64_t& value, std::uint64_t& used)
{
    return read_leb(position, value, used, false);
}

bool ZubByteStream::read_uleb128_u32(std::uint64_t position, std::uint32_t& value,
                                     std::uint64_t& used)
{
    std::uint64_t v = 0;
    if (!read_leb(position, v, used, false))
        return false;
    // Too large a number is an error rather than being cut: 2^32 gives 1090, not 0.
    if (v > 0xFFFFFFFFu)
    {
        note_error(bare(1090));
        return false;
    }
    value = std::uint32_t(v);
    return true;
}

bool ZubByteStream::read_sleb128(std::uint64_t position, std::int64_t& value, std::uint64_t& used)
{
    std::uint64_t v = 0;
    if (!read_leb(position, v, used, true))
        return false;
    value = std::int64_t(v);
    return true;
}

bool ZubByteStream::read_sleb128_i32(std::uint64_t position, std::int32_t& value,
                                     std::uint64_t& used)
{
    std::uint64_t v = 0;
    if (!read_leb(position, v, used, true))
        return false;
    auto s = std::int64_t(v);
    // Checked on the 64-bit value, since the narrowing below would silently change a number
    // outside the range.
    if (s < INT32_MIN || s > INT32_MAX)
    {
        note_error(bare(1090));
        return false;
    }
    value = std::int32_t(s);
    return true;
}

// ---- ZubByteStreamConstIter ----------------------------------------------------------------

bool ZubByteStreamConstIter::read(void* buffer, std::uint64_t count)
{
    // The position moves only on success, so a failed read can be repeated from the same place.
    if (!m_stream->read(m_position, buffer, count))
        return false;
    m_position += count;
    return true;
}

bool ZubByteStreamConstIter::read_some(void* buffer, std::uint64_t count, std::uint64_t& got)
{
    bool result = m_stream->read_some(m_position, buffer, count, got);
    // The stream sets `got` to 0 first, so the addition is also right when nothing was read.
    m_position += got;
    return result;
}

// Hands out at most `max` bytes of the current piece. Without `advance` it only peeks, and the
// next call starts at the same position.
const std::uint8_t* ZubByteStreamConstIter::get_chunk(std::uint64_t& available, std::uint64_t max,
                                                      bool advance)
{
    const std::uint8_t* bytes = m_stream->get_chunk(m_position, available);
    available = std::min(available, max);
    if (bytes == nullptr || available == 0)
    {
        available = 0;
        return nullptr;
    }
    if (advance)
        m_position += available;
    return bytes;
}

bool ZubByteStreamConstIter::skip(std::uint64_t n)
{
    if (m_stream->is_memory())
    {
        // In memory a skip may end exactly at the length but not beyond it; a refused skip leaves
        // the position alone.
        std::uint64_t length = 0;
        m_stream->get_length(length);
        if (m_position > length || n > length - m_position)
            return false;
    }
    else if (!m_stream->IsSeekable())
    {
        // A sequential descriptor cannot move: the skipped bytes are read and dropped.
        std::uint8_t scratch[4096];
        while (n > 0)
        {
            std::uint64_t got = 0;
            // True brings at least one byte, so the loop ends. If the data runs out first, the
            // position stays behind the bytes already dropped.
            if (!m_stream->read_some(m_position, scratch, std::min<std::uint64_t>(n, 4096), got))
                return false;
            m_position += got;
            n -= got;
        }
        return true;
    }
    // On a seekable descriptor the end is not checked here; moving past it shows only at the next
    // read.
    m_position += n;
    return true;
}

bool ZubByteStreamConstIter::seek_to(std::uint64_t position)
{
    // Going forward works on a sequential descriptor too, by reading; going back needs a seekable
    // one.
    if (position >= m_position)
        return skip(position - m_position);
    if (!m_stream->IsSeekable())
        return false;
    m_position = position;
    return true;
}

bool ZubByteStreamConstIter::get_remaining(std::uint64_t& remaining)
{
    std::uint64_t length = 0;
    if (!m_stream->get_length(length))
        return false;
    // A position beyond the end gives 0, where the plain subtraction would wrap to a huge number.
    remaining = length > m_position ? length - m_position : 0;
    return true;
}

// The stream's method must have the same name as the iterator's and consume exactly sizeof(type)
// bytes, since that is how far the position moves.
#define ZUB_ITER_READ(name, type)                                                                  \
    bool ZubByteStreamConstIter::name(type& value)                                                 \
    {                                                                                              \
        if (!m_stream->name(m_position, value))                                                    \
            return false;                                                                          \
        m_position += sizeof(type);                                                                \
        return true;                                                                               \
    }
ZUB_ITER_READ(read_byte, std::uint8_t)
ZUB_ITER_READ(read_u16, std::uint16_t)
ZUB_ITER_READ(read_u32, std::uint32_t)
ZUB_ITER_READ(read_u64, std::uint64_t)
ZUB_ITER_READ(read_be_u16, std::uint16_t)
ZUB_ITER_READ(read_be_u32, std::uint32_t)
ZUB_ITER_READ(read_be_u64, std::uint64_t)
#undef ZUB_ITER_READ

#define ZUB_ITER_READ_LEB(name, type)                                                              \
    bool ZubByteStreamConstIter::name(type& value)                                                 \
    {                                                                                              \
        std::uint64_t used = 0;                                                                    \
        if (!m_stream->name(m_position, value, used))                                              \
            return false;                                                                          \
        m_position += used;                                                                        \
        return true;                                                                               \
    }
ZUB_ITER_READ_LEB(read_uleb128, std::uint64_t)
ZUB_ITER_READ_LEB(read_uleb128_u32, std::uint32_t)
ZUB_ITER_READ_LEB(read_sleb128, std::int64_t)
ZUB_ITER_READ_LEB(read_sleb128_i32, std::int32_t)
#undef ZUB_ITER_READ_LEB

// ---- ZubByteStreamIter ---------------------------------------------------------------------

void ZubByteStreamIter::write(const void* buffer, std::uint64_t count)
{
    m_stream->write(m_position, buffer, count);
    // The position advances even if the write failed; the stream holds the error.
    m_position += count;
}

void ZubByteStreamIter::reserve(std::uint64_t count)
{
    m_stream->reserve(m_position, count);
}

// As with single writes, the position moves without a check, so a run of calls can be tested once
// with is_ok() at the end.
#define ZUB_ITER_WRITE(name, type)                                                                 \
    void ZubByteStreamIter::name(type value)                                                       \
    {                                                                                              \
        m_stream->name(m_position, value);                                                         \
        m_position += sizeof(type);                                                                \
    }
ZUB_ITER_WRITE(write_byte, std::uint8_t)
ZUB_ITER_WRITE(write_u16, std::uint16_t)
ZUB_ITER_WRITE(write_u32, std::uint32_t)
ZUB_ITER_WRITE(write_u64, std::uint64_t)
ZUB_ITER_WRITE(write_be_u16, std::uint16_t)
ZUB_ITER_WRITE(write_be_u32, std::uint32_t)
ZUB_ITER_WRITE(write_be_u64, std::uint64_t)
#undef ZUB_ITER_WRITE

std::uint32_t ZubByteStreamIter::write_uleb128(std::uint64_t value)
{
    std::uint32_t n = m_stream->write_uleb128(m_position, value);
    m_position += n;
    return n;
}

std::uint32_t ZubByteStreamIter::write_sleb128(std::int64_t value)
{
    std::uint32_t n = m_stream->write_sleb128(m_position, value);
    m_position += n;
    return n;
}

namespace
{

void feed(ZubMessageDigest* digest, const void* bytes, std::uint64_t n)
{
    // A null digest means that none is wanted.
    if (digest != nullptr)
        digest->update(bytes, n);
}

} // namespace

// Copies from the source's position to this one and advances both. Asking for the rest of a source
// that has none left returns code 1; a source that ends before `count` gives 1039, though the
// bytes copied so far stay written.
ZubError ZubByteStreamIter::append(ZubByteStreamConstIter& source, std::uint64_t count,
                                   ZubMessageDigest* digest, std::uint64_t buffer_size)
{
    if (count == 0)
        return ZubError();
    if (count == kAll)
    {
        std::uint64_t remaining = 0;
        // If the length is unknown, count stays kAll and the loop runs until the source gives
        // nothing more. As that falls short of kAll, the result is then 1039 rather than 0.
        if (source.get_remaining(remaining))
        {
            if (remaining == 0)
                return ZubError(1);
            count = remaining;
        }
    }
    ZubByteStream* from = source.get_stream();
    std::uint64_t copied = 0;
    // A large copy of known size from a descriptor uses a separate buffer of the caller's chosen
    // size; the rest is copied straight out of the source's chunks.
    if (from->get_io() != nullptr && count != kAll && count > kBufferedAppendThreshold)
    {
        // At least 1, since a buffer size of 0 would read nothing. For 300000 bytes and a size of
        // 65536, full reads take four passes and a fifth of 37856.
        std::uint64_t size = std::max<std::uint64_t>(1, std::min(buffer_size, count));
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
        // This failure is thrown, while the others in this method are returned.
        if (!buffer)
            throw no_memory();
        while (copied < count)
        {
            std::uint64_t got = 0;
            source.read_some(buffer.get(), std::min(count - copied, size), got);
            if (got == 0)
                break;
            write(buffer.get(), got);
            if (!is_ok())
                break;
            // Fed only after the target took the bytes, so the digest covers exactly those counted
            // in `copied`.
            feed(digest, buffer.get(), got);
            copied += got;
        }
    }
    else
    {
        while (copied < count)
        {
            std::uint64_t available = 0;
            const std::uint8_t* bytes = source.get_chunk(available, count - copied, true);
            if (bytes == nullptr || available == 0)
                break;
            write(bytes, available);
            if (!is_ok())
                break;
            feed(digest, bytes, available);
            copied += available;
        }
    }
    if (copied == count)
        return ZubError();
    if (copied > count)
        return bare(1003);
    // A source failure is reported before one of the target; 1039 is left for a copy that stopped
    // with both streams in order.
    if (!from->is_ok())
        return from->get_error();
    if (!is_ok())
        return m_stream->get_error();
    return ZubError(1039, zub_translate("in ZubByteStreamIter::append", zub_catalog_domain));
}

// ---- CZUBIODescOverByteStream --------------------------------------------------------------

CZUBIODescOverByteStream::CZUBIODescOverByteStream(ZubByteStream& stream)
{
    // The content and any descriptor move in here, and the stream passed in is left empty.
    m_stream.move_from(stream);
}

// Puts the description saved with the stream's error back on the thread, since other calls may
// have replaced it in between.
ZubError CZUBIODescOverByteStream::stream_error() const
{
    ZubError error = m_stream.get_error();
    if (error.is_failure() && m_stream.get_error_description().pointer() != nullptr)
        ZubError::set_thread_description(*m_stream.get_error_description().pointer());
    return error;
}

ZubError CZUBIODescOverByteStream::set_breaker(Breaker* breaker)
{
    m_breaker = breaker;
    return ZubError();
}

CZUBIODesc::Breaker* CZUBIODescOverByteStream::get_breaker() const
{
    return m_breaker;
}

bool CZUBIODescOverByteStream::IsSeekable() const
{
    return m_stream.IsSeekable();
}

std::uint64_t CZUBIODescOverByteStream::Length()
{
    std::uint64_t length = 0;
    // The result is a plain number with no room for an error, so an unknown length is thrown;
    // Seek() turns that back into a returned error.
    if (!m_stream.get_length(length))
        throw ZubError(1007, "calling CZUBIODescOverByteStream::Length, but length is unknown");
    return length;
}

// Only m_position changes here; the stream itself moves at the next read or write. A failed seek
// leaves both m_position and `new_position` alone.
ZubError CZUBIODescOverByteStream::Seek(std::int64_t offset, CFileSeekMode mode,
                                        std::uint64_t* new_position)
{
    // 128 bits hold any sum of a 64-bit position and a signed offset, so the range test sees the
    // true result: 10 with offset -20 gives -10 and code 1005.
    __int128 base = 0;
    switch (mode)
    {
    case CFileSeekFromStart:
        break;
    case CFileSeekFromCurrent:
        base = m_position;
        break;
    case CFileSeekFromEnd:
        try
        {
            base = Length();
        }
        catch (const ZubError& error)
        {
            return error;
        }
        break;
    default:
        return bare(1023);
    }
    __int128 target = base + offset;
    if (target < 0 || target > __int128(INT64_MAX))
        return bare(1005);
    auto position = std::uint64_t(target);
    // Seeking to the current position is allowed even on a sequential stream.
    if (position != m_position && !m_stream.IsSeekable())
        return bare(1091);
    m_position = position;
    if (new_position != nullptr)
        *new_position = position;
    return ZubError();
}

ZubError CZUBIODescOverByteStream::Read(void* buffer, std::uint64_t count, std::uint64_t* read)
{
    std::uint64_t got = 0;
    if (read != nullptr)
        *read = 0;
    // At the end of the data the stream holds no failure, so the call succeeds with a count of 0.
    if (!m_stream.read_some(m_position, buffer, count, got))
        return stream_error();
    if (read != nullptr)
        *read = got;
    m_position += got;
    return ZubError();
}

ZubError CZUBIODescOverByteStream::Write(const void* buffer, std::uint64_t count,
                                         std::uint64_t* written)
{
    if (written != nullptr)
        *written = 0;
    m_stream.write(m_position, buffer, count);
    // The stream's write() returns nothing, so its state is tested; a failure from an earlier call
    // therefore also fails this one.
    if (!m_stream.is_ok())
        return stream_error();
    if (written != nullptr)
        *written = count;
    m_position += count;
    return ZubError();
}

ZubError CZUBIODescOverByteStream::Close()
{
    // Pending bytes go out first, and the error is copied before clear() wipes it. For a stream in
    // memory, clear() discards the content.
    m_stream.flush(true);
    ZubError error = m_stream.get_error();
    ZubSmartPtr<ZubError::Description> description = m_stream.get_error_description();
    m_stream.clear();
    m_position = 0;
    // Set after clear(), which may itself run calls that change the thread's description.
    if (error.is_failure() && description.pointer() != nullptr)
        ZubError::set_thread_description(*description.pointer());
    return error.is_failure() ? error : ZubError();
}

ZubError CZUBIODescOverByteStream::Flush()
{
    m_stream.flush_io();
    return stream_error();
}

ZubError CZUBIODescOverByteStream::WriteBuffers()
{
    m_stream.flush(true);
    return stream_error();
}

ZubError CZUBIODescOverByteStream::Abort()
{
    if (m_stream.get_io() == nullptr)
        return ZubError();
    // Drops the pending bytes before the descriptor aborts, so that no later flush or clear() can
    // still write them.
    m_stream.m_cache.set_nb_elem(0);
    m_stream.m_dirty = false;
    return m_stream.get_io()->Abort();
}

ZubError CZUBIODescOverByteStream::Validate()
{
    if (m_stream.get_io() == nullptr)
        return ZubError();
    // Unlike Abort(), this needs the pending bytes in the descriptor before it validates, and
    // stops if they could not be written.
    m_stream.flush(true);
    if (!m_stream.is_ok())
        return stream_error();
    return m_stream.get_io()->Validate();
}
