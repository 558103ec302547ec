// A line orderer and a colorizer for presenting pages without a view: lines of a fixed height
// holding `unit` items of a fixed width after a head at a fixed x, left to right or mirrored
// (right to left, the head at line_width - head_x); the
// colorizer answers from a table and records every limit it is asked about.
#pragma once

#include "Zub/zubgui/layout/TextLineOrderer.h"
#include "Zub/zublib/layout/AnnotationProvider.h"

#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vindle_test
{

class FakeTextLineOrderer final : public Zub::Text::TextLineOrderer
{
public:
    static constexpr int line_height = 10;
    static constexpr int item_width = 8;
    static constexpr int head_x = 20;
    static constexpr int line_width = 200;

    // Page of lines of `unit` items whose first item is data position `first`.
    FakeTextLineOrderer(uint64_t first, uint64_t unit, bool left_to_right = true)
        : m_first(first), m_unit(unit), m_left_to_right(left_to_right)
    {
    }

    // The piece of [from, to) on each line it touches; an empty span gives the zero-width
    // piece where it stands. Fractions of rows are ignored.
    void get_visual_ranges(Zub::Text::SVisualPosition from, Zub::Text::SVisualPosition to,
                           ICollectionPush<SVisualRange>& push) override
    {
        ++range_requests;
        const int64_t begin = from.integral() - int64_t(m_first);
        const int64_t end = to.integral() - int64_t(m_first);
        const int64_t unit = int64_t(m_unit);
        if (begin == end)
        {
            push.push(piece(begin / unit, begin % unit, begin % unit, false));
            return;
        }
        for (int64_t line = begin / unit; line * unit < end; ++line)
        {
            const int64_t start = line * unit;
            const int64_t a = std::max(begin, start) - start;
            const int64_t b = std::min(end, start + unit) - start;
            push.push(piece(line, a, b, end > start + unit));
        }
    }
    bool is_left_to_right() const override { return m_left_to_right; }
    wxRect get_line_rect(uint32_t line, bool whole) override
    {
        line_rect_requests.push_back(line);
        const int y = int(line) * line_height;
        if (whole)
            return wxRect(0, y, line_width, line_height);
        return mirrored(wxRect(head_x, y, 0, line_height));
    }

    // A rectangle as the orderer places it: mirrored for right to left.
    wxRect mirrored(const wxRect& rect) const
    {
        if (m_left_to_right)
            return rect;
        return wxRect(line_width - rect.x - rect.width, rect.y, rect.width, rect.height);
    }

    // The rectangle of items [a, b) of a line.
    static wxRect items_rect(int64_t line, int64_t a, int64_t b)
    {
        return wxRect(head_x + int(a) * item_width, int(line) * line_height, int(b - a) * item_width,
                      line_height);
    }

    int range_requests = 0;
    std::vector<uint32_t> line_rect_requests;

private:
    SVisualRange piece(int64_t line, int64_t a, int64_t b, bool reaches_line_end) const
    {
        SVisualRange range;
        range.first = mirrored(items_rect(line, a, b));
        range.second = range.first;
        range.reaches_line_end = reaches_line_end;
        return range;
    }

    uint64_t m_first;
    uint64_t m_unit;
    bool m_left_to_right;
};

class RecordingColorizer final : public Zub::Text::AnnotationProvider::Colorizer
{
public:
    using Rule = std::function<void(const Zub::Text::SAnnotationLimit&, Zub::Text::SAnnotationStyle&)>;

    explicit RecordingColorizer(Rule rule = {}) : m_rule(std::move(rule)) {}

    void get_presentation(const Zub::Text::SAnnotationLimit& limit,
                          Zub::Text::SAnnotationStyle& style) const override
    {
        asked.push_back(limit);
        if (m_rule)
            m_rule(limit, style);
    }

    mutable std::vector<Zub::Text::SAnnotationLimit> asked;

private:
    Rule m_rule;
};

} // namespace vindle_test
