// The string input hashed on a worker thread while the engine hashes the other side: the
// scripts are those of one thread, for ASCII texts and texts the line cursor decodes, also
// when both inputs share one text. Run again under ThreadSanitizer.
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "tests/support/LCSInputs.h"

#include <gtest/gtest.h>

#include <string>

using vindle_test::joined;

namespace
{
ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

vindle_test::ChangeList compare(const ZubDescStr& a, const ZubDescStr& b, int32_t threads,
                                const ZubLCSTextInput::SOptions& options)
{
    ZubSmartPtr<ZubLCSTextInput> left(new ZubLCSTextInput), right(new ZubLCSTextInput);
    left->set_text(a, options);
    right->set_text(b, options);
    EXPECT_TRUE(left->hashes_on_any_thread());
    ZubLCSDiff engine;
    engine.set_thread_count(threads);
    ZubLCSDiff::SComputeOptions compute;
    compute.forward_order = true;
    CombStorage<ZubLCSDiff::SChange> script;
    EXPECT_EQ(0, engine.compute_difference(*left, *right, script, nullptr, &compute));
    return vindle_test::to_vector(script);
}
} // namespace

TEST(ZubLCSTextInputThreads, TwoThreadsAnswerAsOne)
{
    // Above the engine's threshold for hashing on two threads (20,000 lines a side).
    const auto edited = vindle_test::edited_family(7, 30000, 0.02);
    std::string accented_a = joined(edited.a), accented_b = joined(edited.b);
    for (size_t at = 0; at < accented_a.size(); at += 997)
        accented_a.insert(at, "\xC3\xA9");
    for (size_t at = 0; at < accented_b.size(); at += 1009)
        accented_b.insert(at, "\xC3\xA9");
    ZubLCSTextInput::SOptions loose;
    loose.match_whitespaces_in_middle = false;
    loose.match_case = false;
    const ZubDescStr shared = text(joined(edited.a));
    const struct
    {
        const char* name;
        ZubDescStr a, b;
        ZubLCSTextInput::SOptions options;
    } cases[] = {
        {"ASCII", text(joined(edited.a)), text(joined(edited.b)), {}},
        {"decoded", text(accented_a), text(accented_b), {}},
        {"loose switches", text(accented_a), text(joined(edited.b)), loose},
        {"one shared text", shared, shared, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto one = compare(c.a, c.b, 1, c.options);
        EXPECT_EQ(one, compare(c.a, c.b, 2, c.options));
    }
}
