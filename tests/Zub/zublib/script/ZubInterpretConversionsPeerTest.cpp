// Conversions against peers: python3's math.trunc (x) modulo 2^32 for to_int32 and
// to_uint32 on random doubles below 2^63 in magnitude, node's Number (s) for texts with one
// sign, no "," and ASCII white space.
#include "Zub/zublib/script/ZubInterpretHeap.h"

#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using script_test::exact;
using script_test::have;
using script_test::lines_of;
using vindle_test::run;
using vindle_test::shell_quoted;
using vindle_test::TempFile;

TEST(ConversionPeerTest, Int32AndUint32MatchPython)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::mt19937_64 random(32);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i)
    {
        // Magnitudes spread from below 1 to just under 2^63.
        const double magnitude = std::ldexp(double(random() >> 11) / double(1ull << 53),
                                            int(random() % 64));
        values.push_back(random() % 2 ? -magnitude : magnitude);
    }
    for (double x : {0.5, -0.5, 4294967295.5, -4294967296.0, 2147483647.9, -2147483648.9})
        values.push_back(x);
    std::string input;
    for (double x : values)
        input += exact(x) + "\n";
    TempFile file(input);
    TempFile program(R"(
import math, sys
for line in open(sys.argv[1]):
    u = math.trunc(float(line)) % 2**32
    print(u - 2**32 if u >= 2**31 else u, u)
)");
    const std::vector<std::string> expected =
        lines_of(run("python3 " + shell_quoted(program.path) + " " + shell_quoted(file.path)));
    ASSERT_EQ(expected.size(), values.size());
    script_test::Runtime rt;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        std::istringstream fields(expected[i]);
        long long want_signed = 0;
        unsigned long long want_unsigned = 0;
        fields >> want_signed >> want_unsigned;
        ZubVariant value;
        value.set_number(values[i]);
        std::int32_t s = 0;
        std::uint32_t u = 0;
        ASSERT_EQ(rt.heap.to_int32(rt.stack, value, s), 0);
        ASSERT_EQ(rt.heap.to_uint32(rt.stack, value, u), 0);
        EXPECT_EQ(s, want_signed) << exact(values[i]);
        EXPECT_EQ(u, want_unsigned) << exact(values[i]);
    }
}

TEST(ConversionPeerTest, TextToNumberMatchesNode)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    std::mt19937_64 random(9);
    const char* const blanks[] = {"", " ", "\t", "\n ", "\r\n\v\f"};
    const char* const bodies[] = {"0x1F", "0XFF", "1e3", "1E-3", "12.5", ".5", "5.", "Infinity",
                                  "010", "0", "abc", "1e", "e5", "12px", "007", "0x", "1.2.3",
                                  "3e400", "4.9e-324", "123456789012345678901234567890"};
    std::vector<std::string> texts;
    for (const char* body : bodies)
    {
        for (int k = 0; k < 6; ++k)
        {
            std::string text = blanks[random() % 5];
            const int sign = int(random() % 3);
            text += sign == 0 ? "" : sign == 1 ? "+" : "-";
            text += body;
            text += blanks[random() % 5];
            texts.push_back(text);
        }
    }
    for (int i = 0; i < 2000; ++i)
    {
        std::string text = random() % 2 ? "-" : "";
        const int digits = int(random() % 18) + 1;
        for (int d = 0; d < digits; ++d)
            text += char('0' + random() % 10);
        if (random() % 2)
            text.insert(text.size() - std::min<std::size_t>(text.size() - 1, random() % 4), ".");
        if (random() % 3 == 0)
            text += "e" + std::to_string(int(random() % 60) - 30);
        texts.push_back(text);
    }
    std::string input;
    for (const std::string& text : texts)
    {
        std::string escaped;
        for (char c : text)
            escaped += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n")
                     : c == '\r' ? std::string("\\r") : c == '\t' ? std::string("\\t")
                     : c == '\v' ? std::string("\\u000b") : c == '\f' ? std::string("\\u000c")
                                 : std::string(1, c);
        input += escaped + "\n";
    }
    TempFile file(input);
    const std::string script =
        "const fs=require('fs');const out=[];"
        "for(const l of fs.readFileSync(process.argv[1],'utf8').split('\\n')){"
        "if(l==='')continue;const t=JSON.parse('\"'+l+'\"');const x=Number(t);"
        "out.push(Object.is(x,-0)?'-0':String(x));}"
        "process.stdout.write(out.join('\\n')+'\\n');";
    const std::vector<std::string> expected =
        lines_of(run("node -e " + shell_quoted(script) + " " + shell_quoted(file.path)));
    ASSERT_EQ(expected.size(), texts.size());
    int differing = 0;
    int by_design = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const double ours = ZubInterpretHeap::text_to_number(script_test::u8(texts[i]));
        std::string want = expected[i];
        // Where this language differs by design: a sign before a hexadecimal number is
        // taken («-0x10» is -16), and an exponent without mantissa digits scans as a
        // number without digits, which reads 0; node gives NaN for both.
        std::string body = texts[i];
        body.erase(0, body.find_first_not_of(" \t\n\r\v\f"));
        const bool signed_text = !body.empty() && (body[0] == '+' || body[0] == '-');
        if (signed_text)
            body.erase(0, 1);
        if ((signed_text && (body.rfind("0x", 0) == 0 || body.rfind("0X", 0) == 0)) ||
            body.rfind("e", 0) == 0)
        {
            ++by_design;
            continue;
        }
        double theirs = std::nan("");
        if (want == "Infinity")
            theirs = HUGE_VAL;
        else if (want == "-Infinity")
            theirs = -HUGE_VAL;
        else if (want != "NaN")
            std::from_chars(want.data(), want.data() + want.size(), theirs);
        const bool same = (std::isnan(ours) && std::isnan(theirs)) || ours == theirs;
        if (!same && ++differing <= 20)
            ADD_FAILURE() << "«" << texts[i] << "»: " << exact(ours) << " vs node " << want;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(by_design, 0);
}
} // namespace
