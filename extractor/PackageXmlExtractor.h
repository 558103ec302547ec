// PackageXmlExtractor: the common run of the extractors of zip document packages whose
// text is one XML member (Office Open XML word/document.xml, OpenDocument content.xml):
// the member is read through wxWidgets' file system and archive handler, then copied
// ("xml") or read with the SAX-style XML reader into text ("text").
#pragma once

#include "extractor/Extractor.h"
#include "extractor/ZubSAX.h"

#include <cstdint>

class PackageXmlExtractor : public Extractor
{
    wxDECLARE_ABSTRACT_CLASS(PackageXmlExtractor);

public:
    // The most a member may hold, in bytes: a member that claims or delivers more fails.
    static constexpr std::uint64_t max_member_bytes = std::uint64_t(256) << 20;

    // Reads `member` (a path inside the package, "\" or "/" separated) of the zip package
    // `input` whole as UTF-8 into `text`. 1001 "could not open file" (no such file, not a
    // zip, no such member), 1001 "error while reading" (the member's stream failed), 1001
    // "document part too large" (beyond `max_member_bytes`), 1024 memory.
    static ZubError read_member(const ZubDescStr& input, const char* member, ZubDescStr& text);
    // The location of `member` inside `input` for wxFileSystem: the input path
    // percent-encoded (spaces, non-ASCII bytes and ":" included, slashes kept), "#zip:" and
    // the member.
    static ZubDescStr member_location(const ZubDescStr& input, const char* member);

    // Reads `text` (a member's XML) with the SAX-style reader into `handler` (taken over):
    // output source and reference replacement on, normalize off, no error handler.
    static void read_text(const ZubDescStr& text, Zub::SAX::ContentHandler* handler);

protected:
    PackageXmlExtractor() = default;

    // The whole run for `member`: read it (failures as `read_member`), then into
    // `destination` (an existing file replaced only with `force`): "xml" writes the member's
    // text, "text" reads it with the handler that `make_handler` gives, any other format
    // writes nothing. Exceptions of the handler's writer become the result.
    ZubError extract_member(const CZUBFileName& input, const CZUBFileName& destination,
                            bool force, EExtractorFormat format, const char* member);
    // A new content handler writing into `writer` (borrowed for the handler's life).
    virtual Zub::SAX::ContentHandler* make_handler(ZubTextStreamIter& writer) = 0;
};
