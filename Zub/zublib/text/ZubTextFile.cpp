/*
 * Moves a whole text between a string and a file, each call working on a byte stream of its own.
 * Reading runs the stream through a text reader, which holds any failure until it is asked for at
 * the end. Writing converts first and opens second, then sends the converted text through a text
 * writer into the stream.
 */
#include "Zub/zublib/text/ZubTextFile.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

namespace
{
// Read, open an existing file, shared read.
constexpr std::uint32_t READ_TEXT_FLAGS = 0x221;
} // namespace

ZubError fnReadTextFile(const ZubDescStr& file_name, ZubDescStr& text, EEncoding encoding,
                        bool detect, bool* signature_found, std::uint64_t limit)
{
    // Set before the open, so a caller also finds false here when the file cannot be opened.
    if (signature_found != nullptr)
        *signature_found = false;
    ZubByteStream stream;
    const ZubError opened = stream.open_file(file_name, READ_TEXT_FLAGS);
    if (opened.is_failure())
        return opened;
    ZubTextStreamReader reader(&stream, 0, encoding, detect);
    reader.read_text(text, limit);
    if (signature_found != nullptr)
        *signature_found = reader.is_signature_found();
    return reader.get_first_error().as_error();
}

ZubError fnWriteTextFile(const ZubDescStr& file_name, const ZubDescStr& text, EEncoding encoding,
                         bool signature, std::uint32_t open_flags)
{
    const EEncoding target = encoding == ZubEnc::unknown ? text.get_encoding() : encoding;
    ZubDescStr converted;
    try
    {
        converted = text.converted(target, true);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    ZubByteStream stream;
    const ZubError opened = stream.open_file(file_name, open_flags);
    if (opened.is_failure())
        return opened;
    ZubByteStreamIter output(&stream, 0);
    // The text already has the target encoding, so the writer has only the signature to add.
    ZubTextStreamIter writer(&output, target, signature, true, false, 0);
    try
    {
        writer.write(converted);
    }
    catch (const ZubError& error)
    {
        // The caller gets the write failure; the result of this close is dropped.
        stream.close_io();
        return error;
    }
    // close_io keeps the first failure met, the close failure included.
    return stream.close_io();
}
