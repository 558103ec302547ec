// RichTextFormatExtractor: RTF documents as UTF-8 text through the RTF parser.
#include "extractor/RichTextFormatExtractor.h"

#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "extractor/ExtractorRegistry.h"

#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(RichTextFormatExtractor, Extractor);
NQ_REGISTER_EXTRACTOR(RichTextFormatExtractor, EExtractorRankRtf);

namespace
{
// Compares the whole word, so "cellx" does not count as "cell".
bool is_word(const ZubDescStr& name, const char* expected)
{
    return name.compare(expected, ZUB_STR_END, ZubEnc::us_ascii) == 0;
}
} // namespace

// `read_group` comes in with the parser's choice and is only ever raised to true. A group
// beginning with "\*\cs10" is therefore read, while one with another first word after "\*" keeps
// the parser's choice.
void RichTextFormatExtractor::RTFContentHandler::firstControlWord(const ZubDescStr& name,
                                                                  bool no_parameter,
                                                                  std::int32_t parameter,
                                                                  bool& read_group)
{
    if (is_word(name, "cs"))
        read_group = true;
    // The first word of a group that is read gets the same treatment as later ones, so a group
    // opening with "\line" still yields its line end. In a skipped group the word has no effect.
    if (read_group)
        controlWord(name, no_parameter, parameter);
}

void RichTextFormatExtractor::RTFContentHandler::controlWord(const ZubDescStr& name, bool,
                                                             std::int32_t)
{
    // The parameter plays no part, and control words other than these two write nothing here.
    if (is_word(name, "cell") || is_word(name, "line"))
        m_writer->write(ZubDescStr(ZubEnc::us_ascii), true);
}

void RichTextFormatExtractor::RTFContentHandler::characters(const ZubDescStr& text)
{
    if (!text.is_empty())
        m_writer->write(text);
}

bool RichTextFormatExtractor::accepts(const CZUBFileName& name)
{
    return has_extension(name, {"rtf"});
}

ZubError RichTextFormatExtractor::extract(const CZUBFileName& input,
                                          const CZUBFileName& destination, bool force,
                                          EExtractorFormat format)
{
    // Logging stays suspended until this object is destroyed, that is until the function returns,
    // so it covers the parsing as well.
    wxLogNull no_log;
    ZubByteStream stream;
    // Opened before `extract_text` is given the destination: an input that cannot be opened
    // returns its own error and leaves an existing output file alone.
    const ZubError opened = stream.open_file(input, 545);
    if (opened.is_failure())
        return opened;
    // The output chain is the text one for every format; only "text" writes.
    return extract_text(destination, force, EExtractorFormatText,
                        [&](ZubTextStreamIter& writer) -> ZubError {
                            if (format != EExtractorFormatText)
                                return 0;
                            // The reader works on `stream` through a pointer; `stream` belongs to
                            // the enclosing function and so outlives the parse.
                            const ZubTextStreamReader reader(&stream, 0, ZubEnc::us_ascii, false);
                            ZubSmartPtr<Zub::SAX::InputSource> source(new Zub::SAX::InputSource);
                            source->setTextReader(reader);
                            const ZubSmartPtr<RTFContentHandler> handler(new RTFContentHandler(writer));
                            // Declared after `source` and `handler` and so destroyed before them:
                            // the parser never outlasts the objects it was given. The handler in
                            // turn borrows `writer`, which must stay valid for the whole parse.
                            Zub::RTF::SAR::RTFParser parser;
                            parser.setContentHandler(handler);
                            parser.parse(source);
                            return 0;
                        });
}
