// The registry and the dispatch: two test extractors (accepting "aaa" and "bbb") are
// registered here, in reverse rank order, beside the program's own.
#include "extractor/ExtractorRegistry.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vindle_test::bytes_of;
using vindle_test::utf8;

namespace
{
// What the test extractors saw.
struct SCalls
{
    int created = 0;
    int destroyed = 0;
    int accepts = 0;
    int extracts = 0;
    std::string last_input;
};
// The counters are global because the registry creates the extractors itself, so a test has no
// instance of its own to ask. Registered resets both sets each time it is constructed.
SCalls g_aaa;
SCalls g_bbb;

class BbbTestExtractor : public Extractor
{
    // The wxWidgets class information declared here lets the registry create an instance from the
    // class alone, which needs a constructor without arguments.
    wxDECLARE_DYNAMIC_CLASS(BbbTestExtractor);

public:
    BbbTestExtractor() { ++g_bbb.created; }
    ~BbbTestExtractor() override { ++g_bbb.destroyed; }
    bool accepts(const CZUBFileName& name) override
    {
        ++g_bbb.accepts;
        return has_extension(name, {"bbb"});
    }
    ZubError extract(const CZUBFileName& input, const CZUBFileName&, bool,
                     EExtractorFormat) override
    {
        ++g_bbb.extracts;
        g_bbb.last_input = bytes_of(input);
        // A result of its own: 2 tells a test that this extractor ran, while the other one answers
        // 1003.
        return 2;
    }
};
wxIMPLEMENT_DYNAMIC_CLASS(BbbTestExtractor, Extractor);
NQ_REGISTER_EXTRACTOR(BbbTestExtractor, 101);

class AaaTestExtractor : public Extractor
{
    wxDECLARE_DYNAMIC_CLASS(AaaTestExtractor);

public:
    AaaTestExtractor() { ++g_aaa.created; }
    ~AaaTestExtractor() override { ++g_aaa.destroyed; }
    bool accepts(const CZUBFileName& name) override
    {
        ++g_aaa.accepts;
        // Accepts "bbb" too, so that order decides between the two.
        return has_extension(name, {"aaa", "bbb"});
    }
    ZubError extract(const CZUBFileName& input, const CZUBFileName&, bool,
                     EExtractorFormat) override
    {
        ++g_aaa.extracts;
        g_aaa.last_input = bytes_of(input);
        // The text given here becomes the thread's error description, which stays until it is
        // cleared.
        return ZubError(1003, "aaa failed");
    }
};
wxIMPLEMENT_DYNAMIC_CLASS(AaaTestExtractor, Extractor);
NQ_REGISTER_EXTRACTOR(AaaTestExtractor, 100);
// Registering twice, or registering the abstract base, creates nothing more.
static ExtractorRegistration s_second_registration(wxCLASSINFO(AaaTestExtractor), 5);
static ExtractorRegistration s_base_registration(wxCLASSINFO(Extractor), 0);

// The test extractors only (the program's own real ones are left out of these counts).
class Registered
{
public:
    Registered()
    {
        // The reset must come before the registration, which creates the instances and so already
        // counts them in `created`.
        g_aaa = SCalls();
        g_bbb = SCalls();
        fnRegisterExtractors(list);
    }
    ~Registered()
    {
        // The list holds plain pointers and this object owns the extractors behind them. Deleting
        // them here is what raises the `destroyed` counters.
        for (auto it = list.Begin(); it != list.End(); ++it)
            delete *it;
    }
    std::vector<std::string> class_names() const
    {
        std::vector<std::string> names;
        for (auto it = list.Begin(); it != list.End(); ++it)
            names.push_back(wxString((*it)->GetClassInfo()->GetClassName()).utf8_string());
        return names;
    }
    CZUBList<Extractor*> list;
};

TEST(ExtractorRegistry, OneInstanceOfEachInRankOrder)
{
    {
        // The inner block ends the life of `registered` before the `destroyed` counters are
        // checked below.
        Registered registered;
        const std::vector<std::string> names = registered.class_names();
        // Stops the test before names.size() - 2 could wrap around on a shorter list.
        ASSERT_GE(names.size(), 2u);
        // The program's own come first in rank order, the test ranks after them.
        EXPECT_EQ("WxArchiveFormatExtractor", names.front());
        EXPECT_EQ("AaaTestExtractor", names[names.size() - 2]);
        EXPECT_EQ("BbbTestExtractor", names.back());
        for (const std::string& name : names)
            EXPECT_NE("Extractor", name);
        // One instance each, although AaaTestExtractor is registered twice.
        EXPECT_EQ(1, g_aaa.created);
        EXPECT_EQ(1, g_bbb.created);
    }
    EXPECT_EQ(1, g_aaa.destroyed);
    EXPECT_EQ(1, g_bbb.destroyed);
}

TEST(ExtractorRegistry, RealExtractorsRankFirst)
{
    // Only the order of the ranks is fixed, not their values, so they may be renumbered as long as
    // the order holds.
    EXPECT_LT(EExtractorRankZip, EExtractorRankRtf);
    EXPECT_LT(EExtractorRankRtf, EExtractorRankOpenDocument);
    EXPECT_LT(EExtractorRankOpenDocument, EExtractorRankOfficeXml);
    EXPECT_LT(EExtractorRankOfficeXml, EExtractorRankWord);
}

// Which test extractor a run goes to, and with which input.
TEST(ExtractorDispatch, ChoosesByExtension)
{
    // The extension of the last path component decides, in any letter case. With no treat_as, a
    // trailing version mark such as .mine, .r1234, ;3 or ~1 is dropped first, so "report.aaa;3"
    // counts as "report.aaa". A treat_as text replaces the name completely and is taken literally:
    // ".aaa" matches, "aaa" has no extension, and "x.aaa.mine" ends in "mine".
    const struct
    {
        const char* input;
        const char* treat_as;
        // 'a', 'b' or 0 (none: 1091).
        char chosen;
    } cases[] = {
        {"report.aaa", "", 'a'},
        {"report.AAA", "", 'a'},
        {"report.AaA", "", 'a'},
        {"dir.bbb/report.aaa", "", 'a'},
        {"report.aaa.mine", "", 'a'},
        {"report.aaa.r1234", "", 'a'},
        {"report.aaa;3", "", 'a'},
        {"report.aaa.working", "", 'a'},
        {"report.aaa~1", "", 'a'},
        {"report.aaa.12", "", 'a'},
        {"report.xyz", ".aaa", 'a'},
        {"report.aaa", ".zzz", 0},
        {"report.aaa", "aaa", 0},
        {"report.xyz", "x.aaa.mine", 0},
        {"notes", "", 0},
        {"report.", "", 0},
        {"report.aaab", "", 0},
        {".aaa", "", 'a'},
        {"report.\xC3\xA4\xC3\xA4\xC3\xA4", "", 0},
        {"report.\xFF\xFE", "", 0},
        {"report.a\xFF", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " as " + c.treat_as);
        // A new set for every row, so the counters start at zero and the checks below see this run
        // alone.
        Registered registered;
        SExtractionRequest request;
        request.input = utf8(c.input);
        request.destination = utf8("out.txt");
        request.treat_as = utf8(c.treat_as);
        const ZubError result = fnDispatchExtraction(registered.list, request);
        EXPECT_EQ(c.chosen == 'a' ? 1 : 0, g_aaa.extracts);
        EXPECT_EQ(0, g_bbb.extracts);
        if (c.chosen == 'a')
        {
            EXPECT_EQ(1003, result.code());
            // The extractor receives the full input path. For "report.aaa.mine" the shortened name
            // only serves the choice and is not passed on.
            EXPECT_EQ(c.input, g_aaa.last_input);
            // The first extractor has already accepted, so the second is not even asked.
            EXPECT_EQ(0, g_bbb.accepts);
        }
        else
        {
            EXPECT_EQ(1091, result.code());
            const ZubDescriptiveError error(result);
            // The message repeats the input byte for byte, including the rows that are not valid
            // UTF-8.
            EXPECT_EQ(std::string(c.input) + " not in a recognized format",
                      bytes_of(error.get_full_text()));
        }
    }
}

// The first accepting extractor in list order wins; the others are not asked.
TEST(ExtractorDispatch, FirstAcceptingWins)
{
    Registered registered;
    SExtractionRequest request;
    // Both test extractors accept "bbb", so only their order in the list can decide.
    request.input = utf8("report.bbb");
    request.destination = utf8("out.txt");
    EXPECT_EQ(1003, fnDispatchExtraction(registered.list, request).code());
    // Removes the "aaa failed" text that the first run left for this thread, so the second
    // dispatch starts without it.
    ZubError::clear_thread_description();
    EXPECT_EQ(1, g_aaa.accepts);
    EXPECT_EQ(1, g_aaa.extracts);
    EXPECT_EQ(0, g_bbb.accepts);

    // With the list in the other order, the second extractor wins.
    CZUBList<Extractor*> reversed;
    // Walks from the last element towards the front; stepping back past the first one arrives at
    // End(), which ends the loop. The new list only borrows the pointers, and `registered` still
    // deletes them.
    for (auto it = registered.list.Last(); it != registered.list.End(); --it)
        reversed.AddTail(*it);
    EXPECT_EQ(2, fnDispatchExtraction(reversed, request).code());
    EXPECT_EQ(1, g_bbb.extracts);
    EXPECT_EQ("report.bbb", g_bbb.last_input);
}

TEST(ExtractorDispatch, TreatAsIsNotStripped)
{
    SExtractionRequest request;
    // Without treat_as the trailing ".mine" is dropped; once treat_as is set, the input no longer
    // matters for the choice.
    request.input = utf8("in.aaa.mine");
    EXPECT_EQ("in.aaa", bytes_of(fnExtractionChoiceName(request)));
    request.treat_as = utf8(".bbb.mine");
    EXPECT_EQ(".bbb.mine", bytes_of(fnExtractionChoiceName(request)));
}

// The input path fills the message as it is, placeholders and all.
TEST(ExtractorDispatch, MessageKeepsThePathAsIs)
{
    // With no extractor at all the result is the same 1091 as when every one of them declines.
    CZUBList<Extractor*> none;
    SExtractionRequest request;
    request.input = utf8("a%s$0.xyz");
    const ZubDescriptiveError error(fnDispatchExtraction(none, request));
    EXPECT_EQ(1091, error.code());
    EXPECT_EQ("a%s$0.xyz not in a recognized format", bytes_of(error.get_full_text()));
}

TEST(ExtractorFormat, NamesAreExactAndCaseSensitive)
{
    const char* names[] = {"xml", "text", "html", "binary", "folder"};
    // The index is compared with the enum's value, so the names above must stay in the order of
    // the enum, starting at 0.
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EExtractorFormat format = EExtractorFormatBinary;
        EXPECT_TRUE(fnEExtractorFormat_from_name(utf8(names[i]), format));
        EXPECT_EQ(i, static_cast<std::uint32_t>(format));
    }
    for (const char* wrong : {"TEXT", "Text", "text ", "", "txt", "folders"})
    {
        // Preset to a known value to show that an unknown name leaves the caller's variable as it
        // was. "text " with its trailing blank fails because the name is not trimmed.
        EExtractorFormat format = EExtractorFormatBinary;
        EXPECT_FALSE(fnEExtractorFormat_from_name(utf8(wrong), format)) << wrong;
        EXPECT_EQ(EExtractorFormatBinary, format);
    }
}
} // namespace
