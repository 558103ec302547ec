// The XML report of a text comparison: options and styles, content information,
// statistics and the line-by-line details, streamed element by element.
#include "pallwick/vindle/src/textdocument/ZPVindleTextReport.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubUnitScan.h"
#include "Zub/zublib/xml/XMLite.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/NQChoiceLists.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPTextAlignment.h"
#include "pallwick/vindle/src/textdocument/ZPTextDiffPrinter.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"

#include <memory>

using ZPXmlItem::utf8;
using Element = XmlSerializer::Element;

namespace
{
constexpr int report_mode = 1;

// Indexed directly by code point, so the order must not change: 27 gives ESC. The TAB, LF and CR
// entries keep the later indexes right, although fnWriteReportText handles those three before it
// looks here.
const char* const control_names[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// One code point of well-formed UTF-8 at `i` (its length in `length`); -1 for a byte that
// does not start one.
std::int32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& length)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // A rejected byte keeps this length of 1, so the caller steps over that single byte and tries
    // again at the next one.
    length = 1;
    if (lead < 0x80)
        return lead;
    // Stray continuation bytes and the leads 0xC0 and 0xC1 give 0. Leads above 0xF4 fall into the
    // three-byte case here, which is why the next test must refuse them separately, along with a
    // sequence cut off by the end of the text.
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (n == 0 || lead > 0xF4 || i + n > text.size())
        return -1;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For C3 A9 this leaves 3, and the loop then yields (3 << 6) | 0x29 = 0xE9.
    std::int32_t cp = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length, which refuses overlong forms: E0 80 80 decodes
    // to 0, below 0x800. Surrogates and values above 0x10FFFF are refused with it.
    static const std::int32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    length = n;
    return cp;
}

// With out given, the element stays open for the caller to add to and close; without it, the
// element is closed here. On failure out is not written, so callers initialise it to null and test
// it before closing.
int empty_element(XmlSerializer& serializer, Element parent, const char* name, Element* out = nullptr)
{
    Element e = nullptr;
    const int code = serializer.AddElement(parent, utf8(name), e);
    if (code >= 1000)
        return code;
    if (out)
        *out = e;
    else
        serializer.CloseElement(e);
    return 0;
}

// A side read without signature in an encoding that keeps the US-ASCII bytes (or in none
// decided) whose text holds nothing else: it is ASCII, whichever code page would read it.
bool is_plain_ascii(const SEncodingProperties& found, const ZubDescStr& text)
{
    // Two encodings matter: the one the side was read with, and the one the text is held in. The
    // byte scan below means something only if the held text also keeps ASCII as single bytes.
    const bool decided = found.encoding != SEncodingProperties::automatic_encoding;
    if ((decided && (found.use_signature || !ZubMbcsTool::has_ascii_bytes(found.encoding))) ||
        !ZubMbcsTool::has_ascii_bytes(text.get_encoding()))
        return false;
    const std::size_t length = text.get_byte_length();
    return zub_ascii_prefix(text.get_data(), length) == length;
}

int role_of_side(bool three_way, int side)
{
    // A two-way comparison has no ancestor, so its sides 0 and 1 become roles 1 and 2, the numbers
    // left and right have among the printers. A three-way side number already is the role.
    return three_way ? side : side == 0 ? 1 : 2;
}

// The writers of the rows of "details".
struct SRowWriter
{
    // The members borrow objects owned by export_to_xml, including its local array of printers, so
    // a writer must not outlive that call.
    XmlSerializer& serializer;
    ZPTextDiffPrinter* const* printers;
    const STextAlignment& alignment;
    std::uint32_t tab_width;

    // A flag that is false writes nothing at all, so a reader of the report has to take a missing
    // flag as false.
    int write_conflict_flags(Element line, bool start, bool middle, bool last) const
    {
        return ZPXmlItem::chain(
            [&] {
                return start ? serializer.WriteBool(line, utf8("conflict-start"), true, report_mode)
                             : 0;
            },
            [&] {
                return middle
                           ? serializer.WriteBool(line, utf8("conflict-middle"), true, report_mode)
                           : 0;
            },
            [&] {
                return last ? serializer.WriteBool(line, utf8("conflict-last"), true, report_mode)
                            : 0;
            });
    }

