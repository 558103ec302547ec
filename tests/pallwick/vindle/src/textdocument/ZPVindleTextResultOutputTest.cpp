// Text result output: merges written with and without unresolved conflicts, the errors of
// format 0 and of the formats left to the base, the saving filters, a coordinator's result
// view, encodings and line ends, the conversion test, and the texts that resolve conflicts.
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"

#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

using namespace text_output_test;

namespace
{
const std::string ancestor = "a\nb\nc\nd\ne\n";
const std::string left = "a\nL\nc\nd\nE\n";
const std::string right = "a\nR\nc\nd\ne\n";
const std::string markers_left = "<<<<<<<<<<<<<<<<";
const std::string markers_ancestor = "----------------";
const std::string markers_right = ">>>>>>>>>>>>>>>>";
} // namespace

TEST_F(TextOutput, Merge3WithoutCoordinatorNeedsTheInclusiveAnswer)
{
    // Other markers configured: without a coordinator the default ones are written.
    ZPVDTextDiffOptions* options = fnGetTextDiffOptions(*set);
    options->comparison.inclusive_text_look_and_feel.conflict_before_left = u8("<<<< mine");
    auto document = open(gui_type_merge3, {left, right, ancestor});
    ASSERT_EQ(1u, document->get_state().engine.get_context()->conflicts.nb_elem());

    // No stored answer: 1088, nothing written.
    SOutput out = output(*document, 0);
    EXPECT_EQ(1088, out.code);
    EXPECT_EQ("", out.bytes);
    SNQUserSettings settings;
    settings.set_answer(5, 1);
    out = output(*document, 0, STargetDescription(), &settings);
    ASSERT_EQ(0, out.code) << out.message;
    EXPECT_EQ(std::string::npos, out.bytes.find("mine"));
    EXPECT_NE(std::string::npos, out.bytes.find(markers_left + "\nL\n" + markers_ancestor + "\nb\n"))
        << out.bytes;
    EXPECT_NE(std::string::npos, out.bytes.find("\nR\n" + markers_right + "\n")) << out.bytes;
    EXPECT_EQ(0u, out.bytes.find("a\n")) << out.bytes;
    EXPECT_EQ(out.bytes.size() - 6, out.bytes.rfind("c\nd\nE\n")) << out.bytes;
}

TEST_F(TextOutput, ErrorsAndFormatsLeftToTheBase)
{
    struct Case
    {
        const char* name;
        std::int32_t gui;
        bool load;
        std::int32_t format;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"diff2", gui_type_diff2, true, 0, 1091,
         "simple view or read_only view incompatible with ZPVindleTextDocument::serialize_result"},
        {"diff3", gui_type_diff3, true, 0, 1091,
         "simple view or read_only view incompatible with ZPVindleTextDocument::serialize_result"},
        {"unloaded merge", gui_type_merge2, false, 0, 1007,
         "document is partially unloaded, cannot output result"},
        {"format 7", gui_type_merge2, true, 7, 1091,
         "format not yet supported for this type of documents"},
        {"format 9", gui_type_merge2, true, 9, 1091,
         "format not yet supported for this type of documents"},
    };
    for (const Case& c : cases)
    {
        auto document = open(c.gui, {left, right, ancestor}, c.load);
        const SOutput out = output(*document, c.format);
        EXPECT_EQ(c.code, out.code) << c.name;
        EXPECT_EQ(c.message, out.message) << c.name;
        EXPECT_EQ("", out.bytes) << c.name;
    }
    // A template and an XML report are the base's frames.
    auto document = open(gui_type_merge2, {left, right});
    for (std::int32_t format : {2, 4})
    {
        const SOutput out = output(*document, format);
        EXPECT_EQ(0, out.code) << format << " " << out.message;
        EXPECT_LE(out.bytes.find("<?xml"), 3u) << format;
    }
}

