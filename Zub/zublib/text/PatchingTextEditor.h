// Zub::PatchingTextEditor: a Zub::TextEditor for texts too large to copy. The base text (an
// enumerator, e.g. over a file) is never changed; the edited text is a sequence of portions,
// each a range of the base or a text inserted by an edit, kept in a positional tree keyed by
// portion length. Readers get the base's blocks clipped to the portions and the inserted
// texts as blocks of their own.
#pragma once

#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubPosTree.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

namespace Zub
{

// Units: positions and lengths are code units of the base's encoding. Positions past the
// end are clamped to the length (splice) or find no portion (the block operations answer an
// empty block or all ones).
//
// Memory grows with the edits (one tree node per portion, one string per inserted text),
// never with the base; each edit and lookup costs a logarithmic descent plus at most two
// splits.
//
// Ownership: reference counted (ZubSmartPtr; starts at 0). The editor holds a reference on
// its base; the base must not change while the editor lives (portions point into it by
// position). Destruction sends id 0 to the watchers and unchains them.
//
// Threads: one thread at a time, nothing locked; the base is read on the caller's thread.
class PatchingTextEditor : public TextEditor, public ZubTextEnumerator, public ZubWatched
{
public:
    // One portion: a base range, or an inserted text (base length all ones).
    struct SPortion
    {
        // An inserted portion's text in the editor's encoding; empty for a base portion.
        ZubDescStr inserted_text;
        // A base portion's range of base positions; for an inserted portion the length is
        // all ones and the start is meaningless.
        SZubRange<unsigned long long, unsigned long long> base_range{0, ZUB_TEXT_NO_POSITION};

        bool is_inserted() const { return base_range.length == ZUB_TEXT_NO_POSITION; }
    };
    using PortionTree = ZubPosTree<long long, SPortion>;

    // set_base(base); a null base gives an empty editor that refuses edits.
    explicit PatchingTextEditor(const ZubSmartPtr<ZubTextEnumerator>& base);
    ~PatchingTextEditor() override;

    // Keeps `base` (may be null) and forgets every edit: one base portion covering the whole
    // base, none when the base is null or has length 0. Watchers are not notified. A base
    // whose length is unknown or beyond the signed 64-bit range throws ZubError 1005 and
    // changes nothing.
    void set_base(const ZubSmartPtr<ZubTextEnumerator>& base);
    const ZubSmartPtr<ZubTextEnumerator>& get_base() const { return m_base; }
    // The portions in text order (each node's own length is the portion's length).
    const PortionTree& get_portions() const { return m_portions; }

    // ---- TextEditor ----

    ZubTextEnumerator& get_enumerator() override { return *this; }
    const ZubTextEnumerator& get_enumerator() const override { return *this; }
    // The range is clamped to the text; the event carries the clamped range. A text in
    // another encoding is converted first with substitution (characters the encoding cannot
    // hold are replaced). Throws, with nothing changed: the conversion's code (>= 1000);
    // ZubError 1003 without a base; 1005 when the length would pass the signed 64-bit range.
    std::uint64_t splice(const Range& range, const ZubDescStr& text) override;

    // ---- ZubTextEnumerator ----

    // The part of the base block (or the inserted text) that lies inside the portion holding
    // `position`; an empty block and offset 0 at or past the end. ZubError 1003 "wrong block
    // mapping in PatchingTextEditor" when the base answers a block that does not hold the
    // position. Errors of the base pass through.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    // The base's, or 4096 without a base.
    std::uint32_t get_approximate_block_factor() override;
    // The base's answer (false without a base).
    bool are_np_positions_starts() override;
    // Start of the block before the one holding `position`; all ones at 0, at or past the
    // end, and without a base.
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;
    // Start of the block after the one holding `position` (the length for the last block);
    // all ones at or past the end.
    std::uint64_t get_position_in_next_block(std::uint64_t position) override;
    // The sum of the portion lengths.
    std::uint64_t get_length() override { return static_cast<std::uint64_t>(m_portions.total()); }
    // The base's encoding; 0xFFFF (unknown) without a base.
    EEncoding get_encoding() override;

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
    using iterator = PortionTree::iterator;

    // Cuts a portion at `offset`: both pieces are computed from the portion as it was, since
    // one of them is the portion's own node.
    static void split_portion(long long offset, long long length, iterator node, iterator first,
                              iterator second, void* user);
    // The portion holding `position` and its start; the end iterator at or past the end.
    iterator find_portion(std::uint64_t position, std::uint64_t& start) const;
    // Start of the last clipped block of the portion `it` that starts at `start`.
    std::uint64_t last_block_start(iterator it, std::uint64_t start);

    ZubSmartPtr<ZubTextEnumerator> m_base;
    PortionTree m_portions;
};

} // namespace Zub
