// CZUBFile: the I/O descriptor over a local file (open dispositions, scratch files,
// read-ahead, cancellation and progress, standard input and output).
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>
#include <wx/file.h>

// Open flags: the low three bits are the access (1 read, 2 write, 3 read and write, 4 or 6
// append; 6 carries the write bit that creation needs); 0x08 create, truncating an existing
// file; 0x10 create only a missing file; 0x20 open an existing file; 0x40 create a missing
// file, else open it; 0x80 the file must exist and is truncated; 0x100 a nameless file gets
// a new scratch name; 0x200 and 0x400 share modes (accepted, no meaning here); 0x800
// discard on close; 0x1000 read-ahead advice after each read; 0x80000000 sequential (not
// seekable, no progress).
//
// "Created" means this open made the file: it is decided by an exclusive creation, so a
// file that another process made in between is never taken as ours, and discard on close
// never removes a file this open did not create.
//
// Units: counts, positions and lengths are bytes. Read and Write take counts below 4 GiB.
//
// Results: ZubError codes (0 success, 1 the end-of-file warning of Read, 1000 and above
// failure). A system failure is the errno's code described "System error ($0) for item $1"
// with the file's name.
//
// Threads: one thread at a time (the descriptor's critical section is there for callers
// that share it). The breaker is borrowed.
class CZUBFile : public CZUBIODesc
{
public:
    // Access values (flags & access_mask).
    static constexpr std::uint32_t access_mask = 0x7;
    static constexpr std::uint32_t access_read = 1;
    static constexpr std::uint32_t access_write = 2;
    static constexpr std::uint32_t access_read_write = 3;
    static constexpr std::uint32_t access_append = 4;
    static constexpr std::uint32_t access_append_write = 6;
    // Dispositions and options.
    static constexpr std::uint32_t flag_create_always = 0x08;
    static constexpr std::uint32_t flag_create_new = 0x10;
    static constexpr std::uint32_t flag_open_existing = 0x20;
    static constexpr std::uint32_t flag_open_always = 0x40;
    static constexpr std::uint32_t flag_truncate_existing = 0x80;
    static constexpr std::uint32_t flag_temporary_name = 0x100;
    static constexpr std::uint32_t flag_share_read = 0x200;
    static constexpr std::uint32_t flag_share_write = 0x400;
    static constexpr std::uint32_t flag_discard_on_close = 0x800;
    static constexpr std::uint32_t flag_read_ahead = 0x1000;
    static constexpr std::uint32_t flag_sequential = 0x80000000;

    // No name, closed.
    CZUBFile();
    // Takes the name, converted to the file-system encoding (a failed conversion keeps the
    // name as given; Open then reports what the system says about it). Closed.
    explicit CZUBFile(const ZubDescStr& name);
    // Close (its result dropped): a scratch file this open created is removed.
    ~CZUBFile() override;

    // Assigns the name (taking effect at the next Open) and converts it to the file-system
    // encoding; returns the conversion's code.
    ZubError set_name(const ZubDescStr& name);
    // The name, in the file-system encoding (UTF-8).
    const CZUBFileName& get_name() const { return m_name; }
    // The permission bits a file created by the next Open gets before the umask (0666 by
    // default; writers of private or not yet complete files use 0600).
    void set_creation_mode(unsigned mode) { m_creation_mode = mode; }
    // The flags of the current (or last) open.
    std::uint32_t get_flags() const { return m_flags; }
    // True when a file is open.
    bool is_open() const { return m_file.IsOpened(); }
    // True when the current open created the file.
    bool is_created() const { return m_created; }
    // The operating-system descriptor (-1 when closed); still owned by this object.
    int get_descriptor() const { return m_file.fd(); }

