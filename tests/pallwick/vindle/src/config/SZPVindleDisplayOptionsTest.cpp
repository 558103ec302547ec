// Display options: factory values, derived colours (checked against python3 arithmetic) and
// the XML form in storage and report modes, checked by xmllint and ElementTree.
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vindle_test;

namespace
{
std::string hex(const ZubColour& colour)
{
    return str(ZubColour::to_string(colour));
}

std::string saved(const SZPVindleDisplayOptions& options, int mode)
{
    XmlSerializer xml;
    EXPECT_EQ(0, SaveDisplayOptionsToXML(xml, nullptr, u8("display_options"), options, mode));
    return str(xml.GetXML());
}

int load(SZPVindleDisplayOptions& options, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return LoadDisplayOptionsFromXML(xml, nullptr, u8("display_options"), options);
}

// The attribute names of the root element, in document order (ElementTree).
std::string attribute_names(const std::string& document)
{
    TempFile file(document);
    TempFile program("import sys, xml.etree.ElementTree as E\n"
                     "print(' '.join(E.parse(sys.argv[1]).getroot().attrib))\n");
    return run("python3 " + program.path + " " + file.path);
}

const char* const full_record =
    R"(<display_options default_font="" display_line_endings="no" display_white_spaces="no" )"
    R"(show_margin="yes" show_line_numbers="yes" show_ancestor="yes" )"
    R"(unchanged_text_bgcolor="#FFFFFF" inserted_text_bgcolor="#B6D5E8" )"
    R"(deleted_text_bgcolor="#FFCAFF" changed_text_bgcolor="#C6FFC6" linking_line_color="#000000">)"
    R"(<user_marker shape="1" bgcolor="#00FFFF" fgcolor="#000000"/>)"
    R"(<conflict_marker shape="4" bgcolor="#E60000" fgcolor="#000000"/></display_options>)";

std::string without(std::string text, const std::string& part)
{
    const auto at = text.find(part);
    EXPECT_NE(std::string::npos, at) << part;
    return text.erase(at, part.size());
}
} // namespace

TEST(SZPVindleDisplayOptions, FactoryValues)
{
    const SZPVindleDisplayOptions o;
    EXPECT_EQ("#FFFFFF", hex(o.unchanged_text_bgcolor));
    EXPECT_EQ("#000000", hex(o.unchanged_text_fgcolor));
    EXPECT_EQ("#B6D5E8", hex(o.inserted_text_bgcolor));
    EXPECT_EQ("#FFCAFF", hex(o.deleted_text_bgcolor));
    EXPECT_EQ("#C6FFC6", hex(o.changed_text_bgcolor));
    EXPECT_EQ("#F3F6D6", hex(o.ignored_change_text_bgcolor));
    EXPECT_EQ("#000000", hex(o.linking_line_color));
    EXPECT_EQ(1u, o.user_marker.shape);
    EXPECT_EQ("#00FFFF", hex(o.user_marker.bgcolor));
    EXPECT_EQ("#000000", hex(o.user_marker.fgcolor));
    EXPECT_EQ(4u, o.conflict_marker.shape);
    EXPECT_EQ("#E60000", hex(o.conflict_marker.bgcolor));
    EXPECT_EQ("#000000", hex(o.conflict_marker.fgcolor));
    EXPECT_TRUE(o.wrap_lines && o.show_margin && o.unsaved_flag && o.show_line_numbers &&
                o.show_ancestor);
    EXPECT_FALSE(o.display_line_endings || o.display_white_spaces);
    EXPECT_EQ(0, o.selection_bgcolor.alpha);
    EXPECT_EQ(0, o.selection_fgcolor.alpha);
    EXPECT_TRUE(o.default_font.is_empty());
}

TEST(SZPVindleDisplayOptions, EmphasisAndSummaryMarkup)
{
    SZPVindleDisplayOptions o;
    const ZubColour e = fnGetEmphasisedColour(o, ZPRgb(0xB6, 0xD5, 0xE8));
    EXPECT_EQ((ZubColour{163, 87, 0, 255}), e); // red -35 clamped
    const ZubColour m = fnGetSummaryMarkupColour(o, o.inserted_text_bgcolor);
    EXPECT_EQ((ZubColour{213, 180, 143, 255}), m);
    EXPECT_EQ(o.unchanged_text_bgcolor, fnGetEmphasisedColour(o, o.unchanged_text_bgcolor));
    EXPECT_EQ(o.unchanged_text_bgcolor, fnGetSummaryMarkupColour(o, o.unchanged_text_bgcolor));
    // Alpha mixes towards 255.
    o.unchanged_text_bgcolor = ZubColour{10, 10, 10, 0};
    EXPECT_EQ(255, fnGetEmphasisedColour(o, ZPRgb(1, 2, 3)).alpha);
}

