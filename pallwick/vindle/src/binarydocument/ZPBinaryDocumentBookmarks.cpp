// The bookmarks of a binary content document: a registry of positions, one per byte, that
// follows the edits made through the facade.
#include "pallwick/vindle/src/binarydocument/IZPBinaryDocumentEvents.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr std::uint64_t kLastKey = std::uint64_t(std::numeric_limits<long long>::max());
} // namespace

ZPBinaryDocument::BookmarkRegistry::iterator
ZPBinaryDocument::first_at_or_after(std::uint64_t position) const
{
    if (position > kLastKey)
        return m_bookmark_registry.end();
    bool equal = false;
    return m_bookmark_registry.find_equal_or_next((long long)position, equal);
}

ZPBinaryDocument::SBookmark* ZPBinaryDocument::find_bookmark(std::uint64_t position) const
{
    const BookmarkRegistry::iterator it = first_at_or_after(position);
    if (it == m_bookmark_registry.end() || std::uint64_t(it->position()) != position)
        return nullptr;
    return static_cast<SBookmark*>(&*it);
}

void ZPBinaryDocument::notify_presentation_changed(std::uint64_t position)
{
    notify_watchers(ZPBinaryPresentationDataEvent(position, position + 1));
}

void ZPBinaryDocument::add_bookmark(std::uint64_t position)
{
    if (position > kLastKey || find_bookmark(position))
        return;
    CZUBListNode<SBookmark>* node = m_bookmark_nodes.NewEmptyTail();
    node->value.node = node;
    node->value.set_position((long long)position);
    try
    {
        m_bookmark_registry.register_position(&node->value);
    }
    catch (...)
    {
        m_bookmark_nodes.remove_node(node);
        throw;
    }
    notify_presentation_changed(position);
}

void ZPBinaryDocument::remove_bookmark(SBookmark* bookmark)
{
    m_bookmark_registry.unregister_position(bookmark);
    m_bookmark_nodes.remove_node(bookmark->node);
}

void ZPBinaryDocument::delete_bookmark(std::uint64_t position)
{
    SBookmark* bookmark = find_bookmark(position);
    if (!bookmark)
        return;
    remove_bookmark(bookmark);
    notify_presentation_changed(position);
}

void ZPBinaryDocument::get_bookmarks_list(const Range& range,
                                          ICollectionPush<unsigned long long>& out) const
{
    const BookmarkRegistry::iterator end = m_bookmark_registry.end();
    for (BookmarkRegistry::iterator it = first_at_or_after(range.start);
         it != end && std::uint64_t(it->position()) <= range.end; ++it)
        out.push(std::uint64_t(it->position()));
}

std::uint64_t ZPBinaryDocument::goto_next_bookmark(std::int32_t direction,
                                                   std::uint64_t position) const
{
    const BookmarkRegistry::iterator begin = m_bookmark_registry.begin();
    const BookmarkRegistry::iterator end = m_bookmark_registry.end();
    BookmarkRegistry::iterator it = first_at_or_after(position);
    if (direction >= 0)
        return it == end ? no_bookmark : std::uint64_t(it->position());
    // The last bookmark strictly before the position.
    if (it == begin)
        return no_bookmark;
    --it;
    return std::uint64_t(it->position());
}

void ZPBinaryDocument::clear_all_bookmarks()
{
    for (auto it = m_bookmark_nodes.Begin(); it != m_bookmark_nodes.End(); ++it)
        m_bookmark_registry.unregister_position(&*it);
    m_bookmark_nodes.Empty();
}

void ZPBinaryDocument::move_bookmarks(const Zub::TextEditor::Range& range, std::uint64_t inserted)
{
    if (range.start > kLastKey || range.length > kLastKey - range.start || inserted > kLastKey)
        return;
    const long long start = (long long)range.start;
    const long long after = (long long)(range.start + range.length);
    // Positions after the range shift by the inserted length, then back by the replaced
    // one, those inside the range contracting onto its start.
    if (inserted > 0)
        m_bookmark_registry.move_and_contract(after, (long long)inserted, false);
    if (range.length == 0)
        return;
    m_bookmark_registry.move_and_contract(after, -(long long)range.length, false);
    // One bookmark per byte: keep the first of those now at the start.
    // A search for an equal position may land on any of several equal ones: start from the
    // first position after the byte before.
    std::vector<SBookmark*> merged;
    const BookmarkRegistry::iterator end = m_bookmark_registry.end();
    BookmarkRegistry::iterator it =
        start == 0 ? m_bookmark_registry.begin() : first_at_or_after(range.start - 1);
    while (it != end && it->position() < start)
        ++it;
    if (it == end || it->position() != start)
        return;
    for (++it; it != end && it->position() == start; ++it)
        merged.push_back(static_cast<SBookmark*>(&*it));
    for (SBookmark* bookmark : merged)
        remove_bookmark(bookmark);
}
