/*
 * Shortens a path to its name and joins a comparison's paths, whole or shortened, into one title:
 * "a" and "b" give "a # b", none gives empty text.
 */
#include "pallwick/vindle/src/document/ZPVindleTitleStandIn.h"

#include "Zub/zublib/core/CZUBFileName.h"

ZubDescStr fnShortPathName(const ZubDescStr& path)
{
    return CZUBFileName(path).GetName(true);
}

ZubDescStr fnMakeComparisonTitle(std::uint32_t count, const ZubDescStr* paths, bool full)
{
    ZubDescStr title(ZubEnc::utf8);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i)
            title += ZubDescStr(" # ", ZUB_STR_END, ZubEnc::utf8);
        title += full ? paths[i] : fnShortPathName(paths[i]);
    }
    return title;
}