    // Writes one line element that stands for count consecutive hidden rows. It carries conflict
    // flags like a shown line, but the count takes the place of the sources.
    int write_skipped(Element details, std::int32_t count, bool start, bool middle,
                      bool last) const
    {
        Element line = nullptr;
        int code = serializer.AddElement(details, utf8("line"), line);
        if (code < 1000)
            code = write_conflict_flags(line, start, middle, last);
        if (code < 1000)
            code = serializer.WriteInt(line, utf8("skipped"), count, report_mode);
        serializer.CloseElement(line);
        return code;
    }

    int write_source(Element line, int side, const STextAlignmentRowIterator& it,
                     std::uint16_t markers) const
    {
        Element source = nullptr;
        int code = serializer.AddElement(line, utf8("source"), source);
        if (code >= 1000)
            return code;
        code = serializer.WriteInt(source, utf8("role"), role_of_side(alignment.three_way, side),
                                   report_mode);
        // A side can have no line of its own on an aligned row. It is then marked empty and gets
        // neither a line number nor text, which keeps the sides level with one another.
        if (code < 1000 && !it.shows_line(side))
            code = serializer.WriteBool(source, utf8("empty"), true, report_mode);
        else if (code < 1000)
            code = write_line_text(source, side, it.line_of(side), markers);
        serializer.CloseElement(source);
        return code;
    }

    int write_line_text(Element source, int side, std::int32_t line_number,
                        std::uint16_t markers) const
    {
        int code = serializer.WriteInt(source, utf8("line_number"), line_number, report_mode);
        // The low byte of the marker packs two operations for the line. The higher bits, such as 9
        // and 10 tested by write_rows and in_conflict, must be masked off before decoding.
        const auto [kind0, kind1] = fnOperationsOfMarkerByte(markers & 0xFF);
        const char* line_class = fnReportLineClass(kind0, kind1);
        if (code < 1000 && *line_class)
            code = serializer.WriteString(source, utf8("class"), utf8(line_class), report_mode);
        // Runs inside the line get a class of their own only when at least one of the two
        // operations is a change; otherwise the class of the whole line says enough.
        const bool changed = kind0 == line_op_changed || kind1 == line_op_changed;
        const ZPTextDiffPrinter& printer = *printers[alignment.printer_of_side(side)];
        const std::string& text = printer.buffer().text();
        const std::size_t start = printer.get_line_start(line_number);
        const std::int32_t length = std::int32_t(printer.get_line_length(line_number));
        // column is a byte offset into the line and selects the text of a run, while text_column
        // counts displayed positions. The latter is carried from span to span, so tab stops and
        // breaks continue across style changes.
        std::int32_t column = 0, text_column = 0;
        bool has_content = false;
        while (code < 1000 && column < length)
        {
            std::int32_t next = column;
            int style = 0, op0 = line_op_unchanged, op1 = line_op_unchanged;
            printer.next_style_run(line_number, column, length, next, style, op0, op1);
            // A run that does not advance would make this loop endless, so the line is ended here
            // instead.
            if (next <= column)
                break;
            Element span = nullptr;
            code = serializer.AddElement(source, utf8("span"), span);
            if (code >= 1000)
                break;
            code = serializer.WriteInt(span, utf8("style"), style, report_mode);
            if (code < 1000 && changed &&
                !(op0 == line_op_unchanged && op1 == line_op_unchanged))
            {
                // If the run is unchanged in one of the operations while the line as a whole has a
                // kind other than changed there, the kind of the line stands in for it. If the
                // line is changed there, the run keeps its unchanged operation, because that part
                // of the line really is the same.
                const int a = op0 == line_op_unchanged && kind0 != line_op_changed ? kind0 : op0;
                const int b = op1 == line_op_unchanged && kind1 != line_op_changed ? kind1 : op1;
                const char* run_class = fnReportLineClass(a, b);
                if (*run_class)
                    code = serializer.WriteString(span, utf8("class"), utf8(run_class),
                                                  report_mode);
            }
            if (code < 1000)
                code = fnWriteReportText(
                    serializer, span, tab_width,
                    std::string_view(text).substr(start + std::size_t(column),
                                                  std::size_t(next - column)),
                    text_column, has_content, report_mode);
            serializer.CloseElement(span);
            column = next;
        }
        return code;
    }

