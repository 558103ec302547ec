// Zub::Text::FoldedPositions: the folds of one text. A fold hides a stretch of
// the full text behind a placeholder of a chosen length in the folded text. The
// store keeps its folds right while the text's editor is spliced, and tells two
// listeners of every change: the fold listener (ContractionsHandler) of folds
// added and removed, in full positions, and the change listener
// (IWrappingEvolutions) of every change of the folded text, in folded positions.
//
// The folds are the changes of a change list: side 0 of change i is the folded
// range of the full text, side 1 the range of its placeholder in the folded
// text; between folds both sides advance together. Flag word of a fold: its
// 16-bit kind in bits 9 to 24, bits 28 and 31 as the change list left them,
// every other bit 0.
//
// Units: positions and lengths are code units of the text, unsigned 64-bit.
// Side 0 is the full text, side 1 the folded text.
//
// Ownership: the listeners, the placeholder provider and the editor are not
// owned; they must outlive the store or be cleared (the editor watch ends by
// itself when the editor is destroyed).
//
// Threads: main thread only; nothing is locked.
//
// Re-entrance: listeners (and the placeholder provider) may fold, unfold, change
// placeholder lengths, clear the folds, set the full length or edit the watched
// text from their callbacks. Such a
// request is queued and carried out after the change in progress is complete and
// announced to both listeners, in the order asked, so store, editor and change
// listener always agree. A queued request runs with the fold listener muted as
// it was when the request was made (muted for requests from the fold listener's
// own callbacks). Its positions are full positions of the store as the caller
// saw it: the fold listener hears ch_expand before the edit is applied, so a
// fold or unfold asked then is moved by that edit (and by any edit applied
// before it runs): a position before the edit stays, one after the removed
// range moves with the text after it, and one inside it keeps its offset from
// the edit's start as far as the inserted text reaches (so a fold asked over
// replaced text folds the text that replaced it). A splice of the watched editor announced meanwhile (the text edited
// from a callback) is queued the same way, in the editor's positions; until it
// is applied the editor is ahead of the store, so the folded text should not be
// read in between. A request that fails when it runs throws out of the change
// that ran it and drops the requests still queued.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/layout/ContractionsHandler.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/RangeSideArrayOverRangeArrayConst.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/IFoldPlaceholderProvider.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/IWrappingEvolutions.h"
#include "Zub/zublib/text/TextEditor.h"

#include <cstdint>
#include <deque>

namespace Zub::Text
{

class FoldedPositions : public ITextEditorWatcher
{
public:
    using Range = SRange1<unsigned long long>;

    // Where a position lies among the folds of one side.
    struct SLocation
    {
        bool inside = false;     // the position is inside fold `index`
        unsigned long index = 0; // the fold holding it, else the first fold after it
    };

    // No fold, both totals 0, no listeners, no provider, not muted, no editor.
    FoldedPositions();
    FoldedPositions(const FoldedPositions&) = delete;
    FoldedPositions& operator=(const FoldedPositions&) = delete;
    // Stops watching the editor.
    ~FoldedPositions() override;

    // Listener of the folded text's changes (may be null) and the index passed
    // back to it and to the placeholder provider.
    void set_change_listener(IWrappingEvolutions* listener, unsigned text_index);
    IWrappingEvolutions* get_change_listener() const { return m_change_listener; }
    unsigned get_text_index() const { return m_text_index; }
    // Listener of added and removed folds (may be null).
    void set_fold_listener(ContractionsHandler* listener) { m_fold_listener = listener; }
    ContractionsHandler* get_fold_listener() const { return m_fold_listener; }
    // While muted the fold listener is not told. Returns the previous value, which
    // the caller restores afterwards.
    bool set_fold_listener_muted(bool muted);
    bool is_fold_listener_muted() const { return m_fold_listener_muted; }
    // Builder of placeholder texts (may be null: every placeholder then reads as
    // an empty text whatever its length, so callers without a provider use
    // placeholder length 0).
    void set_placeholder_provider(IFoldPlaceholderProvider* provider) { m_provider = provider; }
    IFoldPlaceholderProvider* get_placeholder_provider() const { return m_provider; }

    // Follows the splices of `editor` (null: follows none). Neither the folds nor
    // the full length change here: the caller sets the length with
    // set_full_length.
    void set_text_editor(TextEditor* editor);
    TextEditor* get_text_editor() const { return m_editor_watcher.get_watched_object(); }

    // Makes the full text `length` units long, as an edit at the old end: an
    // insertion at the end, or a removal from the new end (unfolding the folds
    // that reach past it).
    void set_full_length(unsigned long long length);
    // Folds `range` (full positions) behind a placeholder of placeholder_length
    // units, of fold kind `kind`. Folds that the range touches are merged into
    // the new one, over the widened range. Tells the fold listener (unless
    // muted) ch_contract(widened range, placeholder_length), then the change
    // listener (the fold listener is muted during its call). An empty range
    // refolds the fold that holds it strictly inside and does nothing elsewhere;
    // an inverted range or one past the full length throws ZubError 1003.
    void add_fold(const Range& range, unsigned long long placeholder_length, std::uint16_t kind);
    // Unfolds the fold holding full position `position` (at the text's end: the
    // fold ending there) through the edit {f, 1} replaced by 1 unit at its start f,
    // so no position moves; the change listener hears of that unit even when no
    // fold held it. Nothing on an empty text.
    void expand_at(unsigned long long position);
    // Unfolds every fold, each with its notifications.
    void expand_all();
    // Drops every fold and sets both totals to 0; nobody is told.
    void clear_folds();
    // Gives every fold that placeholder length; the change listener receives one
    // replacement per fold whose length changed, after all folds are updated.
    void set_placeholder_lengths(unsigned long long length);

