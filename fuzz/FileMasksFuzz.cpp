// File masks (CZUBFileMasks): mask texts as users type them, tested against paths.
// Input: byte 0 = flags: bit 0 include (else exclude), bit 1 anchored, bit 2 folder group
// (else files), bit 3 add a second text of the other kind; byte 1 = comparison mode (0..3);
// byte 2 = encoding of masks and path (index into all_encodings); then a length byte and the
// masks, and (when bit 3) a length byte and the second masks; the rest = the path.
// Checks: adding masks never throws; testing a path throws only the failure (1000 and above)
// of a list that does not compile, and answers the same when asked again; masks and path
// "*" accept every path of an include-only group.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/ZubError.h"

namespace
{
using vindle_fuzz::check;

// 0/1 the answer, or the failure thrown.
int accepts(CZUBFileMasks& masks, CZUBFileMasks::EGroup group, const ZubDescStr& path)
{
    try
    {
        return masks.Accepts(group, path) ? 1 : 0;
    }
    catch (const ZubError& error)
    {
        check(error.code() >= 1000, "a list that does not compile throws a failure", error.code());
        return error.code();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const int mode = int(input.pick(4));
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const bool include = flags & 1;
    const auto group = (flags & 4) ? CZUBFileMasks::EFolders : CZUBFileMasks::EFiles;

    CZUBFileMasks masks(mode, flags & 2);
    try
    {
        masks.AddMasks(vindle_fuzz::text_of(input.take(input.byte()), encoding), include);
        if (flags & 8)
            masks.AddMasks(vindle_fuzz::text_of(input.take(input.byte()), encoding), !include);
    }
    catch (const ZubError& error)
    {
        check(false, "adding masks throws nothing", error.code());
    }
    const ZubDescStr path = vindle_fuzz::text_of(input.rest(), encoding);
    const int first = accepts(masks, group, path);
    check(accepts(masks, group, path) == first, "a path gets the same answer twice");

    CZUBFileMasks all(mode, flags & 2);
    all.AddMasks(ZubDescStr("*", ZUB_STR_END, ZubEnc::us_ascii), true);
    const int star = accepts(all, CZUBFileMasks::EFiles, path);
    check(star == 1 || star >= 1000, "the include mask * accepts every path");
    return 0;
}
