// ZubByteStream: the byte container of file-format readers and writers: a growable block
// of memory, a fixed block of someone else's memory (read only), or a 2048-byte window
// cached over a CZUBIODesc. Positions are absolute 64-bit byte offsets. The first failure
// (code 1000 and above) is kept in the stream with the description pending when it was met;
// later reads answer false and later writes do nothing, so a writer checks once at the end.
//
// Iterators: ZubByteStreamIter (writing) and ZubByteStreamConstIter (reading) carry a
// position and advance it by what they write or read (a failed read leaves it unchanged).
// CZUBIODescOverByteStream turns a byte stream back into a descriptor.
//
// Threads: a stream and its iterators belong to one thread at a time; nothing is locked.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/RawCombStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <utility>

class ZubByteStreamIter;
class ZubByteStreamConstIter;
class ZubMessageDigest;

class ZubByteStream
{
public:
    // Bytes of the cache window over a descriptor, and the growable cache's block size.
    static constexpr std::uint64_t CACHE_SIZE = 2048;
    static constexpr std::uint8_t CACHE_SHIFT = 11;
    // "No limit" for attach_io.
    static constexpr std::uint64_t NO_LIMIT = ~std::uint64_t(0);

    // A growable memory stream.
    ZubByteStream();
    // As the default, then attach_io.
    ZubByteStream(CZUBIODesc* io, bool owns, std::uint64_t limit = NO_LIMIT);
    ZubByteStream(const ZubByteStream&) = delete;
    ZubByteStream& operator=(const ZubByteStream&) = delete;
    // clear.
    ~ZubByteStream();

    // clear, then works over `io` (owned: deleted by clear) reading at most up to `limit`
    // (NO_LIMIT: none). The window starts at the descriptor's Tell when it is seekable, else
    // at 0. No cache memory: notes 1024 "in ZubByteStream".
    void attach_io(CZUBIODesc* io, bool owns, std::uint64_t limit = NO_LIMIT);
    // clear, then reads the `length` bytes at `block` (borrowed; read only).
    void attach_memory(const void* block, std::uint64_t length);
    // clear, then opens a file `name` with `flags` (CZUBFile flags) and works over it
    // (owned, no limit). The open failure, else the stream's error code.
    ZubError open_file(const ZubDescStr& name, std::uint32_t flags);
    // clear, then takes everything from `other`, which is left empty.
    void move_from(ZubByteStream& other);
    // Forgets block, error and description; with a descriptor, writes the window back
    // (without flushing the descriptor) and deletes the descriptor when owned; frees the
    // cache. The stream is then an empty growable memory stream.
    void clear();
    // Flushes the window with WriteBuffers, then closes the descriptor (deleting it when
    // owned) and keeps the first failure met, also the Close failure. The stream keeps its
    // error (readable by get_error) and becomes an empty growable memory stream otherwise.
    // Returns the stream's error. Without a descriptor: returns the stream's error.
    ZubError close_io();

    // The first failure (0 while none) and its description.
    ZubError get_error() const { return m_error; }
    bool is_ok() const { return m_error.code() < 1000; }
    const ZubSmartPtr<ZubError::Description>& get_error_description() const
    {
        return m_error_description;
    }
    // Stores `error` with the thread's pending description when it is a failure and none is
    // stored yet; everything else is ignored. Returns `error`.
    ZubError note_error(ZubError error);

    // Kinds.
    CZUBIODesc* get_io() const { return m_io; }
    bool is_memory() const { return m_io == nullptr; }
    bool is_fixed_memory() const { return m_block != nullptr; }

    // True without descriptor, else the descriptor's IsSeekable.
    bool IsSeekable() const;
    // The length: fixed memory its block length, growable memory its byte count, a
    // descriptor its Length (false when not seekable or when Length throws: noted). Bytes
    // still waiting in a dirty window are not counted.
    bool get_length(std::uint64_t& length);

    // Exactly `count` bytes at `position`, or false.
    bool read(std::uint64_t position, void* buffer, std::uint64_t count);
    // Up to `count` bytes at `position`; `got` receives what was delivered. False when
    // nothing could be read because of a failure or a position outside the data.
    bool read_some(std::uint64_t position, void* buffer, std::uint64_t count, std::uint64_t& got);
    // The bytes that lie contiguously in memory at `position` (no copy), `available` of
    // them; null and 0 when there are none.
    const std::uint8_t* get_chunk(std::uint64_t position, std::uint64_t& available);
    // Writes `count` bytes at `position`; failures are noted.
    void write(std::uint64_t position, const void* buffer, std::uint64_t count);
    // Growable memory: makes room for `count` bytes at `position` (the gap reads as zeros);
    // other kinds do nothing.
    void reserve(std::uint64_t position, std::uint64_t count);

