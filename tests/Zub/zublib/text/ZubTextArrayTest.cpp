// ZubTextArray: line tokens (checked against python3), the plain and compressed position
// storage on both sides of the stride threshold, cursor reuse, lookups by position,
// text of tokens and ranges across chunks, the iterator across chunks, rebuilding and
// moving arrays, breaker failures and the refusal of texts of 2^32 units.
#include "Zub/zublib/text/ZubTextArray.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "tests/support/TestProcess.h"
#include "tests/Zub/zublib/text/TextArrayTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using Range = std::pair<std::uint64_t, std::uint64_t>;
using Ranges = std::vector<Range>;

// The tests below take their sizes from this value: a text shorter than 2 * UNIT stays plain with
// stride 1, one of 2 * UNIT units is compressed with stride 2, and one of 4 * UNIT has stride 4.
constexpr std::uint64_t UNIT = ZubTextArray::STRIDE_UNIT; // 0xF00000

using vindle_test::bytes_of;
using vindle_test::utf8;

// A text of `length` single-byte units whose bytes are all `fill`, made without copying.
ZubDescStr filled_text(std::uint32_t length, char fill)
{
    // The buffer is handed to adopt() and not deleted here. One byte is one unit in windows_1252,
    // so the same number serves as the size in bytes and as the length.
    auto* bytes = new std::uint8_t[length];
    std::memset(bytes, fill, length);
    ZubDescStr text(ZubEnc::windows_1252);
    text.adopt(bytes, length, length);
    return text;
}

using vindle_test::tokens_of;

// Line ranges computed independently: a line ends after LF, CR LF or a lone CR; an
// empty text or one that ends with a line end has a last empty line.
Ranges line_ranges(const char* text, std::size_t length)
{
    Ranges out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // Steps onto the LF of a CR LF pair so that the pair ends one line. Without it the CR
        // would end a line and the LF would add an empty one.
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\n' || text[i] == '\r')
        {
            out.emplace_back(start, i + 1);
            start = i + 1;
        }
    }
    // After the loop `start` is the end of the last line end. "a\nbb\n" has start 5 and length 5,
    // which adds the empty line [5, 5); "a\nb" has start 2 and length 3, which adds [2, 3).
    if (start < length)
        out.emplace_back(start, length);
    else
        out.emplace_back(length, length);
    return out;
}

// Empty strings are kept as empty chunks, which many of the tests depend on.
std::vector<ZubDescStr> chunk_list(std::initializer_list<const char*> texts)
{
    std::vector<ZubDescStr> out;
    for (const char* text : texts)
        out.push_back(utf8(text));
    return out;
}

// The caller owns the result. The tests either hold it in a unique_ptr and pass it with borrow or
// copy, or give it away with adopt and do not delete it.
CombStorage<ZubDescStr>* new_storage(const std::vector<ZubDescStr>& texts)
{
    auto* storage = new CombStorage<ZubDescStr>();
    for (const ZubDescStr& text : texts)
        storage->push(text);
    return storage;
}

// Returns 0 when the body throws nothing. Exceptions of other types are not caught and reach the
// test framework as failures. The message is read from the description kept for the thread, not
// from the exception object.
int code_thrown_by(const std::function<void()>& body, std::string* message = nullptr)
{
    try
    {
        body();
    }
    catch (const ZubError& error)
    {
        if (message)
            *message = bytes_of(ZubError::get_thread_description().message);
        return error.code();
    }
    return 0;
}

// A breaker that answers 1039 until the end is announced (recording the chunks it is
// given), then delivers the items of `next` until that answers false, then `final_code`.
class ScriptedBreaker : public ZubTextBreaking::Algorithm
{
public:
    // A half-open range [start, end) with its type; the defaults describe an empty token at 0.
    struct Item
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
    };
    using Source = std::function<bool(std::uint64_t index, Item& item)>;

    // `final_code` is what get_next_item answers once the source is exhausted. 1 is the ordinary
    // end, after which set_text reports 0; another value such as 1090 plays a breaker that fails
    // after some tokens.
    ScriptedBreaker(Source next, bool contiguous, bool significant, int final_code = 1)
        : m_next(std::move(next)), m_contiguous(contiguous), m_significant(significant),
          m_final_code(final_code)
    {
    }
    static ZubSmartPtr<ZubTextBreaking::Algorithm> of(std::vector<Item> items, bool contiguous,
                                                      bool significant, int final_code = 1)
    {
        // The list is held by a shared pointer because std::function copies its target: the
        // breaker and its clones then read one list. The position in the list is m_index, which
        // each breaker has for itself.
        auto shared = std::make_shared<std::vector<Item>>(std::move(items));
        return new ScriptedBreaker(
            [shared](std::uint64_t k, Item& item)
            {
                if (k >= shared->size())
                    return false;
                item = (*shared)[k];
                return true;
            },
            contiguous, significant, final_code);
    }

    // Copies the whole state, the recorded chunks and the current index included. A source that
    // captured a shared pointer still shares what it points to with the original.
    ZubSmartPtr<Algorithm> clone() const override { return new ScriptedBreaker(*this); }
    void continue_with_chunk(const ZubDescStr& chunk) override { chunks.push_back(chunk); }
    // Starts the items over and forgets the chunks, so after another run `chunks` shows that run
    // alone. `ends_added` and the flag of keep_asking() are left as they are: the first counts
    // over the life of the breaker, the second must still hold when the array is broken again.
    void reset(std::uint64_t) override
    {
        m_index = 0;
        m_ended = false;
        chunks.clear();
    }
    void add_end() override
    {
        ++ends_added;
        m_ended = true;
    }
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override
    {
        // 1039 asks for more text. Answering it until add_end() makes the array feed all chunks
        // before the first token comes out.
        if (!m_ended || m_keeps_asking)
            return 1039;
        Item item;
        // The index moves on after a delivered item and not at the end, so asking again after the
        // end gives the final code again. The three outputs are not touched in that case.
        if (!m_next(m_index, item))
            return m_final_code;
        ++m_index;
        start = item.start;
        end = item.end;
        type = item.type;
        return 0;
    }
    bool is_item_type_significant() const override { return m_significant; }
    bool are_items_contigute() const override { return m_contiguous; }

    void keep_asking() { m_keeps_asking = true; }

    std::vector<ZubDescStr> chunks;
    int ends_added = 0;

private:
    // Private, so that copies are made through clone() alone.
    ScriptedBreaker(const ScriptedBreaker& other) = default;

    Source m_next;
    bool m_contiguous;
    bool m_significant;
    int m_final_code;
    std::uint64_t m_index = 0;
    bool m_ended = false;
    bool m_keeps_asking = false;
};

// Contiguous items [sum of earlier lengths, + length) with the lengths given, the last one
// reaching `total`.
ZubSmartPtr<ZubTextBreaking::Algorithm>
contiguous_lengths(std::function<std::uint64_t(std::uint64_t)> length_of, std::uint64_t total)
{
    // The lambda must be copyable and is called as const, so the running position lives behind a
    // shared pointer. Clones share it too, and two of them must not be run in turns.
    auto position = std::make_shared<std::uint64_t>(0);
    return new ScriptedBreaker(
        [=](std::uint64_t k, ScriptedBreaker::Item& item)
        {
            // The items depend on a running sum and have to be asked for in order from 0. Starting
            // at 0 resets the sum, which lets the same breaker run a second time.
            if (k == 0)
                *position = 0;
            if (*position >= total)
                return false;
            item.start = *position;
            // The last item is cut at the total. In the foreign-cursor test the item of length 2 *
            // UNIT after 3001 one-unit items ends at 2 * UNIT and not 3001 units later.
            item.end = std::min(total, *position + length_of(k));
            *position = item.end;
            return true;
        },
        true, false);
}

