// PackageXmlExtractor: reading the XML member of a document package and the run around it.
#include "extractor/PackageXmlExtractor.h"

#include "Zub/zublib/text/ZubStringTools.h"
#include "extractor/ZubSAXXMLReader.h"

#include <memory>
#include <wx/filesys.h>
#include <wx/fs_arc.h>

wxIMPLEMENT_ABSTRACT_CLASS(PackageXmlExtractor, Extractor);

namespace
{
// The archive handler, added to wxWidgets' global handler list once per process.
void register_archive_handler()
{
    // The initializer of a function-local static runs once, even with several threads calling, so
    // repeated reads do not add further handlers. wxFileSystem owns the handler it is given.
    static const bool registered = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    (void)registered;
}

constexpr std::size_t k_piece_bytes = 1 << 16;
} // namespace

// Builds the location piece by piece: "/tmp/a b:c.odt" with member "content.xml" becomes
// "/tmp/a%20b%3ac.odt#zip:content.xml". The member is appended as given, without escaping.
ZubDescStr PackageXmlExtractor::member_location(const ZubDescStr& input, const char* member)
{
    const ZubDescStr escaped = url_escape(input, true, true, false);
    // The file system refuses an absolute location whose path holds a ":".
    ZubDescStr location(ZubEnc::utf8);
    const char* bytes = static_cast<const char*>(static_cast<const void*>(escaped.get_data()));
    for (std::uint64_t i = 0; i < escaped.get_byte_length(); ++i)
    {
        if (bytes[i] == ':')
            location.concatc_raw("%3a", 3, ZubEnc::utf8);
        else
            location.concatc_raw(bytes + i, 1, ZubEnc::utf8);
    }
    location.concatc_raw("#zip:", 5, ZubEnc::utf8);
    location.concatc_raw(member, std::char_traits<char>::length(member), ZubEnc::utf8);
    return location;
}

ZubError PackageXmlExtractor::read_member(const ZubDescStr& input, const char* member,
                                          ZubDescStr& text)
{
    register_archive_handler();
    wxFileSystem file_system;
    // The wxFSFile owns its stream, so `file` has to live until the last read below.
    std::unique_ptr<wxFSFile> file(
        file_system.OpenFile(member_location(input, member).to_wx(), wxFS_READ));
    wxInputStream* stream = file ? file->GetStream() : nullptr;
    if (!stream)
        return ZubError(1001, "could not open file");
    const wxFileOffset claimed = stream->GetLength();
    // An early refusal by the stated length, before memory is reserved. The length may be unknown
    // or wrong, so the loop below counts the delivered bytes as well.
    if (claimed != wxInvalidOffset && static_cast<std::uint64_t>(claimed) > max_member_bytes)
        return ZubError(1001, "document part too large");
    text = ZubDescStr(ZubEnc::utf8);
    // An unknown length is wxInvalidOffset, which is negative, so nothing is reserved and the text
    // grows as pieces arrive.
    if (claimed > 0 && !text.reserve(static_cast<std::uint64_t>(claimed), ZubEnc::utf8))
    {
        ZubError::clear_thread_description();
        return 1024;
    }
    char piece[k_piece_bytes];
    std::uint64_t total = 0;
    for (;;)
    {
        stream->Read(piece, sizeof piece);
        const std::size_t got = stream->LastRead();
        // The state is taken right after the read, but end of file is acted on only after the
        // piece is appended, because the last bytes can arrive together with it. A read of zero
        // bytes ends the loop too.
        const wxStreamError state = stream->GetLastError();
        if (state != wxSTREAM_NO_ERROR && state != wxSTREAM_EOF)
            return ZubError(1001, "error while reading");
        if (got == 0)
            break;
        total += got;
        // Tested before appending, so `text` never grows past the limit. Exactly 256 MiB,
        // 268435456 bytes, still passes.
        if (total > max_member_bytes)
        {
            text = ZubDescStr(ZubEnc::utf8);
            return ZubError(1001, "document part too large");
        }
        if (!text.concatc_raw(piece, got, ZubEnc::utf8))
        {
            ZubError::clear_thread_description();
            return 1024;
        }
        if (state == wxSTREAM_EOF)
            break;
    }
    // `text` is complete only on this return; after a read error it can still hold the pieces read
    // so far.
    return 0;
}

void PackageXmlExtractor::read_text(const ZubDescStr& text, Zub::SAX::ContentHandler* handler)
{
    // Held before anything else is done, so the handler is released even when setting up the
    // reader or parsing throws.
    const ZubSmartPtr<Zub::SAX::ContentHandler> held(handler);
    Zub::SAX::XMLReader reader;
    reader.setFeature(ZubDescStr(Zub::SAX::kFeatureOutputSource), true);
    reader.setFeature(ZubDescStr(Zub::SAX::kFeatureResolveEntities), true);
    reader.setFeature(ZubDescStr(Zub::SAX::kFeatureNormalize), false);
    reader.setContentHandler(held);
    ZubSmartPtr<Zub::SAX::InputSource> source(new Zub::SAX::InputSource);
    source->setText(text);
    reader.parse(source);
}

ZubError PackageXmlExtractor::extract_member(const CZUBFileName& input,
                                             const CZUBFileName& destination, bool force,
                                             EExtractorFormat format, const char* member)
{
    ZubDescStr text;
    // The member is read whole before the destination is handed on, so a broken package returns
    // its error without touching an existing output file.
    const ZubError error = read_member(input, member, text);
    if (error.is_failure())
        return error;
    // The output chain is the text one for every format; only "xml" and "text" write.
    return extract_text(destination, force, EExtractorFormatText,
                        [&](ZubTextStreamIter& writer) -> ZubError {
                            // "xml" passes the member's text on unparsed. For "text" the derived
                            // class supplies the handler, whose ownership goes to `read_text`; it
                            // is made here because it needs the writer, which exists only inside
                            // this callback.
                            if (format == EExtractorFormatXml)
                                writer.write(text);
                            else if (format == EExtractorFormatText)
                                read_text(text, make_handler(writer));
                            return 0;
                        });
}
