// Patch export of a text comparison: the two roles' texts as their files store them, a line
// comparison of them, the hunks, the header names and dates.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/core/ZubByteHash.h"
#include "Zub/zublib/core/ZubParallelTasks.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Below this many code units in both texts, a thread costs more than it saves.
constexpr std::uint64_t parallel_patch_units = 1u << 20;

// Lines as patch programs read them: each ends after its LF, a CR alone is a character.
ZubError break_patch_lines(const ZubDescStr& text, ZubTextArray& array)
{
    array.set_algorithm(ZubSmartPtr<ZubTextBreaking::Algorithm>(
        new ZubTextBreaking::LineAlgorithm(true, true)));
    return array.set_text(text);
}

// The text without the CR before each LF, as GNU diff's --strip-trailing-cr reads it (texts
// of one-byte units; others are left as they are).
ZubDescStr without_trailing_crs(const ZubDescStr& text)
{
    if (text.get_unit_size() != 1)
        return text;
    const auto* bytes = reinterpret_cast<const char*>(text.get_data());
    const std::uint64_t length = text.get_byte_length();
    std::string kept;
    kept.reserve(std::size_t(length));
    for (std::uint64_t i = 0; i < length; ++i)
        if (!(bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n'))
            kept += bytes[i];
    if (kept.size() == length)
        return text;
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size(),
                      text.get_encoding());
}

// Lines equal as GNU diff's -w makes them: every space, tab, CR, vertical tab, form feed
// and the line end left out, ASCII letters folded without `match_case`.
class AllWhiteSpaceComparator : public ZubLCSTextArrayInput::Comparator
{
public:
    explicit AllWhiteSpaceComparator(bool match_case) : m_match_case(match_case) {}
    bool compare(const ZubDescStr& line1, const STextDiffSideOptions&, const ZubDescStr& line2,
                 const STextDiffSideOptions&) override
    {
        return significant(line1) == significant(line2);
    }
    std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions&) override
    {
        return std::uint32_t(std::hash<std::string>()(significant(line)));
    }
    bool compares_on_any_thread() const override { return true; }

private:
    std::string significant(const ZubDescStr& line) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.get_data());
        std::string out;
        for (std::uint64_t i = 0; i < line.get_byte_length(); ++i)
        {
            const unsigned char c = bytes[i];
            if (c == ' ' || (c >= '\t' && c <= '\r'))
                continue;
            out += char(!m_match_case && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
        return out;
    }
    bool m_match_case;
};

// Lines equal byte for byte (every switch off but the line ends, compared).
class ExactComparator : public ZubLCSTextArrayInput::Comparator
{
public:
    bool compare(const ZubDescStr& line1, const STextDiffSideOptions&, const ZubDescStr& line2,
                 const STextDiffSideOptions&) override
    {
        return line1.has_same_bytes(line2);
    }
    std::uint32_t hash(const ZubDescStr& line, const STextDiffSideOptions&) override
    {
        return std::uint32_t(std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(line.get_data()), std::size_t(line.get_byte_length()))));
    }
    bool compares_on_any_thread() const override { return true; }
};

// The lines of a broken text compared byte for byte, as `ExactComparator` compares them,
// read straight from the text's bytes: no line text is made to hash or compare a line.
// The engine's classes are decided by equality, so its script is the one the array
// input with `ExactComparator` gives.
class ExactLinesInput : public ZubLCSDiff::Input
{
public:
    class LineIterator : public Iterator
    {
    public:
        explicit LineIterator(std::int32_t count) : m_count(count) {}
        bool is_end() const override { return m_position >= m_count; }
        std::int32_t get_position() const override { return m_position; }
        Iterator& operator++() override
        {
            ++m_position;
            return *this;
        }

    private:
        friend class ExactLinesInput;
        std::int32_t m_position = 0;
        std::int32_t m_count = 0;
    };

