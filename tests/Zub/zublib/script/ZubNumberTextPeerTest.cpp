// Number texts against peers: node's number-to-string conversion for the general formatter
// (radix 10, and integers of at most 21 digits in every radix 2 to 36), python3 for the 15-digit generator ('%.15g'), the
// integer reader (int (s, r)) and the decimal reader (float (s)), on generated values.
#include "Zub/zublib/script/ZubNumberText.h"

#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ZubJavaScript;
using script_test::exact;
using script_test::have;
using script_test::lines_of;
using vindle_test::run;
using vindle_test::shell_quoted;
using vindle_test::TempFile;

// append_number adds to the end of its text, so each call starts from a new ZubDescStr. The result
// is turned into UTF-8 so that it can be compared byte for byte with a peer's output.
std::string format(double x, int radix)
{
    ZubDescStr text;
    append_number(x, text, radix);
    return utf8_text(text);
}

// What node's `expression` (of the line `l`) gives for each line of `input`.
std::vector<std::string> node_lines(const std::string& expression, const std::string& input)
{
    // The values travel in a file because 100000 of them would be too long for a command line
    // argument on common systems.
    TempFile file(input);
    // With node -e there is no script path, so argv[1] is already the input file. Empty lines are
    // skipped, so the newline that ends the input adds no result, and result i belongs to input
    // line i.
    const std::string script = "const fs=require('fs');const out=[];"
                               "for(const l of fs.readFileSync(process.argv[1],'utf8')"
                               ".split('\\n'))if(l)out.push(" +
                               expression + ");process.stdout.write(out.join('\\n')+'\\n');";
    return lines_of(run("node -e " + shell_quoted(script) + " " + shell_quoted(file.path)));
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, hence the cast for a char that may
    // be signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Random positive normal doubles whose shortest round-trip text has at most 15 digits.
std::vector<double> short_decimals(std::mt19937_64& random, int count)
{
    std::vector<double> values;
    while (int(values.size()) < count)
    {
        // A decimal of up to 15 significant digits survives the trip through a double, so the
        // shortest text of the result is no longer than the digits drawn here. The first digit is
        // never 0.
        const int digits = int(random() % 15) + 1;
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += char('0' + (i == 0 ? random() % 9 + 1 : random() % 10));
        // Subtracting the digit count makes the magnitude independent of the length: three digits
        // 472 with a draw of 300 give 472e-3, or 0.472. Values lie between about 1e-301 and 1e299,
        // inside the normal range.
        text += "e" + std::to_string(int(random() % 600) - 300 - digits);
        double x = 0;
        // On failure from_chars leaves x at 0, which isnormal rejects, and the loop draws again.
        std::from_chars(text.data(), text.data() + text.size(), x);
        if (std::isnormal(x))
            values.push_back(x);
    }
    return values;
}

TEST(NumberTextPeerTest, Radix10MatchesNode)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    // A fixed seed gives the same sequence of raw numbers on each run, so a mismatch can be
    // reproduced.
    std::mt19937_64 random(20261218);
    std::vector<double> values = short_decimals(random, 100000);
    // Round numbers and the edges of the plain forms.
    for (double x : {1e21, 1e20, 1e-6, 1e-7, 123e-9, 1.5, 1000.0, 9.99999999999999e20, 1e15, 999999999999999.0})
        values.push_back(x);
    std::string input;
    for (double x : values)
        input += exact(x) + "\n";
    // JavaScript writes plain digits from 1e-6 up to but not including 1e21, and an exponent
    // outside that range. The values appended by hand sit on both sides of these two switches.
    const std::vector<std::string> expected = node_lines("String(Number(l))", input);
    // This must stop the test: if node failed and printed less, the loop below would index past
    // the end of expected.
    ASSERT_EQ(expected.size(), values.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // The counter moves on a difference alone, because of the short circuit. The first ten are
        // reported in detail and the final check covers the total.
        if (format(values[i], 10) != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << exact(values[i]) << ": " << format(values[i], 10) << " vs "
                          << expected[i];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberTextPeerTest, IntegersInEveryRadixMatchNode)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    std::mt19937_64 random(36);
    std::vector<std::pair<int, double>> values;
    for (int radix = 2; radix <= 36; ++radix)
    {
        // Below r^p (exact in p digits) and below r^21: longer integers take the
        // exponential form here, where node writes every digit.
        const int digits = std::min(significant_digits(radix), 21);
        const double limit = std::pow(double(radix), digits);
        for (int i = 0; i < 300; ++i)
        {
            // Spread over magnitudes: a random number of the radix's digits.
            const double scale = std::pow(double(radix), double(random() % unsigned(digits)) + 1);
            // 53 random bits over 2^53 give an exact fraction in [0, 1). In radix 10 with a scale
            // of 1000, a fraction of 0.4567 becomes 456.
            double x = std::floor(double(random() % (std::uint64_t(1) << 53)) /
                                  double(std::uint64_t(1) << 53) * std::min(scale, limit));
            // A fraction smaller than 1 / scale floors to 0, which is replaced so that all values
            // stay positive.
            if (x < 1)
                x = 1;
            values.emplace_back(radix, x);
        }
        // The largest integer with this many digits, each digit being radix - 1. With 21 digits in
        // radix 2 it is 2097151, written as 21 ones.
        values.emplace_back(radix, limit - 1);
        // The radix itself is the smallest two-digit number and reads "10" in every radix.
        values.emplace_back(radix, double(radix));
    }
    std::string input;
    for (const auto& [radix, x] : values)
        input += std::to_string(radix) + " " + exact(x) + "\n";
    const std::vector<std::string> expected =
        node_lines("Number(l.split(' ')[1]).toString(Number(l.split(' ')[0]))", input);
    ASSERT_EQ(expected.size(), values.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const std::string ours = format(values[i].second, values[i].first);
        // Our digits above 9 must be capitals while node writes small letters: 255 in radix 16 is
        // FF here and ff there. The case has to be checked before lower() hides it.
        EXPECT_EQ(ours.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << ours;
        if (lower(ours) != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << "radix " << values[i].first << " " << exact(values[i].second)
                          << ": " << ours << " vs " << expected[i];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberTextPeerTest, FifteenDigitsAgreeWithPythonAwayFromHalfway)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::mt19937_64 random(15);
    std::vector<double> values;
    // Arbitrary positive finite doubles, short decimals, and exact half-way points.
    while (values.size() < 20000)
    {
        double x = 0;
        // Clearing the sign bit leaves a non-negative pattern with a random exponent, so the
        // values cover the whole double range, subnormals included. Infinities, NaNs and zero are
        // dropped below.
        const std::uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFull;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x) && x > 0)
            values.push_back(x);
    }
    for (double x : short_decimals(random, 5000))
        values.push_back(x);
    for (double x : {0.125, 2.5e-16 * 4, 1.0000000000000025, 0.5, 1e15 + 0.5})
        values.push_back(x);
    std::string input;
    for (double x : values)
        input += exact(x) + "\n";
    TempFile file(input);
    // For each value: python's 15 digits and exponent, and how far the exact value's
    // fraction beyond 15 digits lies from one half.
    const std::string script = R"(
import sys
from decimal import Decimal, getcontext
getcontext().prec = 1200
for line in open(sys.argv[1]):
    x = float(line)
    s = '%.14e' % x
    m, e = s.split('e')
    digits = m.replace('.', '')
    d = Decimal(x).scaleb(14 - int(e))
    frac = d - int(d)
    print(digits, int(e), float(abs(frac - Decimal('0.5'))))
)";
    TempFile program(script);
    const std::vector<std::string> expected =
        lines_of(run("python3 " + shell_quoted(program.path) + " " + shell_quoted(file.path)));
    ASSERT_EQ(expected.size(), values.size());
    std::vector<std::string> differing;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        std::istringstream fields(expected[i]);
        std::uint64_t digits = 0;
        int exponent = 0;
        double from_half = 0;
        fields >> digits >> exponent >> from_half;
        std::uint64_t mantissa = 0;
        int our_exponent = 0;
        generate_digits(values[i], 15, mantissa, our_exponent, 10);
        if (mantissa == digits && our_exponent == exponent)
            continue;
        // Only one unit apart (with a carry into the next power of ten), only near half-way.
        const double ours = double(mantissa) * std::pow(10.0, our_exponent - exponent);
        // Scaling by the exponent difference makes a carry comparable: 100000000000000 with
        // exponent 1 against 999999999999999 with exponent 0 becomes 1e15 against 1e15 - 1, one
        // unit apart.
        EXPECT_LE(std::abs(ours - double(digits)), 1.0) << exact(values[i]);
        EXPECT_LT(from_half, 1e-3) << exact(values[i]);
        differing.push_back(exact(values[i]) + " " + std::to_string(mantissa) + " vs " +
                            std::to_string(digits));
    }
    // The values where the half-up rounding in double arithmetic and python's exact
    // rounding part ways.
    for (const std::string& line : differing)
        std::cout << "  differs from python: " << line << "\n";
    // Differences that pass the two checks above must also stay rare: of 25005 values, at most 249
    // may differ.
    EXPECT_LT(differing.size(), values.size() / 100);
}

