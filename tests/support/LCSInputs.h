// Inputs of the line comparison engine for tests and benchmarks: a string-vector input with
// exact equality, seeded generators of the input families the engine is measured on, and
// helpers that check and render change lists. Header-only, so benchmarks need no test main.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vindle_test
{
using Lines = std::vector<std::string>;

// The lines of a vector, compared exactly. `throw_at` >= 0 makes `hash_key` throw ZubError
// `throw_code` on that line.
class StringVectorInput : public ZubLCSDiff::Input
{
public:
    explicit StringVectorInput(std::shared_ptr<const Lines> lines) : m_lines(std::move(lines)) {}
    explicit StringVectorInput(Lines lines)
        : m_lines(std::make_shared<const Lines>(std::move(lines)))
    {
    }

    class Iter : public Iterator
    {
    public:
        explicit Iter(int32_t size) : m_size(size) {}
        bool is_end() const override { return m_pos >= m_size; }
        int32_t get_position() const override { return m_pos; }
        Iterator& operator++() override
        {
            ++m_pos;
            return *this;
        }
        int32_t m_pos = 0;
        int32_t m_size;
    };

    ZubSmartPtr<Iterator> create_iterator() override
    {
        return ZubSmartPtr<Iterator>(new Iter(int32_t(m_lines->size())));
    }
    void seek_iterator(int32_t line, Iterator& iterator) override
    {
        static_cast<Iter&>(iterator).m_pos = line;
    }
    bool hash_key(Iterator& iterator, uint32_t& key) override
    {
        const int32_t pos = static_cast<Iter&>(iterator).m_pos;
        if (pos >= int32_t(m_lines->size()))
            return false;
        if (pos == throw_at)
            throw ZubError(throw_code, "test input refuses this line");
        key = hash_text((*m_lines)[size_t(pos)]);
        return true;
    }
    bool get_line_count(int32_t& count) override
    {
        count = announced >= 0 ? announced : int32_t(m_lines->size());
        return true;
    }
    bool are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator) override
    {
        const auto& mine = (*m_lines)[size_t(static_cast<Iter&>(iterator).m_pos)];
        const auto& theirs = (*static_cast<StringVectorInput&>(other).m_lines)[size_t(
            static_cast<Iter&>(other_iterator).m_pos)];
        return mine == theirs;
    }

    const Lines& lines() const { return *m_lines; }

    // Eight bytes per step, so that the harness's hashing does not dominate the timings.
    static uint32_t hash_text(const std::string& text)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8)
        {
            uint64_t chunk;
            std::memcpy(&chunk, text.data() + i, 8);
            h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, text.data() + i, text.size() - i);
        h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 32;
        return uint32_t(h);
    }

    int32_t throw_at = -1;
    int throw_code = 1090;
    int32_t announced = -1; // the line count announced, -1 for the real one

private:
    std::shared_ptr<const Lines> m_lines;
};

// Each character of `text` as one item ("a b c" style tests use split_items instead).
inline Lines split_chars(const std::string& text)
{
    Lines out;
    out.reserve(text.size());
    for (char c : text)
        out.emplace_back(1, c);
    return out;
}

