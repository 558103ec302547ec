// Presentation of one page: the walk over the page's limits in visual order, emitting colour
// rectangles line by line and feeding the open annotations' graphic objects.
#include "Zub/zubgui/layout/AnnotationsAndBackgroundPresenter.h"

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/layout/AnnotationLimitStreams.h"

#include <algorithm>
#include <utility>

namespace Zub::Text
{

namespace
{
using ObjectPtr = ZubSmartPtr<AnnotationGraphicObject>;
using ObjectList = CombStorage<ObjectPtr>;
using Pieces = CombStorage<TextLineOrderer::SVisualRange>;

// Which open objects receive a piece: every object for the pieces of annotated spans (pass
// 0), those asking for line heads (pass 1) or for line ends (pass 2).
enum EPass
{
    pass_span = 0,
    pass_line_head = 1,
    pass_line_end = 2,
};

// Reads the style kept in the base. Objects that keep their style to themselves show flags 0 here,
// so they get span pieces but no line heads or line ends.
bool receives(const AnnotationGraphicObject& object, EPass pass)
{
    const uint32_t flags = object.get_annotation_style().flags;
    switch (pass)
    {
    case pass_line_head:
        return (flags & annotation_line_heads) != 0;
    case pass_line_end:
        return (flags & annotation_line_ends) != 0;
    default:
        return true;
    }
}

void push_or_throw(ObjectList& list, const ObjectPtr& object)
{
    if (list.push(object) < 0)
        throw ZubError(1024);
}

// Flags that make a limit draw something (objects, markers, layers, cells).
constexpr uint32_t drawing_flags = 0x8A0F;
// Cell 3 has no bit of its own in this mask, so set_cell can match it only if its value is made up
// of these three flags.
constexpr uint32_t selection_cell_mask =
    annotation_selection_cell_0 | annotation_selection_cell_1 | annotation_selection_cell_2;
} // namespace

// The state of one `present` that does work.
class AnnotationsAndBackgroundPresenter::PageBuilder
{
public:
    PageBuilder(AnnotationsAndBackgroundPresenter& presenter, uint64_t first, uint64_t line_count)
        : m_p(presenter), m_orderer(*presenter.m_line_orderer),
          m_colorizer(*presenter.m_colorizer), m_left_to_right(m_orderer.is_left_to_right()),
          m_first(int64_t(first)), m_line_count(line_count),
          m_end(int64_t(line_count * presenter.m_unit - uint64_t(presenter.m_origin)))
    {
        m_open.set_growing(true);
    }

    // Takes the limits in order until one lies beyond the page or the source runs dry. In the
    // second case one synthetic limit follows; in the first there is none, since data continues
    // past the page.
    void run(AnnotationLimitSource& limits)
    {
        bool exhausted = false;
        bool synthetic_emitted = false;
        for (;;)
        {
            SAnnotationLimit limit;
            if (!exhausted && limits.get_next_event(limit))
            {
                // A limit exactly at m_end still belongs to the page: the span that stops there
                // has to be coloured.
                if (limit.at.integral() > m_end)
                    break;
            }
            else
            {
                // Once the source has reported its end it is not asked again; the next round finds
                // the synthetic limit already emitted and leaves the loop.
                exhausted = true;
                if (synthetic_emitted)
                    break;
                limit = SAnnotationLimit();
                limit.kind = after_last_limit_kind;
                limit.is_start = true;
                limit.is_end = false;
                limit.at = m_last;
                synthetic_emitted = true;
            }
            process(limit);
            m_last = limit.at;
        }
        // Opens the lines that no span reached, then closing line N, which also closes line N - 1.
        // Without this the last line starts would stay unset and the ranges of the final lines
        // would be wrong.
        advance_colour_lines(m_line_count);
        advance_margin_lines(m_line_count);
        // Closing waits until here because the advance over the remaining lines can still feed
        // pieces to open objects.
        close_objects(m_p.m_objects_below);
        close_objects(m_p.m_objects_above);
    }

private:
    using OpenAnnotations =
        CZUBDictionary<SAnnotationInfo, CZUBList<ObjectPtr>, SAnnotationInfo::Hash,
                       SAnnotationInfo::Equality>;

    // Display line of a data position; lines past the page count as its closing line N.
    uint64_t line_of(int64_t position) const
    {
        const uint64_t line = uint64_t(position + m_p.m_origin) / m_p.m_unit;
        return std::min(line, m_line_count);
    }