    // Writes the window back (with `flush_io_desc` also the descriptor's WriteBuffers).
    void flush(bool flush_io_desc = false);
    // flush, then the descriptor's Flush.
    void flush_io();
    // Positions the descriptor for a window at `position`.
    bool io_seek(std::uint64_t position);
    // Raises the limit by n; throws 1003 without descriptor or without limit.
    void extend_io_limit(std::uint64_t n);
    // Memory streams only: writes the content to `io`; false at the first failure or short
    // write.
    bool save_to(CZUBIODesc* io) const;
    // A writing iterator at 0.
    ZubByteStreamIter begin_write();
    // A reading iterator at 0.
    ZubByteStreamConstIter begin_read();

    // Typed accessors at explicit positions. Reads return false when the bytes are not there
    // or the stream holds a failure. LEB128 reads report the bytes used in `used`.
    bool read_byte(std::uint64_t position, std::uint8_t& value);
    bool read_u16(std::uint64_t position, std::uint16_t& value);
    bool read_u32(std::uint64_t position, std::uint32_t& value);
    bool read_u64(std::uint64_t position, std::uint64_t& value);
    bool read_be_u16(std::uint64_t position, std::uint16_t& value);
    bool read_be_u32(std::uint64_t position, std::uint32_t& value);
    bool read_be_u64(std::uint64_t position, std::uint64_t& value);
    // More than 10 bytes or bits beyond 64 note 1090 and fail.
    bool read_uleb128(std::uint64_t position, std::uint64_t& value, std::uint64_t& used);
    // A value above 32 bits notes 1090 and fails.
    bool read_uleb128_u32(std::uint64_t position, std::uint32_t& value, std::uint64_t& used);
    bool read_sleb128(std::uint64_t position, std::int64_t& value, std::uint64_t& used);
    // A value outside the signed 32-bit range notes 1090 and fails.
    bool read_sleb128_i32(std::uint64_t position, std::int32_t& value, std::uint64_t& used);

    void write_byte(std::uint64_t position, std::uint8_t value);
    void write_u16(std::uint64_t position, std::uint16_t value);
    void write_u32(std::uint64_t position, std::uint32_t value);
    void write_u64(std::uint64_t position, std::uint64_t value);
    void write_be_u16(std::uint64_t position, std::uint16_t value);
    void write_be_u32(std::uint64_t position, std::uint32_t value);
    void write_be_u64(std::uint64_t position, std::uint64_t value);
    // Return the byte count written (1 to 10).
    std::uint32_t write_uleb128(std::uint64_t position, std::uint64_t value);
    std::uint32_t write_sleb128(std::uint64_t position, std::int64_t value);

private:
    friend class CZUBIODescOverByteStream;

    std::uint64_t window_length() const { return m_cache.nb_elem(); }
    bool in_window(std::uint64_t position) const
    {
        return position >= m_window_position && position - m_window_position < window_length();
    }
    std::uint8_t* window()
    {
        return static_cast<std::uint8_t*>(const_cast<void*>(std::as_const(m_cache).at(0)));
    }
    std::uint64_t memory_length() const;
    bool refill(std::uint64_t position);
    // Places the descriptor at `position` when it stands elsewhere (1091 when not seekable).
    void seek_io_to(std::uint64_t position);
    void copy_into_window(std::uint64_t offset, const std::uint8_t* bytes, std::uint64_t n);
    bool read_leb(std::uint64_t position, std::uint64_t& value, std::uint64_t& used,
                  bool is_signed);

    const std::uint8_t* m_block = nullptr;
    std::uint64_t m_length_or_limit = NO_LIMIT;
    CZUBIODesc* m_io = nullptr;
    std::uint64_t m_window_position = 0;
    bool m_dirty = false;
    bool m_owns_io = false;
    Zub::RawCombStorage m_cache;
    // Where the descriptor stands.
    std::uint64_t m_io_position = 0;
    ZubError m_error;
    ZubSmartPtr<ZubError::Description> m_error_description;
};

// A reading position over a stream (borrowed).
class ZubByteStreamConstIter
{
public:
    ZubByteStreamConstIter() = default;
    explicit ZubByteStreamConstIter(ZubByteStream* stream, std::uint64_t position = 0)
        : m_stream(stream), m_position(position)
    {
    }