// The blend against python3 integer arithmetic truncating toward zero (int() of the exact
// quotient), then clamped.
TEST(SZPVindleDisplayOptions, BlendMatchesPython)
{
    const int bases[] = {0x00, 0x12, 0x80, 0xB6, 0xFF};
    const int others[] = {0x00, 0x23, 0x7F, 0xE8, 0xFF};
    const int weights[] = {64, 128, 1016};
    std::ostringstream table;
    std::string mine;
    for (int b : bases)
        for (int o : others)
            for (int w : weights)
            {
                table << b << ' ' << o << ' ' << w << '\n';
                const ZubColour c = ZubColour::blend(ZPRgb(b, b, b), ZPRgb(o, o, o), w);
                mine += std::to_string(c.red) + "\n";
            }
    TempFile data(table.str());
    TempFile program("import sys\n"
                     "for line in open(sys.argv[1]):\n"
                     "    b, o, w = map(int, line.split())\n"
                     "    n = b * (255 - w) + o * w\n"
                     "    q = abs(n) // 255 * (1 if n >= 0 else -1)\n"
                     "    print(min(255, max(0, q)))\n");
    EXPECT_EQ(mine, run("python3 " + program.path + " " + data.path) + "\n");
}

TEST(SZPVindleDisplayOptions, StorageModeRoundTrip)
{
    const SZPVindleDisplayOptions o;
    const std::string xml = saved(o, 0);
    EXPECT_EQ(
        "display_options default_font= display_line_endings=no display_white_spaces=no "
        "show_margin=yes show_line_numbers=yes show_ancestor=yes unchanged_text_bgcolor=#FFFFFF "
        "inserted_text_bgcolor=#B6D5E8 deleted_text_bgcolor=#FFCAFF "
        "changed_text_bgcolor=#C6FFC6 linking_line_color=#000000\n"
        "  user_marker shape=1 bgcolor=#00FFFF fgcolor=#000000\n"
        "  conflict_marker shape=4 bgcolor=#E60000 fgcolor=#000000",
        peer_dump(xml));
    SZPVindleDisplayOptions back;
    back.wrap_lines = false;
    back.user_marker.shape = 7;
    back.unchanged_text_fgcolor = ZPRgb(1, 1, 1);
    EXPECT_EQ(0, load(back, xml));
    EXPECT_TRUE(back == o);

    // Changed values travel too; the unsaved flag does not.
    SZPVindleDisplayOptions changed;
    changed.default_font = u8("Mono 10");
    changed.wrap_lines = false;
    changed.display_white_spaces = true;
    changed.selection_bgcolor = ZubColour{1, 2, 3, 0x80};
    changed.ignored_change_text_bgcolor = ZPRgb(9, 8, 7);
    changed.conflict_marker.shape = 8;
    SZPVindleDisplayOptions reread;
    reread.unsaved_flag = false;
    EXPECT_EQ(0, load(reread, saved(changed, 0)));
    EXPECT_FALSE(reread.unsaved_flag);
    reread.unsaved_flag = true;
    EXPECT_TRUE(reread == changed);
}

TEST(SZPVindleDisplayOptions, ReportModeWritesDerivedColoursFirst)
{
    const SZPVindleDisplayOptions o;
    const std::string xml = saved(o, 1);
    peer_dump(xml);
    EXPECT_EQ("aa_text_bgcolor ac_text_bgcolor ai_text_bgcolor ar_text_bgcolor au_text_bgcolor "
              "cc_text_bgcolor ci_text_bgcolor cr_text_bgcolor cu_text_bgcolor ii_text_bgcolor "
              "ir_text_bgcolor iu_text_bgcolor rr_text_bgcolor ru_text_bgcolor aa_text_fgcolor "
              "ac_text_fgcolor ai_text_fgcolor ar_text_fgcolor au_text_fgcolor cc_text_fgcolor "
              "ci_text_fgcolor cr_text_fgcolor cu_text_fgcolor ii_text_fgcolor ir_text_fgcolor "
              "iu_text_fgcolor rr_text_fgcolor ru_text_fgcolor uu_text_fgcolor "
              "default_font display_line_endings display_white_spaces wrap_lines show_margin "
              "show_line_numbers show_ancestor unchanged_text_bgcolor unchanged_text_fgcolor "
              "inserted_text_bgcolor deleted_text_bgcolor changed_text_bgcolor "
              "ignored_change_text_bgcolor linking_line_color",
              attribute_names(xml));
    const std::string aa = "aa_text_bgcolor=\"" +
                           hex(fnGetSummaryMarkupColour(o, o.inserted_text_bgcolor)) + "\"";
    EXPECT_NE(std::string::npos, xml.find(aa)) << xml;
    EXPECT_NE(std::string::npos, xml.find("au_text_bgcolor=\"#B6D5E8\"")) << xml;
    const std::string aa_fg =
        "aa_text_fgcolor=\"" + hex(fnGetEmphasisedColour(o, o.inserted_text_bgcolor)) + "\"";
    EXPECT_NE(std::string::npos, xml.find(aa_fg)) << xml;
    // A report record loads back like a stored one (the derived colours are ignored).
    SZPVindleDisplayOptions back;
    EXPECT_EQ(0, load(back, xml));
    EXPECT_TRUE(back == o);
}