// ---- Line tokens ---------------------------------------------------------------------

TEST(ZubTextArrayTest, DefaultLineTokens)
{
    struct Case
    {
        const char* text;
        Ranges expected;
    };
    // In the second text the CR LF at 1 and 2 ends the first line at 3, the lone CR at 4 ends the
    // second at 5, and the c without a line end is [5, 6).
    const Case cases[] = {
        {"a\nbb\n", {{0, 2}, {2, 5}, {5, 5}}},
        {"a\r\nb\rc", {{0, 3}, {3, 5}, {5, 6}}},
        {"", {{0, 0}}},
    };
    for (const Case& c : cases)
    {
        ZubTextArray array;
        ASSERT_EQ(array.set_text(utf8(c.text)).code(), 0) << c.text;
        EXPECT_EQ(tokens_of(array), c.expected) << c.text;
        EXPECT_FALSE(array.is_compressed());
        EXPECT_EQ(array.get_token_stride(), 1u);
        EXPECT_TRUE(array.are_tokens_contiguous());
        EXPECT_FALSE(array.are_types_significant());
        // No algorithm was set, so the array must have installed the line breaker by itself.
        ASSERT_NE(dynamic_cast<ZubTextBreaking::LineAlgorithm*>(array.get_algorithm().pointer()),
                  nullptr);
    }

    // One token per chunk, no algorithm run.
    auto lines = chunk_list({"a", "bb", ""});
    // The array borrows this list, so the list has to outlive it. It is declared first and
    // therefore destroyed last.
    std::unique_ptr<CombStorage<ZubDescStr>> list(new_storage(lines));
    ZubTextArray per_chunk;
    // The `true` makes each chunk a token: lengths 1, 2 and 0 give [0, 1), [1, 3) and the empty
    // [3, 3).
    ASSERT_EQ(per_chunk.set_lines(list.get(), true, ZubTextArray::borrow, 0).code(), 0);
    EXPECT_EQ(tokens_of(per_chunk), (Ranges{{0, 1}, {1, 3}, {3, 3}}));
    EXPECT_EQ(per_chunk.get_length(), 3u);

    // Chunks broken as one text: the CR LF split between them stays one line end.
    std::unique_ptr<CombStorage<ZubDescStr>> split(new_storage(chunk_list({"a\r", "\nb"})));
    ZubTextArray broken;
    ASSERT_EQ(broken.set_lines(split.get(), false, ZubTextArray::copy, 0).code(), 0);
    EXPECT_EQ(tokens_of(broken), (Ranges{{0, 3}, {3, 4}}));
    split.reset(); // copied: the array does not need the caller's list
    EXPECT_EQ(broken.get_chunk_count(), 2u);
    ZubDescStr text;
    broken.get_text(0, 4, text);
    EXPECT_EQ(bytes_of(text), "a\r\nb");
}

