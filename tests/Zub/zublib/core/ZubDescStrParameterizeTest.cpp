// Tests of ZubDescStr::parameterize: placeholder resolution, its forms, the encoding of
// the result and its errors.
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/core/ZubDescStrPeer.h"
#include "tests/support/ZubTestText.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using str_peer::in;

constexpr EEncoding kUtf8 = ZubEnc::utf8;
constexpr EEncoding kUtf16 = ZubEnc::utf16_le;
constexpr EEncoding kAscii = ZubEnc::us_ascii;
constexpr EEncoding k1252 = ZubEnc::windows_1252;

// Stands in for each placeholder whose index is not below the parameter count. The expected
// strings are built from it, so a change of wording is made once.
const std::string kMissing = "(missing parameter in ZubDescStr::parameterize)";

using vindle_test::bytes_of;
using vindle_test::utf8_of;

std::vector<ZubDescStr> params_of(const std::vector<std::string>& texts, EEncoding encoding = kUtf8)
{
    std::vector<ZubDescStr> out;
    // c_str() ends a text at its first zero byte, so a parameter with an embedded zero cannot be
    // built this way.
    for (const std::string& t : texts)
        out.push_back(in(t.c_str(), encoding));
    return out;
}

// The text of a pending description, whichever string type holds it.
template <class Text>
std::string text_of(const Text& text)
{
    // The branch not taken is discarded at compile time. With a plain if, both returns would have
    // to compile for each string type.
    if constexpr (std::is_convertible_v<const Text&, std::string>)
        return text;
    else
        return utf8_of(text);
}

// Code and pending message of the ZubError that `body` throws (code 0: no throw). A stale
// description is planted first, so that clearing it can be seen.
struct Thrown
{
    int code = 0;
    std::string message;
};
Thrown thrown_by(const std::function<void()>& body)
{
    // Built and dropped at once, not thrown. It has to come before body: otherwise an empty
    // message after a throw would not show whether anything had been cleared.
    ZubError(1001, "stale");
    try
    {
        body();
    }
    catch (const ZubError& e)
    {
        // The message belongs to the thread, not to e, so it is copied while the handler runs.
        // Other exception types are not caught here and fail the test that called.
        return {e.code(), text_of(ZubError::get_thread_description().message)};
    }
    // The description is not read on this path, so message is empty even if the planted text is
    // still pending. Check code first.
    return {};
}
} // namespace

TEST(ZubDescStrParameterize, ResolvesPlaceholders)
{
    struct Case
    {
        const char* templ;
        std::vector<std::string> params;
        std::string expected;
    };
    // Scanning goes left to right and a pair is used up whole: "$$$0" is "$$" giving "$", then
    // "$0" giving X, while "$$0" leaves a plain 0 behind. A "$" before anything other than a
    // digit, an ASCII letter or another "$" stays as it is, also at the end of the text. For "$x"
    // the index is 10 + 23 = 33.
    const Case cases[] = {
        {"a$0b$1c", {"X"}, "aXb" + kMissing + "c"},
        {"100$$", {}, "100$"},
        {"$x", {}, kMissing}, // x is index 33
        {"$-", {}, "$-"},
        {"a$", {"X"}, "a$"},
        {"$", {}, "$"},
        {"$$$0", {"X"}, "$X"},
        {"$$0", {"X"}, "$0"},
        {"$-$0", {"X"}, "$-X"},
        {"$0$0$1", {"A", "B"}, "AAB"},
        {"[$0]", {""}, "[]"},
        {"$1", {"A", "B", "C"}, "B"},
        {"\xC3\xA9$0\xC3\xBC", {"\xC3\x9F"}, "\xC3\xA9\xC3\x9F\xC3\xBC"},
        {"$\xC3\xA9", {"X"}, "$\xC3\xA9"}, // an accented letter is no placeholder
        {"$\xCF\xA8", {"X"}, "$\xCF\xA8"},
        {"no placeholder", {"X"}, "no placeholder"},
    };
    for (const Case& c : cases)
    {
        // The parameters stay UTF-8 in both rounds, so the UTF-16 round also converts each one.
        // Comparing through utf8_of lets one expected text serve both.
        for (EEncoding encoding : {kUtf8, kUtf16})
        {
            SCOPED_TRACE(std::string(c.templ) + " in " + std::to_string(encoding));
            const std::vector<ZubDescStr> params = params_of(c.params);
            const ZubDescStr result =
                in(c.templ, encoding)
                    .parameterize(params.data(), static_cast<std::uint32_t>(params.size()));
            EXPECT_EQ(result.get_encoding(), encoding);
            EXPECT_EQ(utf8_of(result), c.expected);
        }
    }
}

TEST(ZubDescStrParameterize, LettersNameParameters10To35)
{
    // Forty names are more than the 36 indexes a single digit or letter can give, so the highest
    // one, 35, can be tested as present and as missing.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("p" + std::to_string(i));
    const std::vector<ZubDescStr> params = params_of(names);
    const ZubDescStr templ = in("$9 $a $A $z $Z $0");
    EXPECT_EQ(bytes_of(templ.parameterize(params.data(), 40)), "p9 p10 p10 p35 p35 p0");
    // With a count of 35 the last valid index is 34: "$z" and "$Z" mean 35 and just miss, though
    // the array does hold that element.
    EXPECT_EQ(bytes_of(templ.parameterize(params.data(), 35)),
              "p9 p10 p10 " + kMissing + " " + kMissing + " p0");
    // A null array makes every placeholder missing, even "$0", which the count of 3 would cover.
    EXPECT_EQ(bytes_of(templ.parameterize(nullptr, 3)), kMissing + " " + kMissing + " " + kMissing +
                                                            " " + kMissing + " " + kMissing + " " +
                                                            kMissing);
}