    // Writes one aligned row: the conflict flags first, then a source element for each side the
    // alignment has. The loop stops at the first failing side, and its code is returned after the
    // line is closed.
    int write_line(Element details, const STextAlignmentRowIterator& it,
                   const std::uint16_t markers[3], bool start, bool middle, bool last) const
    {
        Element line = nullptr;
        int code = serializer.AddElement(details, utf8("line"), line);
        if (code < 1000)
            code = write_conflict_flags(line, start, middle, last);
        for (int side = 0; side < 3 && code < 1000; ++side)
            if (alignment.has_side(side))
                code = write_source(line, side, it, markers[side]);
        serializer.CloseElement(line);
        return code;
    }

    bool in_conflict(const std::uint16_t markers[3]) const
    {
        // A row belongs to a conflict as soon as one present side has bit 10. has_side is tested
        // first so that the marker of an absent side is not consulted.
        for (int side = 0; side < 3; ++side)
            if (alignment.has_side(side) && (markers[side] & (1u << 10)))
                return true;
        return false;
    }

    // Walks the rows with one row of lookahead. Rows to be shown are written at once; hidden ones
    // are counted in pending and come out as a single skipped line before the next shown row, or
    // after the loop.
    int write_rows(Element details) const
    {
        STextAlignmentRowIterator it(alignment);
        std::uint16_t markers[3];
        bool previous_conflict = false;
        std::int32_t pending = 0;
        bool pending_start = false, pending_middle = false, pending_last = false;
        if (!it.at_end())
            get_row_markers(it, printers, markers);
        while (!it.at_end())
        {
            const bool shown = [&]
            {
                // One side with bit 9 is enough to show the whole row, since the sides are written
                // together.
                for (int side = 0; side < 3; ++side)
                    if (alignment.has_side(side) && (markers[side] & (1u << 9)))
                        return true;
                return false;
            }();
            const bool conflict = in_conflict(markers);
            // The end of a conflict can be recognised only from the row after it, so a copy of the
            // iterator reads ahead. Its markers are reused as the current ones at the bottom of
            // the loop, which saves asking for them twice.
            STextAlignmentRowIterator next = it;
            next.advance();
            std::uint16_t next_markers[3] = {0, 0, 0};
            const bool has_next = !next.at_end();
            if (has_next)
                get_row_markers(next, printers, next_markers);
            // For a conflict on rows 3 to 5, start is true on row 3 and last on row 5; a conflict
            // of one row has both. These are worked out for hidden rows too, so the neighbours of
            // a shown row are judged correctly.
            const bool start = conflict && !previous_conflict;
            const bool last = conflict && (!has_next || !in_conflict(next_markers));
            if (shown)
            {
                // The hidden rows precede this one, so their line has to be written first to keep
                // the report in row order.
                if (pending > 0)
                {
                    if (const int code = write_skipped(details, pending, pending_start,
                                                       pending_middle, pending_last);
                        code >= 1000)
                        return code;
                    pending = 0;
                }
                // The middle flag receives conflict itself, so it is written on the first and last
                // rows of a conflict as well as on those between.
                if (const int code = write_line(details, it, markers, start, conflict, last);
                    code >= 1000)
                    return code;
            }
            else
            {
                // Stays true only while every row counted since the last skipped line is in a
                // conflict; a single row outside clears it for the run.
                pending_middle = pending == 0 ? conflict : pending_middle && conflict;
                pending_start = start;
                pending_last = last;
                ++pending;
            }
            previous_conflict = conflict;
            it = next;
            std::copy(next_markers, next_markers + 3, markers);
        }
        // Hidden rows at the end of the alignment have no shown row after them to write them out.
        if (pending > 0)
            return write_skipped(details, pending, pending_start, pending_middle, pending_last);
        return 0;
    }
};
} // namespace