// Random texts against python3: lines split after CR LF, lone CR and LF, plus the empty
// last line; positions in UTF-8 bytes and in UTF-16 units, whole and in random chunks.
TEST(ZubTextArrayTest, LineTokensMatchPython)
{
    // The order must match `units` below, since one random index picks from both tables. Index 5
    // is the CR LF pair, which gets special treatment when the boundaries are noted.
    const char* pieces[] = {
        "a", "b", " ", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};
    // UTF-16LE units of each piece.
    const std::vector<std::vector<std::uint16_t>> units = {
        {'a'}, {'b'}, {' '}, {'\r'}, {'\n'}, {'\r', '\n'}, {0xE9}, {0x20AC}, {0xD834, 0xDD1E}};
    std::mt19937 random(8111);
    struct Sample
    {
        std::string utf8_text;
        std::vector<std::size_t> boundaries; // code-point boundaries in bytes
        std::vector<std::uint16_t> utf16;
    };
    // A sample may consist of no pieces at all, so empty texts are tested as well.
    std::vector<Sample> samples(300);
    for (Sample& sample : samples)
    {
        const int count = int(random() % 30);
        sample.boundaries.push_back(0);
        for (int i = 0; i < count; ++i)
        {
            const std::size_t p = random() % std::size(pieces);
            sample.utf8_text += pieces[p];
            sample.utf16.insert(sample.utf16.end(), units[p].begin(), units[p].end());
            // The extra boundary between CR and LF lets the random chunks cut there, which is the
            // hardest case for a breaker that reads chunk by chunk.
            if (p == 5) // CR LF: two code points
                sample.boundaries.push_back(sample.utf8_text.size() - 1);
            sample.boundaries.push_back(sample.utf8_text.size());
        }
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zub_text_array_" + std::to_string(getpid()) + ".bin"))
                                 .string();
    {
        std::ofstream file(path, std::ios::binary);
        // A zero byte separates the samples because no piece contains one. None follows the last
        // sample, or python3 would see one more, empty text.
        for (std::size_t i = 0; i < samples.size(); ++i)
            file << (i ? std::string(1, '\0') : std::string()) << samples[i].utf8_text;
    }
    // The pattern takes a line with its end, trying CR LF before the single characters, or an
    // unfinished rest at the end of the text. The script then adds the empty last line and prints
    // two lengths for each token, in UTF-8 bytes and in UTF-16 units.
    const std::string script =
        "import re,sys\n"
        "for t in open(sys.argv[1],'rb').read().split(b'\\0'):\n"
        "  toks=re.findall(rb'[^\\r\\n]*(?:\\r\\n|\\r|\\n)|[^\\r\\n]+\\Z',t)\n"
        "  if t==b'' or t.endswith((b'\\r',b'\\n')): toks.append(b'')\n"
        "  print(' '.join('%d,%d'%(len(x),len(x.decode('utf-8').encode('utf-16-le'))//2)"
        " for x in toks))\n";
    int status = -1;
    // The quoted EOF stops the shell from expanding anything inside the script, so its backslashes
    // and quotation marks arrive unchanged.
    const std::string output = vindle_test::run_command(
        "python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" " + path, &status);
    // Done before the check of the status, so that a failure does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(status, 0) << output;

    std::istringstream lines(output);
    for (const Sample& sample : samples)
    {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        Ranges expected_bytes;
        Ranges expected_units;
        std::uint64_t bytes = 0;
        std::uint64_t units16 = 0;
        std::istringstream fields(line);
        std::string field;
        // The printed lengths are summed into positions. For "a\né" the fields are "2,2" and
        // "2,1", giving byte ranges [0, 2), [2, 4) and unit ranges [0, 2), [2, 3).
        while (fields >> field)
        {
            const std::size_t comma = field.find(',');
            const std::uint64_t b = std::stoull(field.substr(0, comma));
            const std::uint64_t u = std::stoull(field.substr(comma + 1));
            expected_bytes.emplace_back(bytes, bytes + b);
            expected_units.emplace_back(units16, units16 + u);
            bytes += b;
            units16 += u;
        }

        ZubTextArray whole;
        ASSERT_EQ(whole.set_text(utf8(sample.utf8_text)).code(), 0);
        EXPECT_EQ(tokens_of(whole), expected_bytes) << sample.utf8_text;

        // The same text in random chunks cut at code points, empty chunks included.
        std::vector<ZubDescStr> chunks;
        const ZubDescStr text = utf8(sample.utf8_text);
        std::size_t from = 0;
        // The second condition gives an empty sample one empty chunk instead of an empty list.
        while (from < sample.utf8_text.size() || chunks.empty())
        {
            std::size_t to = from;
            // One time in four the chunk is empty, as `to` stays at `from`. Otherwise it ends at
            // one of the next four boundaries at most, so no code point is cut. `left` is 0 just
            // for the empty sample, where there is nothing to step over.
            if (random() % 4 != 0)
            {
                auto next =
                    std::upper_bound(sample.boundaries.begin(), sample.boundaries.end(), from);
                const std::size_t left = std::size_t(sample.boundaries.end() - next);
                to = left ? *(next + std::ptrdiff_t(random() % std::min<std::size_t>(left, 4)))
                          : from;
            }
            ZubDescStr piece;
            piece.assign_range(text, from, to);
            piece.set_encoding(ZubEnc::utf8);
            chunks.push_back(piece);
            from = to;
        }
        ZubTextArray chunked;
        ASSERT_EQ(chunked.set_lines(new_storage(chunks), false, ZubTextArray::adopt, 0).code(), 0);
        EXPECT_EQ(tokens_of(chunked), expected_bytes) << sample.utf8_text;

        ZubTextArray wide;
        // The constructor takes a size in bytes, hence the factor 2, while the positions compared
        // below count units of two bytes.
        ASSERT_EQ(
            wide.set_text(ZubDescStr(reinterpret_cast<const std::uint8_t*>(sample.utf16.data()),
                                     sample.utf16.size() * 2, ZubEnc::utf16_le))
                .code(),
            0);
        EXPECT_EQ(tokens_of(wide), expected_units) << sample.utf8_text;
        EXPECT_EQ(wide.get_length(), sample.utf16.size());
    }
}

// ---- Text of tokens, ranges and chunks -----------------------------------------------

TEST(ZubTextArrayTest, TokenTextsAndRanges)
{
    ZubTextArray array;
    ASSERT_EQ(array.set_text(utf8("a\nbb\n")).code(), 0);
    ZubTextArray::UsageCtxt cursor;
    ZubDescStr text;
    // Token 1 is "bb\n" at [2, 5). The 1 at the end skips one unit of the token, and the next call
    // adds a length of 2 to a start of 0.
    array.get_token_text(cursor, 1, text, 1);
    EXPECT_EQ(bytes_of(text), "b\n");
    array.get_token_text(cursor, 1, text, 0, 2);
    EXPECT_EQ(bytes_of(text), "bb");
    array.get_token_text(cursor, 0, text, 0, array.get_length()); // may run past the token
    EXPECT_EQ(bytes_of(text), "a\nbb\n");
    // An index equal to the token count is allowed and gives an empty text that still carries the
    // encoding of the array.
    array.get_token_text(cursor, array.get_token_count(), text);
    EXPECT_EQ(bytes_of(text), "");
    EXPECT_EQ(text.get_encoding(), ZubEnc::utf8);
    array.get_tokens_text(cursor, 1, 0, text);
    EXPECT_EQ(bytes_of(text), "");
    array.get_tokens_text(cursor, 0, 2, text);
    EXPECT_EQ(bytes_of(text), "a\nbb\n");
    array.get_tokens_text(cursor, 1, 100, text); // cut at the token count
    EXPECT_EQ(bytes_of(text), "bb\n");

    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // The last token is the empty line [5, 5), so the range from token 1 on is [2, 5).
    array.get_tokens_raw_range(cursor, 1, array.get_token_count(), start, end);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    array.get_tokens_raw_range(cursor, 0, 1, start, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
}

TEST(ZubTextArrayTest, TextAndChunksAcrossChunks)
{
    // Chunks "ab", "", "cde", "f": boundaries at 2 (twice), 5; length 6.
    const auto texts = chunk_list({"ab", "", "cde", "f"});
    std::unique_ptr<CombStorage<ZubDescStr>> list(new_storage(texts));
    ZubTextArray array;
    ASSERT_EQ(array.set_lines(list.get(), false, ZubTextArray::borrow, 0).code(), 0);
    EXPECT_EQ(array.get_length(), 6u);

    struct TextCase
    {
        std::uint64_t start, end;
        const char* expected;
    };
    // An end beyond the text is cut to its length, and a start beyond the text or after the end
    // gives an empty text instead of an error.
    const TextCase text_cases[] = {
        {0, 6, "abcdef"}, {1, 6, "bcdef"}, {1, 5, "bcde"}, {2, 4, "cd"},
        {4, 100, "ef"},   {6, 9, ""},      {3, 3, ""},     {5, 2, ""},
    };
    for (const TextCase& c : text_cases)
    {
        ZubDescStr text;
        array.get_text(c.start, c.end, text);
        EXPECT_EQ(bytes_of(text), c.expected) << c.start << ".." << c.end;
    }
    // A piece of one chunk shares the chunk's bytes.
    ZubDescStr piece;
    array.get_text(3, 5, piece);
    // Position 3 lies one unit into "cde", which begins at 2. Equal addresses prove that the piece
    // was not copied.
    EXPECT_EQ(piece.get_data(), texts[2].get_data() + 1);

    // `end_side` decides between two chunks that meet at a position: true takes the one that ends
    // there, false the one that starts there.
    struct ChunkCase
    {
        std::uint64_t position;
        bool end_side;
        std::uint32_t chunk;
        std::uint64_t offset;
    };
    // At 2 the end side answers chunk 0 with offset 2, and the start side passes over the empty
    // chunk 1 to chunk 2. At 0 nothing ends, so both sides answer chunk 0. Position 9 is past the
    // end: it stays in the last chunk, which begins at 5, with an offset of 4 that is not cut.
    const ChunkCase chunk_cases[] = {
        {0, false, 0, 0}, {0, true, 0, 0},  {1, false, 0, 1}, {2, true, 0, 2},  {2, false, 2, 0},
        {5, true, 2, 3},  {5, false, 3, 0}, {6, true, 3, 1},  {6, false, 3, 1}, {9, false, 3, 4},
    };
    for (const ChunkCase& c : chunk_cases)
    {
        std::uint32_t chunk = 99;
        std::uint64_t offset = 99;
        ASSERT_TRUE(array.find_chunk_at_position(c.position, chunk, offset, c.end_side));
        EXPECT_EQ(chunk, c.chunk) << c.position << (c.end_side ? " end side" : " start side");
        EXPECT_EQ(offset, c.offset) << c.position << (c.end_side ? " end side" : " start side");
    }
    // The fifth entry belongs to the index equal to the chunk count and is the length of the text.
    const std::uint64_t chunk_starts[] = {0, 2, 2, 5, 6};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(array.get_chunk_position(i), chunk_starts[i]) << i;

    // A base shifts chunk positions only; token positions still count from chunk 0.
    ZubTextArray based;
    // Both arrays borrow the same list, which neither of them may delete.
    ASSERT_EQ(based.set_lines(list.get(), false, ZubTextArray::borrow, 100).code(), 0);
    std::uint32_t chunk = 0;
    std::uint64_t offset = 0;
    // 103 less the base of 100 is 3, one unit into chunk 2.
    ASSERT_TRUE(based.find_chunk_at_position(103, chunk, offset, false));
    EXPECT_EQ(chunk, 2u);
    EXPECT_EQ(offset, 1u);
    EXPECT_EQ(based.get_chunk_position(0), 100u);
    EXPECT_EQ(based.get_chunk_position(3), 105u);
    EXPECT_EQ(tokens_of(based), (Ranges{{0, 6}}));

    ZubTextArray empty;
    // Without chunks there is no place to point to, so the lookup fails and the outputs are not
    // checked.
    EXPECT_FALSE(empty.find_chunk_at_position(0, chunk, offset, false));
}

TEST(ZubTextArrayTest, TextIteratorCrossesEmptyChunks)
{
    // UTF-8 chunks around empty ones: a, é, €, x, U+1D11E.
    const auto texts = chunk_list({"", "a\xC3\xA9", "", "",
                                   "\xE2\x82\xAC"
                                   "x",
                                   "", "\xF0\x9D\x84\x9E", ""});
    const std::vector<std::uint32_t> code_points = {'a', 0xE9, 0x20AC, 'x', 0x1D11E};
    // One entry more than there are code points: the last one is the end of the text. The steps
    // are the UTF-8 sizes 1, 2, 3, 1 and 4.
    const std::vector<std::uint64_t> positions = {0, 1, 3, 6, 7, 11};
    ZubTextArray array;
    ASSERT_EQ(array.set_lines(new_storage(texts), false, ZubTextArray::adopt, 0).code(), 0);

    struct Case
    {
        std::size_t first, last; // code points [first, last)
    };
    // The two cases with equal bounds start at their end as well, so neither loop may run for
    // them.
    for (const Case c : {Case{0, 5}, Case{1, 4}, Case{2, 3}, Case{3, 3}, Case{0, 0}, Case{4, 5}})
    {
        ZubTextArray::TextIterator it(array, positions[c.first], positions[c.last]);
        std::vector<std::uint32_t> forward;
        // At most five code points are expected; the guard turns an iterator that does not advance
        // into a failed comparison instead of an endless loop.
        for (int guard = 0; !it.is_end() && guard < 10; ++guard)
        {
            EXPECT_EQ(it.get_position(), positions[c.first + forward.size()]);
            // The postfix step must give the code point at the old position, which is the one
            // checked just above.
            forward.push_back(*it++);
        }
        EXPECT_EQ(forward, std::vector<std::uint32_t>(code_points.begin() + c.first,
                                                      code_points.begin() + c.last));
        EXPECT_EQ(it.get_position(), positions[c.last]);
        std::vector<std::uint32_t> backward;
        // The walk back starts where the walk forward stopped and steps before it reads, since the
        // end itself has no code point.
        for (int guard = 0; !it.is_start() && guard < 10; ++guard)
            backward.push_back(*--it);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << c.first << ".." << c.last;
    }

    // At the text's end the iterator stays; at its start too.
    ZubTextArray::TextIterator end(array, 11, 11);
    ++end;
    EXPECT_EQ(end.get_position(), 11u);
    ZubTextArray::TextIterator start(array, 0, 11);
    --start;
    EXPECT_EQ(start.get_position(), 0u);
    EXPECT_EQ(*start, std::uint32_t('a'));

    // UTF-16 chunks: positions in units (the surrogate pair takes two).
    const std::uint16_t first[] = {'a', 0xD834, 0xDD1E};
    const std::uint16_t second[] = {'b'};
    std::vector<ZubDescStr> wide = {
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(first), sizeof first, ZubEnc::utf16_le),
        ZubDescStr(ZubEnc::utf16_le),
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(second), sizeof second, ZubEnc::utf16_le)};
    ZubTextArray wide_array;
    ASSERT_EQ(wide_array.set_lines(new_storage(wide), false, ZubTextArray::adopt, 0).code(), 0);
    EXPECT_EQ(wide_array.get_length(), 4u);
    // Starts on the surrogate pair. After it the position is 3, the end of chunk 0, and the
    // iterator must already stand in chunk 2, past the empty one.
    ZubTextArray::TextIterator wit(wide_array, 1, 4);
    EXPECT_EQ(*wit++, 0x1D11Eu);
    EXPECT_EQ(wit.get_position(), 3u);
    EXPECT_EQ(wit.get_chunk_index(), 2u);
    EXPECT_EQ(*wit++, std::uint32_t('b'));
    EXPECT_TRUE(wit.is_end());
}

// ---- Large texts: plain and compressed modes -----------------------------------------

// A text of 0x1E00000 bytes of short lines (LF, CR LF and CR ends, some lines long enough
// for two- and three-byte lengths), shared by the tests of the compressed mode.
class ZubTextArrayLargeTest : public testing::Test
{
protected:
    // Runs once for the whole suite, because building the text and the array is costly. The tests
    // share the three objects and must not change them.
    static void SetUpTestSuite()
    {
        s_text = new std::string();
        s_text->reserve(2 * UNIT);
        std::mt19937 random(2111);
        static const char* ends[] = {"\n", "\r\n", "\r"};
        while (s_text->size() < 2 * UNIT)
        {
            // One random number decides the length, the letter and, from its higher bits, the line
            // end. Most lines have fewer than 24 letters; some have 100 to 399 and a few 9000 to
            // 11999.
            const std::uint32_t r = random();
            std::size_t length = r % 24;
            if (r % 97 == 0)
                length = 100 + r % 300;
            else if (r % 20011 == 0)
                length = 9000 + r % 3000;
            s_text->append(length, char('a' + r % 26));
            s_text->append(ends[(r >> 8) % 3]);
        }
        // Cuts the text to the exact size at which the stride becomes 2, even in the middle of a
        // line.
        s_text->resize(2 * UNIT);
        // The expected lines are taken from the finished text, not collected while appending. An
        // empty line ended by LF right after a CR end melts with it into one CR LF, and the cut
        // above may shorten the last line.
        s_lines = new Ranges(line_ranges(s_text->data(), s_text->size()));
        s_array = new ZubTextArray();
        ASSERT_EQ(s_array->set_text(utf8(*s_text)).code(), 0);
    }
    static void TearDownTestSuite()
    {
        delete s_array;
        delete s_lines;
        delete s_text;
    }

    static std::string* s_text;
    static Ranges* s_lines;
    static ZubTextArray* s_array;
};
std::string* ZubTextArrayLargeTest::s_text = nullptr;
Ranges* ZubTextArrayLargeTest::s_lines = nullptr;
ZubTextArray* ZubTextArrayLargeTest::s_array = nullptr;

TEST_F(ZubTextArrayLargeTest, StrideThresholdAndLastEnd)
{
    ASSERT_TRUE(s_array->is_compressed());
    EXPECT_EQ(s_array->get_token_stride(), 2u);
    EXPECT_EQ(s_array->get_chunk_stride(), 2u);

    const ZubDescStr whole = utf8(*s_text);
    // One unit below the threshold must still be plain, and the setup covers the threshold itself.
    // Both prefixes may end inside a line, so their lines are computed anew.
    for (std::uint64_t length : {UNIT, 2 * UNIT - 1})
    {
        ZubDescStr prefix;
        prefix.assign_left(whole, length);
        ZubTextArray plain;
        ASSERT_EQ(plain.set_text(prefix).code(), 0);
        EXPECT_FALSE(plain.is_compressed()) << length;
        EXPECT_EQ(plain.get_token_stride(), 1u);
        const Ranges expected = line_ranges(s_text->data(), length);
        ASSERT_EQ(tokens_of(plain), expected) << length;

        // Plain mode: the last end belongs to the last token, at its length.
        ZubTextArray::UsageCtxt cursor;
        std::uint32_t index = 0;
        std::uint64_t offset = 0;
        plain.find_token_at_position(cursor, length, index, &offset);
        EXPECT_EQ(index, expected.size() - 1);
        EXPECT_EQ(offset, expected.back().second - expected.back().first);
    }

    // Compressed mode: the last end answers the token count with offset 0.
    ZubTextArray::UsageCtxt cursor;
    std::uint32_t index = 0;
    // Starts at 99 so that the 0 expected below must have been written by the call.
    std::uint64_t offset = 99;
    s_array->find_token_at_position(cursor, 2 * UNIT, index, &offset);
    EXPECT_EQ(index, s_array->get_token_count());
    EXPECT_EQ(offset, 0u);
}

TEST_F(ZubTextArrayLargeTest, CompressedLookupsMatchLineBoundaries)
{
    const Ranges& lines = *s_lines;
    const std::uint32_t count = s_array->get_token_count();
    ASSERT_EQ(count, lines.size());
    ASSERT_EQ(tokens_of(*s_array), lines); // in order through one cursor

    ZubTextArray::UsageCtxt cursor;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t type = 0;
    // The decrement sits in the condition, so the body sees count - 1 down to 0 and the unsigned
    // index does not wrap. Going backwards, each token lies before the cursor, which therefore
    // cannot be used as a starting point.
    for (std::uint32_t k = count; k-- > 0;)
    {
        s_array->get_token_raw_positions(cursor, k, start, end, type);
        ASSERT_EQ(Range(start, end), lines[k]) << "reverse " << k;
    }
    std::mt19937 random(5027);
    for (int i = 0; i < 200000; ++i)
    {
        const std::uint32_t k = random() % count;
        s_array->get_token_raw_positions(cursor, k, start, end, type);
        ASSERT_EQ(Range(start, end), lines[k]) << "random " << k;
        ASSERT_EQ(type, 0);
    }

    // Positions: random ones through one cursor, then every position of a stretch in order.
    auto expected_token = [&](std::uint64_t position)
    {
        // Finds the first line that starts after the position; the line before it holds the
        // position.
        auto it = std::upper_bound(lines.begin(), lines.end(), position,
                                   [](std::uint64_t p, const Range& r) { return p < r.first; });
        return std::uint32_t(it - lines.begin() - 1);
    };
    std::uint32_t index = 0;
    std::uint64_t offset = 0;
    for (int i = 0; i < 200000; ++i)
    {
        // Leaves out the last end itself, for which a compressed array answers the token count and
        // not the last token.
        const std::uint64_t position = random() % (2 * UNIT);
        s_array->find_token_at_position(cursor, position, index, &offset);
        const std::uint32_t k = expected_token(position);
        ASSERT_EQ(index, k) << position;
        ASSERT_EQ(offset, position - lines[k].first) << position;
    }
    // A cursor of its own, so that the walk starts fresh at UNIT, in the middle of the text, and
    // from then on moves by one unit at a time.
    ZubTextArray::UsageCtxt walker;
    for (std::uint64_t position = UNIT; position < UNIT + 100000; ++position)
    {
        s_array->find_token_at_position(walker, position, index, &offset);
        ASSERT_EQ(index, expected_token(position)) << position;
    }

    // Texts of tokens and ranges.
    for (int i = 0; i < 1000; ++i)
    {
        const std::uint32_t k = random() % count;
        ZubDescStr text;
        s_array->get_token_text(cursor, k, text);
        ASSERT_EQ(bytes_of(text), s_text->substr(lines[k].first, lines[k].second - lines[k].first));
        // Zero to four tokens, cut at the end of the array. A run of 0 must give an empty text, so
        // its end is set to the start of token k; lines[k + run - 1] would be the wrong line.
        const std::uint32_t run = std::min<std::uint32_t>(count - k, random() % 5);
        s_array->get_tokens_text(cursor, k, run, text);
        const std::uint64_t run_end = run ? lines[k + run - 1].second : lines[k].first;
        ASSERT_EQ(bytes_of(text), s_text->substr(lines[k].first, run_end - lines[k].first));
    }
}

// The same text in random chunks (empty ones included): the chunk index keeps every
// second chunk start; chunk lookups, chunk positions, texts and tokens agree with the
// text.
TEST_F(ZubTextArrayLargeTest, CompressedChunks)
{
    const ZubDescStr whole = utf8(*s_text);
    std::mt19937 random(1003);
    std::vector<std::uint64_t> starts; // chunk starts, then the length
    auto* chunks = new CombStorage<ZubDescStr>(10, 0, 0);
    for (std::uint64_t position = 0; position < s_text->size();)
    {
        // About a third of the chunks are empty and the others have up to 599 bytes. The loop ends
        // when the text is used up, so the last chunk is not empty.
        const std::uint64_t length = std::min<std::uint64_t>(
            s_text->size() - position, random() % 3 == 0 ? 0 : random() % 600);
        ZubDescStr piece;
        piece.assign_range(whole, position, position + length);
        piece.set_encoding(ZubEnc::utf8);
        chunks->push(piece);
        // An empty chunk repeats the start of the one after it, so this list is sorted but holds
        // duplicates.
        starts.push_back(position);
        position += length;
    }
    starts.push_back(s_text->size());
    ZubTextArray array;
    ASSERT_EQ(array.set_lines(chunks, false, ZubTextArray::adopt, 0).code(), 0);
    ASSERT_EQ(array.get_chunk_stride(), 2u);
    ASSERT_EQ(tokens_of(array), *s_lines);

    const std::uint32_t n = array.get_chunk_count();
    for (int i = 0; i < 100000; ++i)
    {
        const std::uint64_t position = random() % (s_text->size() + 1);
        const bool end_side = random() % 2;
        std::uint32_t expected = 0;
        // Positions at the end of the text belong to the last chunk on either side. Otherwise the
        // end side takes the last chunk that starts before the position, and the start side the
        // last one that starts at or before it, which is how empty chunks are passed over. The
        // final entry of `starts` is the text length and no chunk, so both searches leave it out.
        // The end side at 0 keeps the initial 0.
        if (position >= s_text->size())
            expected = n - 1;
        else if (end_side && position > 0)
            expected = std::uint32_t(std::lower_bound(starts.begin(), starts.end() - 1, position) -
                                     starts.begin() - 1);
        else if (!end_side)
            expected = std::uint32_t(std::upper_bound(starts.begin(), starts.end() - 1, position) -
                                     starts.begin() - 1);
        std::uint32_t chunk = 0;
        std::uint64_t offset = 0;
        ASSERT_TRUE(array.find_chunk_at_position(position, chunk, offset, end_side));
        ASSERT_EQ(chunk, expected) << position << " " << end_side;
        ASSERT_EQ(offset, position - starts[expected]) << position;

        // Includes n itself, for which the answer is the length of the text.
        const std::uint32_t k = random() % (n + 1);
        ASSERT_EQ(array.get_chunk_position(k), starts[k]) << k;

        if (i % 100 == 0)
        {
            const std::uint64_t first = random() % s_text->size();
            // The end may lie beyond the text, where get_text and substr both stop at the last
            // unit.
            const std::uint64_t last = first + random() % 3000;
            ZubDescStr text;
            array.get_text(first, last, text);
            ASSERT_EQ(bytes_of(text), s_text->substr(first, last - first));
        }
    }
}

// A cursor from another array reads past the end of this array's stream.
TEST(ZubTextArrayTest, ForeignCursorRaises1003)
{
    const ZubDescStr text = filled_text(std::uint32_t(2 * UNIT), 'x');
    // Source: tokens of 8200 units (three-byte lengths).
    ZubTextArray source;
    source.set_algorithm(contiguous_lengths([](std::uint64_t) { return 8200; }, 2 * UNIT));
    ASSERT_EQ(source.set_text(text).code(), 0);
    // Target: 3001 one-unit tokens and a long last one: its stream is about 3006 bytes.
    ZubTextArray target;
    target.set_algorithm(
        contiguous_lengths([](std::uint64_t k) { return k < 3001 ? 1 : 2 * UNIT; }, 2 * UNIT));
    ASSERT_EQ(target.set_text(text).code(), 0);
    ASSERT_TRUE(source.is_compressed());
    ASSERT_TRUE(target.is_compressed());
    ASSERT_EQ(target.get_token_count(), 3002u);

    ZubTextArray::UsageCtxt cursor;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t type = 0;
    // Leaves the cursor at token 3001 of the source, about 9000 bytes into a stream of three-byte
    // lengths.
    source.get_token_raw_positions(cursor, 3001, start, end, type);
    ASSERT_EQ(start, 3001u * 8200);
    std::string message;
    // The cursor stands at the very token asked for, so the target continues from it instead of
    // from a checkpoint. The stored offset is far beyond the roughly 3006 bytes of the target, and
    // the read must raise an error instead of running on.
    EXPECT_EQ(code_thrown_by([&]
                             { target.get_token_raw_positions(cursor, 3001, start, end, type); },
                             &message),
              1003);
    EXPECT_EQ(message, "trying to read past the end of tokens raw positions array");
}

// Values of two and three bytes that straddle the 16 384-byte blocks of the stream.
TEST(ZubTextArrayTest, CompressedValuesStraddleBlockEdges)
{
    // With N = 2 and contiguous tokens each token stores exactly its length: 16 383
    // one-byte lengths put the next length at offset 16 383.
    auto length_of = [](std::uint64_t k) -> std::uint64_t
    {
        if (k < 16383)
            return 1 + k % 60;
        if (k == 16383)
            return 100; // two bytes: 16 383 and 16 384
        if (k < 16383 + 16382)
            return 5;
        // Tokens 16 384 to 32 764 take one byte each at offsets 16 385 to 32 765. This length
        // therefore starts at 32 766 and its third byte falls into the next block, which begins at
        // 32 768.
        if (k == 16383 + 16382)
            return 10000; // three bytes: 32 766 .. 32 768
        return 1000;
    };
    ZubTextArray array;
    const std::uint64_t total = 2 * UNIT;
    array.set_algorithm(contiguous_lengths(length_of, total));
    ASSERT_EQ(array.set_text(filled_text(std::uint32_t(total), 'x')).code(), 0);
    ASSERT_TRUE(array.is_compressed());
    ASSERT_EQ(array.get_token_stride(), 2u);

    Ranges expected;
    for (std::uint64_t k = 0, position = 0; position < total; ++k)
    {
        const std::uint64_t end = std::min(total, position + length_of(k));
        expected.emplace_back(position, end);
        position = end;
    }
    ASSERT_EQ(tokens_of(array), expected);
    // The two tokens whose lengths cross a block edge, each with the token after it: a wrong
    // number of bytes read for the first would show in the second.
    for (std::uint32_t k : {16383u, 16384u, 16383u + 16382u, 16383u + 16383u})
    {
        ZubTextArray::UsageCtxt cursor; // fresh: decoded from the checkpoint
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        array.get_token_raw_positions(cursor, k, start, end, type);
        EXPECT_EQ(Range(start, end), expected[k]) << k;
        std::uint32_t index = 0;
        // The last unit of a token must still lead back to it and not to the next one.
        array.find_token_at_position(cursor, end - 1, index);
        EXPECT_EQ(index, k);
    }
}

// Tokens with gaps and significant types, in both modes: starts, ends and types come
// back, and a position in a gap belongs to the token before it.
TEST(ZubTextArrayTest, GappedTypedTokensInBothModes)
{
    // 5000 units stay plain and 2 * UNIT units are compressed, so the same checks run on both
    // kinds of storage.
    for (std::uint64_t total : {std::uint64_t(5000), 2 * UNIT})
    {
        SCOPED_TRACE(total);
        // Item k: a gap of k % 3 units (large now and then), then k % 70 units.
        std::vector<ScriptedBreaker::Item> items;
        std::mt19937 random(4890);
        for (std::uint64_t position = 0;;)
        {
            const std::uint64_t k = items.size();
            std::uint64_t gap = k % 3;
            // A large gap needs a longer stored value than the usual 0 to 2 units.
            if (random() % 50 == 0)
                gap = 70 + random() % 9000;
            const std::uint64_t start = position + gap;
            const std::uint64_t end = start + k % 70;
            // Stops before an item that would pass the end, so a stretch after the last token may
            // belong to no token.
            if (end > total)
                break;
            items.push_back({start, end, std::uint8_t(k % 8)});
            position = end;
        }
        ZubTextArray array;
        array.set_algorithm(ScriptedBreaker::of(items, false, true));
        ASSERT_EQ(array.set_text(filled_text(std::uint32_t(total), 'x')).code(), 0);
        EXPECT_EQ(array.is_compressed(), total == 2 * UNIT);
        ASSERT_EQ(array.get_token_count(), items.size());

        ZubTextArray::UsageCtxt cursor;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (std::uint32_t i = 0; i < items.size(); ++i)
            {
                // The first pass goes in order, which suits a reused cursor; the second jumps
                // about.
                const std::uint32_t k = pass == 0 ? i : std::uint32_t(random() % items.size());
                array.get_token_raw_positions(cursor, k, start, end, type);
                ASSERT_EQ(start, items[k].start) << k;
                ASSERT_EQ(end, items[k].end) << k;
                ASSERT_EQ(type, items[k].type) << k;
            }
        }
        for (int i = 0; i < 20000; ++i)
        {
            // Stays below the end of the last token, so the token expected by the search is not in
            // doubt.
            const std::uint64_t position = random() % array.get_last_end();
            // The last item that starts at or before the position, whether the position is inside
            // it or in the gap after it. Every seventieth item is empty and may share its start
            // with the next one; the later of the two is then expected.
            auto it = std::upper_bound(items.begin(), items.end(), position,
                                       [](std::uint64_t p, const ScriptedBreaker::Item& item)
                                       { return p < item.start; });
            const std::uint32_t k = std::uint32_t(it - items.begin() - 1);
            std::uint32_t index = 0;
            std::uint64_t offset = 0;
            array.find_token_at_position(cursor, position, index, &offset);
            ASSERT_EQ(index, k) << position;
            ASSERT_EQ(offset, position - items[k].start) << position;
        }
    }
}