TEST_F(TextOutput, MergeResultPassesTheSavingFiltersAndEditingTextDoesNot)
{
    // The XML file type's pretty-printer runs on load and compacts on save, for sides that
    // the compacting gives back as they are.
    const std::string compact = "<?xml version=\"1.0\"?><a><b>x</b><c>y</c></a>";
    auto merge = open_paths(gui_type_merge2, {file(compact, "l.xml"), file(compact, "r.xml")});
    const std::string loaded = str(merge->get_side_text(0));
    SNQUserSettings settings;
    settings.set_answer(5, 1);
    const SOutput out = output(*merge, 0, STargetDescription(), &settings);
    ASSERT_EQ(0, out.code) << out.message;
    EXPECT_NE(compact, loaded) << "pretty-printed on load";
    EXPECT_EQ(compact, out.bytes) << loaded;
    // A side the compacting would change (line ends between the tags, a final one) is
    // neither pretty-printed nor compacted: the merge keeps its bytes.
    const std::string xml = "<?xml version=\"1.0\"?>\n<a><b>x</b><c>y</c></a>\n";
    auto kept = open_paths(gui_type_merge2, {file(xml, "l2.xml"), file(xml, "r2.xml")});
    EXPECT_EQ(xml, str(kept->get_side_text(0)));
    const SOutput as_is = output(*kept, 0, STargetDescription(), &settings);
    ASSERT_EQ(0, as_is.code) << as_is.message;
    EXPECT_EQ(xml, as_is.bytes);

    // An edit document writes its loaded text as it is, then the viewer's live text.
    const std::string raw = "<a>\n  <b/>\n</a>\n";
    auto edit = open_paths(gui_type_edit, {file(raw, "e.xml")});
    EXPECT_EQ(raw, output(*edit, 0).bytes);
    FakeResultCoordinator coordinator;
    coordinator.viewers[0] = {"typed\n", "text"};
    edit->register_coordinator(&coordinator);
    EXPECT_EQ("typed\ntext", output(*edit, 0).bytes);
    edit->unregister_coordinator(&coordinator);
}

TEST_F(TextOutput, CoordinatorResultViewWithResolvedAndUnresolvedConflicts)
{
    ZPVDTextDiffOptions* options = fnGetTextDiffOptions(*set);
    options->comparison.inclusive_text_look_and_feel.conflict_before_left = u8("<<<< mine");
    auto document = open(gui_type_merge3, {"a\nL\nc\nd\nL2\nf\n", "a\nR\nc\nd\nR2\nf\n",
                                           "a\nb\nc\nd\ne\nf\n"});
    ASSERT_EQ(2u, document->get_state().engine.get_context()->conflicts.nb_elem());

    FakeResultCoordinator coordinator;
    coordinator.viewers[3] = {"a\n", "X\n", "c\n", "d\n", "?\n", "f\n"};
    coordinator.groups = {{false, 1, 1}, {false, 4, 1}};
    document->register_coordinator(&coordinator);
    // All resolved: exactly the view, whatever the answer.
    for (ZubTriState answer : {0u, 1u, 2u})
    {
        SNQUserSettings settings;
        settings.set_answer(5, answer);
        const SOutput out = output(*document, 0, STargetDescription(), &settings);
        EXPECT_EQ(0, out.code) << answer;
        EXPECT_EQ("a\nX\nc\nd\n?\nf\n", out.bytes) << answer;
    }
    // The second unresolved: 1088 without the answer; with it, the configured markers.
    coordinator.groups[1].unresolved = true;
    EXPECT_EQ(1088, output(*document, 0).code);
    SNQUserSettings yes;
    yes.set_answer(5, 1);
    const SOutput out = output(*document, 0, STargetDescription(), &yes);
    ASSERT_EQ(0, out.code) << out.message;
    EXPECT_EQ(0u, out.bytes.find("a\nX\nc\nd\n<<<< mine")) << out.bytes;
    EXPECT_NE(std::string::npos, out.bytes.find("R2\n" + markers_right + "\nf\n")) << out.bytes;
    EXPECT_EQ(std::string::npos, out.bytes.find("?")) << out.bytes;
    document->unregister_coordinator(&coordinator);
}