    // Where `position` of side `side` (0 full, 1 folded) lies: a fold's start
    // belongs to the fold, its end does not.
    SLocation locate(unsigned side, unsigned long long position) const;
    // The placeholder text of the fold that holds `position` on side `side`, in
    // `encoding` (empty without provider). Throws ZubError 1003 "bad position in
    // get_folded_block_text_at" outside every fold.
    ZubDescStr get_folded_block_text_at(unsigned side, unsigned long long position,
                                        EEncoding encoding) const;
    // The placeholder text of fold `index` (which must exist).
    ZubDescStr get_fold_placeholder(unsigned long index, EEncoding encoding) const;

    // Number of folds and fold i (external positions, side 0 full, side 1 folded).
    unsigned long nb_folds() const { return m_folds.nb_elem(); }
    Differentiation::Seq::SChange get_fold(unsigned long index) const { return m_folds[index]; }
    // Kind of fold i.
    std::uint16_t get_fold_kind(unsigned long index) const;
    unsigned long long get_full_length() const { return m_fold_mapping.get_end_point()[0]; }
    unsigned long long get_folded_length() const { return m_fold_mapping.get_end_point()[1]; }

    // The folds as a change list, and as the full-to-folded mapping (side 0 full,
    // side 1 folded; its end point holds both totals). Live views, owned here.
    const Differentiation::Seq::TChangeList& get_folds() const { return m_folds; }
    Differentiation::Seq::AssociationListOverChangeList& get_fold_mapping()
    {
        return m_fold_mapping;
    }
    const Differentiation::Seq::AssociationListOverChangeList& get_fold_mapping() const
    {
        return m_fold_mapping;
    }
    // Where the placeholders lie in the folded text, one range per fold: the
    // break-exclusion ranges of a line breaker. Live view, owned here.
    const RangeSideArrayOverRangeArrayConst& get_placeholder_ranges() const
    {
        return m_placeholder_ranges;
    }

    // The watched editor replaced `range` by inserted_length units: moves,
    // keeps or unfolds the folds (see the class comment).
    void tew_spliced(ZubWatcher<TextEditor>& watcher, const TextEditor::Range& range,
                     std::uint64_t inserted_length) override;
    // The watched editor is being destroyed: the watch ends, the folds stay.
    void vw_destroyed(ZubWatcherBase* watcher) override;

private:
    // A change asked while another one is in progress.
    struct SRequest
    {
        enum class EKind
        {
            fold,                // add_fold(range, length, fold_kind)
            expand_at,           // expand_at(range.start)
            expand_all,          // expand_all()
            clear,               // clear_folds()
            placeholder_lengths, // set_placeholder_lengths(length)
            full_length,         // set_full_length(length)
            splice,              // the editor replaced range by length units
        };
        EKind kind;
        Range range;
        unsigned long long length = 0;
        std::uint16_t fold_kind = 0;
        bool muted = false; // the fold listener's muted flag when it was asked
    };

    // Runs `change` unless a change is in progress, in which case `request` is queued;
    // then carries out the requests that the change queued.
    template <class Change>
    void run_or_queue(const SRequest& request, Change&& change);
    void run_queued(const SRequest& request);
    // Moves the positions of the queued folds and unfolds by an applied edit.
    void move_queued(unsigned long long start, unsigned long long removed,
                     unsigned long long inserted);

    void do_add_fold(const Range& range, unsigned long long placeholder_length,
                     std::uint16_t kind);
    void do_expand_at(unsigned long long position);
    void do_expand_all();
    void do_clear_folds();
    void do_set_placeholder_lengths(unsigned long long length);
    void do_set_full_length(unsigned long long length);
    // Replaces full [start, start + removed) by `inserted` units.
    void apply_edit(unsigned long long start, unsigned long long removed,
                    unsigned long long inserted);
    void set_totals(unsigned long long full, unsigned long long folded);
    void notify_change(unsigned long long start, unsigned long long removed,
                       unsigned long long inserted);

    Differentiation::Seq::TChangeList m_folds;
    Differentiation::Seq::AssociationListOverChangeList m_fold_mapping;
    RangeSideArrayOverRangeArrayConst m_placeholder_ranges;
    IWrappingEvolutions* m_change_listener = nullptr;
    unsigned m_text_index = 0;
    IFoldPlaceholderProvider* m_provider = nullptr;
    bool m_fold_listener_muted = false;
    ContractionsHandler* m_fold_listener = nullptr;
    ZubWatcher<TextEditor> m_editor_watcher;
    // A change is in progress (its listeners may be running).
    bool m_changing = false;
    std::deque<SRequest> m_queued;
};

} // namespace Zub::Text