// With N = 4: cursor reuse exactly when it stands in the token's group at or before it.
// A cursor whose start is shifted shows which lookups walked from it.
TEST(ZubTextArrayTest, CursorReuseFollowsTheGroupRule)
{
    const std::uint64_t total = 4 * UNIT;
    auto length_of = [](std::uint64_t k) -> std::uint64_t { return 1 + (k * 37) % 200; };
    ZubTextArray array;
    array.set_algorithm(contiguous_lengths(length_of, total));
    ASSERT_EQ(array.set_text(filled_text(std::uint32_t(total), 'x')).code(), 0);
    ASSERT_EQ(array.get_token_stride(), 4u);
    ASSERT_EQ(array.get_chunk_stride(), 4u);
    // The starts of tokens 0 to 12, enough for the lookups below. The first entry is 0 and each
    // length adds one.
    std::vector<std::uint64_t> starts = {0};
    for (std::uint64_t k = 0; k < 12; ++k)
        starts.push_back(starts.back() + length_of(k));

    // Far larger than the starts involved: twelve tokens of at most 200 units end at or before
    // 2400. A shifted result can therefore not be taken for a true one.
    constexpr std::uint32_t SHIFT = 100000;
    ZubTextArray::UsageCtxt cursor;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t type = 0;
    array.get_token_raw_positions(cursor, 5, start, end, type);
    EXPECT_EQ(start, starts[5]);
    EXPECT_EQ(end, starts[6]);
    // 6 and 7 in order: one step from the cursor each.
    for (std::uint32_t k : {6u, 7u})
    {
        // Makes the cursor's start wrong on purpose. A lookup that walks from the cursor carries
        // the shift into its result; one that begins at a checkpoint does not.
        cursor.start += SHIFT;
        array.get_token_raw_positions(cursor, k, start, end, type);
        EXPECT_EQ(cursor.token_index, k);
        EXPECT_EQ(start, starts[k] + SHIFT) << k;
        // The lookup moved the cursor to token k with the shift still in its start, so the shift
        // is taken out again before the next round.
        cursor.start -= SHIFT;
    }
    // 2 after 7: back to checkpoint 0.
    cursor.start += SHIFT;
    // With a stride of 4, token 2 is in the group 0 to 3 and the cursor in 4 to 7, so the shifted
    // start must not appear.
    array.get_token_raw_positions(cursor, 2, start, end, type);
    EXPECT_EQ(start, starts[2]);
    EXPECT_EQ(cursor.token_index, 2u);
    // 3 after 2 walks from the cursor; 8 after 2 starts from checkpoint 2.
    ZubTextArray::UsageCtxt at_two = cursor;
    cursor.start += SHIFT;
    array.get_token_raw_positions(cursor, 3, start, end, type);
    EXPECT_EQ(start, starts[3] + SHIFT);
    cursor = at_two;
    cursor.start += SHIFT;
    // Token 8 opens the group 8 to 11, so the lookup begins at checkpoint 8 / 4 = 2 although the
    // cursor stands before the token.
    array.get_token_raw_positions(cursor, 8, start, end, type);
    EXPECT_EQ(start, starts[8]);
    EXPECT_EQ(end, starts[9]);
}

