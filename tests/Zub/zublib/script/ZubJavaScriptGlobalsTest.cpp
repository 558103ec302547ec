// The global functions: number parsing, number tests, the percent and URI codings, and
// what they do with texts that are not valid.
#include "Zub/zublib/script/ZubJavaScriptGlobals.h"

#include "tests/Zub/zublib/script/ScriptCases.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
using script_test::ScriptHost;

using script_test::run_script;
using SCase = script_test::SScriptCase;

// Checks the script-visible conversion functions mostly through tables: a row pairs a script
// expression with the text its value must print, and expect_cases hands the whole table on with
// its length. Tables cannot express a thrown value, so those checks run a small script through
// run_script and compare what its catch block passed to out, one line per call. The last test
// leaves script behind and calls the C++ functions directly on texts in chosen encodings, since it
// needs bytes that are not a valid text.
void expect_cases(const SCase* cases, std::size_t count)
{
    script_test::expect_script_cases(cases, count);
}

TEST(ZubJavaScriptGlobalsTest, NumberParsing)
{
    // Without a radix a leading 0 means octal, so '010' is 8 and '08' has no usable digit; with
    // radix 16, '0123' is 256 + 32 + 3 = 291. A radix of 0 or undefined counts as absent, while 1
    // and 37 lie outside 2 to 36 and give NaN. Dividing 1 by the result is how a row tells -0 from
    // 0.
    static const SCase cases[] = {
        {"parseInt('0x1F')", "31"},      {"parseInt('010')", "8"},
        {"parseInt('08')", "NaN"},       {"parseInt('0')", "0"},
        {"parseInt('1f', 16)", "31"},    {"parseInt('0123', 16)", "291"},
        {"parseInt('12', 1)", "NaN"},    {"parseInt('12', 37)", "NaN"},
        {"parseInt('12', 0)", "12"},     {"parseInt('  -17px')", "-17"},
        {"parseInt('- 17')", "-17"},     {"parseInt('')", "NaN"},
        {"parseInt('0x')", "NaN"},       {"parseInt('0X1f', 16)", "31"},
        {"parseInt('-0') === 0", "true"}, {"1 / parseInt('-0')", "-Infinity"},
        {"parseInt('zz', 36)", "1295"},  {"parseInt('12', undefined)", "12"},
        {"parseInt('\\t\\n 5')", "5"},   {"parseInt('--5')", "NaN"},
        {"parseFloat('3.5e')", "3.5"},   {"parseFloat('.5')", "0.5"},
        {"parseFloat('-Infinityx')", "-Infinity"},
        {"parseFloat('.')", "0"},        {"parseFloat('--5')", "5"},
        {"parseFloat('1e-2x')", "0.01"}, {"parseFloat('e5')", "NaN"},
        {"parseFloat('1e400')", "Infinity"},
        {"parseFloat()", "NaN"},
    };
    expect_cases(cases, std::size(cases));
    // The radix argument is converted to a number too, and what its valueOf throws must reach the
    // script's catch unchanged.
    EXPECT_EQ(run_script("try { parseInt('1', {valueOf: function () { throw 6; }}); }"
                  "catch (e) { out(e); }"),
              "6\n");
}

TEST(ZubJavaScriptGlobalsTest, NumberTests)
{
    // A missing argument is undefined, which converts to NaN, and the text '12' is converted
    // before it is tested.
    static const SCase cases[] = {
        {"isNaN('abc')", "true"},   {"isNaN('12')", "false"},  {"isNaN()", "true"},
        {"isFinite('12')", "true"}, {"isFinite(1/0)", "false"}, {"isFinite(NaN)", "false"},
    };
    expect_cases(cases, std::size(cases));
    EXPECT_EQ(run_script("try { isNaN({valueOf: function () { throw 4; }}); } catch (e) { out(e); }"
                  "try { isFinite({valueOf: function () { throw 5; }}); } catch (e) { out(e); }"),
              "4\n5\n");
}