const char* fnReportLineClass(int first, int second)
{
    // The table is symmetric, so the order of the two operations does not matter: (0, 1) and (1,
    // 0) both give AR. Index 2 and values out of range give an empty string, which callers take as
    // a sign to write no class.
    static const char* const table[6][6] = {
        {"AA", "AR", "", "AC", "AU", "AI"}, {"AR", "RR", "", "CR", "RU", "IR"},
        {"", "", "", "", "", ""},           {"AC", "CR", "", "CC", "CU", "CI"},
        {"AU", "RU", "", "CU", "UU", "IU"}, {"AI", "IR", "", "CI", "IU", "II"}};
    if (first < 0 || first > 5 || second < 0 || second > 5)
        return "";
    return table[first][second];
}

int fnWriteReportText(XmlSerializer& serializer, Element element, std::uint32_t tab_width,
                      std::string_view text, std::int32_t& column, bool& has_content, int mode)
{
    // At least 1, because the tab computation below divides by it.
    const std::int32_t width = std::int32_t(std::max<std::uint32_t>(1, tab_width));
    std::string pending;
    // Printable characters are gathered in pending and written as one text node. It must be
    // emptied before an element is added, or the element would come out ahead of the characters
    // that precede it.
    const auto flush = [&]
    {
        if (pending.empty())
            return 0;
        has_content = true;
        const int code = serializer.AddText(element, XMLite::utf8_bytes(pending.data(),
                                                                        pending.size()));
        pending.clear();
        return code;
    };
    // Remembers where the last break was written. Control characters and line ends do not move the
    // column, so several of them at column 12 would otherwise each get a break.
    std::int32_t break_column = -1;
    for (std::size_t i = 0; i < text.size();)
    {
        std::size_t length = 1;
        std::int32_t cp = decode_utf8(text, i, length);
        if (cp < 0)
            cp = 0xFFFD;
        int code = 0;
        // The test comes before the character is written, so no break follows the last character
        // of the text. The column has to land exactly on a multiple of 12: a tab of width 8 at
        // column 11 jumps to 16 and passes 12 without a break.
        if (column != 0 && column % 12 == 0 && column != break_column)
        {
            break_column = column;
            code = flush();
            if (code < 1000)
                code = empty_element(serializer, element, "brk");
            has_content = true;
        }
        else if (cp <= 32 || cp == 0xFFFE || cp == 0xFFFF)
            code = flush();
        if (code >= 1000)
            return code;

        Element e = nullptr;
        if (cp > 32 && cp != 0xFFFE && cp != 0xFFFF)
        {
            // A malformed byte was mapped to U+FFFD with length 1 and is replaced by the encoded
            // replacement character. A genuine U+FFFD in the text has length 3 and is copied like
            // other characters.
            if (cp == 0xFFFD && length == 1 && static_cast<unsigned char>(text[i]) >= 0x80)
                pending += "\xEF\xBF\xBD";
            else
                pending.append(text.substr(i, length));
            ++column;
        }
        else if (cp == ' ')
        {
            code = empty_element(serializer, element, "s");
            ++column;
        }
        else if (cp == '\t')
        {
            // Distance to the next tab stop: with width 4, column 5 gives 3 and ends at 8, while
            // column 8 gives the full 4.
            const std::int32_t w = width - column % width;
            code = empty_element(serializer, element, "t", &e);
            if (code < 1000)
                code = serializer.WriteInt(e, utf8("width"), w, mode);
            if (e)
                serializer.CloseElement(e);
            column += w;
        }
        else if (cp == '\n' || cp == '\r')
            code = empty_element(serializer, element, cp == '\n' ? "lf" : "cr");
        else
        {
            // XML 1.0 cannot carry most control characters, nor U+FFFE and U+FFFF, as text, so
            // they become an element holding their name. The column stays where it is.
            code = empty_element(serializer, element, "cc", &e);
            if (code < 1000)
                code = serializer.WriteString(
                    e, utf8("name"), utf8(cp < 32 ? control_names[cp] : cp == 0xFFFE ? "U+FFFE" : "U+FFFF"),
                    mode);
            if (e)
                serializer.CloseElement(e);
        }
        if (code >= 1000)
            return code;
        if (cp <= 32 || cp == 0xFFFE || cp == 0xFFFF)
            has_content = true;
        i += length;
    }
    // Text after the last element, or a text without any, is still waiting in pending.
    return flush();
}