// ---- Rebuilding, moving, failures ----------------------------------------------------

TEST(ZubTextArrayTest, MoveFromBetweenStrides)
{
    const std::uint64_t total = 2 * UNIT;
    ZubTextArray big;
    // Token lengths run from 1 to 90, and the total puts this array in compressed mode, while the
    // other one is plain.
    big.set_algorithm(contiguous_lengths([](std::uint64_t k) { return 1 + k % 90; }, total));
    ASSERT_EQ(big.set_text(filled_text(std::uint32_t(total), 'x')).code(), 0);
    const Ranges big_tokens = tokens_of(big);
    ZubTextArray small;
    ASSERT_EQ(small.set_text(utf8("a\nbb\n")).code(), 0);

    // The plain target has to take over the stride and the storage form along with the tokens. The
    // source ends up without tokens, chunks or algorithm.
    small.move_from(big);
    EXPECT_TRUE(small.is_compressed());
    EXPECT_EQ(small.get_token_stride(), 2u);
    EXPECT_EQ(tokens_of(small), big_tokens);
    EXPECT_EQ(small.get_length(), total);
    EXPECT_EQ(big.get_token_count(), 0u);
    EXPECT_EQ(big.get_length(), 0u);
    EXPECT_EQ(big.get_chunk_count(), 0u);
    EXPECT_FALSE(big.get_algorithm());
    EXPECT_EQ(big.get_token_stride(), 4u);

    // The emptied source is reusable, and moves back the other way.
    ASSERT_EQ(big.set_text(utf8("x\ny")).code(), 0);
    EXPECT_EQ(tokens_of(big), (Ranges{{0, 2}, {2, 3}}));
    // The other direction: a compressed array receives a plain one and must drop its compressed
    // positions.
    small.move_from(big);
    EXPECT_FALSE(small.is_compressed());
    EXPECT_EQ(tokens_of(small), (Ranges{{0, 2}, {2, 3}}));
    ZubDescStr text;
    small.get_text(0, 3, text);
    EXPECT_EQ(bytes_of(text), "x\ny");
    // Moving an array into itself must leave it whole and not empty it as a source.
    small.move_from(small);
    EXPECT_EQ(small.get_token_count(), 2u);
}

