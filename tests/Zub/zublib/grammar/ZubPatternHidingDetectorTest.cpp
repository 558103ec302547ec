// Zub::PatternHidingDetector: the pairs of a run and their order, the set-up of pattern
// records, the cache across runs, failures, and agreement with a python3 model of the test
// (its expressions run by python's re) and with GNU find on a generated tree.
#include "Zub/zublib/grammar/ZubPatternHidingDetector.h"

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Detector = Zub::PatternHidingDetector;
using Properties = Detector::SPatternProperties;
using Wide = ZubDescStrE<ZubEnc::wide>;
using Pair = std::pair<unsigned, unsigned>;
using vindle_test::in;
using vindle_test::thrown_by;
using vindle_test::utf8;
using vindle_test::utf8_of;

// U+E000, the placeholder of samples, in UTF-8.
const std::string k_ph = "\xEE\x80\x80";

// Counts the hiding tests of a run by the earlier record's text.
class CountingDetector : public Detector
{
public:
    std::map<std::string, int> hider_tests;

    bool hides(Properties& earlier, const Properties& later) override
    {
        ++hider_tests[utf8_of(earlier.text)];
        return Detector::hides(earlier, later);
    }
};

CombStorage<Wide> patterns_of(const std::vector<std::string>& masks)
{
    CombStorage<Wide> patterns;
    for (const std::string& mask : masks)
        patterns.push(Wide(utf8(mask)));
    return patterns;
}

std::vector<Pair> pairs_in(const Detector::Pairs& pairs)
{
    std::vector<Pair> out;
    for (std::uint32_t k = 0; k < pairs.nb_elem(); ++k)
        out.emplace_back(pairs[k].hider, pairs[k].hidden);
    return out;
}

std::vector<Pair> detect(Detector& detector, const std::vector<std::string>& masks)
{
    Detector::Pairs pairs;
    detector.detect(patterns_of(masks), pairs);
    return pairs_in(pairs);
}

TEST(ZubPatternHidingDetectorTest, PairsComeInOrder)
{
    const struct
    {
        std::vector<std::string> masks;
        std::vector<Pair> pairs;
    } cases[] = {
        {{"*.txt", "a*", "a.txt"}, {{0, 2}, {1, 2}}},
        {{"*.txt", "a.txt", "b.txt"}, {{0, 1}, {0, 2}}},
        {{"readme.txt", "*.txt"}, {}},
        {{"*.txt", "readme.txt"}, {{0, 1}}},
        {{"*.c", "src/*.c"}, {{0, 1}}},
        {{"src/*.c", "*.c"}, {}},
        {{"obj/", "obj/"}, {{0, 1}}},
        {{"obj/", "obj"}, {}},
        {{"obj", "obj/"}, {}},
        {{"a?", "a*"}, {{0, 1}}},
        {{"a*", "a?"}, {{0, 1}}},
        {{"*.txt", "*.txt"}, {{0, 1}}},
        {{"*.c", "", "a.c"}, {{0, 2}}},
        {{"", "*.c", "", "a.c", ""}, {{1, 3}}},
        {{}, {}},
        {{"*.c"}, {}},
        // Case-sensitive.
        {{"*.TXT", "a.txt"}, {}},
        // "\" and "/" are one separator; "///" stands for any folders, none included.
        {{"src\\*.c", "src/a.c"}, {{0, 1}}},
        {{"src///*.c", "src/a/b/x.c", "src/x.c", "lib/x.c"}, {{0, 1}, {0, 2}}},
        {{"///*.o", "x/y/a.o", "a.o"}, {{0, 1}, {0, 2}}},
        {{"*.o", "///a.o"}, {{0, 1}}},
        {{"a/*", "b/a/x"}, {}},
        // Characters beyond ASCII.
        {{"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", "et\xC3\xA9"}, {{0, 1}}},
        // Expression syntax passes through, but the character test takes a class's brackets
        // for literals and a class never accepts its own text: a class hides nothing.
        {{"[ab].c", "a.c", "[ab].c"}, {}},
    };
    for (const auto& c : cases)
    {
        Detector detector;
        std::string row;
        for (const std::string& m : c.masks)
            row += "«" + m + "» ";
        EXPECT_EQ(detect(detector, c.masks), c.pairs) << row;
    }
}