TEST(SZPVindleDisplayOptions, LoadingAbsentMembers)
{
    // Markers are required, and so is a marker's shape.
    for (const char* part : {R"(<user_marker shape="1" bgcolor="#00FFFF" fgcolor="#000000"/>)",
                             R"(<conflict_marker shape="4" bgcolor="#E60000" fgcolor="#000000"/>)",
                             R"( shape="4")", R"( show_margin="yes")", R"( default_font="")"})
    {
        SZPVindleDisplayOptions o;
        EXPECT_EQ(1090, load(o, without(full_record, part))) << part;
    }
    SZPVindleDisplayOptions o;
    o.unchanged_text_fgcolor = ZPRgb(5, 5, 5);
    o.inserted_text_bgcolor = ZPRgb(5, 5, 5);
    EXPECT_EQ(0, load(o, without(full_record, R"( inserted_text_bgcolor="#B6D5E8")")));
    EXPECT_EQ("#000000", hex(o.unchanged_text_fgcolor));
    EXPECT_EQ(0, o.inserted_text_bgcolor.alpha);
    EXPECT_EQ(0, o.inserted_text_bgcolor.red);
    EXPECT_EQ(std::string::npos, saved(o, 0).find("inserted_text_bgcolor"));
    EXPECT_EQ(std::string::npos, saved(o, 1).find("inserted_text_bgcolor"));
    EXPECT_EQ(std::string::npos, saved(o, 1).find("au_text_bgcolor"));

    // A malformed colour reads as unset, not as a failure.
    std::string bad = full_record;
    bad.replace(bad.find("#FFCAFF"), 7, "#XYZ");
    EXPECT_EQ(0, load(o, bad));
    EXPECT_EQ(0, o.deleted_text_bgcolor.alpha);

    // The failing member and those after it keep their values.
    SZPVindleDisplayOptions partial;
    partial.show_margin = false;
    partial.show_line_numbers = false;
    partial.conflict_marker.shape = 2;
    partial.conflict_marker.bgcolor = ZPRgb(7, 7, 7);
    partial.linking_line_color = ZPRgb(7, 7, 7);
    std::string broken = full_record;
    broken.replace(broken.find(R"(shape="4")"), 9, R"(shape="x")");
    broken.replace(broken.find(R"(display_white_spaces="no")"), 25, R"(display_white_spaces="yes")");
    EXPECT_EQ(1090, load(partial, broken));
    EXPECT_TRUE(partial.display_white_spaces);
    EXPECT_TRUE(partial.show_margin && partial.show_line_numbers);
    EXPECT_EQ(2u, partial.conflict_marker.shape);
    EXPECT_EQ("#070707", hex(partial.conflict_marker.bgcolor));
    EXPECT_EQ("#070707", hex(partial.linking_line_color));

    EXPECT_EQ(1116, load(o, "<other/>"));
}

TEST(SZPVindleDisplayOptions, MarkersShareTheirPicture)
{
    SZPMarker marker{3, ZPRgb(1, 2, 3), ZPRgb(4, 5, 6), std::make_shared<IZPMarkerPicture>()};
    const SZPMarker copy = marker;
    EXPECT_EQ(marker.picture.get(), copy.picture.get());
    SZPMarker other = copy;
    other.picture.reset();
    EXPECT_TRUE(other == marker);
    XmlSerializer xml;
    EXPECT_EQ(0, SaveMarkerToXML(xml, nullptr, u8("m"), marker, 0));
    EXPECT_EQ("m shape=3 bgcolor=#010203 fgcolor=#040506", peer_dump(str(xml.GetXML())));
}