TEST(ZubTextArrayTest, AddChunkAndRebreak)
{
    ZubTextArray array;
    array.set_algorithm(ScriptedBreaker::of({{0, 1, 3}}, true, true));
    ASSERT_EQ(array.set_text(utf8("a")).code(), 0);
    ASSERT_EQ(array.get_token_count(), 1u);

    // Chunks installed: the array is cleared first, algorithm included.
    ASSERT_EQ(array.add_chunk(utf8("one\r")).code(), 0);
    EXPECT_FALSE(array.get_algorithm());
    EXPECT_EQ(array.get_token_count(), 0u);
    EXPECT_EQ(array.get_chunk_count(), 0u);
    ASSERT_EQ(array.add_chunk(utf8("\ntwo")).code(), 0);
    ASSERT_EQ(array.add_chunk(utf8("\n")).code(), 0);
    // The three pieces form "one\r\ntwo\n". The CR LF split between the first two stays one line
    // end, so the lines are [0, 5), [5, 9) and the empty [9, 9).
    ASSERT_EQ(array.rebreak().code(), 0);
    EXPECT_EQ(tokens_of(array), (Ranges{{0, 5}, {5, 9}, {9, 9}}));
    EXPECT_EQ(array.get_chunk_count(), 3u);
    ASSERT_EQ(array.rebreak().code(), 0); // the owned list stays the array's
    EXPECT_EQ(tokens_of(array), (Ranges{{0, 5}, {5, 9}, {9, 9}}));
    ZubTextArray::UsageCtxt cursor;
    ZubDescStr text;
    array.get_token_text(cursor, 1, text);
    EXPECT_EQ(bytes_of(text), "two\n");

    // A new chunk after the rebreak starts over.
    ASSERT_EQ(array.add_chunk(utf8("z")).code(), 0);
    ASSERT_EQ(array.rebreak().code(), 0);
    EXPECT_EQ(tokens_of(array), (Ranges{{0, 1}}));
}

