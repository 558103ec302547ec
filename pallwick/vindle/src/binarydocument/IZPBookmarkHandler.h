// IZPBookmarkHandler: the bookmarks of a byte text as the binary views use them (toggle at
// the caret or selection, jump to the next or previous one, clear, list a range).
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>

// Positions are byte offsets of the handler's content; a range is {start, end} with both
// ends included. "No bookmark" is the all-ones position. Main thread; no lock.
class IZPBookmarkHandler
{
public:
    using Range = Zub::SRange1<unsigned long long>;
    static constexpr std::uint64_t no_bookmark = ~std::uint64_t(0);

    // Removes the lowest bookmark of `range` when it holds one, else adds a bookmark at the
    // range's start (through the operations below).
    virtual void toggle_bookmark(const Range& range);
    // The first bookmark at or after `position` (direction >= 0) or the last one strictly
    // before it (direction < 0); `no_bookmark` when there is none.
    virtual std::uint64_t goto_next_bookmark(std::int32_t direction, std::uint64_t position) = 0;
    virtual void clear_all_bookmarks() = 0;
    // Nothing when the position has one already.
    virtual void add_bookmark(std::uint64_t position) = 0;
    // Nothing when the position has none.
    virtual void delete_bookmark(std::uint64_t position) = 0;
    // Pushes the bookmarks of `range`, ascending.
    virtual void get_bookmarks_list(const Range& range,
                                    ICollectionPush<unsigned long long>& out) = 0;

protected:
    IZPBookmarkHandler() = default;
    IZPBookmarkHandler(const IZPBookmarkHandler&) = default;
    IZPBookmarkHandler& operator=(const IZPBookmarkHandler&) = default;
    // Not deleted through this interface.
    ~IZPBookmarkHandler() = default;
};