TEST(ZubDescStrParameterize, EveryFormUsesItsParametersInOrder)
{
    // Six placeholders are one more than the five strings the argument form takes, so "$5" shows
    // what happens past its end.
    const ZubDescStr templ = in("$0,$1,$2,$3,$4,$5");
    const ZubDescStr a = in("A"), b = in("B"), c = in("C"), d = in("D"), e = in("E");
    const std::string m = kMissing;

    EXPECT_EQ(bytes_of(templ.parameterize(0u)),
              m + "," + m + "," + m + "," + m + "," + m + "," + m);
    // The count decides, not the number of strings passed: d and e are given but count as missing.
    EXPECT_EQ(bytes_of(templ.parameterize(3, a, b, c, d, e)), "A,B,C," + m + "," + m + "," + m);
    EXPECT_EQ(bytes_of(templ.parameterize(5, a, b, c, d, e)), "A,B,C,D,E," + m);
    EXPECT_EQ(bytes_of(templ.parameterize(a)), "A," + m + "," + m + "," + m + "," + m + "," + m);

    FixedStorage<ZubDescStr> storage(2);
    storage[0] = b;
    storage[1] = c;
    EXPECT_EQ(bytes_of(templ.parameterize(storage)), "B,C," + m + "," + m + "," + m + "," + m);

    CZUBList<ZubDescStr> list;
    EXPECT_EQ(bytes_of(in("$0").parameterize(list)), m);
    list.AddTail(d);
    EXPECT_EQ(bytes_of(in("$0$1").parameterize(list)), "D" + m);
    // The list now holds seven strings, D E A B C D E. The template uses the first six and the
    // surplus one is ignored without an error.
    for (const ZubDescStr* p : {&e, &a, &b, &c, &d, &e})
        list.AddTail(*p);
    EXPECT_EQ(bytes_of(templ.parameterize(list)), "D,E,A,B,C,D");
}

TEST(ZubDescStrParameterize, ParametersAreConvertedToTheTemplatesEncoding)
{
    // A UTF-16 parameter into a 1252 template that can hold it: the result stays 1252.
    const ZubDescStr accented = in("\xC3\xA9", kUtf16);
    ZubDescStr result = in("x=$0", k1252).parameterize(accented);
    EXPECT_EQ(result.get_encoding(), k1252);
    EXPECT_EQ(bytes_of(result), "x=\xE9");

    // The missing-parameter text reaches a UTF-16 template as UTF-16.
    result = in("<$0>", kUtf16).parameterize(0u);
    EXPECT_EQ(result.get_encoding(), kUtf16);
    EXPECT_EQ(utf8_of(result), "<" + kMissing + ">");
}

TEST(ZubDescStrParameterize, AParameterTheTemplateCannotHoldMakesTheResultUtf8)
{
    struct Case
    {
        const char* templ;
        EEncoding encoding;
        std::vector<std::string> params;
        std::string expected;
    };
    // One parameter that does not fit turns the whole result into UTF-8, including text already
    // copied: the 1252 template's single byte E9 comes out as C3 A9. Parts after the switch, such
    // as "b" in the second case, must be added as UTF-8 too.
    const Case cases[] = {
        {"x=$0.", kAscii, {"\xC3\xA9"}, "x=\xC3\xA9."},
        {"$0 $1 $2", kAscii, {"a", "\xC3\xA9", "b"}, "a \xC3\xA9 b"},
        {"\xC3\xA9 $0 $$", k1252, {"\xCE\xA9"}, "\xC3\xA9 \xCE\xA9 $"}, // omega is not in 1252
        {"$0$1", kAscii, {"", "\xC3\xA9"}, "\xC3\xA9"},
        // An empty first part must not pull the result back to the template's encoding.
        {"$0a$1", kAscii, {"", "\xC3\xA9"}, "a\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.templ);
        const std::vector<ZubDescStr> params = params_of(c.params);
        Thrown thrown;
        ZubDescStr result;
        thrown = thrown_by(
            [&]
            {
                result =
                    in(c.templ, c.encoding)
                        .parameterize(params.data(), static_cast<std::uint32_t>(params.size()));
            });
        // Stops the test here, because after a throw result would still be the default string and
        // the checks below would only mislead.
        ASSERT_EQ(thrown.code, 0) << thrown.message;
        EXPECT_EQ(result.get_encoding(), kUtf8);
        EXPECT_EQ(bytes_of(result), c.expected);
    }
}

TEST(ZubDescStrParameterize, ResultSharesTheTextWhenNothingIsReplaced)
{
    const ZubDescStr templ = in("plain text");
    const ZubDescStr result = templ.parameterize(in("X"));
    // These are pointers, so the addresses are compared: the result must use the template's own
    // bytes, not an equal copy.
    EXPECT_EQ(result.get_data(), templ.get_data());

    const ZubDescStr empty = ZubDescStr(kUtf8).parameterize(0u);
    EXPECT_TRUE(empty.is_empty());
}

TEST(ZubDescStrParameterize, Errors)
{
    const ZubDescStr a = in("A");
    // A count above the five strings this form can take is an error, unlike a placeholder without
    // a parameter, which only yields the missing text.
    Thrown thrown = thrown_by([&] { in("$0").parameterize(6, a, a, a, a, a); });
    EXPECT_EQ(thrown.code, 1003);
    EXPECT_EQ(thrown.message, ""); // pending description cleared

    thrown = thrown_by([&] { str_peer::raw("\xC1\x5B\xF0", 37).parameterize(a); });
    EXPECT_EQ(thrown.code, 1002);
    EXPECT_EQ(thrown.message, "in ZubDescStr::parameterize, EBCDIC not yet handled");
}