TEST(ZubTextArrayTest, SetFromRange)
{
    const auto texts = chunk_list({"ab\nc", "", "d\ne", "f\n"});
    ZubTextArray source;
    ASSERT_EQ(source.set_lines(new_storage(texts), false, ZubTextArray::adopt, 0).code(), 0);

    struct Case
    {
        std::uint64_t start, end;
        const char* text;
        Ranges tokens;
    };
    // The source reads "ab\ncd\nef\n", 9 units in all. Token positions count from the start of the
    // range: 1 to 5 is "b\ncd" with lines [0, 2) and [2, 4). An end of 50 is cut at 9, and a start
    // after the end gives the one empty line of an empty text.
    const Case cases[] = {
        {0, 9, "ab\ncd\nef\n", {{0, 3}, {3, 6}, {6, 9}, {9, 9}}},
        {1, 5, "b\ncd", {{0, 2}, {2, 4}}},
        {4, 50, "d\nef\n", {{0, 2}, {2, 5}, {5, 5}}},
        {5, 5, "", {{0, 0}}},
        {7, 3, "", {{0, 0}}},
    };
    for (const Case& c : cases)
    {
        ZubTextArray part;
        ASSERT_EQ(part.set_from_range(source, c.start, c.end, 0).code(), 0);
        ZubDescStr text;
        part.get_text(0, ZUB_STR_END, text);
        EXPECT_EQ(bytes_of(text), c.text) << c.start << ".." << c.end;
        EXPECT_EQ(tokens_of(part), c.tokens) << c.start << ".." << c.end;
    }

    // The array's own algorithm breaks the range; a range of the array itself works.
    ZubTextArray whole;
    whole.set_algorithm(ScriptedBreaker::of({{0, 2, 1}, {2, 4, 2}}, true, true));
    ASSERT_EQ(whole.set_lines(new_storage(texts), false, ZubTextArray::adopt, 0).code(), 0);
    // Source and target are the same array, so the pieces of the range must be taken before the
    // old chunks are given up.
    ASSERT_EQ(whole.set_from_range(whole, 2, 6, 0).code(), 0);
    ZubDescStr text;
    whole.get_text(0, 10, text);
    EXPECT_EQ(bytes_of(text), "\ncd\n");
    EXPECT_EQ(tokens_of(whole), (Ranges{{0, 2}, {2, 4}}));
    // The cast is valid because the array kept the algorithm it was given. Its list shows the last
    // run alone, as reset() empties it.
    auto* breaker = static_cast<ScriptedBreaker*>(whole.get_algorithm().pointer());
    EXPECT_EQ(breaker->chunks.size(), 2u); // "\nc" and "d\n"
}