TEST(ZubJavaScriptGlobalsTest, PercentCoding)
{
    // escape writes code points up to U+00FF as %XX and larger ones as %uXXXX per UTF-16 unit:
    // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00. The URI functions write
    // UTF-8 bytes instead, so é becomes %C3%A9. unescape leaves a malformed sequence as it stands
    // and goes on with the next one.
    static const SCase cases[] = {
        {"escape('a b')", "a%20b"},
        {"escape('é')", "%E9"},
        {"escape('\\u20AC')", "%u20AC"},
        {"escape('😀')", "%uD83D%uDE00"},
        {"escape('\\uD83D\\uDE00')", "%uD83D%uDE00"},
        {"escape()", "undefined"},
        {"unescape('%41%u0042')", "AB"},
        {"unescape('100%')", "100%"},
        {"unescape('%zz%41')", "%zzA"},
        {"unescape('%é%41')", "%éA"},
        {"unescape('%uD83D%uDE00') == '😀'", "true"},
        {"unescape(escape('a é€😀')) == 'a é€😀'", "true"},
        {"encodeURIComponent('a b/é')", "a%20b%2F%C3%A9"},
        {"encodeURI('a b/é#x')", "a%20b/%C3%A9#x"},
        {"encodeURIComponent('😀') + encodeURIComponent('\\uD83D\\uDE00')",
         "%F0%9F%98%80%F0%9F%98%80"},
        {"decodeURI('%41%2F')", "A/"},
        {"decodeURIComponent('%C3%a9') == 'é'", "true"},
        {"decodeURI('plain é')", "plain é"},
    };
    expect_cases(cases, std::size(cases));
    // Every failure is a URIError without message.
    for (const char* call : {"decodeURI('%E9')", "decodeURI('%4')", "decodeURIComponent('%')",
                             "decodeURI('%C0%80')", "decodeURI('%ED%A0%80')",
                             "unescape('%uDE00')"})
        EXPECT_EQ(run_script(std::string("try { ") + call + "; out('none'); } catch (e) {"
                                                     " out(e.name + '[' + e.message + ']'); }"),
                  "URIError[]\n")
            << call;
}

TEST(ZubJavaScriptGlobalsTest, CodingsRefuseInvalidTexts)
{
    ZubDescStr out;
    // E2 82 are the first two of the three UTF-8 bytes of the euro sign, so the text ends in the
    // middle of a character.
    const ZubDescStr cut("\xE2\x82", 2, ZubEnc::utf8);
    EXPECT_FALSE(ZubJavaScript::percent_escape(cut, out));
    EXPECT_FALSE(ZubJavaScript::uri_encode(cut, false, out));
    // A lone surrogate (no script literal can make one) is refused too.
    const std::uint32_t lone[] = {'a', 0xD83D};
    // The length is given in bytes, 8 for two code points, and the array is in host order, so the
    // utf32_le label fits a little-endian machine.
    const ZubDescStr surrogate(reinterpret_cast<const std::uint8_t*>(lone), sizeof lone,
                               ZubEnc::utf32_le);
    EXPECT_FALSE(ZubJavaScript::uri_encode(surrogate, false, out));
    // The space after \xE9 also ends the hex escape, which would otherwise take in following hex
    // digits.
    const ZubDescStr latin1("caf\xE9 %41", ZUB_STR_END, ZubEnc::windows_1252);
    ASSERT_TRUE(ZubJavaScript::percent_escape(latin1, out));
    // The byte E9 is read as é through the text's encoding, and the percent sign already there is
    // itself escaped to %25.
    EXPECT_EQ(script_test::utf8(out), "caf%E9%20%2541");
    ASSERT_TRUE(ZubJavaScript::uri_decode(latin1, out));
    EXPECT_EQ(script_test::utf8(out), "café A");
    // For an invalid text the number parser has no failure flag to return, so it answers NaN.
    EXPECT_TRUE(std::isnan(ZubJavaScript::parse_int(cut, 0)));
}
} // namespace
