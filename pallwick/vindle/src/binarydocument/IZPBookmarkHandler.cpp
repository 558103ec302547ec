// Toggling a bookmark over a range.
#include "pallwick/vindle/src/binarydocument/IZPBookmarkHandler.h"

#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/CombStorage.h"

// Lists the range, then deletes the first entry or adds the start. With bookmarks 5 and 9 in {4,
// 10}, successive calls remove 5, remove 9, then add 4.
void IZPBookmarkHandler::toggle_bookmark(const Range& range)
{
    CombStorage<unsigned long long> found;
    CollectionPushAdaptor<unsigned long long, CombStorage<unsigned long long>> push(&found);
    get_bookmarks_list(range, push);
    if (found.nb_elem() > 0)
        delete_bookmark(found[0]);
    else
        add_bookmark(range.start);
}