TEST(ZubTextArrayTest, BreakerFailures)
{
    // Two items, then 1090: the code is returned and the two tokens stay.
    ZubTextArray array;
    array.set_algorithm(ScriptedBreaker::of({{0, 1, 0}, {1, 3, 0}}, true, false, 1090));
    // The text has 4 units and the tokens end at 3: a failing breaker does not cost the tokens it
    // has already delivered.
    EXPECT_EQ(array.set_text(utf8("abcd")).code(), 1090);
    EXPECT_EQ(tokens_of(array), (Ranges{{0, 1}, {1, 3}}));

    // Every chunk is fed in order, then the end, once.
    auto* breaker = new ScriptedBreaker([](std::uint64_t, ScriptedBreaker::Item&) { return false; },
                                        true, false);
    ZubTextArray fed;
    fed.set_algorithm(breaker);
    ASSERT_EQ(fed.set_lines(new_storage(chunk_list({"a", "", "b"})), false, ZubTextArray::adopt, 0)
                  .code(),
              0);
    ASSERT_EQ(breaker->chunks.size(), 3u);
    EXPECT_EQ(bytes_of(breaker->chunks[2]), "b");
    EXPECT_EQ(breaker->ends_added, 1);

    // A breaker that wants text after the end fails instead of looping.
    breaker->keep_asking();
    ZubError::clear_thread_description();
    // After the end was announced, 1039 can no longer be satisfied by another chunk, so the array
    // has to report an error.
    EXPECT_EQ(fed.rebreak().code(), 1003);
}

// 17 copies of one 256 MiB text (shared bytes, never touched) pass 2^32 units.
TEST(ZubTextArrayTest, RefusesTextsOf4GiUnits)
{
    // 2^28 bytes. Seventeen of them make 4 563 402 752 units, above 2^32 = 4 294 967 296, while
    // the memory is allocated once.
    constexpr std::uint32_t SIZE = 1u << 28;
    ZubDescStr big(ZubEnc::windows_1252);
    ASSERT_TRUE(big.adopt(new std::uint8_t[SIZE], SIZE, SIZE));
    auto* copies = new CombStorage<ZubDescStr>();
    for (int i = 0; i < 17; ++i)
        copies->push(big);
    // Owns the list until the end of the test; `copies` stays in use as a plain pointer to it.
    std::unique_ptr<CombStorage<ZubDescStr>> borrowed(copies);

    ZubTextArray array;
    ASSERT_EQ(array.set_text(utf8("a\nb")).code(), 0);
    // Leaves a detail text on the thread. The refusal below reports its own code and must not
    // carry this older text along.
    ZubError(1090, "stale detail");
    EXPECT_EQ(array.set_lines(copies, false, ZubTextArray::borrow, 0).code(), 1005);
    EXPECT_EQ(bytes_of(ZubError::get_thread_description().message), "");
    // The tokens and the chunk of "a\nb" are gone too: a refused call leaves an empty array and
    // not the former content.
    EXPECT_EQ(array.get_token_count(), 0u);
    EXPECT_EQ(array.get_chunk_count(), 0u);
    EXPECT_EQ(array.get_length(), 0u);

    // Adopted, the refused list is deleted; through add_chunk and rebreak likewise.
    auto* adopted = new CombStorage<ZubDescStr>();
    // A list of its own is needed here because the array deletes what it adopts, and `copies`
    // already has an owner.
    adopted->copy(*copies);
    EXPECT_EQ(array.set_lines(adopted, true, ZubTextArray::adopt, 0).code(), 1005);
    // Each chunk is accepted when it is added; the total is checked when rebreak() installs them.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(array.add_chunk(big).code(), 0);
    EXPECT_EQ(array.rebreak().code(), 1005);
    EXPECT_EQ(array.get_chunk_count(), 0u);
    EXPECT_EQ(array.get_token_count(), 0u);

    // Sixteen copies make exactly 2^32 units: one too many.
    copies->set_nb_elem(16);
    EXPECT_EQ(array.set_lines(copies, true, ZubTextArray::borrow, 0).code(), 1005);
}

} // namespace
