// Zub::OLE::CompoundDocument: a read-only reader of Compound File Binary files (the OLE2
// structured storage of Word 97-2003 documents): header check, FAT, MiniFAT and DIFAT
// chains, directory entries found by path, and every stream handed out as a seekable
// read-only descriptor (StreamIO).
//
// Untrusted input: sectors are read only as mapped ranges of the block cache and never past
// what was mapped; a chain ends at a sector number outside the file and after as many steps
// as the file has sectors; directory walks stop after as many entries as the directory
// holds (1090); nothing is allocated by the size a file claims.
//
// Units: positions, sizes and offsets are bytes; sector and entry numbers count from 0;
// stream positions are 32-bit (the format addresses at most 4 GiB).
//
// Results: ZubError codes (0, the warning 1 at the end of a chain or stream, failures of
// 1000 and above with the pending description cleared). Only `open` throws: 1003 for an
// input that is not seekable.
//
// Ownership and threads: one thread. The document borrows its input stream; it must
// outlive the streams it handed out (they hold their file pointers, which point back to it).
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubByteStreamMap.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zub::OLE
{

class CompoundDocument
{
public:
    class FilePointer;
    class FATFilePointer;
    class MiniFATFilePointer;
    class StreamIO;

    // Special sector and entry numbers.
    static constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
    static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFF;
    static constexpr std::uint32_t HEADER_SIZE = 512;
    static constexpr std::uint32_t ENTRY_SIZE = 128;
    // The block cache: 1024-byte blocks, 1 MiB.
    static constexpr std::uint32_t CACHE_BLOCK_SIZE = 1024;
    static constexpr std::uint32_t CACHE_SIZE = 0x100000;

    // Entry object types.
    enum EEntryType : std::uint8_t
    {
        EEntryStorage = 1,
        EEntryStream = 2,
        EEntryRoot = 5,
    };

    // One 128-byte directory entry as stored, with readers of its fields.
    struct SEntry
    {
        std::array<std::uint8_t, ENTRY_SIZE> bytes{};

        // Name length in bytes, the terminating NUL included.
        std::uint16_t name_length() const { return u16(0x40); }
        std::uint8_t type() const { return bytes[0x42]; }
        std::uint32_t left() const { return u32(0x44); }
        std::uint32_t right() const { return u32(0x48); }
        std::uint32_t child() const { return u32(0x4C); }
        std::uint32_t start_sector() const { return u32(0x74); }
        std::uint32_t size() const { return u32(0x78); }
        // True when the name length is even and within 2..64.
        bool has_valid_name() const;
        // The name (name length - 2 bytes of UTF-16LE), tagged 65563; empty when invalid.
        ZubDescStr name() const;

    private:
        std::uint16_t u16(std::size_t at) const
        {
            return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        }
        std::uint32_t u32(std::size_t at) const
        {
            return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                   static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        }
    };

    CompoundDocument();
    ~CompoundDocument();
    CompoundDocument(const CompoundDocument&) = delete;
    CompoundDocument& operator=(const CompoundDocument&) = delete;

    // Reads and checks the header of `input` (borrowed; it must outlive the document) and
    // prepares the directory. 1039 for fewer than 512 bytes, 1090 for a header that is not
    // a version 3 compound file header. Throws 1003 "trying to use non-seekable stream with
    // stream-map" for an input that is not seekable.
    ZubError open(ZubByteStream& input);

    // The stream at `path` (components separated by "/" or "\", any encoding; names are
    // compared case-sensitively as UTF-16LE) as a new descriptor owned by the caller.
    // 1064 not found, 1036 through a non-storage, 1023 not a stream, 1090 a damaged
    // directory.
    ZubError open_stream(const ZubDescStr& path, std::unique_ptr<StreamIO>& stream);
    // The entry at `utf16_path` (65563) below entry `start`; an empty first component is
    // `start` itself. Codes as open_stream (without 1023).
    ZubError find_entry(const ZubDescStr& utf16_path, std::uint32_t& id, std::uint32_t start,
                        SEntry& entry);
    // Appends the children of the storage at `path` in tree order (left subtree, entry,
    // right subtree). Codes as find_entry.
    ZubError list_storage(const ZubDescStr& path, std::vector<SEntry>& entries);
    // A reader for a chain starting at `first_sector` holding `size` bytes: through the
    // MiniFAT when size is below the mini stream cutoff, else through the FAT.
    void create_stream(std::uint32_t first_sector, std::uint32_t size,
                       std::unique_ptr<StreamIO>& stream);

    std::uint32_t get_sector_size() const { return m_sector_size; }
    std::uint32_t get_mini_sector_size() const { return m_mini_sector_size; }
    std::uint32_t get_mini_stream_cutoff() const { return m_mini_cutoff; }
    // Whole sectors after the header: what any chain can visit at most.
    std::uint64_t get_sector_count() const { return m_sector_count; }

    // ---- Used by the file pointers -------------------------------------------------

    // Maps sector `sector` (the bytes at (sector + 1) x sector size); `range.length` may be
    // short at the end of the file. False (range empty) outside the file or when the cache
    // fails.
    bool read_sector(std::uint32_t sector, ZubByteStreamMap::SRange& range);
    // The FAT entry of `sector`: the next sector of its chain, END_OF_CHAIN when the FAT
    // sector holding it cannot be found or mapped whole. `window` keeps the FAT sector
    // mapped between calls (`window_first` its first entry, NO_ENTRY when none).
    std::uint32_t next_sector(std::uint32_t sector, ZubByteStreamMap::SRange& window,
                              std::uint64_t& window_first);
    // Up to `count` bytes of the input at file offset `position` straight into `out`,
    // bypassing the block cache; the number of bytes read (short at the end of the input or
    // at a read failure).
    std::uint64_t read_input(std::uint64_t position, std::uint8_t* out, std::uint64_t count);
    // The root entry's starting sector (the mini stream container), END_OF_CHAIN when
    // entry 0 cannot be read.
    std::uint32_t get_mini_stream_start();
    std::uint32_t get_first_minifat_sector() const;

private:
    struct SDIFPortion;

    ZubError check_header() const;
    ZubError read_entry(std::uint32_t id, SEntry& entry);
    // The sector number of FAT sector `k` through the DIFAT; false when there is none.
    bool get_fat_sector_location(std::uint64_t k, std::uint32_t& sector);
    // Entries the directory stream holds (its chain's sectors x sector size / 128),
    // computed on first use.
    std::uint64_t get_directory_capacity();
    std::uint32_t header_u32(std::size_t at) const;
    std::uint16_t header_u16(std::size_t at) const;

    ZubByteStreamMap m_map;
    std::array<std::uint8_t, HEADER_SIZE> m_header{};
    std::vector<SDIFPortion> m_portions;
    ZubSmartPtr<FilePointer> m_directory;
    std::uint32_t m_sector_size = 512;
    std::uint32_t m_mini_sector_size = 64;
    std::uint32_t m_mini_cutoff = 4096;
    std::uint64_t m_sector_count = 0;
    std::uint64_t m_directory_capacity = 0;
    bool m_open = false;
};

// A cursor on one chain, shared (counted) by the StreamIO that reads it.
class CompoundDocument::FilePointer
{
public:
    FilePointer() = default;
    FilePointer(const FilePointer&) = delete;
    FilePointer& operator=(const FilePointer&) = delete;
    virtual ~FilePointer() = default;

    void add_ref(int = 0) { ++m_ref_count; }
    bool release(int = 0)
    {
        if (--m_ref_count != 0)
            return false;
        delete this;
        return true;
    }

    // Moves the position: origin 0 from the start, 1 from the position, 2 from the length;
    // 1023 for another origin, 1005 (position unchanged) for a result outside
    // 0..0xFFFFFFFF. The new position goes to `new_position` when given.
    ZubError seek(std::int64_t offset, int origin, std::uint64_t* new_position = nullptr);
    // The bytes from the position to the end of its sector, cut at the length: 0, or 1
    // with an empty block at the end of the stream or chain; 1007 when a sector cannot be
    // mapped. Valid until the pointer moves to another sector.
    virtual ZubError get_block(const std::uint8_t*& data, std::uint32_t& length) = 0;
    // Up to `count` bytes from the position read straight into `out`, the position moved
    // past them; 0 when this pointer cannot (then `get_block` serves the position, with the
    // same bytes and codes).
    virtual std::uint64_t read_direct(std::uint8_t*, std::uint64_t) { return 0; }

    std::uint32_t get_length() const { return m_length; }
    std::uint32_t get_position() const { return m_position; }

protected:
    FilePointer(CompoundDocument& document, std::uint32_t length)
        : m_document(&document), m_length(length)
    {
    }

    CompoundDocument* m_document = nullptr;
    std::uint32_t m_length = 0;
    std::uint32_t m_position = 0;

private:
    int m_ref_count = 0;
};

// A chain of regular sectors.
class CompoundDocument::FATFilePointer : public CompoundDocument::FilePointer
{
public:
    // `length` NO_ENTRY: unbounded (the directory and the internal chains).
    FATFilePointer(CompoundDocument& document, std::uint32_t first_sector, std::uint32_t length);
    ZubError get_block(const std::uint8_t*& data, std::uint32_t& length) override;
    // The run of consecutive sectors from the position, as far as `count`, the length and
    // the chain allow, with one read of the input. 0 while the current sector is mapped
    // (its rest comes from the cache) and at the end of the chain or stream.
    std::uint64_t read_direct(std::uint8_t* out, std::uint64_t count) override;

private:
    // Makes the current sector the one holding the position, walking the chain from the
    // current sector or, for a position before it, from the first; false when the chain
    // ends first.
    bool reach_position();

    std::uint32_t m_first_sector;
    std::uint32_t m_current = NO_ENTRY;
    // Stream offset of the current sector (64-bit: an unbounded chain may pass 4 GiB).
    std::uint64_t m_current_start = 0;
    ZubByteStreamMap::SRange m_sector;
    ZubByteStreamMap::SRange m_fat_window;
    std::uint64_t m_fat_window_first = NO_ENTRY;
};

// A chain of mini sectors inside the mini stream container.
class CompoundDocument::MiniFATFilePointer : public CompoundDocument::FilePointer
{
public:
    MiniFATFilePointer(CompoundDocument& document, std::uint32_t first_mini_sector,
                       std::uint32_t length);
    ZubError get_block(const std::uint8_t*& data, std::uint32_t& length) override;

private:
    std::uint32_t next_mini_sector(std::uint32_t mini_sector);

    FATFilePointer m_container;
    FATFilePointer m_minifat;
    std::uint32_t m_first;
    std::uint32_t m_current = NO_ENTRY;
    std::uint64_t m_current_start = 0;
    // The current mini sector's bytes (inside the container pointer's mapped sector).
    const std::uint8_t* m_sector_data = nullptr;
    std::uint32_t m_sector_length = 0;
    // MiniFAT entries in memory: [m_window_first, m_window_first + m_window_count).
    std::uint64_t m_window_first = NO_ENTRY;
    const std::uint8_t* m_window = nullptr;
    std::uint32_t m_window_count = 0;
};

// A stream of the document as a read-only, seekable descriptor.
class CompoundDocument::StreamIO : public CZUBIODesc
{
public:
    StreamIO(FilePointer* pointer, std::uint32_t size);

    ZubError set_breaker(Breaker* breaker) override;
    Breaker* get_breaker() const override { return m_breaker; }
    bool IsSeekable() const override { return true; }
    // The entry's stream size.
    std::uint64_t Length() override { return m_size; }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                  std::uint64_t* new_position = nullptr) override;
    // Up to `count` bytes from the position (at most 0xFFFFFFFF): 0, or 1 when nothing was
    // read; a failure as it came. 1007 after Close. What remains of a request of at least
    // a cache block goes straight from the input into `buffer` in runs of consecutive
    // sectors; smaller ones come from the cached blocks.
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr) override;
    // 1091: streams are read-only.
    ZubError Write(const void* buffer, std::uint64_t count,
                   std::uint64_t* written = nullptr) override;
    // Releases the file pointer.
    ZubError Close() override;
    ZubError Flush() override { return 0; }
    ZubError Abort() override { return 0; }
    ZubError Validate() override { return 0; }

private:
    ZubSmartPtr<FilePointer> m_pointer;
    Breaker* m_breaker = nullptr;
    std::uint32_t m_size;
};

} // namespace Zub::OLE
