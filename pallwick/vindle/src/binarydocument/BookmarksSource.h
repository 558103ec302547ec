// BookmarksSource: the bookmarks of one side over a drawn byte range as a stream of
// annotation limits (kind 36, one point limit per bookmark) for the side's annotation mixer.
#pragma once

#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/layout/OrderedSource.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "pallwick/vindle/src/binarydocument/IZPBookmarkHandler.h"

#include <cstdint>
#include <memory>

// A snapshot: filled once when built, then handed out in order; later bookmark changes do not
// reach it. Owned by whoever reads it (the annotation mixer built owning its sources); read
// and deleted on the drawing thread.
class BookmarksSource : public Zub::OrderedSource<Zub::Text::SAnnotationLimit>
{
public:
    // The visual position of a position of the side's own role in the layout of the drawn
    // sides (the comparison's sided positions mapper set up for the side's file). Owned by
    // the source.
    class IPositionMapper
    {
    public:
        virtual ~IPositionMapper() = default;
        virtual Zub::Text::SVisualPosition get_visual_coordinate(std::uint64_t position) = 0;
    };

    // Annotation kind of bookmarks.
    static constexpr std::int32_t kind = 36;

    // No positions yet. Without a mapper (no mapping context) a position p stands at row p.
    explicit BookmarksSource(std::unique_ptr<IPositionMapper> mapper = nullptr);

    // A source holding the bookmarks of `side` in `range` (both ends included).
    static std::unique_ptr<BookmarksSource> make(IZPBookmarkHandler& side,
                                                 const IZPBookmarkHandler::Range& range,
                                                 std::unique_ptr<IPositionMapper> mapper);

    // Appends to the positions; they must be pushed in ascending order.
    ICollectionPush<unsigned long long>& positions() { return m_push; }

    // The next bookmark p as a point limit: position and object p, the mapper's visual
    // position (p << 16 without one), kind 36, start and end set; the other fields as `out`
    // had them. False, `out` unchanged, once every position was handed out.
    bool get_next_event(Zub::Text::SAnnotationLimit& out) override;

private:
    std::uint32_t m_next = 0;
    std::unique_ptr<IPositionMapper> m_mapper;
    CombStorage<unsigned long long> m_positions;
    CollectionPushAdaptor<unsigned long long, CombStorage<unsigned long long>> m_push{&m_positions};
};