// A hidden pattern is never a hider, but it is tested, and reported, again against later
// hiders; the pairs given are emptied first.
TEST(ZubPatternHidingDetectorTest, HiddenPatternsAreNeverHiders)
{
    CountingDetector detector;
    EXPECT_EQ(detect(detector, {"*.txt", "a.txt", "b.txt"}), (std::vector<Pair>{{0, 1}, {0, 2}}));
    EXPECT_EQ(detector.hider_tests, (std::map<std::string, int>{{"*.txt", 2}}));

    detector.hider_tests.clear();
    EXPECT_EQ(detect(detector, {"*.txt", "*", "a.txt", "b.c"}),
              (std::vector<Pair>{{0, 2}, {1, 2}, {1, 3}}));
    EXPECT_EQ(detector.hider_tests, (std::map<std::string, int>{{"*.txt", 3}, {"*", 2}}));

    Detector::Pairs pairs;
    pairs.push({7, 9});
    pairs.push({8, 9});
    detector.detect(patterns_of({"a", "b"}), pairs);
    EXPECT_EQ(pairs.nb_elem(), 0u);
}

TEST(ZubPatternHidingDetectorTest, PatternSetUp)
{
    const struct
    {
        const char* pattern;
        std::string text;
        std::string sample;
        int name_start;
        int sample_name_start;
        bool folder;
        std::string characters;
    } cases[] = {
        {"*.txt", "*.txt", k_ph + ".txt", -1, -1, false, ".tx"},
        {"///*.o", "*.o", k_ph + ".o", -1, -1, false, ".o"},
        {"obj/", "obj", "obj", -1, -1, true, "bjo"},
        {"a*b?", "a*b?", "a" + k_ph + "b" + k_ph, -1, -1, false, "ab"},
        {"src/x/*.c", "src/x/*.c", "src/x/" + k_ph + ".c", 6, 6, false, "./crsx"},
        {"src\\x\\*.c", "src/x/*.c", "src/x/" + k_ph + ".c", 6, 6, false, "./crsx"},
        // The "///" becomes one placeholder, so the sample has no separator left.
        {"src///*.c", "src///*.c", "src" + k_ph + k_ph + ".c", 6, 0, false, "./crs"},
        // "///" is dropped only when it is the whole folder part.
        {"///a/b.c", "///a/b.c", k_ph + "a/b.c", 5, 3, false, "./abc"},
        {"///lib///", "///lib//", k_ph + "lib//", 8, 6, true, "/bil"},
        {"x/", "x", "x", -1, -1, true, "x"},
        {"/", "", "", -1, -1, true, ""},
        {"?**?", "?**?", k_ph + k_ph + k_ph + k_ph, -1, -1, false, ""},
        {"b\xC3\xA9/a\xC3\xA9", "b\xC3\xA9/a\xC3\xA9", "b\xC3\xA9/a\xC3\xA9", 3, 3, false,
         "/ab\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        Detector detector;
        const Properties& p = detector.get_properties(Wide(utf8(c.pattern)));
        EXPECT_EQ(utf8_of(p.text), c.text) << c.pattern;
        EXPECT_EQ(utf8_of(p.sample), c.sample) << c.pattern;
        EXPECT_EQ(p.name_start, c.name_start) << c.pattern;
        EXPECT_EQ(p.sample_name_start, c.sample_name_start) << c.pattern;
        EXPECT_EQ(p.folder, c.folder) << c.pattern;
        EXPECT_EQ(utf8_of(p.characters), c.characters) << c.pattern;
        EXPECT_TRUE(p.masks.is_empty()) << c.pattern;
        EXPECT_TRUE(p.used) << c.pattern;
    }
}

TEST(ZubPatternHidingDetectorTest, OneRecordPerNormalisedPattern)
{
    Detector detector;
    const Properties& a = detector.get_properties(Wide(utf8("src\\*.c")));
    const Properties& b = detector.get_properties(Wide(utf8("src/*.c")));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(detector.cache_count(), 1);
    // The same pattern in other encodings finds the same record.
    EXPECT_EQ(&detector.get_properties(utf8("src/*.c")), &a);
    EXPECT_EQ(&detector.get_properties(in(ZubEnc::utf16_le, "src\\*.c")), &a);
    EXPECT_EQ(detector.cache_count(), 1);
}

// A record is set up in its pattern's own encoding when that can hold the placeholder, from
// the UTF-32 copy otherwise.
TEST(ZubPatternHidingDetectorTest, RecordsKeepTheirPatternsEncoding)
{
    const struct
    {
        EEncoding given;
        EEncoding kept;
    } cases[] = {
        {ZubEnc::utf8, ZubEnc::utf8},         {ZubEnc::utf16_le, ZubEnc::utf16_le},
        {ZubEnc::utf16_be, ZubEnc::utf16_be}, {ZubEnc::utf32_le, ZubEnc::utf32_le},
        {ZubEnc::windows_1252, ZubEnc::wide},
    };
    for (const auto& c : cases)
    {
        Detector detector;
        const Properties& p = detector.get_properties(in(c.given, "d\\\xC3\xA9?/*.c"));
        EXPECT_EQ(p.text.get_encoding(), c.kept) << c.given;
        EXPECT_EQ(p.sample.get_encoding(), c.kept) << c.given;
        EXPECT_EQ(p.characters.get_encoding(), c.kept) << c.given;
        EXPECT_EQ(utf8_of(p.text), "d/\xC3\xA9?/*.c") << c.given;
        EXPECT_EQ(utf8_of(p.sample), "d/\xC3\xA9" + k_ph + "/" + k_ph + ".c") << c.given;
        EXPECT_EQ(utf8_of(p.characters), "./cd\xC3\xA9") << c.given;
        // Code units: "é" takes two in UTF-8.
        EXPECT_EQ(p.name_start, c.kept == ZubEnc::utf8 ? 6 : 5) << c.given;
    }
    // A UTF-16 pattern with a character beyond the basic plane: the characters keep its
    // surrogate pair whole, and the hiding test works on it.
    Detector detector;
    const std::string clef = "\xF0\x9D\x84\x9E"; // U+1D11E
    CombStorage<Wide> patterns;
    patterns.push(Wide(in(ZubEnc::utf16_le, clef + "*")));
    patterns.push(Wide(in(ZubEnc::utf16_le, clef + "x")));
    Detector::Pairs pairs;
    detector.detect(patterns, pairs);
    EXPECT_EQ(pairs_in(pairs), (std::vector<Pair>{{0, 1}}));
    EXPECT_EQ(utf8_of(detector.get_properties(in(ZubEnc::utf16_le, clef + "ab" + clef)).characters),
              "ab" + clef);
}

// Invalid sequences take no part in the character list, which is walked by each lead's
// claimed length: a lone lead at its end would make that walk read past the text.
TEST(ZubPatternHidingDetectorTest, InvalidSequencesStayOutOfTheCharacters)
{
    Detector detector;
    EXPECT_EQ(utf8_of(detector.get_properties(in(ZubEnc::utf8, "b\xC3*a")).characters), "ab");
    // A detection over such masks ends normally or with the expression's 1090, never past
    // the characters.
    for (const char* mask : {"\xC3*", "\xFF\xFE.c", "a\xE2\x82", "*\xC3", "\xC3x"})
    {
        const auto thrown = thrown_by([&] { detector.get_properties(in(ZubEnc::utf8, mask)); });
        EXPECT_TRUE(thrown.code == 0 || thrown.code >= 1000) << thrown.code;
    }
}

TEST(ZubPatternHidingDetectorTest, CacheFollowsTheLastRun)
{
    CountingDetector detector;
    EXPECT_EQ(detect(detector, {"*.c", "a.c", "*.h"}), (std::vector<Pair>{{0, 1}}));
    EXPECT_EQ(detector.cache_count(), 3);
    EXPECT_EQ(detector.compilation_count(), 1u);

    EXPECT_EQ(detect(detector, {"*.c", "b.c"}), (std::vector<Pair>{{0, 1}}));
    EXPECT_EQ(detector.cache_count(), 2);
    EXPECT_EQ(detector.compilation_count(), 1u);

    // Every record of the run stays, and only those; records are marked used.
    EXPECT_EQ(detect(detector, {"x", "y", "x/", "y"}), (std::vector<Pair>{{1, 3}}));
    EXPECT_EQ(detector.cache_count(), 3);

    // A pair that fails the character test costs no compilation.
    Detector fresh;
    EXPECT_EQ(detect(fresh, {"readme.txt", "*.txt"}), std::vector<Pair>{});
    EXPECT_EQ(fresh.compilation_count(), 0u);
    EXPECT_EQ(detect(fresh, {"*.txt", "readme.txt", "notes.txt", "a.txt"}),
              (std::vector<Pair>{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(fresh.compilation_count(), 1u);
}

TEST(ZubPatternHidingDetectorTest, ExpressionErrorsComeOutAsZubError)
{
    CountingDetector detector;
    EXPECT_EQ(detect(detector, {"*.q", "z.q"}), (std::vector<Pair>{{0, 1}}));
    ASSERT_EQ(detector.cache_count(), 2);

    const CombStorage<Wide> patterns = patterns_of({"*.x", "a.x", "[ab", "[ab]"});
    const std::string prefix = "could not parse regular expression, because of error: ";
    for (int run = 0; run < 2; ++run)
    {
        Detector::Pairs pairs;
        const auto thrown = thrown_by([&] { detector.detect(patterns, pairs); });
        EXPECT_EQ(thrown.code, 1090) << run;
        EXPECT_EQ(thrown.message.substr(0, prefix.size()), prefix) << run;
        EXPECT_NE(thrown.message.find(" at position "), std::string::npos) << thrown.message;
        // What was found before the failing test stays; nothing was pruned.
        EXPECT_EQ(pairs_in(pairs), (std::vector<Pair>{{0, 1}})) << run;
        EXPECT_EQ(detector.cache_count(), 2 + 4) << run;
        const Properties& hider = detector.get_properties(Wide(utf8("[ab")));
        EXPECT_TRUE(hider.masks.is_dirty()) << run;
    }
    // «*.q» once, «*.x» once, «[ab» at each run.
    EXPECT_EQ(detector.compilation_count(), 1u + 1u + 2u);

    // A run that does not reach the broken pattern as a hider completes and prunes.
    EXPECT_EQ(detect(detector, {"[ab]", "[ab"}), std::vector<Pair>{});
    EXPECT_EQ(detector.cache_count(), 2);
}

// Random arrays over {a, b, ., /, \, *, ?} and "///" against a python3 model of the
// hiding test that runs the expressions of ZubMaskList::mask_to_expression with re.
TEST(ZubPatternHidingDetectorTest, AgreesWithAPythonModel)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";

    std::mt19937 random(52);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const char* const tokens[] = {"a", "b", ".", "/", "*", "?", "///", "\\", "a", "*"};
    std::vector<std::vector<std::string>> arrays;
    for (int k = 0; k < 400; ++k)
    {
        std::vector<std::string> masks;
        const unsigned count = 2 + below(7);
        for (unsigned m = 0; m < count; ++m)
        {
            std::string mask;
            if (below(12) != 0)
            {
                if (below(6) == 0)
                    mask = "///";
                const unsigned length = 1 + below(4);
                for (unsigned t = 0; t < length; ++t)
                    mask += tokens[below(10)];
            }
            masks.push_back(mask);
        }
        // Repeat an earlier mask now and then, so that equal patterns meet.
        if (below(3) == 0)
            masks.push_back(masks[below(count)]);
        arrays.push_back(masks);
    }

    auto literal = [](const std::string& s)
    {
        std::string out = "'";
        for (char c : s)
            out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out + "'";
    };
    // The expression of every text the model may need: the mask with "/" for "\", without
    // its last character and without a leading "///".
    std::set<std::string> texts;
    for (const auto& masks : arrays)
    {
        for (std::string mask : masks)
        {
            for (char& c : mask)
                c = c == '\\' ? '/' : c;
            const std::string shorter = mask.empty() ? mask : mask.substr(0, mask.size() - 1);
            for (const std::string& t : {mask, shorter})
            {
                texts.insert(t);
                if (t.size() >= 3)
                    texts.insert(t.substr(3));
            }
        }
    }
    std::string script = R"(import re
PH = '\ue000'
EXPR = {}
def setup(t):
    folder = t.endswith('/')
    if folder:
        t = t[:-1]
    k = t.rfind('/')
    ns = k + 1 if k >= 0 else -1
    if ns == 3 and t.startswith('///'):
        t = t[3:]
        ns = -1
    s = t.replace('?', PH).replace('*', PH).replace('///', PH)
    sns = -1
    if ns != -1:
        k = s.rfind('/')
        sns = k + 1 if k >= 0 else 0
    return dict(text=t, sample=s, ns=ns, sns=sns, folder=folder,
                chars=set(c for c in t if c not in '*?'))
def hides(a, b):
    if a['folder'] != b['folder']:
        return False
    if a['ns'] != -1 and b['ns'] == -1:
        return False
    if not a['chars'] <= b['chars']:
        return False
    subject = b['sample'] if a['ns'] != -1 or b['ns'] == -1 else b['sample'][b['sns']:]
    return re.fullmatch('(?:' + EXPR[a['text']] + ')', subject) is not None
def detect(masks):
    masks = [m.replace('\\', '/') for m in masks]
    hidden = [False] * len(masks)
    pairs = []
    for p in range(len(masks)):
        if hidden[p] or masks[p] == '':
            continue
        for i in range(p + 1, len(masks)):
            if masks[i] == '':
                hidden[i] = True
            elif hides(setup(masks[p]), setup(masks[i])):
                pairs.append('%d-%d' % (p, i))
                hidden[i] = True
    print(' '.join(pairs))
)";
    for (const std::string& t : texts)
        script += "EXPR[" + literal(t) + "] = " +
                  literal(utf8_of(ZubMaskList::mask_to_expression(utf8(t)))) + "\n";

    std::string expected;
    Detector detector;
    for (const auto& masks : arrays)
    {
        std::string call = "detect([";
        for (const std::string& m : masks)
            call += literal(m) + ",";
        script += call + "])\n";
        std::string line;
        for (const Pair& pair : detect(detector, masks))
            line += (line.empty() ? "" : " ") + std::to_string(pair.first) + "-" +
                    std::to_string(pair.second);
        expected += line + "\n";
    }
    // Enough pairs for the comparison to mean something.
    ASSERT_GT(std::count(expected.begin(), expected.end(), '-'), 200);
    vindle_test::TempFile file(script);
    std::string out;
    int status = -1;
    out = vindle_test::run_command("python3 " + vindle_test::shell_quoted(file.path), &status);
    ASSERT_EQ(status, 0);
    // Line by line, so that a disagreement names its array.
    std::size_t at_out = 0, at_expected = 0;
    for (const auto& masks : arrays)
    {
        const std::size_t end_out = out.find('\n', at_out);
        const std::size_t end_expected = expected.find('\n', at_expected);
        ASSERT_NE(end_out, std::string::npos);
        std::string row;
        for (const std::string& m : masks)
            row += "«" + m + "» ";
        EXPECT_EQ(expected.substr(at_expected, end_expected - at_expected),
                  out.substr(at_out, end_out - at_out))
            << row;
        at_out = end_out + 1;
        at_expected = end_expected + 1;
    }
}

// For every reported pair whose later mask is a literal name, GNU find lists under the
// earlier mask every entry it lists under the later one, on a tree of all names of one to
// three characters over {a, b, .}, as files and as folders.
TEST(ZubPatternHidingDetectorTest, LiteralNamesAgreeWithFind)
{
    if (vindle_test::run_command("command -v find && command -v bash").empty())
        GTEST_SKIP() << "find or bash is not installed";

    char root_template[] = "/tmp/vindle-hiding-XXXXXX";
    ASSERT_NE(mkdtemp(root_template), nullptr);
    const std::string root = root_template;
    std::vector<std::string> names;
    for (int length = 1; length <= 3; ++length)
    {
        int total = 1;
        for (int k = 0; k < length; ++k)
            total *= 3;
        for (int code = 0; code < total; ++code)
        {
            std::string name;
            for (int k = 0, c = code; k < length; ++k, c /= 3)
                name += "ab."[c % 3];
            if (name != "." && name != "..")
                names.push_back(name);
        }
    }
    std::string make = "set -e; cd " + vindle_test::shell_quoted(root) + "; mkdir f d\n";
    for (const std::string& name : names)
        make += "touch 'f/" + name + "'; mkdir 'd/" + name + "'\n";
    vindle_test::TempFile make_script(make);
    vindle_test::run("bash " + vindle_test::shell_quoted(make_script.path));

    // (earlier, later, folder) for every reported pair with a literal later name.
    std::set<std::tuple<std::string, std::string, bool>> checks;
    std::mt19937 random(52);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    Detector detector;
    for (int k = 0; k < 300; ++k)
    {
        const bool folders = below(4) == 0;
        std::vector<std::string> masks;
        const unsigned count = 2 + below(7);
        for (unsigned m = 0; m < count; ++m)
        {
            std::string mask;
            const unsigned length = 1 + below(3);
            for (unsigned t = 0; t < length; ++t)
                mask += "ab.ab*?"[below(7)];
            masks.push_back(folders ? mask + "/" : mask);
        }
        for (const Pair& pair : detect(detector, masks))
        {
            std::string earlier = masks[pair.first], later = masks[pair.second];
            if (later.find_first_of("*?") != std::string::npos)
                continue;
            if (folders)
            {
                earlier.pop_back();
                later.pop_back();
            }
            if (later != "." && later != "..")
                checks.insert({earlier, later, folders});
        }
    }
    ASSERT_GT(checks.size(), 20u);

    // One find per distinct mask: "=" and the mask, then the entries it lists.
    std::set<std::pair<std::string, bool>> masks;
    for (const auto& [earlier, later, folders] : checks)
    {
        masks.insert({earlier, folders});
        masks.insert({later, folders});
    }
    std::string script = "set -e; cd " + vindle_test::shell_quoted(root) + "\n";
    for (const auto& [mask, folders] : masks)
        script += "echo '=" + mask + (folders ? "/" : "") + "'; find " +
                  (folders ? "d -mindepth 1 -type d" : "f -type f") + " -name '" + mask + "'\n";
    vindle_test::TempFile find_script(script);
    const std::string out = vindle_test::run("bash " + vindle_test::shell_quoted(find_script.path));
    std::map<std::string, std::set<std::string>> found;
    std::string current;
    for (std::size_t at = 0; at <= out.size();)
    {
        std::size_t end_of_line = out.find('\n', at);
        if (end_of_line == std::string::npos)
            end_of_line = out.size();
        const std::string line = out.substr(at, end_of_line - at);
        if (!line.empty() && line[0] == '=')
            found[current = line.substr(1)];
        else if (!line.empty())
            found[current].insert(line);
        at = end_of_line + 1;
    }
    for (const auto& [earlier, later, folders] : checks)
    {
        const std::string suffix = folders ? "/" : "";
        const std::set<std::string>& listed = found[later + suffix];
        EXPECT_FALSE(listed.empty()) << later;
        for (const std::string& entry : listed)
            EXPECT_EQ(found[earlier + suffix].count(entry), 1u)
                << "«" << earlier << suffix << "» hides «" << later << suffix << "»";
    }
    vindle_test::run("rm -rf " + vindle_test::shell_quoted(root));
}
} // namespace