    // Closes the current file (result dropped), then opens the named file with `flags`.
    // 1023 "no open mode specified at all" without any of 0xF8; 1038 for an access outside
    // 1, 2, 3, 4, 6, or for a creating disposition (0x08, 0x10, 0x40, 0x80) without the
    // write bit; 1003 for an empty name (without 0x100); otherwise the system error for the
    // name (1049 an existing file under 0x10, 1064 a missing one under 0x20 or 0x80). With
    // 0x100 and no name, a new file "zub..." is made in the private temporary folder (0600,
    // exclusively) and counts as created. wxWidgets' logging is off for the calling thread
    // while it runs.
    ZubError Open(std::uint32_t flags);
    // Duplicates the open descriptor `descriptor` and makes it this file's, after closing
    // the current one (as Close does). Descriptor 0 gets the flags 0x80000001 (read,
    // sequential), any other 0x80000006 (append with write, sequential). Failure: the
    // system error for the name, the file left closed.
    ZubError attach_descriptor(int descriptor);
    // Close, then removes the named file (not a folder); returns the removal's result.
    ZubError delete_file();
    // Close, then moves the named file to `new_name` (`overwrite`: replace an existing
    // item, else 1049); returns the move's result. The name is not changed.
    ZubError rename_to(const ZubDescStr& new_name, bool overwrite);
    // The named file's modification date from its metadata, open or not; the metadata's
    // failure (1064 for a missing file) is returned with `date` unchanged.
    ZubError get_modification_date(ZubDate& date) const;
    // Takes the other file's descriptor, name, flags and created mark (this file's own
    // descriptor is closed first, without discarding); the other is left closed,
    // nameless and not created. Each keeps its breaker.
    void take_over(CZUBFile& other);

    // ---- CZUBIODesc ----------------------------------------------------------------

    // Stores the breaker asked before each read and write (null: none); 0.
    ZubError set_breaker(Breaker* breaker) override;
    Breaker* get_breaker() const override;
    // True unless the sequential flag is set.
    bool IsSeekable() const override;
    // The open file's size in bytes; all bits set when it cannot be had (closed, a pipe).
    std::uint64_t Length() override;
    // Modes 0, 1, 2 from the start, the current position and the end; another mode 1023.
    // Failure: the system error for the name (1023 for a position before the start).
    ZubError Seek(std::int64_t offset, CFileSeekMode mode,
                  std::uint64_t* new_position = nullptr) override;
    // One read of at most `count` bytes (may deliver fewer; retried after an interrupting
    // signal). The warning 1 when `count` > 0 and nothing was read (end of file). 1004
    // (nothing read, position unchanged) when the breaker refuses; the system error for
    // the name on failure. With 0x1000 the system is advised to read ahead `count` bytes
    // from the new position. With a breaker and a seekable file the new position is
    // reported as progress.
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read = nullptr) override;
    // Writes every byte, writing again after partial writes and interrupting signals. 1004
    // (nothing written) when the breaker refuses; a real failure is the system error for
    // the name, with `written` holding the bytes that did reach the file. Progress as Read.
    ZubError Write(const void* buffer, std::uint64_t count,
                   std::uint64_t* written = nullptr) override;
    // Closes the file; when this open created it and 0x800 is set, the file is made
    // owner-writable and removed (the removal's result is returned). A failing close is
    // the system error for the name. A closed file gives 0.
    ZubError Close() override;
    // Pushes written data of a regular file to the disk (fsync); nothing for other kinds.
    // Failure: the system error for the name.
    ZubError Flush() override;
    // Sets 0x800, then Close: a file this open created is removed.
    ZubError Abort() override;
    // Clears 0x800, then Close: the file stays.
    ZubError Validate() override;

private:
    // Closes the descriptor (if any) without the discard rule; the errno of a failing close
    // (0 on success).
    int close_descriptor();
    // The system error for the name from `error_number`.
    ZubError system_error(int error_number) const;
    // The position after a transfer, for progress and read-ahead; -1 when unknown.
    std::int64_t current_position() const;

    bool m_created = false;
    CZUBFileName m_name;
    Breaker* m_breaker = nullptr;
    wxFile m_file;
    std::uint32_t m_flags = 0;
    unsigned m_creation_mode = 0666;
};
