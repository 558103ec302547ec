// PatchDriver: the library's side of the jobs of bench/peers/patch.sh.
//
//   PatchDriver FILE PATCH OUT [WINDOW]
//       reads FILE and PATCH (UTF-8), parses the patch, applies its first patch to the
//       file (window WINDOW, default 0; no fuzz) and writes the patched text to OUT, as
//       `patch -o OUT FILE < PATCH` does. Exit 0, 1 when an item was rejected, 2 on error.
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
ZubDescStr name_of(const char* path)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(path),
                      static_cast<std::uint32_t>(std::strlen(path)), ZubEnc::utf8);
}

bool put(std::FILE* out, const ZubDescStr& text)
{
    const std::size_t n = std::size_t(text.get_byte_length());
    return n == 0 || std::fwrite(text.get_data(), 1, n, out) == n;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::fprintf(stderr, "usage: PatchDriver FILE PATCH OUT [WINDOW]\n");
        return 2;
    }
    ZubDescStr file_text, patch_text;
    if (fnReadTextFile(name_of(argv[1]), file_text, ZubEnc::utf8, false).is_failure() ||
        fnReadTextFile(name_of(argv[2]), patch_text, ZubEnc::utf8, false).is_failure())
        return 2;
    CZUBList<ZubUnixDiff::SPatch> patches;
    if (ZubUnixDiff::parse_patch(patch_text, patches) != 0 || patches.is_empty())
        return 2;
    ZubTextArray text;
    if (text.set_text(file_text).is_failure())
        return 2;
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    CombStorage<unsigned long> rejected;
    const int32_t window = argc == 5 ? std::atoi(argv[4]) : 0;
    if (ZubUnixDiff::apply_patch(text, patches.Begin()->items, output, inserted, 0, false, false,
                                 window, 0, &rejected) != 0)
        return 2;
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out)
        return 2;
    ZubTextArray::UsageCtxt cursor;
    bool ok = true;
    for (uint32_t i = 0; ok && i < output.nb_elem(); ++i)
    {
        const ZubLCSDiff::SOutput& piece = output[i];
        if (piece.side == 1)
            for (int32_t k = 0; ok && k < piece.count; ++k)
                ok = put(out, inserted[uint32_t(piece.start + k)]);
        else
        {
            // One stretch of the text as one write.
            ZubDescStr stretch;
            text.get_tokens_text(cursor, uint32_t(piece.start), uint32_t(piece.count), stretch);
            ok = put(out, stretch);
        }
    }
    ok = std::fclose(out) == 0 && ok;
    return ok ? (rejected.is_empty() ? 0 : 1) : 2;
}