TEST_F(TextOutput, EncodingsAndLineEnds)
{
    // Both sides UTF-16LE with a signature: the result too.
    auto utf16 = [](const std::string& ascii)
    {
        std::string out = "\xFF\xFE";
        for (char c : ascii)
            out += std::string(1, c) + std::string(1, '\0');
        return out;
    };
    SNQUserSettings yes;
    yes.set_answer(5, 1);
    auto wide = open(gui_type_merge2, {utf16("one\ntwo\n"), utf16("one\ntwo\n")});
    SOutput out = output(*wide, 0, STargetDescription(), &yes);
    ASSERT_EQ(0, out.code) << out.message;
    EXPECT_EQ(utf16("one\ntwo\n"), out.bytes);
    const std::string written = file(out.bytes, "wide.txt");
    EXPECT_EQ("one\ntwo", vindle_test::run("tail -c +3 " + written + " | iconv -f UTF-16LE -t UTF-8"));

    // A fixed saving encoding 1252 without signature.
    auto latin = open(gui_type_merge2, {"caf\xC3\xA9\n", "caf\xC3\xA9\n"});
    out = output(*latin, 0, encoded(1252), &yes);
    ASSERT_EQ(0, out.code) << out.message;
    EXPECT_EQ("caf\xE9\n", out.bytes);

    // A character 1252 cannot hold: 1096 from the conversion test, nothing written.
    auto edit = open(gui_type_edit, {"\xE4\xB8\xAD\n"});
    SEncodingProperties cp1252;
    cp1252.encoding = 1252;
    cp1252.use_signature = false;
    cp1252.keep_coherent_signatures = false;
    EXPECT_EQ(1096, edit->test_conversion(5, cp1252));
    out = output(*edit, 0, encoded(1252));
    EXPECT_EQ(1096, out.code);
    EXPECT_EQ("", out.bytes);
    cp1252.encoding = 65001;
    EXPECT_EQ(0, edit->test_conversion(5, cp1252));

    // Line delimiter 100: each line keeps its own end; 3 (LF) rewrites them.
    auto mixed = open(gui_type_merge2, {"x\r\ny\nz\r", "x\r\ny\nz\r"});
    EXPECT_EQ("x\r\ny\nz\r", output(*mixed, 0, encoded(65001, false, 100), &yes).bytes);
    EXPECT_EQ("x\ny\nz\n", output(*mixed, 0, encoded(65001, false, 3), &yes).bytes);
}

TEST_F(TextOutput, ResolutionTexts)
{
    auto three = open(gui_type_merge3, {left, right, ancestor});
    ZubDescStr text;
    bool no_end = true;
    const std::int32_t right_left[2] = {1, 0};
    ASSERT_EQ(0, three->build_resolution_text(&ui, 0, right_left, 2, text, no_end, false).code());
    EXPECT_EQ("R\nL\n", str(text));
    EXPECT_FALSE(no_end);
    EXPECT_EQ(ZubEnc::wide, text.get_encoding());
    const std::int32_t ancestor_only[1] = {2};
    ASSERT_EQ(0, three->build_resolution_text(&ui, 0, ancestor_only, 1, text, no_end, false).code());
    EXPECT_EQ("b\n", str(text));
    // No roles: the inclusive rendering, the ancestor included.
    ASSERT_EQ(0, three->build_resolution_text(&ui, 0, nullptr, 0, text, no_end, false).code());
    EXPECT_EQ(markers_left + "\nL\n" + markers_ancestor + "\nb\n" + markers_ancestor + "\nR\n" +
                  markers_right + "\n",
              str(text));

    // Two-way: no ancestor in the inclusive rendering.
    auto two = open(gui_type_merge2, {"a\nL\nc\n", "a\nR\nc\n"});
    ASSERT_EQ(0, two->build_resolution_text(&ui, 0, nullptr, 0, text, no_end, false).code());
    EXPECT_EQ(std::string::npos, str(text).find("b")) << str(text);
    EXPECT_NE(std::string::npos, str(text).find(markers_left)) << str(text);

    // The whole texts with the last line unterminated: the result role's delimiter added.
    auto open_end = open(gui_type_merge2, {"a\r\nL", "a\r\nR"});
    const std::int32_t left_only[1] = {0};
    ASSERT_EQ(0, open_end->build_resolution_text(&ui, -1, left_only, 1, text, no_end, false).code());
    EXPECT_EQ("a\r\nL", str(text));
    EXPECT_TRUE(no_end);
    // The result's saving delimiter kind 100: the saving encoding's default (the sides are
    // single-byte texts: LF); a fixed kind is used as it is.
    ASSERT_EQ(0, open_end->build_resolution_text(&ui, -1, left_only, 1, text, no_end, true).code());
    EXPECT_EQ("a\r\nL\n", str(text));
    open_end->get_document_options_w().get_source_w(3).saving_encoding->line_delimiter = 2;
    ASSERT_EQ(0, open_end->build_resolution_text(&ui, -1, left_only, 1, text, no_end, true).code());
    EXPECT_EQ("a\r\nL\r", str(text));
}