TEST(NumberTextPeerTest, ReadersAgreeWithPython)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::mt19937_64 random(10);
    // Small letters start at index 10 and capitals at 36, so adding 26 to a letter digit gives its
    // capital: 11 is b and 37 is B.
    const char digits36[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::pair<int, std::string>> integers;
    for (int i = 0; i < 3000; ++i)
    {
        const int radix = int(random() % 35) + 2;
        // Digits whose value stays below 2^53, so the double accumulation is exact.
        const int count = int(random() % int(53 / std::log2(radix))) + 1;
        // In radix 10 the count is at most 15, as 53 / log2(10) is about 15.95. The first digit
        // may be 0, so leading zeros are covered too.
        std::string text;
        for (int k = 0; k < count; ++k)
        {
            const int digit = int(random() % unsigned(radix));
            text += digit >= 10 && random() % 2 ? digits36[digit + 26] : digits36[digit];
        }
        integers.emplace_back(radix, text);
    }
    std::vector<std::string> decimals;
    for (int i = 0; i < 3000; ++i)
    {
        std::string text;
        if (random() % 3 == 0)
            text += random() % 2 ? "-" : "+";
        // Gives 0 to most - 1 digits. With 25 the text can exceed the 17 digits that identify a
        // double, so the reader has to round.
        const auto some_digits = [&](int most) {
            std::string d;
            const int n = int(random() % unsigned(most));
            for (int k = 0; k < n; ++k)
                d += char('0' + random() % 10);
            return d;
        };
        std::string whole = some_digits(25);
        std::string fraction = random() % 2 ? "." + some_digits(25) : "";
        // An empty text or a lone point is no number to python, whose error would end the script
        // early. Forms such as "3." and ".5" are kept.
        if (whole.empty() && fraction.size() < 2)
            whole = "7";
        text += whole + fraction;
        // Exponents reach 399 either way, so some texts overflow to infinity or underflow to zero.
        if (random() % 2)
            text += std::string(random() % 2 ? "e" : "E") + (random() % 2 ? "-" : "") +
                    std::to_string(random() % 400);
        decimals.push_back(text);
    }
    std::string input;
    for (const auto& [radix, text] : integers)
        input += "i " + std::to_string(radix) + " " + text + "\n";
    // The 0 is a filler for the radix, so that split() yields three fields on both kinds of line.
    for (const std::string& text : decimals)
        input += "d 0 " + text + "\n";
    TempFile file(input);
    // repr of a float is the shortest text that reads back as the same double, so nothing is lost
    // on the way to python_value.
    const std::string script = R"(
import sys
for line in open(sys.argv[1]):
    kind, radix, text = line.split()
    print(repr(float(int(text, int(radix)))) if kind == 'i' else repr(float(text)))
)";
    TempFile program(script);
    const std::vector<std::string> expected =
        lines_of(run("python3 " + shell_quoted(program.path) + " " + shell_quoted(file.path)));
    ASSERT_EQ(expected.size(), integers.size() + decimals.size());
    const auto python_value = [](const std::string& text) {
        if (text == "inf")
            return HUGE_VAL;
        if (text == "-inf")
            return -HUGE_VAL;
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    for (std::size_t i = 0; i < integers.size(); ++i)
    {
        ZubDescStr text(integers[i].second.data(), integers[i].second.size(), ZubEnc::utf8);
        // No generated integer is negative, so a reader that reports success without storing a
        // value fails the comparison.
        double value = -1;
        ASSERT_TRUE(read_integer_text(text, value, integers[i].first, false))
            << integers[i].second;
        EXPECT_EQ(value, python_value(expected[i])) << integers[i].second;
    }
    for (std::size_t i = 0; i < decimals.size(); ++i)
    {
        ZubDescStr text(decimals[i].data(), decimals[i].size(), ZubEnc::utf8);
        double value = -1;
        ASSERT_TRUE(read_decimal_text(text, value, false)) << decimals[i];
        // The decimals were written after all the integers, so their results start at
        // integers.size().
        const double want = python_value(expected[integers.size() + i]);
        // -0.0 == 0.0 holds, so the sign is compared separately: "-7e-399" must give a negative
        // zero.
        EXPECT_TRUE(value == want && std::signbit(value) == std::signbit(want))
            << decimals[i] << ": " << exact(value) << " vs " << expected[integers.size() + i];
    }
}

} // namespace