// The blank-separated words of `text`, one item each.
inline Lines split_items(const std::string& text)
{
    Lines out;
    std::string current;
    for (char c : text)
    {
        if (c == ' ')
        {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// ---- Change lists -------------------------------------------------------------------------

using ChangeList = std::vector<ZubLCSDiff::SChange>;

inline ChangeList to_vector(const CombStorage<ZubLCSDiff::SChange>& list)
{
    ChangeList out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

// Deleted plus inserted lines over the list.
inline uint64_t edit_count(const ChangeList& changes)
{
    uint64_t total = 0;
    for (const auto& c : changes)
        total += uint64_t(c.deleted) + uint64_t(c.inserted);
    return total;
}

// Empty when the forward list is a valid edit script from a to b (changes in order, apart,
// in range, each line1 where the rebuilt text stands), else what is wrong.
inline std::string check_edit_script(const Lines& a, const Lines& b, const ChangeList& changes)
{
    Lines out;
    out.reserve(b.size());
    size_t next0 = 0;
    for (const auto& c : changes)
    {
        if (c.deleted < 0 || c.inserted < 0 || (c.deleted == 0 && c.inserted == 0))
            return "empty or negative change";
        if (size_t(c.line0) < next0 || size_t(c.line0) + size_t(c.deleted) > a.size())
            return "change out of order or out of range at line0 " + std::to_string(c.line0);
        if (next0 != 0 && size_t(c.line0) == next0)
            return "changes not separated at line0 " + std::to_string(c.line0);
        for (size_t i = next0; i < size_t(c.line0); ++i)
            out.push_back(a[i]);
        if (out.size() != size_t(c.line1))
            return "line1 " + std::to_string(c.line1) + " where the text stands at " +
                   std::to_string(out.size());
        if (size_t(c.line1) + size_t(c.inserted) > b.size())
            return "inserted lines out of range";
        for (int32_t k = 0; k < c.inserted; ++k)
            out.push_back(b[size_t(c.line1 + k)]);
        next0 = size_t(c.line0) + size_t(c.deleted);
    }
    for (size_t i = next0; i < a.size(); ++i)
        out.push_back(a[i]);
    return out == b ? std::string() : std::string("rebuilt text differs");
}

// The forward list as a GNU normal-format patch (lines end with LF).
inline std::string render_normal_patch(const Lines& a, const Lines& b, const ChangeList& changes)
{
    auto range = [](int64_t first, int64_t count) {
        // 1-based closed range of `count` lines from 0-based `first`.
        std::string text = std::to_string(first + 1);
        if (count > 1)
            text += "," + std::to_string(first + count);
        return text;
    };
    std::string out;
    for (const auto& c : changes)
    {
        if (c.deleted == 0)
            out += std::to_string(c.line0) + "a" + range(c.line1, c.inserted) + "\n";
        else if (c.inserted == 0)
            out += range(c.line0, c.deleted) + "d" + std::to_string(c.line1) + "\n";
        else
            out += range(c.line0, c.deleted) + "c" + range(c.line1, c.inserted) + "\n";
        for (int32_t k = 0; k < c.deleted; ++k)
            out += "< " + a[size_t(c.line0 + k)] + "\n";
        if (c.deleted && c.inserted)
            out += "---\n";
        for (int32_t k = 0; k < c.inserted; ++k)
            out += "> " + b[size_t(c.line1 + k)] + "\n";
    }
    return out;
}

// ---- Generated families -------------------------------------------------------------------

// A pair of texts and, where the generator knows it, the optimal edit count.
struct SGeneratedPair
{
    Lines a;
    Lines b;
    int64_t optimal = -1;
};

// A random line of 30 to 80 characters, made distinct from every other by `serial`.
inline std::string random_line(std::mt19937_64& rng, uint64_t serial)
{
    static const char alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _;(){}=+-*/";
    std::string line = std::to_string(serial) + ":";
    const size_t length = 30 + size_t(rng() % 51);
    while (line.size() < length)
        line += alphabet[rng() % (sizeof alphabet - 1)];
    return line;
}

inline Lines distinct_lines(std::mt19937_64& rng, size_t n, uint64_t& serial)
{
    Lines lines;
    lines.reserve(n);
    for (size_t i = 0; i < n; ++i)
        lines.push_back(random_line(rng, serial++));
    return lines;
}

// n distinct lines against a copy where each line is edited with probability `fraction`:
// a third each replaced, deleted, or preceded by an inserted line. No reordering, so the
// optimum is twice the replaced lines plus the deleted and inserted ones.
inline SGeneratedPair edited_family(uint64_t seed, size_t n, double fraction)
{
    std::mt19937_64 rng(seed);
    uint64_t serial = 0;
    SGeneratedPair pair;
    pair.a = distinct_lines(rng, n, serial);
    pair.b.reserve(n + n / 10);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int64_t optimal = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (unit(rng) >= fraction)
        {
            pair.b.push_back(pair.a[i]);
            continue;
        }
        switch (rng() % 3)
        {
        case 0: // replaced
            pair.b.push_back(random_line(rng, serial++));
            optimal += 2;
            break;
        case 1: // deleted
            optimal += 1;
            break;
        default: // inserted before
            pair.b.push_back(random_line(rng, serial++));
            pair.b.push_back(pair.a[i]);
            optimal += 1;
            break;
        }
    }
    pair.optimal = optimal;
    return pair;
}

// n distinct lines against n other distinct lines.
inline SGeneratedPair every_line_changed(uint64_t seed, size_t n)
{
    std::mt19937_64 rng(seed);
    uint64_t serial = 0;
    SGeneratedPair pair;
    pair.a = distinct_lines(rng, n, serial);
    pair.b = distinct_lines(rng, n, serial);
    pair.optimal = int64_t(2 * n);
    return pair;
}

// n lines drawn from `texts` distinct texts against a copy with about `edits` random
// one-line edits (replace, delete or insert, with lines drawn from the same texts).
inline SGeneratedPair handful_family(uint64_t seed, size_t n, size_t texts, size_t edits)
{
    std::mt19937_64 rng(seed);
    uint64_t serial = 0;
    const Lines pool = distinct_lines(rng, texts, serial);
    SGeneratedPair pair;
    pair.a.reserve(n);
    for (size_t i = 0; i < n; ++i)
        pair.a.push_back(pool[rng() % texts]);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double fraction = n ? double(edits) / double(n) : 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (unit(rng) >= fraction)
        {
            pair.b.push_back(pair.a[i]);
            continue;
        }
        switch (rng() % 3)
        {
        case 0:
            pair.b.push_back(pool[rng() % texts]);
            break;
        case 1:
            break;
        default:
            pair.b.push_back(pool[rng() % texts]);
            pair.b.push_back(pair.a[i]);
            break;
        }
    }
    return pair;
}

// One long line: `words` words drawn from `vocabulary` distinct words joined by blanks,
// against a copy with `replaced` words replaced by other words of the vocabulary.
inline std::pair<std::string, std::string> long_line_family(uint64_t seed, size_t words,
                                                            size_t vocabulary, size_t replaced)
{
    std::mt19937_64 rng(seed);
    Lines pool;
    for (size_t k = 0; k < vocabulary; ++k)
    {
        std::string word;
        const size_t length = 1 + size_t(rng() % 4);
        for (size_t c = 0; c < length; ++c)
            word += char('a' + rng() % 26);
        pool.push_back(word + std::to_string(k));
    }
    std::vector<size_t> a(words), b;
    for (auto& w : a)
        w = size_t(rng() % vocabulary);
    b = a;
    for (size_t k = 0; k < replaced; ++k)
    {
        const size_t at = size_t(rng() % words);
        b[at] = (b[at] + 1 + size_t(rng() % (vocabulary - 1))) % vocabulary;
    }
    auto join = [&pool](const std::vector<size_t>& ids) {
        std::string text;
        for (size_t k = 0; k < ids.size(); ++k)
        {
            if (k)
                text += ' ';
            text += pool[ids[k]];
        }
        return text;
    };
    return {join(a), join(b)};
}

// Words and the blanks between them as items.
inline Lines split_words_and_blanks(const std::string& text)
{
    Lines out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == ' ')
        {
            if (i > start)
                out.push_back(text.substr(start, i - start));
            if (i < text.size())
                out.push_back(" ");
            start = i + 1;
        }
    }
    return out;
}

// The lines as one text, each followed by LF.
inline std::string joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
    return text;
}

// Writes the lines, each followed by LF.
inline bool write_lines(const std::string& path, const Lines& lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : lines)
        out << line << '\n';
    return bool(out);
}

// Runs the engine on two line vectors; returns its code and fills `changes` (forward).
inline int compare_lines(ZubLCSDiff& engine, const Lines& a, const Lines& b, ChangeList& changes,
                         ZubLCSDiff::SComputeOptions* options = nullptr)
{
    ZubLCSDiff::SComputeOptions local;
    local.forward_order = true;
    ZubSmartPtr<StringVectorInput> left(new StringVectorInput(a));
    ZubSmartPtr<StringVectorInput> right(new StringVectorInput(b));
    CombStorage<ZubLCSDiff::SChange> list;
    const int code = engine.compute_difference(*left, *right, list, nullptr,
                                               options ? options : &local);
    changes = to_vector(list);
    return code;
}
} // namespace vindle_test