    ZubByteStream* get_stream() const { return m_stream; }
    std::uint64_t get_position() const { return m_position; }
    void set_position(std::uint64_t position) { m_position = position; }
    bool is_ok() const { return m_stream != nullptr && m_stream->is_ok(); }

    bool read(void* buffer, std::uint64_t count);
    bool read_some(void* buffer, std::uint64_t count, std::uint64_t& got);
    // The chunk at the position, limited to `max` bytes; with `advance` the position moves
    // past it.
    const std::uint8_t* get_chunk(std::uint64_t& available, std::uint64_t max = ~std::uint64_t(0),
                                  bool advance = false);
    // Moves forward by n bytes: false on a memory stream when that passes its end; over a
    // sequential descriptor the bytes are read and dropped (false when they run out).
    bool skip(std::uint64_t n);
    // Forward through skip; backward needs a seekable stream.
    bool seek_to(std::uint64_t position);
    // Length minus position; false when the stream cannot tell its length.
    bool get_remaining(std::uint64_t& remaining);

    bool read_byte(std::uint8_t& value);
    bool read_u16(std::uint16_t& value);
    bool read_u32(std::uint32_t& value);
    bool read_u64(std::uint64_t& value);
    bool read_be_u16(std::uint16_t& value);
    bool read_be_u32(std::uint32_t& value);
    bool read_be_u64(std::uint64_t& value);
    bool read_uleb128(std::uint64_t& value);
    bool read_uleb128_u32(std::uint32_t& value);
    bool read_sleb128(std::int64_t& value);
    bool read_sleb128_i32(std::int32_t& value);

private:
    ZubByteStream* m_stream = nullptr;
    std::uint64_t m_position = 0;
};

// A writing position over a stream (borrowed).
class ZubByteStreamIter
{
public:
    ZubByteStreamIter() = default;
    explicit ZubByteStreamIter(ZubByteStream* stream, std::uint64_t position = 0)
        : m_stream(stream), m_position(position)
    {
    }

    ZubByteStream* get_stream() const { return m_stream; }
    std::uint64_t get_position() const { return m_position; }
    void set_position(std::uint64_t position) { m_position = position; }
    bool is_ok() const { return m_stream != nullptr && m_stream->is_ok(); }

    void write(const void* buffer, std::uint64_t count);
    // Growable memory: room for `count` bytes at the position; other kinds: nothing.
    void reserve(std::uint64_t count);
    // Copies `count` bytes (all bits set: up to the source's end) from `source`, advancing
    // both and feeding `digest` (optional) with every byte copied. 0 when the count is
    // reached; warning 1 for an open count with nothing remaining; 1003 when more than the
    // count arrived; when the source runs dry, the source's failure, else this stream's,
    // else 1039 "in ZubByteStreamIter::append".
    ZubError append(ZubByteStreamConstIter& source, std::uint64_t count,
                    ZubMessageDigest* digest = nullptr, std::uint64_t buffer_size = 131072);

    void write_byte(std::uint8_t value);
    void write_u16(std::uint16_t value);
    void write_u32(std::uint32_t value);
    void write_u64(std::uint64_t value);
    void write_be_u16(std::uint16_t value);
    void write_be_u32(std::uint32_t value);
    void write_be_u64(std::uint64_t value);
    std::uint32_t write_uleb128(std::uint64_t value);
    std::uint32_t write_sleb128(std::int64_t value);

private:
    ZubByteStream* m_stream = nullptr;
    std::uint64_t m_position = 0;
};

// A descriptor over a byte stream, which it takes over.
class CZUBIODescOverByteStream : public CZUBIODesc
{
public:
    // Over an empty growable stream.
    CZUBIODescOverByteStream() = default;
    // Takes over `stream` (left empty).
    explicit CZUBIODescOverByteStream(ZubByteStream& stream);

    ZubByteStream& get_stream() { return m_stream; }

    ZubError set_breaker(Breaker* breaker) override;
    Breaker* get_breaker() const override;
    bool IsSeekable() const override;
    // Throws 1007 when the stream cannot tell its length.
    std::uint64_t Length() override;
    ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                  std::uint64_t* new_position = nullptr) override;
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr) override;
    ZubError Write(const void* buffer, std::uint64_t count,
                   std::uint64_t* written = nullptr) override;
    ZubError Close() override;
    ZubError Flush() override;
    ZubError WriteBuffers() override;
    ZubError Abort() override;
    ZubError Validate() override;

private:
    // The stream's failure, its description made the pending one.
    ZubError stream_error() const;

    Breaker* m_breaker = nullptr;
    std::uint64_t m_position = 0;
    ZubByteStream m_stream;
};
