// ZubMbcsIConversionCtxt: iconv handles opened by encoding names, and one iconv call per step.
#include "Zub/zublib/text/ZubMbcsIConversionCtxt.h"

#include "Zub/zublib/text/ZubEncodingNames.h"

#include <cerrno>
#include <new>
#include <string>
#include <vector>

namespace
{

// The arrays have static storage, so the spans that get_extra_iconv_names returns over them stay
// valid after the call.
constexpr std::string_view kMacCentralEurope[] = {"MAC-CENTRALEUROPE"};
constexpr std::string_view kMacIceland[] = {"MAC-IS"};
constexpr std::string_view kMacUkraine[] = {"MAC-UK"};

// The names of an encoding to try with iconv_open, table names first.
std::vector<std::string> iconv_names(EEncoding encoding)
{
    std::vector<std::string> names;
    int count = 0;
    // The rows of one encoding lie next to each other in the table, so the first index and the
    // count describe them all. With a count of 0 the loop is skipped and the extra names alone
    // remain.
    const int first = ZubEncodingNames::find_first_row(encoding, &count);
    const auto rows = ZubEncodingNames::get_name_rows();
    for (int i = 0; i < count; ++i)
        names.emplace_back(rows[static_cast<std::size_t>(first + i)].name);
    for (std::string_view extra : ZubMbcsIConversionCtxt::get_extra_iconv_names(encoding))
        names.emplace_back(extra);
    return names;
}

} // namespace

ZubMbcsIConversionCtxt::~ZubMbcsIConversionCtxt()
{
    iconv_close(m_handle);
}

std::span<const std::string_view> ZubMbcsIConversionCtxt::get_extra_iconv_names(EEncoding encoding)
{
    switch (encoding)
    {
    case 10029:
        return kMacCentralEurope;
    case 10079:
        return kMacIceland;
    case 10017:
        return kMacUkraine;
    default:
        return {};
    }
}

ZubMbcsIConversionCtxt* ZubMbcsIConversionCtxt::open(EEncoding source, EEncoding target,
                                                     bool strict)
{
    // Building the name lists and target names can throw bad_alloc, which ends here as a null
    // result. Nothing between a successful iconv_open and the hand-over of the handle throws, so
    // no open handle is lost.
    try
    {
        const std::vector<std::string> source_names = iconv_names(source);
        const std::vector<std::string> target_names = iconv_names(target);
        for (const std::string& from : source_names)
        {
            for (const std::string& to : target_names)
            {
                // glibc has no iconvctl: transliteration is asked for in the target name.
                const std::string target_name = strict ? to : to + "//TRANSLIT";
                const iconv_t handle = iconv_open(target_name.c_str(), from.c_str());
                if (handle == reinterpret_cast<iconv_t>(-1))
                    continue;
                // The non-throwing new gives the failure branch a chance to close the handle,
                // which no context owns yet.
                auto* context = new (std::nothrow) ZubMbcsIConversionCtxt(source, target, handle);
                if (!context)
                {
                    iconv_close(handle);
                    return nullptr;
                }
                if (strict)
                {
                    // For other sources the unit stays 0, which makes convert pass its input
                    // straight to step.
                    const bool ucs2 = source == ZubEnc::ucs2_le || source == ZubEnc::ucs2_be;
                    const bool ucs4 = source == ZubEnc::ucs4_le || source == ZubEnc::ucs4_be;
                    context->m_checked_unit = ucs2 ? 2 : ucs4 ? 4 : 0;
                    context->m_checked_big_endian =
                        source == ZubEnc::ucs2_be || source == ZubEnc::ucs4_be;
                }
                // The context leaves with a reference count of 0; the holder's first add_ref takes
                // ownership.
                return context;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
    }
    return nullptr;
}

int ZubMbcsIConversionCtxt::convert(const std::uint8_t*& input, std::size_t& input_left,
                                    std::uint8_t*& output, std::size_t& output_left,
                                    std::size_t& approximations)
{
    if (!input || m_checked_unit == 0)
        return step(input, input_left, output, output_left, approximations);
    // The units before the first one that is no Unicode scalar value go to iconv; that one
    // is refused.
    const std::size_t unit = m_checked_unit;
    // A cut unit at the end is left out of the scan: with 7 bytes of UCS-2, whole is 6.
    const std::size_t whole = input_left - input_left % unit;
    std::size_t valid = 0;
    for (; valid < whole; valid += unit)
    {
        const std::uint8_t* p = input + valid;
        std::uint32_t value = 0;
        // The most significant byte is taken first. Little-endian AC 20 is read from index 1 down
        // to 0 and gives 0x20AC.
        for (std::size_t i = 0; i < unit; ++i)
            value = value << 8 | p[m_checked_big_endian ? i : unit - 1 - i];
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            break;
    }
    // The full length goes on, cut tail included, so that iconv itself can report an incomplete
    // character.
    if (valid == whole)
        return step(input, input_left, output, output_left, approximations);
    // iconv sees only the valid prefix. If the second of three UCS-4 units is bad, valid is 4 and
    // withheld 8; once the prefix is consumed, input_left is 8 and input points at the bad unit.
    const std::size_t withheld = input_left - valid;
    std::size_t prefix_left = valid;
    const int status = step(input, prefix_left, output, output_left, approximations);
    input_left = prefix_left + withheld;
    // A full output must be reported first, since part of the prefix may still be unconverted. The
    // next call scans again from the new position and meets the same bad unit.
    return status == ZUB_CONV_DONE ? ZUB_CONV_INVALID_INPUT : status;
}

int ZubMbcsIConversionCtxt::step(const std::uint8_t*& input, std::size_t& input_left,
                                 std::uint8_t*& output, std::size_t& output_left,
                                 std::size_t& approximations)
{
    // iconv's interface is not const-correct; it never writes through the input pointer.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input));
    char* out = reinterpret_cast<char*>(output);
    // The flush form leaves input_left untouched and writes any closing shift sequence to the
    // output.
    const std::size_t result = input ? iconv(m_handle, &in, &input_left, &out, &output_left)
                                     : iconv(m_handle, nullptr, nullptr, &out, &output_left);
    if (input)
        input = reinterpret_cast<const std::uint8_t*>(in);
    // The pointers are stored back before the result is checked, because iconv may have converted
    // part of the input before it failed and the caller resumes from there.
    output = reinterpret_cast<std::uint8_t*>(out);
    if (result != static_cast<std::size_t>(-1))
    {
        approximations = result;
        return ZUB_CONV_DONE;
    }
    approximations = 0;
    switch (errno)
    {
    case EILSEQ:
        return ZUB_CONV_INVALID_INPUT;
    case E2BIG:
        return ZUB_CONV_OUTPUT_FULL;
    case EINVAL:
        return ZUB_CONV_INCOMPLETE_INPUT;
    default:
        return ZUB_CONV_LIBRARY_FAILURE;
    }
}

void ZubMbcsIConversionCtxt::reset()
{
    // With no output buffer the shift state is dropped without writing a closing sequence, unlike
    // the flush in step.
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
}