    // False (nothing kept) when the array is not `text` broken into at most 2^31 - 1 lines.
    bool set_lines(const ZubTextArray& array, const ZubDescStr& text)
    {
        const std::uint32_t count = array.get_token_count();
        const std::uint32_t unit = text.get_unit_size();
        if (array.get_length() != text.get_length() || count >= std::uint32_t(INT32_MAX) || unit == 0)
            return false;
        m_data = text.get_data();
        m_text = text;
        m_unit = unit;
        m_starts.resize(count);
        m_ends.resize(count);
        m_keys.resize(count);
        if (array.are_types_significant())
            m_types.resize(count);
        ZubTextArray::UsageCtxt cursor;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint64_t start = 0, end = 0;
            std::uint8_t type = 0;
            array.get_token_raw_positions(cursor, i, start, end, type);
            // Positions of the array are 32-bit units.
            m_starts[i] = std::uint32_t(start);
            m_ends[i] = std::uint32_t(end);
            if (!m_types.empty())
                m_types[i] = type;
            // Hashed here, on the thread that reads this side.
            const std::string_view bytes = line(std::int32_t(i));
            m_keys[i] = std::uint32_t(type) ^ std::uint32_t(zub_hash_bytes(bytes.data(), bytes.size()));
        }
        return true;
    }

    ZubSmartPtr<Iterator> create_iterator() override
    {
        return ZubSmartPtr<Iterator>(new LineIterator(std::int32_t(m_ends.size())));
    }
    void seek_iterator(std::int32_t line, Iterator& iterator) override
    {
        static_cast<LineIterator&>(iterator).m_position = line;
    }
    bool hash_key(Iterator& iterator, std::uint32_t& key) override
    {
        const std::int32_t i = static_cast<LineIterator&>(iterator).m_position;
        if (i < 0 || std::size_t(i) >= m_ends.size())
            return false;
        key = m_keys[std::size_t(i)];
        return true;
    }
    bool get_line_count(std::int32_t& count) override
    {
        count = std::int32_t(m_ends.size());
        return true;
    }
    bool are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator) override
    {
        const ExactLinesInput& that = static_cast<const ExactLinesInput&>(other);
        const std::int32_t i = static_cast<LineIterator&>(iterator).m_position;
        const std::int32_t j = static_cast<LineIterator&>(other_iterator).m_position;
        return type(i) == that.type(j) && line(i) == that.line(j);
    }
    bool hashes_on_any_thread() const override { return true; }
    // Lines are only read, iterators are positions.
    bool compares_on_any_thread() const override { return true; }

private:
    std::string_view line(std::int32_t i) const
    {
        const std::size_t start = std::size_t(m_starts[std::size_t(i)]) * m_unit;
        const std::size_t end = std::size_t(m_ends[std::size_t(i)]) * m_unit;
        return std::string_view(reinterpret_cast<const char*>(m_data) + start, end - start);
    }
    std::uint8_t type(std::int32_t i) const { return m_types.empty() ? 0 : m_types[std::size_t(i)]; }

    const std::uint8_t* m_data = nullptr;
    ZubDescStr m_text; // keeps the bytes alive
    std::uint32_t m_unit = 1;
    // Each line's first unit and the unit after it.
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_ends;
    std::vector<std::uint8_t> m_types;
    std::vector<std::uint32_t> m_keys;
};

// `side`'s text without its signature, converted strictly to `encoding`; false when the
// encoding cannot hold it.
bool converted_side(const STextStoredSide& side, EEncoding encoding, ZubDescStr& text)
{
    const std::uint64_t length = side.bytes.get_byte_length() - side.signature_length;
    text = ZubDescStr(side.bytes.get_data() + side.signature_length, length, side.encoding);
    if (side.encoding == encoding)
        return true;
    return text.convert_to(encoding, true) < 1000;
}
} // namespace

