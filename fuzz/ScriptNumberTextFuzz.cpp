// The script number readers and the script text-to-number conversion over arbitrary text,
// and the number writer over what they read:
// a prefix read, read again whole, must give the same value, and a number written in radix
// 10 must read back within the 15 digits it was written with.
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, Windows-1252) and the prefix mode,
// byte 1 the radix of the integer reader (-1 automatic, else 2 to 36) and of the writer;
// the rest is the text, cut to whole code units.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNumberText.h"

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace ZubJavaScript;

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

void check_writer(double x, int radix)
{
    if (!std::isfinite(x) || x == 0)
        return;
    ZubDescStr text;
    vindle_fuzz::check(append_number(std::fabs(x), text, radix), "append_number failed");
    vindle_fuzz::check(!text.is_empty(), "append_number wrote nothing");
    if (radix != 10)
        return;
    double back = 0;
    vindle_fuzz::check(read_decimal_text(text, back, false), "written number does not read");
    // Near the largest double, 15 digits rounded up read back as Infinity.
    vindle_fuzz::check(std::fabs(back - std::fabs(x)) <= std::fabs(x) * 1e-14 ||
                           (std::isinf(back) && std::fabs(x) > 1.797693134862315e308),
                       "written number reads back too far off");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const int radix_byte = int(input.pick(36));
    const int radix = radix_byte < 2 ? -1 : radix_byte + 1;
    const bool prefix = (mode & 1) != 0;
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::windows_1252};
    const EEncoding encoding = encodings[(mode >> 1) % 3];
    const std::string_view rest = input.rest();
    const std::size_t unit = encoding == ZubEnc::utf16_le ? 2 : 1;
    const ZubDescStr original(reinterpret_cast<const std::uint8_t*>(rest.data()),
                              rest.size() / unit * unit, encoding);

    ZubDescStr text = original;
    double value = 0;
    if (read_integer_text(text, value, radix, prefix))
    {
        vindle_fuzz::check(std::isnan(value) || value >= 0, "negative integer");
        check_writer(value, radix < 0 ? 10 : radix);
    }

    text = original;
    value = 0;
    if (read_decimal_text(text, value, prefix))
    {
        vindle_fuzz::check(text.get_length() <= original.get_length(), "decimal text grew");
        double again = 0;
        ZubDescStr cut = text;
        vindle_fuzz::check(read_decimal_text(cut, again, false), "read part does not read whole");
        vindle_fuzz::check(same(value, again), "read part reads differently");
        check_writer(value, radix < 0 ? 10 : radix);
    }

    // The script conversion of a text to a number, and back.
    const double converted = ZubInterpretHeap::text_to_number(original);
    ZubDescStr written;
    vindle_fuzz::check(ZubInterpretHeap::number_to_text(converted, written, radix < 0 ? 10 : radix),
                       "number_to_text failed");
    return 0;
}