    // An opaque selection hides the background altogether, a partly transparent one is blended
    // over it by its alpha, and one with alpha 0 leaves it unchanged.
    ZubColour annotation_colour() const
    {
        const ZubColour selection = m_p.m_selection_layer.compose();
        if (selection.alpha == 255)
            return selection;
        ZubColour background = m_p.m_background_layer.compose();
        if (selection.alpha != 0)
            background = ZubColour::blend(background, selection, selection.alpha);
        return background;
    }

    // Every open object of the pass receives the piece.
    void feed_open_objects(const TextLineOrderer::SVisualRange& piece, EPass pass)
    {
        for (auto it = m_open.Begin(); it != m_open.End(); ++it)
        {
            for (auto object = it->Begin(); object != it->End(); ++object)
            {
                if (receives(**object, pass))
                    (*object)->add_range(piece);
            }
        }
    }

    // Stores the rectangle and passes the same piece to the open objects of the pass. The line
    // must already be open. extends_line is false for the rest-of-line rectangle, which is itself
    // computed from the extent.
    void add_colour_rect(uint64_t line, const TextLineOrderer::SVisualRange& piece,
                         const ZubColour& colour, EPass pass, bool extends_line)
    {
        if (m_p.m_colour_rects.push(SColourRect{piece.second, colour}) < 0)
            throw ZubError(1024);
        if (extends_line)
        {
            int32_t& extent = m_p.m_line_starts[line].extent;
            const wxRect& rect = piece.second;
            // For example, left to right, an extent of 50 and a rectangle at x 50 with width 30
            // give 80.
            extent = m_left_to_right ? std::max(extent, rect.x + rect.width)
                                     : std::min(extent, rect.x);
        }
        feed_open_objects(piece, pass);
    }

    static TextLineOrderer::SVisualRange whole_piece(const wxRect& rect)
    {
        TextLineOrderer::SVisualRange piece;
        piece.first = rect;
        piece.second = rect;
        return piece;
    }

    // Closes line c0 − 1 with its rest-of-line rectangle and opens line c0 with its head,
    // until line `target` is open.
    void advance_colour_lines(uint64_t target)
    {
        // Line starts have N + 1 entries, so N is the highest index that may be opened.
        target = std::min(target, m_line_count);
        while (m_c0 <= target)
        {
            // The colour comes from the layers as they stand now, which is why process colours the
            // span up to a limit before it changes any layer.
            const ZubColour line_end = m_p.m_line_end_layer.compose();
            if (m_c0 > 0)
            {
                const uint32_t closed = uint32_t(m_c0 - 1);
                const wxRect whole = m_orderer.get_line_rect(closed, true);
                const int32_t extent = m_p.m_line_starts[closed].extent;
                // The rest runs from the extent to the far edge. For a line from x 0 to 800 with
                // an extent of 300 it is 300 to 800 left to right, and 0 to 300 right to left.
                // Text that passes the edge gives width 0, not a negative one.
                wxRect rest(whole.x, whole.y, 0, whole.height);
                if (m_left_to_right)
                {
                    rest.x = extent;
                    rest.width = std::max(0, whole.x + whole.width - extent);
                }
                else
                {
                    rest.width = std::max(0, extent - whole.x);
                }
                add_colour_rect(closed, whole_piece(rest), line_end, pass_line_end, false);
            }
            const uint32_t opened = uint32_t(m_c0);
            SStarts& starts = m_p.m_line_starts[opened];
            // Taken after the closed line's rest and before the new line's head, so that the first
            // falls in the old line's range and the second in the new one's.
            starts.first_colour_rect = m_p.m_colour_rects.nb_elem();
            starts.first_text_colour_change = m_p.m_text_colour_changes.nb_elem();
            const wxRect head = m_orderer.get_line_rect(opened, false);
            add_colour_rect(opened, whole_piece(head), line_end, pass_line_head, true);
            // Overwrites what add_colour_rect has just computed from the initial extent of 0.
            // Right to left, with a head at x 700, the minimum would have stayed 0 and the rest of
            // the line would come out empty.
            m_p.m_line_starts[opened].extent = m_left_to_right ? head.x + head.width : head.x;
            ++m_c0;
        }
    }

    void advance_margin_lines(uint64_t target)
    {
        // Works like the colour lines but with its own counter. Entries are set before the
        // annotation that caused the advance is pushed, so that annotation falls in the range of
        // the line just opened.
        target = std::min(target, m_line_count);
        for (; m_c1 <= target; ++m_c1)
            m_p.m_line_starts[m_c1].first_margin_annotation = m_p.m_margin_annotations.nb_elem();
    }

