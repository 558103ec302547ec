// Math functions against python3's math module on random arguments: both use the platform's
// mathematics library, so the results agree within one unit in the last place.
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/support/TempFile.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using script_test::exact;
using script_test::have;
using script_test::ScriptHost;

// Draws random arguments for eleven Math functions, evaluates each call both in python3 and in the
// script engine, and compares the two doubles bit by bit. The calls are written to a temporary
// file, one per line, and Python prints one answer per line in the same order, so the index alone
// ties an answer to its call. call_math then runs the same call through the engine's Math object,
// and ulps measures how far the results lie apart. Without python3 the test is skipped.
struct Call
{
    const char* name;
    // Decides only what call_math passes; the Python script picks its two-argument functions by
    // name, so a new one must be added in both places.
    int arity;
    double a;
    // Set to 0 for one-argument functions but still written to the file, because the script splits
    // each line into exactly three fields.
    double b;
};

// Calls Math.<name> natively with the arguments as numbers.
double call_math(ScriptHost& host, const Call& call)
{
    ZubScriptableObject* math = nullptr;
    ZubVariant math_value = host.env.get_global(ZubDescStr("Math", ZUB_STR_END, ZubEnc::us_ascii));
    // EXPECT and not ASSERT, since gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(math_value.as_object(math));
    SZubSOI id;
    id.assign_name(ZubDescStr(call.name, ZUB_STR_END, ZubEnc::us_ascii));
    ZubIGCVariant function(&host.env.stack);
    EXPECT_EQ(ZubScriptableObject::get_member(math, id, host.env.stack, function.value), 0);
    ZubScriptableObject* callee = nullptr;
    EXPECT_TRUE(function.value.as_object(callee));
    ZubVariant a;
    a.set_number(call.a);
    ZubVariant b;
    b.set_number(call.b);
    ZubVariant none;
    ZubIGCVariant result(&host.env.stack);
    // math is passed as the this object, and an argument that the call does not use is filled with
    // an empty variant.
    EXPECT_EQ(callee->execute(math, host.env.stack, result.value, false, a,
                              call.arity == 2 ? b : none, none),
              0);
    return result.value.get_numeric();
}

// The distance in units in the last place between two finite doubles of one sign.
std::uint64_t ulps(double x, double y)
{
    std::int64_t a = 0;
    std::int64_t b = 0;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules.
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    // Negative doubles have the sign bit set and grow in magnitude with their pattern. Subtracting
    // from the minimum turns them into ordered integers: -0.0 becomes 0 and the smallest negative
    // double becomes -1.
    if (a < 0)
        a = std::numeric_limits<std::int64_t>::min() - a;
    if (b < 0)
        b = std::numeric_limits<std::int64_t>::min() - b;
    return a > b ? std::uint64_t(a - b) : std::uint64_t(b - a);
}

TEST(ZubJavaScriptMathPeerTest, AgreesWithPythonWithinOneUlp)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The fixed seed makes a failing call come back on the next run with the same standard
    // library.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Within ±700 exp stays a normal finite double, as exp(700) is about 1e304.
    std::uniform_real_distribution<double> wide(-700, 700);
    std::uniform_real_distribution<double> positive(1e-3, 1e6);
    std::vector<Call> calls;
    for (int i = 0; i < 300; ++i)
    {
        calls.push_back({"acos", 1, unit(random), 0});
        calls.push_back({"asin", 1, unit(random), 0});
        calls.push_back({"atan", 1, wide(random), 0});
        // Braced initialisers are evaluated left to right, so the order of the two draws is fixed.
        calls.push_back({"atan2", 2, wide(random), wide(random)});
        calls.push_back({"cos", 1, wide(random), 0});
        calls.push_back({"exp", 1, wide(random), 0});
        calls.push_back({"log", 1, positive(random), 0});
        calls.push_back({"sin", 1, wide(random), 0});
        calls.push_back({"sqrt", 1, positive(random), 0});
        calls.push_back({"tan", 1, wide(random), 0});
        // The base is positive, at most 1000, and the exponent lies within ±7. A negative base
        // with a fractional exponent would make Python's math.pow raise an error and end the
        // script.
        calls.push_back({"pow", 2, positive(random) / 1000, wide(random) / 100});
    }
    std::ostringstream lines;
    for (const Call& call : calls)
        lines << call.name << ' ' << exact(call.a) << ' ' << exact(call.b) << '\n';
    vindle_test::TempFile input(lines.str());
    // repr prints a text that reads back as the same double, so strtod below loses nothing.
    const std::string script =
        "import math,sys\n"
        "for l in open(sys.argv[1]):\n"
        "  n,a,b=l.split()\n"
        "  f=getattr(math,n)\n"
        "  print(repr(f(float(a),float(b)) if n in('atan2','pow') else f(float(a))))\n";
    const auto answers =
        script_test::lines_of(vindle_test::run("python3 -c " + vindle_test::shell_quoted(script) +
                                               " " + vindle_test::shell_quoted(input.path)));
    // A Python error would leave answers missing, and the loop below indexes both lists together.
    ASSERT_EQ(answers.size(), calls.size());

    ScriptHost host;
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        const double ours = call_math(host, calls[i]);
        const double theirs = std::strtod(answers[i].c_str(), nullptr);
        EXPECT_LE(ulps(ours, theirs), 1u)
            << calls[i].name << "(" << exact(calls[i].a) << ", " << exact(calls[i].b)
            << "): " << exact(ours) << " against " << answers[i];
    }
}
} // namespace
