// The chunked token reader over arbitrary text: read from one block and read from blocks of
// a few characters, it must give the same tokens, pieces and scan points, and count the same
// line ends in each token.
//
// Input: byte 0 picks the encoding (UTF-8, UTF-16LE, Windows-1252), byte 1 the block size in
// characters (1 + value % 8), byte 2 the token limit (0: none, else 1 + value % 8); the rest
// is the text, cut to whole code units.
#include "Zub/zublib/diff/ZubTokenReader.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
// Identifiers (1), blanks (2), line ends (3), strings (4); see the reader's tests.
const std::int8_t k_tokens[] = {
    1,  -1, 2,  -5, 3,  4,  -1, -1, 1,  1,  -1, -1, -1, -1, -1, 1, -1, -1, 2, -1,
    -1, -1, -1, 2,  -1, -1, -1, -5, -1, -1, -1, 3,  4,  4,  4,  4, 4,  -6, 4, -1,
};

std::array<std::uint8_t, 256> make_classes()
{
    std::array<std::uint8_t, 256> map;
    map.fill(6);
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = map[c - 'a' + 'A'] = 0;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 1;
    map[' '] = 2;
    map['\n'] = 3;
    map['\r'] = 4;
    map['"'] = 5;
    map[128] = 0;
    return map;
}
const std::array<std::uint8_t, 256> k_classes = make_classes();
const std::int8_t* const k_matrices[] = {k_tokens};
const std::uint8_t* const k_class_maps[] = {k_classes.data()};
const int k_columns[] = {8};
const SLexerTableSet k_lexer = {k_matrices, k_class_maps, k_columns, 0, 1, 0, nullptr};

// Serves a text in blocks of a few characters each, cut where the text's iterator steps.
class CharBlockEnumerator : public ZubTextEnumerator
{
public:
    CharBlockEnumerator(const ZubDescStr& text, const std::vector<std::uint64_t>& starts,
                        std::size_t per_block)
        : m_text(text)
    {
        for (std::size_t i = 0; i < starts.size(); i += per_block)
            m_edges.push_back(starts[i]);
        m_edges.push_back(text.is_empty() ? 0 : text.get_length());
    }
    bool is_aligning() const override { return true; }
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        block = ZubDescStr(m_text.get_encoding());
        offset = 0;
        auto next = std::upper_bound(m_edges.begin(), m_edges.end(), position);
        if (next == m_edges.begin() || next == m_edges.end())
            return;
        const std::uint64_t start = *(next - 1);
        block.assign_range(m_text, start, *next);
        block.set_encoding(m_text.get_encoding());
        offset = static_cast<std::uint32_t>(position - start);
    }
    std::uint64_t get_length() override { return m_text.is_empty() ? 0 : m_text.get_length(); }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

private:
    ZubDescStr m_text;
    std::vector<std::uint64_t> m_edges;
};

struct Token
{
    int result;
    int id;
    std::string text;
    std::uint64_t position;
    int line_ends;
    std::uint64_t last_line;
    bool operator==(const Token& o) const
    {
        return result == o.result && id == o.id && text == o.text && position == o.position &&
               line_ends == o.line_ends && last_line == o.last_line;
    }
};

std::vector<Token> scan(const ZubSmartPtr<ZubTextEnumerator>& source,
                        const std::vector<std::uint64_t>& starts, std::uint64_t length, int limit)
{
    ZubTokenReader reader;
    reader.scanner.init(k_lexer, nullptr, nullptr, 0x7F);
    reader.set_source(source);
    reader.set_position(0);
    std::vector<Token> tokens;
    for (std::size_t guard = 0; guard <= length + 2; ++guard)
    {
        Token token{0, -1, std::string(), 0, 0, 0};
        token.result = reader.scan_token(token.id, limit);
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < reader.get_pieces().nb_elem(); ++i)
        {
            const ZubDescStr& piece = reader.get_pieces()[i];
            token.text.append(reinterpret_cast<const char*>(piece.get_data()),
                              piece.get_byte_length());
            total += piece.get_length();
        }
        vindle_fuzz::check(total == reader.total_length(), "total_length adds the pieces");
        token.position = reader.get_position();
        token.line_ends = reader.count_line_ends(token.last_line);
        tokens.push_back(token);
        if (token.result == 2)
            return tokens;
        if (token.text.empty())
        {
            // Nothing matched here: skip one character, as a lexer does.
            auto next = std::upper_bound(starts.begin(), starts.end(), token.position);
            reader.set_position(next == starts.end() ? length : *next);
        }
    }
    vindle_fuzz::check(false, "every scan makes progress");
    return tokens;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, 1252};
    const EEncoding encoding = encodings[input.pick(3)];
    const std::size_t per_block = 1 + input.pick(8);
    const std::uint8_t limit_byte = input.byte();
    const int limit = limit_byte == 0 ? -1 : 1 + limit_byte % 8;
    const std::string_view rest = input.rest();
    const std::uint32_t unit = encoding == ZubEnc::utf16_le ? 2 : 1;
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(rest.data()),
                          rest.size() / unit * unit, encoding);
    const std::uint64_t length = text.is_empty() ? 0 : text.get_length();

    // Character starts as the checked step gives them (a malformed character is one unit).
    std::vector<std::uint64_t> starts;
    const std::uint32_t bytes = static_cast<std::uint32_t>(text.get_byte_length());
    if (bytes != 0)
        for (std::uint32_t at = 0; at < bytes;
             at += text.get_table()->iterator->inc_within(text.get_data() + at, bytes - at))
            starts.push_back(at / unit);

    const std::vector<Token> whole = scan(
        ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(text)), starts, length, limit);
    const std::vector<Token> blocks =
        scan(ZubSmartPtr<ZubTextEnumerator>(new CharBlockEnumerator(text, starts, per_block)),
             starts, length, limit);
    vindle_fuzz::check(whole == blocks, "one block and small blocks give the same tokens");
    return 0;
}
