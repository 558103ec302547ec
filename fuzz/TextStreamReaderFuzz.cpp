// Text-stream reading (ZubTextStreamReader) with signature detection and the Unicode guess.
// Input: byte 0 = encoding (0 = not chosen: detect; else index - 1 into all_encodings);
// byte 1 = flags: bit 0 look for a signature; the rest = the stream's bytes.
// Checks: nothing throws; every read loop ends; lines with their delimiters join to the
// text that read_text gives (which leaves out a last partial code unit), in the same
// encoding; characters, lines and the text all stop at the end of the data.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <string>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

struct SSettings
{
    EEncoding encoding;
    bool signature;
};

std::string read_text(ZubByteStream& stream, const SSettings& settings, EEncoding& decided)
{
    ZubTextStreamReader reader(&stream, 0, settings.encoding, settings.signature);
    ZubDescStr text;
    reader.read_text(text);
    decided = text.get_encoding();
    return bytes_of(text);
}

std::string read_lines(ZubByteStream& stream, const SSettings& settings, size_t size,
                       EEncoding& decided)
{
    ZubTextStreamReader reader(&stream, 0, settings.encoding, settings.signature);
    std::string joined;
    for (size_t guard = 0;; ++guard)
    {
        check(guard <= size + 1, "reading lines ends");
        ZubDescStr line;
        const uint64_t before = reader.get_position();
        const bool more = reader.get_line(line, true);
        joined += bytes_of(line);
        decided = line.get_encoding();
        if (!more)
            break;
        check(reader.get_position() > before, "a line read advances");
    }
    return joined;
}

void read_chars(ZubByteStream& stream, const SSettings& settings, size_t size)
{
    ZubTextStreamReader reader(&stream, 0, settings.encoding, settings.signature);
    uint32_t code_point = 0;
    for (size_t guard = 0; reader.get_char(code_point); ++guard)
        check(guard <= size, "reading characters ends");
    check(reader.get_position() <= size, "characters stop at the end of the data");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t choice = input.pick(vindle_fuzz::all_encodings.size() + 1);
    SSettings settings;
    settings.encoding = choice == 0 ? ZubEnc::unknown : vindle_fuzz::all_encodings[choice - 1];
    settings.signature = input.flag();
    const std::string_view bytes = input.rest();

    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    try
    {
        EEncoding decided = ZubEnc::unknown;
        const std::string text = read_text(stream, settings, decided);
        check(text.size() <= bytes.size(), "the text is no longer than the data");
        EEncoding line_encoding = ZubEnc::unknown;
        const std::string lines = read_lines(stream, settings, bytes.size(), line_encoding);
        check(line_encoding == decided, "lines and the text are read in the same encoding");
        // read_text stops at the last whole code unit; a line may hold a part of one.
        check(lines.compare(0, text.size(), text) == 0 &&
                  lines.size() - text.size() < ZubDescStr(decided).get_unit_size(),
              "lines with their delimiters join to the text");
        read_chars(stream, settings, bytes.size());
        const EEncoding guessed =
            ZubTextStreamReader::guess_unicode_encoding(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                        bytes.size(), settings.encoding);
        (void)guessed;
    }
    catch (const ZubError& error)
    {
        check(false, "the reader throws nothing", error.code());
    }
    return 0;
}
