// The combined store: filling by appends that extend the last excerpt when they continue
// it, block reading by one binary search over the text excerpts, and indexed change
// reading through a hinted search over the change excerpts.
#include "Zub/zublib/sequence/CombinedChangesListAndTextStore.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSort.h"

namespace Zub::Differentiation::Seq
{

namespace
{

// Orders excerpts against a position so that the search lands on the first excerpt
// whose end is after it.
template <class Selection, class Position>
int ends_after(const Selection& selection, const Position& position)
{
    // Never returns 0, so no excerpt counts as a match and the search ends on a boundary. Ends are
    // exclusive: with ends 10 and 25, position 10 belongs to the second excerpt.
    return selection.end <= position ? -1 : 1;
}

} // namespace

CombinedChangesListAndTextStore::CombinedChangesListAndTextStore()
    : m_replacements(new Zub::GapBufferTextEditor(ZubEnc::utf8))
{
}

CombinedChangesListAndTextStore::~CombinedChangesListAndTextStore() = default;

// Call it before appending: excerpts name their sources by number, so other texts under the same
// numbers would change what existing excerpts read. The lists are cut or padded with null to the
// number of texts, so that one number serves both. The replacement buffer is exchanged only while
// empty, which makes a reference taken earlier from replacement_text() out of date.
void CombinedChangesListAndTextStore::set_sources(
    const std::vector<ZubSmartPtr<ZubTextEnumerator>>& texts,
    const std::vector<const IChangeListConst*>& lists)
{
    m_texts = texts;
    m_lists = lists;
    m_lists.resize(m_texts.size(), nullptr);
    if (!m_texts.empty() && m_texts[0] && m_replacements->get_length() == 0 &&
        m_texts[0]->get_encoding() != m_replacements->get_encoding())
        m_replacements.set(new Zub::GapBufferTextEditor(m_texts[0]->get_encoding()));
}

ZubTextEnumerator* CombinedChangesListAndTextStore::source_text(int32_t source)
{
    if (source == -1)
        return m_replacements.pointer();
    if (source < 0 || size_t(source) >= m_texts.size() || !m_texts[size_t(source)])
        return nullptr;
    return m_texts[size_t(source)].pointer();
}

// Does no checking of its own; append_change has verified the list number before it stores it in a
// selection.
const IChangeListConst& CombinedChangesListAndTextStore::source_list(int32_t list) const
{
    if (list == -1)
        return m_own_changes;
    return *m_lists[size_t(list)];
}

void CombinedChangesListAndTextStore::append_text(int32_t source,
                                                  const SRange1<unsigned long long>& range)
{
    if (range.is_empty())
        return;
    ZubTextEnumerator* text = source_text(source);
    if (!text)
        throw ZubError(1003, "in CombinedChangesListAndTextStore::append_text, unknown source");
    if (range.end > text->get_length())
        throw ZubError(1003, "in CombinedChangesListAndTextStore::append_text, the range "
                             "passes the end of its source");
    // An excerpt stores only its end; its start is the end of the one before, or 0 for the first.
    // The end of the last excerpt equals m_length.
    const uint32_t n = m_text_selections.nb_elem();
    if (n != 0)
    {
        STextSelection& last = m_text_selections[n - 1];
        const unsigned long long last_start = n > 1 ? m_text_selections[n - 2].end : 0;
        // The left side is the source position just past the last excerpt. With source_start 100
        // and store range [40, 60) it is 120, so appending [120, 130) of the same source only
        // moves the end to 70.
        if (last.source == source && last.source_start + (last.end - last_start) == range.start)
        {
            last.end += range.length();
            m_length += range.length();
            return;
        }
    }
    if (m_text_selections.push(STextSelection{source, range.start, m_length + range.length()}) < 0)
        throw ZubError(1024, "in CombinedChangesListAndTextStore::append_text, the selections "
                             "cannot grow");
    // The length grows only after the push succeeded, so a failed push leaves it equal to the last
    // excerpt's end.
    m_length += range.length();
}

void CombinedChangesListAndTextStore::append_change(int32_t list, int32_t index,
                                                    const SChangeWithReplacement& change)
{
    long long offset = 0;
    if (list == -1)
    {
        // The replacement is added at the end of the buffer, and the units the splice reports give
        // the excerpt's range. An empty replacement adds no text, but its change is still
        // recorded.
        const unsigned long long p = m_replacements->get_length();
        const unsigned long long added =
            m_replacements->splice(Zub::TextEditor::Range{p, 0}, change.replacement);
        append_text(-1, SRange1<unsigned long long>(p, p + added));
        const long appended = m_own_changes.append(change.change);
        if (appended < 0)
            throw ZubError(1024, "in CombinedChangesListAndTextStore::append_change, the own "
                                 "changes cannot grow");
        index = int32_t(appended);
    }
    else
    {
        if (list < 0 || size_t(list) >= m_lists.size() || !m_lists[size_t(list)] || index < 0 ||
            uint32_t(index) >= m_lists[size_t(list)]->nb_elem())
            throw ZubError(1003, "in CombinedChangesListAndTextStore::append_change, unknown "
                                 "change list or change index");
        append_text(list,
                    SRange1<unsigned long long>(change.change.start[1], change.change.end[1]));
        // The unsigned difference is read as signed, so a change that moves back gets a negative
        // offset: 130 against 150 gives -20.
        offset = (long long)(change.change.start[1] - (*m_lists[size_t(list)])[index].start[1]);
    }
    const uint32_t n = m_change_selections.nb_elem();
    if (n != 0)
    {
        SChangesSelection& last = m_change_selections[n - 1];
        const uint32_t last_start = n > 1 ? m_change_selections[n - 2].end : 0;
        if (last.list == list && last.first_index + (last.end - last_start) == uint32_t(index))
        {
            ++last.end;
            ++m_change_count;
            return;
        }
    }
    if (m_change_selections.push(
            SChangesSelection{list, offset, uint32_t(index), m_change_count + 1}) < 0)
        throw ZubError(1024, "in CombinedChangesListAndTextStore::append_change, the selections "
                             "cannot grow");
    ++m_change_count;
}

SRange2<unsigned long long> CombinedChangesListAndTextStore::get_applicability_range()
{
    if (m_texts.empty() || !m_texts[0])
        return SRange2<unsigned long long>();
    return SRange2<unsigned long long>(0, 0, m_texts[0]->get_length(), m_length);
}

EEncoding CombinedChangesListAndTextStore::get_encoding()
{
    if (m_texts.empty() || !m_texts[0])
        return ZubEnc::unknown;
    return m_texts[0]->get_encoding();
}

void CombinedChangesListAndTextStore::get_block_containing_position(std::uint64_t position,
                                                                    ZubDescStr& block,
                                                                    std::uint32_t& offset)
{
    // Finds the first excerpt that ends after the position, then asks its source for a block,
    // limited to the part of the source the excerpt shows. A position at or past the end of the
    // store finds no excerpt and gets an empty block with offset 0.
    const uint32_t n = m_text_selections.nb_elem();
    m_block_searches.fetch_add(1, std::memory_order_relaxed);
    const unsigned long k = bound_index(position, m_text_selections,
                                        ends_after<STextSelection, std::uint64_t>, n, 0, false);
    ZubTextEnumerator* text = k < n ? source_text(m_text_selections[k].source) : nullptr;
    if (!text)
    {
        block.clear();
        block.set_encoding(get_encoding());
        offset = 0;
        return;
    }
    const STextSelection& s = m_text_selections[k];
    const unsigned long long e0 = k ? m_text_selections[k - 1].end : 0;
    // The position is passed relative to the excerpt: with ends 10 and 25, position 12 becomes
    // offset 2 in an excerpt of 15 units.
    get_block_containing_position_in_range(position - e0, block, offset, s.source_start, s.end - e0,
                                           *text);
}

CombinedChangesListAndTextStore::ChangeSelectionList::ChangeSelectionList(
    const ZubSmartPtr<CombinedChangesListAndTextStore>& store, bool locking)
    : m_locking(locking), m_store(store)
{
}

uint32_t CombinedChangesListAndTextStore::ChangeSelectionList::nb_elem() const
{
    // Read from the store at each call, so changes appended after this list was made are counted
    // too.
    return m_store->m_change_count;
}

SChange CombinedChangesListAndTextStore::ChangeSelectionList::operator[](unsigned long index) const
{
    const CombStorageS<SChangesSelection>& selections = m_store->m_change_selections;
    const uint32_t n = selections.nb_elem();
    // The last selection's end equals the change count, so an index that passes this test has a
    // selection and the searches below cannot run off the end.
    if (index >= m_store->m_change_count)
        throw ZubError(1003, "in ChangeSelectionList::operator[], index out of range");
    int32_t hint_index = -1, hint_selection = -1;
    // Both halves of the hint are copied in one guarded step, so that they come from the same
    // lookup; the search itself runs outside the lock.
    guarded(
        [&]
        {
            hint_index = m_hint_index;
            hint_selection = m_hint_selection;
        });
    const auto order = ends_after<SChangesSelection, unsigned long>;
    unsigned long k = 0;
    // An index at or after the hinted one cannot lie before the hinted selection, so from here on
    // only ends need testing. A smaller index, or no hint yet, takes a search from the beginning.
    if (hint_selection < 0 || index < (unsigned long)hint_index)
    {
        m_searches.fetch_add(1, std::memory_order_relaxed);
        k = bound_index(index, selections, order, n, 0, false);
    }
    else if (selections[uint32_t(hint_selection)].end > index)
        k = uint32_t(hint_selection);
    else if (uint32_t(hint_selection) + 1 < n &&
             selections[uint32_t(hint_selection) + 1].end > index)
        k = uint32_t(hint_selection) + 1;
    else
    {
        m_searches.fetch_add(1, std::memory_order_relaxed);
        // The index lies beyond the next selection too, so the search starts from the hinted one.
        k = bound_index(index, selections, order, n, uint32_t(hint_selection), false);
    }
    const SChangesSelection& s = selections[k];
    const uint32_t e0 = k ? selections[k - 1].end : 0;
    // The position within the selection is added to first_index: with the previous end at 3,
    // change 5 of the store is the list's change first_index + 2.
    SChange change = m_store->source_list(s.list)[s.first_index + (index - e0)];
    // A negative offset works through unsigned wrap-around: 150 with offset -20 becomes 130. Only
    // the returned copy is shifted, not the source list.
    change.start[1] += (unsigned long long)s.offset;
    change.end[1] += (unsigned long long)s.offset;
    // With locking, another thread may have stored its own hint meanwhile. The last writer wins,
    // which affects only the cost of the next lookup, because selections are only added or
    // extended at the end and an older pair stays valid.
    guarded(
        [&]
        {
            m_hint_index = int32_t(index);
            m_hint_selection = int32_t(k);
        });
    return change;
}

} // namespace Zub::Differentiation::Seq