    // The pieces of [from, to) in m_pieces; none for an inverted span.
    void ask_pieces(SVisualPosition from, SVisualPosition to)
    {
        m_pieces.set_nb_elem(0);
        // Happens for limits before the page: with m_first at 160 and a limit at 100, the clipped
        // start is 160 and the end 100, so nothing is coloured.
        if (SVisualPosition::IncreasingOrder()(to, from) < 0)
            return;
        CollectionPushAdaptor<TextLineOrderer::SVisualRange, Pieces> push(&m_pieces);
        m_orderer.get_visual_ranges(from, to, push);
    }

    // The order of steps matters. The span since the previous limit is coloured first, with the
    // layers and open objects that were valid inside it; only then does this limit open or close
    // its objects and change layers and cells.
    void process(const SAnnotationLimit& limit)
    {
        SAnnotationStyle style;
        m_colorizer.get_presentation(limit, style);
        const uint32_t flags = style.flags;
        // The end of presented items counts even without a style, so that the colour reaches the
        // end of the data shown.
        const bool item_end = limit.is_end && limit.to_presented_items(nullptr);
        if (flags != 0 || item_end)
        {
            const bool drawn = (flags & drawing_flags) != 0;
            if (drawn && (flags & annotation_marker))
                add_marker(limit, style);
            // Several limits can share a position; there is nothing to colour between them, but
            // each still applies its own changes.
            if (!(limit.at == m_previous))
                colour_span(limit.at);
            // Opened after the span, an object does not receive the area before its start. Removed
            // after the span, it has received its last piece; the presenter's list keeps it alive
            // for drawing.
            if (drawn && limit.is_start)
                open_objects(limit, style);
            else if (drawn)
                m_open.Remove(limit);
            if (flags & annotation_push_layer)
            {
                if (limit.is_start)
                {
                    // Both layers are pushed and popped together, so their nesting stays the same.
                    m_p.m_background_layer.push_layer(style.layer);
                    m_p.m_line_end_layer.push_layer(style.layer);
                }
                else
                {
                    m_p.m_background_layer.pop_layer(style.layer);
                    m_p.m_line_end_layer.pop_layer(style.layer);
                }
            }
            if (flags & annotation_set_cell)
                set_cell(limit, style);
            // Limits that are skipped above leave this alone, so the next span also covers the
            // stretch before them.
            m_previous = limit.at;
        }
        if (style.margin != 0)
            add_margin(limit, style);
    }

    void add_marker(const SAnnotationLimit& limit, const SAnnotationStyle& style)
    {
        // An empty span asks for the place of the position itself; if the orderer gives no piece,
        // no marker is made.
        ask_pieces(limit.at, limit.at);
        if (m_pieces.is_empty())
            return;
        // No line is open yet before the page's first limit: the marker stands on line 0.
        const uint32_t line = m_c0 == 0 ? 0 : uint32_t(m_c0 - 1);
        const wxRect whole = m_orderer.get_line_rect(line, true);
        const wxRect head = m_orderer.get_line_rect(line, false);
        // The head may lie at either side of the line, depending on direction, hence the minimum
        // and maximum below. A line from 0 to 800 with its head at x 40 gives limits 40 and 800.
        const int32_t a = whole.x + whole.width;
        const int32_t b = head.x;
        auto* marker = new JealonGraphicObject;
        // Takes ownership at once, so that the marker is released if a later step throws.
        const ObjectPtr held(marker);
        marker->set_x_limits(std::min(a, b), std::max(a, b));
        marker->set_annotation(limit);
        marker->set_style(style);
        push_or_throw(m_p.m_objects_above, held);
        // The marker is not entered in m_open, so it gets this piece directly and no later span
        // can replace it.
        marker->add_range(std::as_const(m_pieces)[0]);
    }

    void colour_span(SVisualPosition at)
    {
        // Both ends are clipped to the page, as annotations may begin before it.
        const SVisualPosition from =
            m_previous.integral() < m_first ? SVisualPosition::rows(m_first) : m_previous;
        const SVisualPosition to = at.integral() > m_end ? SVisualPosition::rows(m_end) : at;
        const ZubColour colour = annotation_colour();
        ask_pieces(from, to);
        // Makes sure that the line holding the start is open. From here on m_c0 is at least 1, so
        // m_c0 - 1 below is a valid line.
        advance_colour_lines(line_of(from.integral()));
        for (uint32_t i = 0; i < m_pieces.nb_elem(); ++i)
        {
            if (i > 0 && std::as_const(m_pieces)[i - 1].reaches_line_end)
                advance_colour_lines(m_c0);
            add_colour_rect(m_c0 - 1, std::as_const(m_pieces)[i], colour, pass_span, true);
        }
    }

