// The styled line buffer against a plain model (one style per byte, lines cut at LF, CR and
// CR LF): insertions into an empty and a filled buffer, style bits over ranges that start,
// end and cover whole style pages, and lexers over texts long enough for many pages.
#include "pallwick/vindle/src/textdocument/ZPStyledLineBuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
struct Model
{
    std::string text;
    std::vector<std::uint16_t> styles;

    void insert(std::size_t position, const std::string& bytes)
    {
        position = std::min(position, text.size());
        text.insert(position, bytes);
        styles.insert(styles.begin() + std::ptrdiff_t(position), bytes.size(), 0);
    }
    void set(std::size_t start, std::size_t end, std::uint16_t value, std::uint16_t mask)
    {
        for (std::size_t i = start; i < std::min(end, styles.size()); ++i)
            styles[i] = std::uint16_t((styles[i] & ~mask) | (value & mask));
    }
    std::vector<std::size_t> line_starts() const
    {
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (text[i] == '\n' || text[i] == '\r')
                starts.push_back(i + 1);
        }
        return starts;
    }
};

void expect_same(const ZPStyledLineBuffer& buffer, const Model& model)
{
    ASSERT_EQ(model.text, buffer.text());
    for (std::size_t i = 0; i <= model.text.size() + 2; ++i)
        ASSERT_EQ(i < model.styles.size() ? model.styles[i] : 0, buffer.style_at(i)) << i;
    const std::vector<std::size_t> starts = model.line_starts();
    ASSERT_EQ(std::int32_t(starts.size()), buffer.line_count());
    for (std::size_t line = 0; line < starts.size(); ++line)
        ASSERT_EQ(starts[line], buffer.line_start(std::int32_t(line)));
}

std::string random_text(std::mt19937& rng, std::size_t length)
{
    static const char letters[] = "ab /*x\n\r<>\"";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += letters[rng() % (sizeof letters - 1)];
    return text;
}
} // namespace

TEST(ZPStyledLineBuffer, StylesAndLinesFollowThePlainModel)
{
    std::mt19937 rng(29);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        ZPStyledLineBuffer buffer;
        Model model;
        // Lengths around and across the 4096-byte style pages.
        const std::size_t length = std::size_t(rng() % 3) * 4096 + rng() % 9000;
        const std::string first = random_text(rng, length);
        buffer.insert_text(0, std::string(first));
        model.insert(0, first);
        expect_same(buffer, model);
        for (int step = 0; step < 40; ++step)
        {
            const std::size_t size = model.text.size() + 1;
            std::size_t start = rng() % size, end = rng() % (size + 50);
            if (step % 5 == 0) // whole pages
                start = (rng() % 3) * 4096, end = start + (1 + rng() % 2) * 4096;
            const std::uint16_t value = std::uint16_t(rng());
            const std::uint16_t mask = step % 2 ? 0xFF00 : std::uint16_t(rng());
            buffer.set_style_bits(start, end, value, mask);
            model.set(start, end, value, mask);
            if (step % 13 == 12)
            {
                const std::string more = random_text(rng, rng() % 5000);
                const std::size_t at = rng() % size;
                buffer.insert_text(at, more.data(), more.size());
                model.insert(at, more);
            }
        }
        expect_same(buffer, model);

        // A lexer changes the syntax bits only; the plain lexer colours every byte 0.
        ZPStyledLineBuffer::KeywordLists keywords;
        for (const char* lexer : {"cpp", "xml", "null"})
        {
            ZPStyledLineBuffer flat;
            flat.insert_text(0, buffer.text().data(), buffer.text().size());
            for (std::size_t i = 0; i < buffer.length(); ++i)
                flat.set_style_bits(i, i + 1, buffer.style_at(i), 0xFFFF);
            const bool known = buffer.colourise(ZubDescStr(lexer, ZUB_STR_END, ZubEnc::utf8), keywords);
            // The model: the same lexer over a buffer filled byte by byte.
            EXPECT_EQ(known, flat.colourise(ZubDescStr(lexer, ZUB_STR_END, ZubEnc::utf8), keywords));
            for (std::size_t i = 0; i < buffer.length(); ++i)
            {
                ASSERT_EQ(flat.style_at(i), buffer.style_at(i)) << lexer << " " << i;
                ASSERT_EQ(model.styles[i] & ~ZPStyledLineBuffer::syntax_mask,
                          buffer.style_at(i) & ~ZPStyledLineBuffer::syntax_mask);
            }
        }
    }
}
