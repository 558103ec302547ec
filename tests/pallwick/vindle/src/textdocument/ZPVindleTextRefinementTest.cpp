// Exports refine only what they show. A document opened for an export writes the patches,
// merged results, line-level reports and outcome of one opened for viewing, byte for byte,
// over generated pairs and triples, without computing inline changes (a patch export not
// even the line comparison until another output asks for it); its detailed report
// computes them and equals the viewing document's too.
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"
#include "tests/support/ThreeWayFamily.h"

#include <regex>

using namespace text_output_test;

namespace
{
const SMergeDocumentActivity viewing(SMergeDocumentActivity::kind_view, merge_format_none, false);
const SMergeDocumentActivity exporting(SMergeDocumentActivity::kind_export,
                                       merge_format_unixpatch, false);
const SMergeDocumentActivity exporting_result(SMergeDocumentActivity::kind_export,
                                              merge_format_result, false);

// The lines, LF after each; with `seed` some end with CR LF and the last one may have none.
std::string text_of(const vindle_test::Lines& lines, unsigned seed)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        text += lines[i];
        if (i + 1 == lines.size() && seed % 3 == 1)
            break;
        text += (i * 5 + seed) % 13 == 0 ? "\r\n" : "\n";
    }
    return text;
}

struct RefinementOnDemand : TextOutput
{
    // Everything a command-line run writes of the document but its detailed report.
    std::string exports(ZPVindleTextDocument& document, bool three_way)
    {
        std::string out;
        const std::int32_t pairs[][2] = {{0, 1}, {1, 0}, {2, 0}, {2, 1}};
        for (const auto& roles : pairs)
        {
            if (!three_way && (roles[0] == 2 || roles[1] == 2))
                continue;
            for (std::int32_t format : {0, 1, 2})
                for (std::int32_t context : {0, 3})
                {
                    const auto options = patch_options(roles[0], roles[1], format, context);
                    const SOutput patch = output(document, 3, STargetDescription(), nullptr,
                                                 options.pointer());
                    out += "patch " + std::to_string(patch.code) + "\n" + patch.bytes;
                }
        }
        SNQUserSettings inclusive;
        inclusive.set_answer(5, 1);
        const SOutput plain = output(document, 0);
        const SOutput merged = output(document, 0, STargetDescription(), &inclusive);
        out += "result " + std::to_string(plain.code) + "\n" + plain.bytes;
        out += "inclusive " + std::to_string(merged.code) + "\n" + merged.bytes;
        out += "solved " + std::to_string(document.is_in_fully_solved_state(nullptr, &ui));
        return out + "\n" + report(document);
    }
    // The XML report under the options set's report options.
    std::string report(ZPVindleTextDocument& document)
    {
        ZPVindleDocumentXmlExportOptions options;
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        const int code = document.ZPVindleDocument::serialize_output(position, 4,
                                                                     STargetDescription(), 0,
                                                                     &ui, &options, nullptr, 0)
                             .code();
        std::string out(position.get_position(), '\0');
        if (!out.empty())
        {
            EXPECT_TRUE(stream.read(0, out.data(), out.size()));
        }
        // Everything but the time of writing and the files' access dates, which the reads
        // of the documents compared may move across a second.
        out = std::regex_replace(out, std::regex(" date=\"[^\"]*\""), "",
                                 std::regex_constants::format_first_only);
        return "report " + std::to_string(code) + "\n" +
               std::regex_replace(out, std::regex(" access-date=\"[^\"]*\""), "");
    }
    static bool refinement_pending(const ZPVindleTextDocument& document)
    {
        const auto* context = document.get_state().engine.get_multi_level_context();
        if (!context)
            return false;
        for (bool pending : context->inline_pending)
            if (pending)
                return true;
        return false;
    }
    // One comparison opened for viewing and for an export over the same files.
    void check(std::int32_t gui, const std::vector<std::string>& texts, const std::string& name)
    {
        SCOPED_TRACE(name);
        const bool three_way = gui == 6;
        std::vector<std::string> paths;
        for (const std::string& text : texts)
            paths.push_back(file(text));
        SZPVindleTextFilesReportsOptions& reports = fnGetTextDiffOptions(*set)->reports;

        reports.details = false;
        const auto viewed = open_paths(gui, paths, true, viewing);
        // A patch export compares nothing before something asks; another export compares
        // lines only.
        const auto exported = open_paths(gui, paths, true, exporting);
        const auto exported_result = open_paths(gui, paths, true, exporting_result);
        EXPECT_FALSE(refinement_pending(*viewed));
        EXPECT_TRUE(exported->get_state().comparison_pending);
        EXPECT_FALSE(exported->get_state().computed);
        EXPECT_EQ(nullptr, exported->get_state().engine.get_context());
        // Texts that go take the pending comparison with them; a new load defers it again.
        exported->unload_input_files();
        EXPECT_FALSE(exported->get_state().comparison_pending);
        ASSERT_EQ(0, exported->load_content(&ui).code());
        EXPECT_TRUE(exported->get_state().comparison_pending);
        EXPECT_TRUE(refinement_pending(*exported_result));
        const std::string outputs = exports(*viewed, three_way);
        EXPECT_EQ(outputs, exports(*exported, three_way));
        EXPECT_EQ(outputs, exports(*exported_result, three_way));
        EXPECT_TRUE(refinement_pending(*exported));
        EXPECT_TRUE(refinement_pending(*exported_result));

        reports.details = true;
        const auto viewed_again = open_paths(gui, paths, true, viewing);
        const auto exported_again = open_paths(gui, paths, true, exporting);
        const std::string detailed = report(*exported_again);
        EXPECT_FALSE(refinement_pending(*exported_again));
        EXPECT_EQ(report(*viewed_again), detailed);
        EXPECT_NE(std::string::npos, detailed.find("<details")) << detailed.substr(0, 2000);
    }
};
} // namespace

TEST_F(RefinementOnDemand, PairsGiveTheSameOutputs)
{
    unsigned seed = 0;
    const vindle_test::SGeneratedPair pairs[] = {
        vindle_test::edited_family(21, 150, 0.1), vindle_test::every_line_changed(22, 30),
        vindle_test::handful_family(23, 200, 4, 12), vindle_test::edited_family(24, 80, 0.6)};
    for (const auto& pair : pairs)
    {
        ++seed;
        check(5, {text_of(pair.a, seed), text_of(pair.b, seed + 1)},
              "pair " + std::to_string(seed));
    }
}

TEST_F(RefinementOnDemand, TriplesGiveTheSameOutputs)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        const bool clean = seed % 2 == 0;
        const vindle_test::SThreeWayFamily family =
            vindle_test::three_way_family(30 + seed, 160, 8, clean ? 0 : 3, 2, clean);
        check(6,
              {text_of(family.left, seed), text_of(family.right, seed),
               text_of(family.ancestor, seed)},
              "triple " + std::to_string(seed));
    }
}