    void open_objects(const SAnnotationLimit& limit, const SAnnotationStyle& style)
    {
        const uint32_t flags = style.flags;
        // Enters the object in the list to draw and in m_open under the limit's SAnnotationInfo.
        // One annotation can own several objects, and its end limit removes them from m_open
        // together, so it must compare equal to the start.
        auto open = [&](AnnotationGraphicObject* raw, bool below) {
            const ObjectPtr object(raw);
            object->set_annotation(limit);
            object->set_style(style);
            push_or_throw(below ? m_p.m_objects_below : m_p.m_objects_above, object);
            m_open.FindAlways(limit)->AddTail(object);
        };
        // The tests are independent, so one style can open several objects. Their order here is
        // also their drawing order within a list.
        if (flags & (annotation_hatching_one | annotation_hatching_both))
            open(new HatchingGraphicObject, true);
        if (flags & annotation_text_attached_below_1)
            open(new TextAttachedGraphicObject, true);
        if (flags & annotation_text_attached_below_2)
            open(new TextAttachedGraphicObject, true);
        if (flags & annotation_text_attached_above)
            open(new TextAttachedGraphicObject, false);
        if (flags & annotation_border)
            open(new BorderGraphicObject, false);
    }

    void set_cell(const SAnnotationLimit& limit, const SAnnotationStyle& style)
    {
        const uint32_t flags = style.flags;
        // A point annotation (start and end at once) sets a transparent cell.
        const ZubColour colour =
            limit.is_start && !limit.is_end ? style.colour0 : transparent_black;
        const uint32_t selection = flags & selection_cell_mask;
        if (selection == 0)
        {
            // Without a line-end or line-head flag the colour stays behind the annotated span and
            // does not reach the edges of the line.
            m_p.m_background_layer.set_cell_colour(style.layer, style.cell, colour);
            if (flags & (annotation_line_ends | annotation_line_heads))
                m_p.m_line_end_layer.set_cell_colour(style.layer, style.cell, colour);
            return;
        }
        // Cell k of the selection's layer 0 for the k-th value; any other value sets nothing.
        static constexpr uint32_t selection_cells[] = {
            annotation_selection_cell_0, annotation_selection_cell_1, annotation_selection_cell_2,
            annotation_selection_cell_3};
        for (int32_t k = 0; k < 4; ++k)
        {
            // Layer 0 is the one that present pushes before the walk starts.
            if (selection == selection_cells[k])
                m_p.m_selection_layer.set_cell_colour(0, k, colour);
        }
    }

    void add_margin(const SAnnotationLimit& limit, const SAnnotationStyle& style)
    {
        const int64_t row = limit.at.integral();
        const bool in_range = m_first <= row && row <= m_end;
        // Levels of 200 and more mark the page itself; lower ones are kept from anywhere.
        if (style.margin >= 200 && !in_range)
            return;
        if (in_range)
            advance_margin_lines(line_of(row));
        if (m_p.m_margin_annotations.push(SMarginAnnotation{style, limit}) < 0)
            throw ZubError(1024);
    }

    static void close_objects(const ObjectList& objects)
    {
        for (uint32_t i = 0; i < objects.nb_elem(); ++i)
            objects[i]->close();
    }

