// The OLE2 compound document reader over arbitrary bytes: open, list the root and every
// storage below it, open and read every stream in pieces. Nothing may read outside the
// mapped data, loop or crash; a read never gives more than the entry's size.
//
// Input: the file's bytes.
#include "extractor/ZubOLECompoundDocument.h"

#include "fuzz/FuzzSupport.h"

#include <memory>
#include <vector>

namespace
{
using Zub::OLE::CompoundDocument;

void read_all(CompoundDocument& document, const ZubDescStr& path)
{
    std::unique_ptr<CompoundDocument::StreamIO> stream;
    if (document.open_stream(path, stream).is_failure())
        return;
    char buffer[700];
    std::uint64_t total = 0;
    for (;;)
    {
        std::uint64_t got = 0;
        const ZubError error = stream->Read(buffer, sizeof buffer, &got);
        total += got;
        if (error.code() != 0 || got == 0)
            break;
    }
    vindle_fuzz::check(total <= stream->Length(), "read more than the stream's size");
    std::uint64_t position = 0;
    stream->Seek(0, CFileSeekFromEnd, &position);
    stream->Read(buffer, 1);
}

void walk(CompoundDocument& document, const ZubDescStr& path, int depth)
{
    std::vector<CompoundDocument::SEntry> entries;
    if (document.list_storage(path, entries).is_failure())
        return;
    for (const CompoundDocument::SEntry& entry : entries)
    {
        ZubDescStr child = path.converted(ZubEnc::utf16_le, false);
        if (!child.is_empty())
            child.concatc_raw(u"/", 2, ZubEnc::utf16_le);
        const ZubDescStr name = entry.name();
        child.concatc_raw(name.get_data(), name.get_byte_length(), ZubEnc::utf16_le);
        if (entry.type() == CompoundDocument::EEntryStream)
            read_all(document, child);
        else if (entry.type() == CompoundDocument::EEntryStorage && depth < 3)
            walk(document, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    ZubByteStream input;
    input.attach_memory(data, size);
    CompoundDocument document;
    try
    {
        if (document.open(input).is_failure())
            return 0;
    }
    catch (const ZubError&)
    {
        return 0;
    }
    walk(document, ZubDescStr(ZubEnc::utf16_le), 0);
    read_all(document, ZubDescStr("WordDocument", ZUB_STR_END, ZubEnc::utf8));
    return 0;
}
