// Zub::GapBufferTextEditor: a Zub::TextEditor that keeps the whole text in memory, as the
// bytes of its encoding in a gap buffer, so that runs of edits at one place (typing) cost
// amortised constant time.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

namespace Zub
{

// Units: positions and lengths are code units of the editor's encoding (u = 1, 2 or 4
// bytes); the storage counts bytes with 32-bit offsets, so a text holds at most
// 2^32 - 1 bytes. Bytes are kept in the editor's encoding and never converted on read.
//
// Storage: a comb of 2^n-byte blocks (2048 at first) holding the text with a gap at the
// last edit. A first text into an empty editor whose byte length / 100 exceeds the block
// size re-creates the comb with blocks of 2^(bit length of byte length / 100) bytes, so a
// large first text occupies about 100 blocks.
//
// Ownership and threads: reference counted (ZubSmartPtr; starts at 0); one thread at a
// time, nothing locked. Destruction sends id 0 to the watchers and unchains them.
class GapBufferTextEditor : public TextEditor, public ZubTextEnumerator, public ZubWatched
{
public:
    // Empty text in `encoding` (an EEncoding), blocks of 2048 bytes.
    explicit GapBufferTextEditor(EEncoding encoding);
    ~GapBufferTextEditor() override;

    // ---- TextEditor ----

    ZubTextEnumerator& get_enumerator() override { return *this; }
    const ZubTextEnumerator& get_enumerator() const override { return *this; }
    // Throws, with the text unchanged and nothing notified: ZubError 1005 (bare) when the
    // range's start or end lies past the text or the result would pass 2^32 - 1 bytes; the
    // conversion's code (>= 1000, e.g. 1098) when the text cannot be converted strictly to
    // the editor's encoding; 1024 when memory runs out.
    std::uint64_t splice(const Range& range, const ZubDescStr& text) override;

    // ---- ZubTextEnumerator ----

    // Copies up to `count` units from `position` on; a position at the length copies 0
    // units; one past it throws ZubError 1005 (bare).
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    // The block size in bytes, used by the default block reading as units.
    std::uint32_t get_approximate_block_factor() override { return m_storage.block_size(); }
    std::uint64_t get_length() override { return text_bytes() / m_unit; }
    EEncoding get_encoding() override { return m_encoding; }

    // ---- ZubWatchable, forwarded to ZubWatched ----

    void notify_watchers(const ZubWatcherEvent& event) override
    {
        ZubWatched::notify_watchers(event);
    }
    void notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event) override
    {
        ZubWatched::notify_watchers_async(handler, event);
    }
    void kill_watchable() override { ZubWatched::kill_watchable(); }
    void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable) override
    {
        ZubWatched::chain_watcher(watcher, watchable);
    }
    void unchain_watcher(ZubWatcherBase* watcher) override { ZubWatched::unchain_watcher(watcher); }

private:
    // Bytes of text (physical count minus the gap).
    std::uint32_t text_bytes() const { return m_storage.nb_elem() - m_gap_length; }
    // Address of physical byte i (below the capacity) and the bytes from it to its block's end.
    std::uint8_t* byte_at(std::uint32_t i) const;
    std::uint32_t run_at(std::uint32_t i) const;
    // Moves n physical bytes from src to dst (overlap allowed), run by run within blocks.
    void move_bytes(std::uint32_t dst, std::uint32_t src, std::uint32_t n);
    // Copies between a buffer and logical (text) bytes, split at the gap and at block edges.
    void read_bytes(std::uint32_t pos, std::uint8_t* dst, std::uint32_t n) const;
    void write_physical(std::uint32_t pos, const std::uint8_t* src, std::uint32_t n);
    // Makes the gap at least `min_length` bytes long (more when growing, so that growth is
    // geometric); the spare capacity joins the gap, the bytes after it move to the end.
    // Throws ZubError 1024 on exhausted memory, 1005 past the 32-bit limit; nothing changes.
    void grow_gap(std::uint32_t min_length);
    // Moves the gap to logical byte position pos (no growth).
    void move_gap(std::uint32_t pos);

    CombStorage<std::uint8_t> m_storage;
    std::uint32_t m_gap_start = 0;
    std::uint32_t m_gap_length = 0;
    EEncoding m_encoding;
    std::uint32_t m_unit; // bytes per code unit
};

} // namespace Zub
