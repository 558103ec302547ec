// The bookmarks of a drawn range as annotation limits.
#include "pallwick/vindle/src/binarydocument/BookmarksSource.h"

#include <utility>

// Takes one snapshot of a handler's bookmarks and hands it out one limit per call, in pushed
// order. `make` has the handler push straight into the list before any reader sees the source; the
// read index only moves forward, so a source serves a single pass.
BookmarksSource::BookmarksSource(std::unique_ptr<IPositionMapper> mapper)
    : m_mapper(std::move(mapper))
{
}

std::unique_ptr<BookmarksSource> BookmarksSource::make(IZPBookmarkHandler& side,
                                                       const IZPBookmarkHandler::Range& range,
                                                       std::unique_ptr<IPositionMapper> mapper)
{
    auto source = std::make_unique<BookmarksSource>(std::move(mapper));
    side.get_bookmarks_list(range, source->positions());
    return source;
}

bool BookmarksSource::get_next_event(Zub::Text::SAnnotationLimit& out)
{
    if (m_next == m_positions.nb_elem())
        return false;
    const std::uint64_t p = m_positions[m_next];
    out.position = p;
    // Without a mapper the row sits above 16 zero bits: p = 3 gives 3 * 65536 = 196608.
    out.at = m_mapper ? m_mapper->get_visual_coordinate(p)
                      : Zub::Text::SVisualPosition(std::int64_t(p << 16));
    out.is_start = true;
    out.is_end = true;
    out.kind = kind;
    out.object = p;
    ++m_next;
    return true;
}
