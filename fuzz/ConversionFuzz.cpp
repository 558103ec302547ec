// Conversion of arbitrary bytes between the supported encodings (ZubDescStr::convert_to and
// the conversion contexts of get_conversion_context).
// Input: byte 0 = source encoding, byte 1 = target encoding (indexes into all_encodings);
// byte 2 = flags: bit 0 strict; byte 3 = piece size for the stepwise run (1..32 bytes);
// byte 4 = output buffer size for the stepwise run (1..64 bytes); the rest = the bytes.
// Checks: convert_to never throws and leaves text and tag alone on failure; a strict
// conversion that succeeds reads only strict UTF-8 from UTF-8 and writes only strict UTF-8
// into UTF-8; measuring agrees with converting; a context converts the same whole, through
// convert_to, and step by step in pieces with a small output buffer (except where glibc's
// iconv keeps its own rules: stateful encodings split across calls, EUC-CN into GBK).
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubConversionContextFactory.h"

#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

bool is_stateful(EEncoding encoding)
{
    return encoding == 50220 || encoding == 52936 || encoding == ZubEnc::utf7;
}

// The whole conversion through the context; false unless it completes.
bool convert_whole(ZubMbcsConversionCtxt& context, std::string_view input, std::string& out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    size_t measured = 0;
    const int measuring = context.get_converted_size(bytes, input.size(), measured);
    check(measuring != ZUB_CONV_OUTPUT_FULL, "measuring never reports a full output");
    if (measuring != ZUB_CONV_DONE)
        return false;
    std::vector<uint8_t> buffer(measured + 1);
    size_t size = buffer.size();
    size_t approximations = 0;
    context.reset();
    const int status = context.convert_all(bytes, input.size(), buffer.data(), size, approximations);
    check(status == ZUB_CONV_DONE, "what measures converts", status);
    check(size == measured, "converting writes what measuring counted");
    out.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return true;
}

// The conversion step by step: pieces of `piece` bytes, an output buffer of `room` bytes,
// the bytes of a cut character carried to the next piece. False unless it completes.
bool convert_stepwise(ZubMbcsConversionCtxt& context, std::string_view input, size_t piece,
                      size_t room, std::string& out)
{
    context.reset();
    std::string pending;
    std::vector<uint8_t> buffer(room);
    auto step = [&](const uint8_t*& in, size_t& left)
    {
        for (;;)
        {
            uint8_t* to = buffer.data();
            size_t to_left = room;
            size_t approximations = 0;
            const int status = context.convert(in, left, to, to_left, approximations);
            check(to_left <= room && size_t(to - buffer.data()) == room - to_left,
                  "a step writes inside its buffer");
            out.append(reinterpret_cast<const char*>(buffer.data()), room - to_left);
            // A buffer too small for the next character is refused without progress.
            if (status != ZUB_CONV_OUTPUT_FULL || to_left == room)
                return status;
        }
    };
    for (std::string_view chunk : vindle_fuzz::chunks(input, piece))
    {
        pending += chunk;
        const auto* in = reinterpret_cast<const uint8_t*>(pending.data());
        size_t left = pending.size();
        const int status = step(in, left);
        if (status != ZUB_CONV_DONE && status != ZUB_CONV_INCOMPLETE_INPUT)
            return false;
        pending.erase(0, pending.size() - left);
    }
    if (!pending.empty())
        return false;
    const uint8_t* none = nullptr;
    size_t zero = 0;
    return step(none, zero) == ZUB_CONV_DONE;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const EEncoding source = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const EEncoding target = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    const bool strict = input.flag();
    const size_t piece = 1 + input.pick(32);
    const size_t room = 1 + input.pick(64);
    const std::string_view bytes = input.rest();

    ZubDescStr text = vindle_fuzz::text_of(bytes, source);
    int code = 0;
    try
    {
        code = text.convert_to(target, strict);
    }
    catch (const ZubError& error)
    {
        check(false, "convert_to throws nothing", error.code());
    }
    if (code >= 1000)
    {
        check(text.get_encoding() == source && bytes_of(text) == bytes,
              "a failed conversion leaves text and tag unchanged", code);
        return 0;
    }
    check(text.get_encoding() == target, "a conversion tags the text with its target");
    if (strict && code == 0 && source != target)
    {
        if (source == ZubEnc::utf8)
            check(vindle_fuzz::is_strict_utf8(bytes), "a strict conversion reads only strict UTF-8");
        if (target == ZubEnc::utf8)
            check(vindle_fuzz::is_strict_utf8(bytes_of(text)), "a strict conversion writes only strict UTF-8");
    }

    ZubSmartPtr<ZubMbcsConversionCtxt> context = get_conversion_context(source, target, strict, 0);
    if (!context || source == target)
        return 0;
    std::string whole;
    if (!convert_whole(*context, bytes, whole))
        return 0;
    if (code == 0 && !bytes.empty())
        check(whole == bytes_of(text), "a context converts as convert_to does");
    if ((context->get_capabilities() & ZUB_CONV_CAP_STEPWISE) == 0 || is_stateful(source) ||
        is_stateful(target) || (source == 51936 && target == 936))
        return 0;
    std::string stepwise;
    if (!convert_stepwise(*context, bytes, piece, room, stepwise))
        return 0;
    check(stepwise == whole, "a conversion gives the same bytes whole and step by step");
    return 0;
}