    AnnotationsAndBackgroundPresenter& m_p;
    TextLineOrderer& m_orderer;
    const AnnotationProvider::Colorizer& m_colorizer;
    const bool m_left_to_right;
    const int64_t m_first;
    const uint64_t m_line_count;
    // The data position where line N begins.
    const int64_t m_end;
    // Colour lines and margin lines opened so far.
    uint64_t m_c0 = 0;
    // Counted apart from m_c0 because a limit with a margin but no flags advances the margin lines
    // and leaves the colour lines where they are.
    uint64_t m_c1 = 0;
    // Where the next span to colour begins: the last limit that had flags or ended presented
    // items.
    SVisualPosition m_previous;
    // The last limit processed, styled or not; the synthetic limit is placed here.
    SVisualPosition m_last;
    // Objects of annotations that have started and not yet ended; they are shared with the
    // presenter's lists.
    OpenAnnotations m_open;
    // Scratch storage, overwritten by the next ask_pieces.
    Pieces m_pieces;
};

AnnotationsAndBackgroundPresenter::AnnotationsAndBackgroundPresenter()
    : m_margin_starts(m_line_starts)
{
    ColourLayer::SSettings selection;
    selection.cells_per_layer = 4;
    m_selection_layer.set_settings(selection);
}

void AnnotationsAndBackgroundPresenter::set_colorizer(
    const AnnotationProvider::Colorizer* colorizer)
{
    // The pointer is kept, so the colorizer must outlive its use here. Null is accepted, but
    // present then throws. Needs-update is not touched.
    m_colorizer = colorizer;
    if (!colorizer)
        return;
    const ColourLayer::SSettings settings = colorizer->get_background_colour_layer_settings();
    // The two layers share their settings because set_cell and process address both with the same
    // layer and cell numbers.
    m_background_layer.set_settings(settings);
    m_line_end_layer.set_settings(settings);
}

void AnnotationsAndBackgroundPresenter::set_geometry(int64_t origin, uint64_t unit)
{
    // line_of divides by the unit. The check comes first, so a rejected call changes nothing.
    if (unit == 0)
        throw ZubError(1003, "AnnotationsAndBackgroundPresenter::set_geometry: no items per line");
    if (origin == m_origin && unit == m_unit)
        return;
    m_origin = origin;
    m_unit = unit;
    m_needs_update = true;
}

void AnnotationsAndBackgroundPresenter::present(uint64_t first, uint64_t line_count,
                                                const IArrayConst<SPresentedItems>& items,
                                                const IArrayConst<SAnnotationLimit>& limits_a,
                                                const IArrayConst<SAnnotationLimit>& limits_b)
{
    if (!m_needs_update)
        return;
    // Checked before needs-update is cleared, so the request survives the exception.
    if (!m_colorizer || !m_line_orderer)
        throw ZubError(1003, "AnnotationsAndBackgroundPresenter called before being set up");
    // One entry more than there are lines must fit in 32 bits: 0xFFFFFFFF + 1 would be cut to 0
    // elements below.
    if (line_count >= 0xFFFFFFFFu)
        throw ZubError(1024);
    m_needs_update = false;

    // A failed page leaves no layer stacked and is presented again at the next paint.
    struct Guard
    {
        AnnotationsAndBackgroundPresenter& p;
        bool done = false;
        ~Guard()
        {
            // Runs on success as well, so the next page starts with no layers left over from this
            // one.
            p.m_background_layer.clear();
            p.m_line_end_layer.clear();
            p.m_selection_layer.clear();
            if (!done)
                p.m_needs_update = true;
        }
    } guard{*this};

    AnnotationLimitArraySource source_a(AnnotationLimitArrayIterator{&limits_a, 0},
                                        AnnotationLimitArrayIterator{&limits_a, limits_a.nb_elem()});
    AnnotationLimitArraySource source_b(AnnotationLimitArrayIterator{&limits_b, 0},
                                        AnnotationLimitArrayIterator{&limits_b, limits_b.nb_elem()});
    PresentedItemsOrderedSource source_items(items, SVisualPosition::rows(int64_t(first)));
    AnnotationLimitSource* sources[] = {&source_a, &source_b, &source_items};
    // Joins the three sources into the one stream that run reads. It works through pointers to the
    // locals above, which live until the walk is over.
    AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(sources, 3), false);

    // Assigns to the same member instead of replacing it, so the reference held by m_margin_starts
    // stays valid.
    m_line_starts = FixedStorage<SStarts>();
    m_colour_rects.empty();
    m_text_colour_changes.empty();
    m_margin_annotations.empty();
    m_objects_below.empty();
    m_objects_above.empty();
    if (!m_line_starts.allocate(uint32_t(line_count + 1)))
        throw ZubError(1024);
    m_selection_layer.push_layer(0);

    PageBuilder(*this, first, line_count).run(mixer);
    guard.done = true;
}

AnnotationsAndBackgroundPresenter::SLineColourRects
AnnotationsAndBackgroundPresenter::get_line_colour_rects(uint32_t line) const
{
    SLineColourRects result;
    result.rects = &m_colour_rects;
    if (uint64_t(line) + 1 < m_line_starts.nb_elem())
    {
        result.first = m_line_starts[line].first_colour_rect;
        result.end = m_line_starts[line + 1].first_colour_rect;
    }
    return result;
}

void AnnotationsAndBackgroundPresenter::draw_objects(bool below, wxDC& dc) const
{
    const ObjectList& objects = below ? m_objects_below : m_objects_above;
    // Later objects are painted over earlier ones, in the order in which their annotations
    // started.
    for (uint32_t i = 0; i < objects.nb_elem(); ++i)
        objects[i]->draw(dc);
}

} // namespace Zub::Text