STextStoredSide ZPVindleTextDocument::get_patch_text(std::int32_t role)
{
    if (role >= 0 && role < kRoleCount && m_state.side_loaded[role] &&
        m_state.side_errors[role].code() < 1000 && m_state.side_stored[role].encoding != ZubEnc::unknown)
        return m_state.side_stored[role];
    // A text from no file (the result, a role the document lacks): its UTF-8 bytes.
    STextStoredSide side;
    side.encoding = ZubEnc::utf8;
    if (has_role(role) || is_usable(role))
    {
        side.bytes = get_text(role);
        if (side.bytes.get_encoding() != ZubEnc::utf8)
            side.bytes.convert_to(ZubEnc::utf8, false);
    }
    side.bytes.set_encoding(ZubEnc::raw_bytes);
    return side;
}

ZubError ZPVindleTextDocument::build_patch(std::int32_t first, std::int32_t second,
                                           const ZubUnixDiff::SWriterOptions& options,
                                           std::int32_t encoding, CZUBList<ZubDescStr>& lines,
                                           NQUserInterface* ui, std::int32_t line_ends)
{
    ZubRunnableBreaker* breaker = ui ? ui->get_breaker() : nullptr;
    bool reversed = false;
    const E3WayDifferentiationCouple couple =
        fnE3WayDifferentiationCouple_from_roles(first, second, reversed);
    if (couple != E3WayNoCouple && (couple < 0 || couple > 2))
        throw ZubError(1003, "build_patch, unexpected couple");
    // A couple of the engine needs a comparison; the patch itself is computed on the texts
    // as the files store them, never on converted or filtered ones.
    if (couple != E3WayNoCouple && !m_state.engine.get_context() && !m_state.comparison_pending)
        return ZubError(1003);

    STextStoredSide sides[2];
    try
    {
        sides[0] = get_patch_text(first);
        sides[1] = get_patch_text(second);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    // In the sides' own bytes (65568), or both converted to the encoding asked for, or to
    // UTF-8 when that encoding cannot hold them.
    ZubDescStr texts[2] = {sides[0].bytes, sides[1].bytes};
    EEncoding written = EEncoding(encoding);
    if (written != ZubEnc::raw_bytes)
    {
        if (!converted_side(sides[0], written, texts[0]) || !converted_side(sides[1], written, texts[1]))
        {
            written = ZubEnc::utf8;
            if (!converted_side(sides[0], written, texts[0]))
                texts[0].convert_to(written, false);
            if (!converted_side(sides[1], written, texts[1]))
                texts[1].convert_to(written, false);
        }
    }

    // The options set's line switches; the line ends as the caller says.
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    const ZPVDTextDiffOptions* text_options = set ? fnGetTextDiffOptionsRo(*set) : nullptr;
    ZubLCSTextInput::SOptions line_options =
        text_options ? text_options->comparison.line_options : ZubLCSTextInput::SOptions();
    if (line_ends >= 0)
        line_options.match_line_endings = line_ends == 1;

    // Line ends ignored on request (the command line's --ignore-eol) are left out of the
    // patch as well, as GNU diff leaves them out.
    if (line_ends == 0)
        for (ZubDescStr& text : texts)
            text = without_trailing_crs(text);
    // Inputs are counted objects: held by smart pointers, never on the stack.
    ZubTextArray arrays[2];
    ZubSmartPtr<ZubLCSTextArrayInput> inputs[2] = {
        ZubSmartPtr<ZubLCSTextArrayInput>(new ZubLCSTextArrayInput),
        ZubSmartPtr<ZubLCSTextArrayInput>(new ZubLCSTextArrayInput)};
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> comparator;
    const bool exact = line_ends != 2 && line_options.match_line_endings &&
                       line_options.match_case && line_options.keeps_all_whitespace();
    if (line_ends == 2)
        comparator = new AllWhiteSpaceComparator(line_options.match_case);
    else if (exact)
        comparator = new ExactComparator;
    else
        comparator = new ZubLineComparator(line_options);
    // Byte-exact lines are read from the texts directly.
    ZubSmartPtr<ExactLinesInput> exact_inputs[2];
    bool exact_read[2] = {false, false};
    for (int s = 0; s < 2; ++s)
    {
        inputs[s]->comparator = comparator;
        inputs[s]->side_options.prepare();
        if (exact)
            exact_inputs[s] = new ExactLinesInput;
    }
    // One side's lines broken and, for byte-exact lines, their positions read; each side
    // on a thread of its own when the texts are large.
    auto prepare_side = [&](std::uint32_t s, ZubRunnableBreaker*) -> int
    {
        if (const ZubError code = break_patch_lines(texts[s], arrays[s]); code.code() >= 1000)
            throw code;
        inputs[s]->set_array(&arrays[s], false, false);
        if (exact)
            exact_read[s] = exact_inputs[s]->set_lines(arrays[s], texts[s]);
        return 0;
    };
    const std::int32_t threads = comparison_threads();
    if (threads > 1 && texts[0].get_length() + texts[1].get_length() >= parallel_patch_units)
    {
        const ZubDescriptiveError outcome = Zub::run_parallel_tasks(2, threads, prepare_side, breaker);
        if (outcome.code() >= 1000)
            return outcome.as_error();
    }
    else
    {
        for (std::uint32_t s = 0; s < 2; ++s)
        {
            try
            {
                prepare_side(s, breaker);
            }
            catch (const ZubError& error)
            {
                return error;
            }
        }
    }
    CombStorage<ZubLCSDiff::SChange> changes;
    ZubLCSDiff lcs;
    // The two sides' lines are hashed at once on the comparison threads (same script).
    lcs.set_thread_count(threads);
    auto present = [&](std::int32_t role) { return has_role(role) || is_usable(role); };
    ZubLCSDiff::Input* compared[2] = {inputs[0].pointer(), inputs[1].pointer()};
    if (exact_read[0] && exact_read[1])
        compared[0] = exact_inputs[0].pointer(), compared[1] = exact_inputs[1].pointer();
    if (present(first) && present(second))
        if (const int code = lcs.compute_difference(*compared[0], *compared[1], changes, breaker);
            code >= 1000)
            return ZubError(code);

    ZubUnixDiff::SPatch patch;
    int code = ZubUnixDiff::prepare_patch(arrays[0], arrays[1], changes, options, false, patch.items);
    if (code >= 1000)
        return ZubError(code);
    // Texts without differences give no patch at all, as with GNU diff: patch programs
    // refuse header lines without hunks.
    if (patch.items.nb_elem() == 0)
        return ZubError();
    patch.encoding = std::int32_t(written);
    SPatchSideHeader headers[2];
    get_patch_side_header(headers[0], first);
    get_patch_side_header(headers[1], second);
    // Names are the file system's bytes (UTF-8) whatever the patch's encoding.
    for (SPatchSideHeader& header : headers)
    {
        if (header.path.get_encoding() != ZubEnc::utf8)
            header.path.convert_to(ZubEnc::utf8, false);
        if (written == ZubEnc::raw_bytes)
            header.path.set_encoding(ZubEnc::raw_bytes);
    }
    patch.left_name = headers[0].path;
    patch.left_date = headers[0].date;
    patch.right_name = headers[1].path;
    patch.right_date = headers[1].date;
    code = ZubUnixDiff::write_patch(options, patch, lines);
    return code >= 1000 ? ZubError(code) : ZubError();
}

ZubError ZPVindleTextDocument::build_patch_from_options(CZUBList<ZubDescStr>& lines,
                                                        std::int32_t encoding,
                                                        const ZPVindleDocumentExportOptions& options,
                                                        NQUserInterface* ui)
{
    std::int32_t first = 0, second = 1;
    options.get_source_and_target_roles(first, second);
    ZubUnixDiff::SWriterOptions writer;
    std::int32_t line_ends = -1;
    if (const auto* patch = dynamic_cast<const ZPVindleDocumentUnixPatchExportOptions*>(&options))
    {
        writer = patch->output_format;
        line_ends = patch->line_ends;
    }
    return build_patch(first, second, writer, encoding, lines, ui, line_ends);
}
