// Colour layers: stacking, parking, composition, and the composition against python3's
// integer arithmetic on the same formulas.
#include "Zub/zublib/layout/ColourLayer.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Zub::Text::ColourLayer;

// Colours are written (blue, green, red, alpha).
ZubColour bgra(int b, int g, int r, int a)
{
    // The casts keep only the low eight bits, so callers must pass 0 to 255.
    return ZubColour{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// The same order as bgra takes. Comparing colours as text shows all four channels on a failure,
// and the Python reference reads and prints this very form.
std::string text(const ZubColour& c)
{
    return std::to_string(c.blue) + " " + std::to_string(c.green) + " " + std::to_string(c.red) + " " +
           std::to_string(c.alpha);
}

// By default unknown layers are not created and the whole stack is composed.
ColourLayer::SSettings settings(uint32_t cells, bool auto_create = false, bool top_layer_only = false,
                                bool topmost_cell_only = false)
{
    ColourLayer::SSettings s;
    s.cells_per_layer = cells;
    s.auto_create = auto_create;
    s.top_layer_only = top_layer_only;
    s.topmost_cell_only = topmost_cell_only;
    return s;
}

// Cells are gathered from the top down, skipping those with alpha 0, until the coverage is used up
// or a setting stops the walk. The lowest one gathered is taken as it is, and those above are
// blended onto it with their own alpha. That is why a single translucent cell keeps its alpha of
// 128 and is not mixed with black.
TEST(ColourLayer, CompositionCases)
{
    const ZubColour red128 = bgra(0, 0, 255, 128);
    const ZubColour opaque_blue = bgra(200, 10, 0, 255);
    const ZubColour green100 = bgra(0, 250, 40, 100);
    const ZubColour a254 = bgra(30, 60, 90, 254);
    const ZubColour zero = bgra(0, 0, 0, 0);
    struct Case
    {
        const char* name;
        ColourLayer::SSettings settings;
        // Cells of the stacked layers, bottom first.
        std::vector<ZubColour> cells;
        ZubColour expected;
    } cases[] = {
        {"empty stack", settings(1), {}, zero},
        {"transparent cells only", settings(2), {zero, zero}, zero},
        {"one translucent cell keeps its alpha", settings(1), {red128}, red128},
        {"translucent over opaque", settings(1), {opaque_blue, green100},
         ZubColour::blend(opaque_blue, green100, 100)},
        // Coverage 65025, 255, 1, 0: the fourth cell is never read, the third is the lowest.
        {"coverage runs out", settings(1), {opaque_blue, a254, a254, a254},
         ZubColour::blend(ZubColour::blend(a254, a254, 254), a254, 254)},
        {"topmost cell only", settings(2, false, false, true), {opaque_blue, zero, green100, zero}, green100},
        {"top layer only", settings(2, false, true), {opaque_blue, opaque_blue, zero, red128}, red128},
        {"top layer only, transparent", settings(2, false, true), {opaque_blue, opaque_blue, zero, zero}, zero},
    };
    for (const Case& c : cases)
    {
        ColourLayer layer;
        layer.set_settings(c.settings);
        const uint32_t per_layer = c.settings.cells_per_layer;
        for (uint32_t i = 0; i < c.cells.size(); ++i)
        {
            // A layer is pushed when its first cell comes up, because these settings do not create
            // layers on demand and a colour for an unknown layer would be lost. Ids start at 7, so
            // an id cannot pass for an index into the stack.
            if (i % per_layer == 0)
                layer.push_layer(int32_t(i / per_layer) + 7);
            layer.set_cell_colour(int32_t(i / per_layer) + 7, int32_t(i % per_layer), c.cells[i]);
        }
        EXPECT_EQ(text(c.expected), text(layer.compose())) << c.name;
    }
    // Full coverage is 255 × 255 = 65025, and each cell multiplies it by (65025 − 255 × alpha) /
    // 65025, rounded down. Alpha 254 leaves 255 of 65025 each time: 65025 becomes 255, then 1,
    // then 0.
    uint64_t coverage = 65025;
    std::vector<uint64_t> steps;
    for (int i = 0; i < 3; ++i)
        steps.push_back(coverage = ColourLayer::remaining_coverage(coverage, 254));
    EXPECT_EQ((std::vector<uint64_t>{255, 1, 0}), steps);
    EXPECT_EQ(0u, ColourLayer::remaining_coverage(65025, 255));
    EXPECT_EQ(65025u, ColourLayer::remaining_coverage(65025, 0));
}

// A colour for a layer that is not known is dropped or, with auto_create, parked until the layer
// is pushed.
TEST(ColourLayer, ColoursOfUnknownLayersAndCells)
{
    const ZubColour blue = bgra(255, 0, 0, 255);
    ColourLayer ignoring;
    ignoring.set_settings(settings(2));
    ignoring.set_cell_colour(5, 0, blue);
    EXPECT_EQ(0u, ignoring.known_layer_count());
    // Pushing the layer later does not bring the dropped colour back, and its cells start out
    // transparent.
    ignoring.push_layer(5);
    EXPECT_EQ(text(bgra(0, 0, 0, 0)), text(ignoring.compose()));
    // Cells outside the layer, below or above, change nothing.
    ignoring.set_cell_colour(5, 2, blue);
    ignoring.set_cell_colour(5, -1, blue);
    EXPECT_EQ(text(bgra(0, 0, 0, 0)), text(ignoring.compose()));
    // With two cells in a layer, 0 and 1 are the valid indices, so this one takes effect where 2
    // and -1 did not.
    ignoring.set_cell_colour(5, 1, blue);
    EXPECT_EQ(text(blue), text(ignoring.compose()));

    ColourLayer creating;
    creating.set_settings(settings(2, true));
    creating.set_cell_colour(5, 1, blue);
    EXPECT_EQ(1u, creating.known_layer_count());
    // One slot is in use although the layer has two cells: parking is counted by layer.
    EXPECT_EQ(1u, creating.parked_slot_count());
    // Parked colours do not show until the layer is pushed.
    EXPECT_EQ(text(bgra(0, 0, 0, 0)), text(creating.compose()));
    creating.push_layer(5);
    EXPECT_EQ(text(blue), text(creating.compose()));
    // Pushing moves the parked colours onto the stack and gives the slot back.
    EXPECT_EQ(0u, creating.parked_slot_count());
}

// Layer 10 takes the first slot and layer 20 the second. The store shrinks only at its end, so
// pushing layer 10 leaves the count at 2, and pushing layer 20 then releases both slots at once.
TEST(ColourLayer, ParkedSlotsAreFreedFromTheEnd)
{
    const ZubColour a = bgra(1, 2, 3, 255);
    const ZubColour b = bgra(4, 5, 6, 255);
    ColourLayer layer;
    layer.set_settings(settings(1, true));
    layer.set_cell_colour(10, 0, a);
    layer.set_cell_colour(20, 0, b);
    EXPECT_EQ(2u, layer.parked_slot_count());
    layer.push_layer(10);
    // A's slot is free, B's still holds it.
    EXPECT_EQ(2u, layer.parked_slot_count());
    EXPECT_EQ(text(a), text(layer.compose()));
    layer.push_layer(20);
    EXPECT_EQ(0u, layer.parked_slot_count());
    EXPECT_EQ(text(b), text(layer.compose()));
    layer.pop_layer(20);
    EXPECT_EQ(text(a), text(layer.compose()));
    // Popping a layer also forgets its id, so only layer 10 is still known.
    EXPECT_EQ(1u, layer.known_layer_count());
}

// Three layers of two cells make six. Taking out the middle one moves the cells of layer 3 down by
// two, so anything that remembers where a layer begins has to move with them.
TEST(ColourLayer, PoppingKeepsTheStackConsistent)
{
    const ZubColour c1 = bgra(10, 0, 0, 255);
    const ZubColour c2 = bgra(20, 0, 0, 255);
    const ZubColour c3 = bgra(30, 0, 0, 128);
    ColourLayer layer;
    layer.set_settings(settings(2));
    layer.push_layer(1);
    layer.push_layer(2);
    layer.push_layer(3);
    layer.set_cell_colour(1, 0, c1);
    layer.set_cell_colour(2, 1, c2);
    layer.set_cell_colour(3, 0, c3);
    // A layer below the top is cut out; the ones above keep their cells and stay addressable.
    layer.pop_layer(2);
    EXPECT_EQ(2u, layer.stacked_layer_count());
    EXPECT_EQ(4u, layer.active_cell_count());
    EXPECT_EQ(text(ZubColour::blend(c1, c3, 128)), text(layer.compose()));
    // This write lands in the right cell only if the start of layer 3 was corrected by the pop.
    // The opaque colour goes into the topmost cell and hides everything below.
    layer.set_cell_colour(3, 1, c2);
    EXPECT_EQ(text(c2), text(layer.compose()));
    // Not stacked: nothing happens.
    layer.pop_layer(2);
    EXPECT_EQ(2u, layer.stacked_layer_count());
    layer.pop_layer(3);
    // The cell just written goes with its layer, and the colour of layer 1 is untouched.
    EXPECT_EQ(text(c1), text(layer.compose()));
    layer.pop_layer(1);
    EXPECT_EQ(0u, layer.active_cell_count());
    EXPECT_EQ(0u, layer.known_layer_count());
    EXPECT_EQ(text(bgra(0, 0, 0, 0)), text(layer.compose()));

    layer.push_layer(4);
    layer.set_cell_colour(4, 0, c1);
    // Clearing drops the stacked layers and the known ids together, with no pops needed.
    layer.clear();
    EXPECT_EQ(0u, layer.stacked_layer_count());
    EXPECT_EQ(0u, layer.known_layer_count());
    EXPECT_EQ(text(bgra(0, 0, 0, 0)), text(layer.compose()));
}

// The blend and the composition written out from their formulas, in python3's integers.
const char* const composition_reference = R"(import sys
def clamp(v):
    return max(0, min(255, v))
def blend(under, over, a):
    return [clamp((over[k] * a + under[k] * (255 - a)) // 255) for k in range(3)] + \
           [clamp((255 * a + under[3] * (255 - a)) // 255)]
def compose(cells, top_only, topmost, top_first):
    if not cells:
        return [0, 0, 0, 0]
    lowest = top_first if top_only else 0
    recorded, coverage = [], 255 * 255
    for i in range(len(cells) - 1, lowest - 1, -1):
        alpha = cells[i][3]
        if alpha == 0:
            continue
        recorded.append(i)
        if topmost:
            break
        coverage = coverage * (255 * 255 - alpha * 255) // (255 * 255)
        if coverage == 0:
            break
    if not recorded:
        return [0, 0, 0, 0]
    result = list(cells[recorded[-1]])
    for i in reversed(recorded[:-1]):
        result = blend(result, cells[i], cells[i][3])
    return result
for line in sys.stdin.read().split('\n'):
    f = line.split()
    if not f:
        continue
    v = [int(x) for x in f[1:]]
    if f[0] == 'B':
        out = blend(v[0:4], v[4:8], v[8])
    else:
        cells = [v[k:k + 4] for k in range(3, len(v), 4)]
        out = compose(cells, v[0], v[1], v[2])
    print(' '.join(str(x) for x in out))
)";

TEST(ColourLayer, ComposesAsPythonComputesTheFormulas)
{
    // A fixed seed repeats the same cases on every run. The standard prescribes the numbers of
    // this generator but not those of its distributions, so the remainders are taken directly.
    std::mt19937 random(146);
    auto channel = [&] { return int(random() % 256); };
    // A third of the draws come from the edge values, where blending skips a cell or the coverage
    // runs out. Uniform draws would seldom reach them.
    auto alpha = [&] {
        const int kinds[] = {0, 1, 128, 254, 255};
        return random() % 3 == 0 ? kinds[random() % 5] : channel();
    };
    std::string input;
    std::string ours;
    for (int i = 0; i < 1000; ++i)
    {
        // C++ does not fix the order in which these arguments are drawn, so compilers may build
        // different colours. The test does not depend on it, since both sides work from the
        // finished colour.
        const ZubColour under = bgra(channel(), channel(), channel(), alpha());
        const ZubColour over = bgra(channel(), channel(), channel(), alpha());
        // The weight is drawn apart from the alpha of the upper colour, so a blend that used that
        // alpha in its place would differ.
        const int weight = alpha();
        input += "B " + text(under) + " " + text(over) + " " + std::to_string(weight) + "\n";
        ours += text(ZubColour::blend(under, over, weight)) + "\n";
    }
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t per_layer = 1 + random() % 3;
        // Limits the stack to five cells: up to five layers of one cell, two of two cells or one
        // of three. Zero layers is among the draws and covers the empty stack.
        const uint32_t layers = random() % (5 / per_layer + 1);
        ColourLayer layer;
        // auto_create has to be on here, or the colours set before their layer is pushed would be
        // lost.
        layer.set_settings(settings(per_layer, true, random() % 3 == 0, random() % 4 == 0));
        std::vector<ZubColour> cells;
        for (uint32_t l = 0; l < layers; ++l)
        {
            // Some layers get their colours parked before they are pushed.
            const bool park = random() % 2 == 0;
            // The ids begin at -2, so negative ids and id 0 are covered too.
            if (!park)
                layer.push_layer(int32_t(l) - 2);
            for (uint32_t k = 0; k < per_layer; ++k)
            {
                // The plain list keeps the cells bottom first, the order the reference expects,
                // whichever way the layer received them.
                cells.push_back(bgra(channel(), channel(), channel(), alpha()));
                layer.set_cell_colour(int32_t(l) - 2, int32_t(k), cells.back());
            }
            if (park)
                layer.push_layer(int32_t(l) - 2);
        }
        const ColourLayer::SSettings& s = layer.get_settings();
        // After C come the two switches as 0 or 1 and the index of the top layer's first cell.
        // Three layers of one cell give 2. Without the test for zero layers, the unsigned
        // subtraction would wrap around.
        input += "C " + std::to_string(s.top_layer_only) + " " + std::to_string(s.topmost_cell_only) + " " +
                 std::to_string(layers == 0 ? 0 : (layers - 1) * per_layer);
        for (const ZubColour& c : cells)
            input += " " + text(c);
        input += "\n";
        ours += text(layer.compose()) + "\n";
    }
    const vindle_test::TempFile program(composition_reference);
    const vindle_test::TempFile cases(input);
    // Both sides hold one line for each case in the order of the input, blends first. The added
    // line break stands for the final one, which our text has and the captured output lacks.
    EXPECT_EQ(ours, vindle_test::run("python3 " + program.path + " < " + cases.path) + "\n");
}
} // namespace