ZubError ZPVindleTextDocument::export_to_xml(std::int32_t, XmlSerializer& serializer,
                                             XmlSerializer::Element root, void*,
                                             NQUserInterface* ui,
                                             ZPVindleDocumentXmlExportOptions* options)
{
    const std::int32_t gui = get_gui_type_value();
    // Relies on the comparison and merge types lying next to each other in the enumeration, from
    // diff2 to merge3; a type outside that range has nothing to compare.
    if (gui < gui_type_diff2 || gui > gui_type_merge3)
        return ZubError(1091,
                        zub_translate("cannot generate XML/HTML export for a single text file"));
    // Has to come before the engine context, the side encodings and the side texts are read below,
    // since they are the result of the comparison.
    complete_pending_comparison(ui);
    const bool three_way = gui == gui_type_diff3 || gui == gui_type_merge3;
    const bool statistics_only = options && options->statistics_only;
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    const ZPVDTextDiffOptions* text_options = set ? fnGetTextDiffOptionsRo(*set) : nullptr;
    // Stands in when the document has no options of its own. topts and reports refer into it in
    // that case, so it must live as long as the function.
    const ZPVDTextDiffOptions defaults;
    const ZPVDTextDiffOptions& topts = text_options ? *text_options : defaults;
    const SZPVindleTextFilesReportsOptions& reports = topts.reports;

    int code = fnWriteReportFrameStart(serializer, root, "text-file", options);
    if (code >= 1000)
        return ZubError(code);

    // Printers: ancestor, left, right; created for the call.
    std::unique_ptr<ZPTextDiffPrinter> printer_objects[3];
    ZPTextDiffPrinter* printers[3];
    // False only for a comparison by lines alone, with both the word and character levels switched
    // off.
    const bool alternate = topts.comparison.word_level || topts.comparison.char_level ||
                           !topts.comparison.line_level;
    for (int i = 0; i < 3; ++i)
    {
        printer_objects[i] = std::make_unique<ZPTextDiffPrinter>();
        printers[i] = printer_objects[i].get();
        printers[i]->use_alternate_operation = alternate;
    }

    if (!statistics_only)
    {
        Element options_element = nullptr;
        code = serializer.AddElement(root, utf8("options"), options_element);
        if (code >= 1000)
            return ZubError(code);
        if (reports.details)
        {
            // Side texts are numbered left 0, right 1, ancestor 2, but printers run ancestor,
            // left, right. In a two-way report printer 0 gets no text, which is why the loops
            // below start at 1.
            if (three_way)
                printers[0]->set_text(get_side_text(2));
            printers[1]->set_text(get_side_text(0));
            printers[2]->set_text(get_side_text(1));
        }
        const ZubDescStr language = get_language();
        const bool css_monochrome = set && set->reports_options.css == 1;
        // Each of these tests must pass for colouring. If one fails, the printers stay uncoloured
        // and no styles element is written, while the rest of the report is unaffected.
        if (reports.details && !css_monochrome && !reports.no_syntax_colouring &&
            !language.is_empty() && language.compare(utf8("Text"), 1) != 0 &&
            fnAllFourFlagsClear(topts.display) && m_syntax_colouring)
        {
            const SZPSyntaxColouringKeywordsList* keywords = nullptr;
            const SZPSyntaxColouringStyleList* styles = nullptr;
            m_syntax_colouring->get_keywords_list(language, keywords);
            m_syntax_colouring->get_styles_list(language, styles);
            const ZubDescStr lexer =
                XMLite::to_utf8(m_syntax_colouring->get_lexer_for_language(language));
            if (keywords && keywords->Count() != 0)
            {
                CZUBList<std::pair<std::int32_t, ZubDescStr>> lists;
                for (auto it = keywords->Begin(); it != keywords->End(); ++it)
                    lists.AddTail({it->list_index, it->keywords});
                // The texts and keyword lists are given to the printers before colourise is called
                // on them.
                for (int i = three_way ? 0 : 1; i < 3; ++i)
                    printers[i]->set_keyword_lists(lists);
            }
            for (int i = three_way ? 0 : 1; i < 3; ++i)
                printers[i]->colourise(true, lexer);
            if (styles)
            {
                Element styles_element = nullptr;
                code = ZPXmlItem::chain(
                    [&]
                    { return serializer.AddElement(options_element, utf8("styles"), styles_element); },
                    [&]
                    {
                        return serializer.WriteString(styles_element, utf8("language"), lexer,
                                                      report_mode);
                    },
                    [&] {
                        return serializer.WriteString(styles_element, utf8("language_label"),
                                                      language, report_mode);
                    },
                    [&] {
                        return SaveSyntaxColouringStylesToXML(serializer, styles_element, *styles,
                                                              report_mode);
                    });
                // The element may be open although a later write failed, so it is closed before
                // the code is examined.
                if (styles_element)
                    serializer.CloseElement(styles_element);
                if (code >= 1000)
                    return ZubError(code);
            }
        }
        if (set && text_options)
        {
            code = set->save_to_xml_for_document_type(serializer, ZubDescStr(ZubEnc::utf8),
                                                      options_element, report_mode, utf8("texts"));
            if (code >= 1000)
                return ZubError(code);
        }
        serializer.CloseElement(options_element);

        // Content information: the loaded roles.
        Element info = nullptr;
        code = serializer.AddElement(root, utf8("content-info"), info);
        static const char* const role_keys[4] = {"left", "right", "ancestor", "result"};
        // Index of each role's text in the engine context: left 1, right 2, ancestor 0. The result
        // has no entry, so the line count below must return for that role before it indexes this
        // table.
        static const int engine_inputs[3] = {1, 2, 0};
        const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
        for (int role = 0; role < kRoleCount && code < 1000; ++role)
        {
            if (!m_state.side_loaded[role])
                continue;
            Element side = nullptr;
            code = serializer.AddElement(info, utf8(role_keys[role]), side);
            if (code >= 1000)
                break;
            const SEncodingProperties& wanted = *get_document_options().get_source(role).loading_encoding;
            const SEncodingProperties& found = m_state.side_encodings[role];
            const char* origin = "detected";
            ZubDescStr label;
            bool system_encoding = false;
            // Plain ASCII is tested first because it holds whichever compatible code page was
            // found. Next comes an encoding that was really found; after that the label falls back
            // to the requested encoding, called default if detection was allowed and forced if
            // not.
            if (wanted.use_signature && is_plain_ascii(found, get_side_text(role)))
                label = fnGetEncodingLabel(ZubEnc::us_ascii, true);
            else if (wanted.use_signature &&
                     found.encoding != SEncodingProperties::automatic_encoding)
                label = fnGetEncodingLabel(found.encoding, found.use_signature);
            else
            {
                origin = wanted.use_signature ? "default" : "forced";
                // No particular encoding was requested, so the label names the ANSI code page of
                // the system, and a separate flag records that it depends on the machine.
                system_encoding = wanted.encoding == SEncodingProperties::automatic_encoding;
                label = fnGetEncodingLabel(system_encoding ? ZubSystemEncoding::get_ansi_encoding()
                                                           : wanted.encoding,
                                           true);
            }
            Element error = nullptr;
            code = ZPXmlItem::chain(
                [&] {
                    return system_encoding ? serializer.WriteBool(side, utf8("system-encoding"),
                                                                  true, report_mode)
                                           : 0;
                },
                [&] { return serializer.WriteString(side, utf8("encoding"), label, report_mode); },
                [&]
                {
                    return serializer.WriteString(side, utf8("encoding-origin"), utf8(origin),
                                                  report_mode);
                },
                [&] { return serializer.AddElement(side, utf8("error"), error); },
                [&]
                {
                    return serializer.WriteInt(error, utf8("code"),
                                               m_state.side_errors[role].code(), report_mode);
                },
                [&]
                {
                    if (role == kRoleResult)
                        return 0;
                    const std::int32_t lines =
                        context ? fnShownLineCount(context->texts[engine_inputs[role]]) : 0;
                    return serializer.WriteInt(side, utf8("lines-count"), lines, report_mode);
                });
            // Inner element before outer, and done after a failed write too; the loop condition
            // then ends the loop with that code.
            if (error)
                serializer.CloseElement(error);
            serializer.CloseElement(side);
        }
        if (info)
            serializer.CloseElement(info);
        if (code >= 1000)
            return ZubError(code);
    }

    // A request for statistics alone overrides the summary option and returns at the end of this
    // block, before any row is aligned.
    if (reports.summary || statistics_only)
    {
        SComparisonSummary summary;
        const ZubError summarized = get_comparison_summary(summary, ui);
        if (summarized.code() >= 1000)
            return summarized;
        code = fnSaveStatisticsToXml(summary, serializer, utf8("statistics"), root, report_mode);
        if (code >= 1000)
            return ZubError(code);
        if (statistics_only)
            return ZubError();
    }

    if (!reports.details)
        return ZubError();
    // The details are built from the engine's comparison, so without a context there is nothing to
    // align and the export fails.
    const ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
    if (!context)
        return ZubError(1077, "in ZPVindleTextDocument::export_to_xml");
    // The rows show the inline changes.
    code = m_state.engine.refine_couples(ui ? ui->get_breaker() : nullptr);
    if (code >= 1000)
        return ZubError(code);
    Element details = nullptr;
    code = serializer.AddElement(root, utf8("details"), details);
    if (code >= 1000)
        return ZubError(code);
    serializer.WriteElementStart(details);
    STextAlignment alignment;
    STextAlignmentSettings settings;
    settings.reports = reports;
    settings.treat_changed_as_inserted_deleted = topts.display.treat_changed_as_inserted_deleted;
    settings.security_space = topts.comparison.security_space;
    // build_alignment reports failure by throwing, unlike the calls around it that return codes;
    // the error is turned into this function's return value here.
    try
    {
        build_alignment(alignment, *context, m_state.engine.get_multi_level_context(), three_way);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    // The rows are marked first, the blocks are limited next, and write_rows comes last, because
    // it decides what to show from the markers it obtains through the printers.
    code = mark_report_rows(settings, printers, alignment);
    if (code < 1000)
        code = limit_report_blocks(printers, reports, alignment);
    if (code >= 1000)
        return ZubError(code);

    std::uint32_t tab_width = 4;
    // The width stays 4 if there are no options or if the texts member is missing or of another
    // type, since the cast then gives null.
    if (set)
        if (const auto* file_type = dynamic_cast<const ZPVDTextFileTypeOptions*>(
                set->default_file_types_options->get_member(utf8("texts"), false).pointer()))
            tab_width = file_type->edition.tabs_into_spaces;
    const SRowWriter writer{serializer, printers, alignment, tab_width};
    code = writer.write_rows(details);
    if (code >= 1000)
        return ZubError(code);
    serializer.CloseElement(details);
    return ZubError();
}
