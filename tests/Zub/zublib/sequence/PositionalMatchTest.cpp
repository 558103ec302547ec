// The positional matcher and the algorithm framework, two texts compared end to end through
// filtered inputs, an indirect match space and a result space: the class registrations and
// parameters, the worked examples, failures and cancellation, the feeder against a scripted
// match space and fed with difflib's matching blocks, linearity (run measurements, breaker
// polls, iteration contexts let go on every path), one algorithm shared by four threads, and
// GNU cmp (exact oracle on equal sizes) and GNU diff (lines on a substitution-only pair) as
// peers.
#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"

#include "tests/Zub/zublib/sequence/AlgorithmRunSupport.h"
#include "tests/Zub/zublib/sequence/SequenceTestLists.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <wx/object.h>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::PositionalRun;
using ull = unsigned long long;
using Range = Zub::SRange2<ull>;
using Params = PositionalMatchDiffAlgorithm::SParameters;

// The defaults, 1 and 0xFFFFFFFF, are the values a fresh parameter object holds as well, so a call
// without arguments behaves like an algorithm whose parameters were never set.
ZubSmartPtr<PositionalMatchDiffAlgorithm> algorithm(uint32_t min_matched = 1,
                                                    uint32_t max_changes = 0xFFFFFFFFu)
{
    ZubSmartPtr<PositionalMatchDiffAlgorithm> algo(new PositionalMatchDiffAlgorithm());
    ZubSmartPtr<Params> params(new Params());
    params->min_matched_units = min_matched;
    params->max_changes = max_changes;
    // The same raw object goes into a second smart pointer of the base type. That works because
    // the reference count lives in the object itself, so both pointers share it.
    algo->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(params.pointer()));
    return algo;
}

// Runs one comparison on a fresh algorithm and hands back the changes in the order collected. The
// check of the code is not fatal: after a failure the caller still gets whatever was recorded.
std::vector<Range> compare(const std::string& a, const std::string& b, uint32_t min_matched = 1,
                           uint32_t max_changes = 0xFFFFFFFFu)
{
    PositionalRun run(a, b);
    EXPECT_EQ(run.run(*algorithm(min_matched, max_changes)).code(), 0);
    std::vector<Range> changes;
    run.collect(changes);
    return changes;
}

using Progress = vindle_test::RecordingProgress;
using Breaker = vindle_test::RefusingBreaker;
using vindle_test::CountingInput;
using vindle_test::description_is_clear;

// Two counting inputs and a run over the whole of both texts. The run takes them as plain inputs,
// while in0 and in1 keep the derived type, so a test can set fail_with before the run and read the
// measurement counts after it.
struct CountingPair
{
    CountingPair(const std::string& a, const std::string& b, EEncoding e0 = ZubEnc::raw_bytes,
                 EEncoding e1 = ZubEnc::raw_bytes)
        : in0(make(vindle_test::byte_text(a, e0))), in1(make(vindle_test::byte_text(b, e1))),
          run(ZubSmartPtr<Input>(in0.pointer()), ZubSmartPtr<Input>(in1.pointer()),
              Range(0, 0, in0->get_enumerator()->get_length(), in1->get_enumerator()->get_length()))
    {
    }
    static ZubSmartPtr<CountingInput> make(const ZubSmartPtr<ZubTextEnumerator>& text)
    {
        ZubSmartPtr<CountingInput> input(new CountingInput());
        input->set_source(text, ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace()));
        return input;
    }
    // These must stay declared before run: members are initialised in declaration order, and the
    // initialiser of run reads both inputs and their lengths.
    ZubSmartPtr<CountingInput> in0, in1;
    PositionalRun run;
};

// Puts 'e' at the even offsets and `odd` at the odd ones. Two such texts with different odd
// letters mismatch at 1, 3, 5 and so on, each time for a single byte, which gives the most
// separate changes a length can hold: 30,000 for 60,000 bytes.
std::string alternating(size_t n, char odd)
{
    std::string s(n, 'e');
    for (size_t i = 1; i < n; i += 2)
        s[i] = odd;
    return s;
}

TEST(PositionalMatchTest, ClassesRegisteredByNameAndNotCreatable)
{
    for (const wxChar* name : {wxT("DiffAlgorithm::SAddendum"),
                               wxT("PositionalMatchDiffAlgorithm::SParameters")})
    {
        SCOPED_TRACE(wxString(name).ToStdString());
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->GetBaseClassName1(), wxT("AlgorithmSpecificInfo"));
        // A wxWidgets class without a default-constructor hook can be looked up by name, but
        // CreateObject() gives null for it.
        EXPECT_FALSE(info->IsDynamic());
        EXPECT_EQ(info->CreateObject(), nullptr);
    }
    ZubSmartPtr<DiffAlgorithm::SAddendum> addendum(new DiffAlgorithm::SAddendum());
    EXPECT_TRUE(addendum->IsKindOf(wxClassInfo::FindClass(wxT("AlgorithmSpecificInfo"))));
    // An addendum offers no copy of itself: the pointer returned is empty, unlike the one the
    // parameters return in the next test.
    EXPECT_FALSE(addendum->asi_clone());
}

TEST(PositionalMatchTest, ParametersCloneAndCheckedSetting)
{
    ZubSmartPtr<Params> params(new Params());
    EXPECT_EQ(params->min_matched_units, 1u);
    EXPECT_EQ(params->max_changes, 4294967295u);
    params->min_matched_units = 7;
    params->max_changes = 9;
    const ZubSmartPtr<Zub::AlgorithmSpecificInfo> clone = params->asi_clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->get_ref_count(0), 1); // the pointer's reference only
    // This has to be fatal, since the static_casts below do no checking of their own.
    ASSERT_TRUE(clone->IsKindOf(&Params::ms_classInfo));
    EXPECT_EQ(static_cast<const Params*>(clone.pointer())->min_matched_units, 7u);
    EXPECT_EQ(static_cast<const Params*>(clone.pointer())->max_changes, 9u);

    ZubSmartPtr<PositionalMatchDiffAlgorithm> algo(new PositionalMatchDiffAlgorithm());
    EXPECT_EQ(algo->parameters().min_matched_units, 1u);
    EXPECT_EQ(algo->parameters().max_changes, 4294967295u);
    algo->set_parameters(clone);
    EXPECT_EQ(algo->parameters().min_matched_units, 7u);
    EXPECT_EQ(algo->parameters().max_changes, 9u);
    // Two refusals: an object of another class, and an empty pointer. Both must leave the 7 and 9
    // set before in place, so the check has to come before any assignment.
    for (const ZubSmartPtr<Zub::AlgorithmSpecificInfo>& other :
         {ZubSmartPtr<Zub::AlgorithmSpecificInfo>(new DiffAlgorithm::SAddendum()),
          ZubSmartPtr<Zub::AlgorithmSpecificInfo>()})
    {
        // Starting from 0 makes a call that throws nothing fail the comparison with 1003.
        int code = 0;
        try
        {
            algo->set_parameters(other);
        }
        catch (const ZubError& e)
        {
            code = e.code();
        }
        EXPECT_EQ(code, 1003);
        EXPECT_EQ(algo->parameters().min_matched_units, 7u);
        EXPECT_EQ(algo->parameters().max_changes, 9u);
    }
}

TEST(PositionalMatchTest, IdenticalTextsGiveNoChange)
{
    std::string text(1000, ' ');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 23);
    PositionalRun run(text, text);
    Progress progress;
    EXPECT_EQ(run.run(*algorithm(), &progress).code(), 0);
    std::vector<Range> changes;
    EXPECT_EQ(run.collect(changes), 1u); // the change detailed, with no details
    EXPECT_TRUE(changes.empty());
    ASSERT_FALSE(progress.values.empty());
    // Progress counts the items of both sides together: 1000 + 1000.
    EXPECT_EQ(progress.values.back(), 2000u);
}

TEST(PositionalMatchTest, WorkedExamples)
{
    // Ranges read start0, start1, end0, end1, with exclusive ends. With a minimum of 4, the
    // matched "efg" (3 units) is too short to separate X from Y, so one change covers 4 to 9; with
    // 3 it is long enough and two changes remain. With max_changes 1, the change that opens at 2
    // runs on to the end, 8, and takes in the matching "cd" and "ef". Where one text is longer,
    // its surplus is a change that is empty on the other side, as in (3, 3, 3, 5).
    const struct
    {
        const char* a;
        const char* b;
        uint32_t min_matched;
        uint32_t max_changes;
        std::vector<Range> changes;
    } cases[] = {
        {"ABCDEFGH", "ABXDEFYH", 1, ~0u, {Range(2, 2, 3, 3), Range(6, 6, 7, 7)}},
        {"ABC", "ABCXY", 1, ~0u, {Range(3, 3, 3, 5)}},
        {"ABCXY", "ABC", 1, ~0u, {Range(3, 3, 5, 3)}},
        {"abcdXefgYhijk", "abcdZefgWhijk", 4, ~0u, {Range(4, 4, 9, 9)}},
        {"abcdXefgYhijk", "abcdZefgWhijk", 3, ~0u, {Range(4, 4, 5, 5), Range(8, 8, 9, 9)}},
        {"abXcdYef", "abZcdWef", 1, 1, {Range(2, 2, 8, 8)}},
        {"XbcY", "Zbc", 1, ~0u, {Range(0, 0, 1, 1), Range(3, 3, 4, 3)}},
        {"", "abc", 1, ~0u, {Range(0, 0, 0, 3)}},
        {"abcd", "wxyz", 1, ~0u, {Range(0, 0, 4, 4)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(compare(c.a, c.b, c.min_matched, c.max_changes), c.changes);
    }
}

TEST(PositionalMatchTest, FailuresAndCancellation)
{
    // Item sizes differ: 1003; equal but not one byte: not supported. Nothing recorded.
    const struct
    {
        EEncoding e0, e1;
        int code;
    } sizes[] = {{ZubEnc::raw_bytes, ZubEnc::utf16_le, 1003}, {ZubEnc::utf16_le, ZubEnc::utf16_le, 1091}};
    for (const auto& s : sizes)
    {
        CountingPair pair(std::string("abcd", 4), std::string("abXd", 4), s.e0, s.e1);
        // The object is dropped at once; it is built for the description it leaves on the thread.
        // The check after the run then proves that the run cleared that stale text, not that there
        // was none.
        ZubError(1090, "stale");
        EXPECT_EQ(pair.run.run(*algorithm()).code(), s.code);
        EXPECT_TRUE(description_is_clear());
        std::vector<Range> changes;
        // No entries at all means the requested change was never given details. A successful run
        // without differences returns one entry with an empty list instead, as the empty range
        // below does.
        EXPECT_EQ(pair.run.collect(changes), 0u);
        // The sizes are refused before the first run measurement.
        EXPECT_EQ(pair.in0->measurements, 0);
    }

    // An empty range: no change, 0 items.
    {
        PositionalRun run("", "");
        Progress progress;
        EXPECT_EQ(run.run(*algorithm(), &progress).code(), 0);
        std::vector<Range> changes;
        EXPECT_EQ(run.collect(changes), 1u);
        EXPECT_TRUE(changes.empty());
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.back(), 0u);
    }

    // Cancelled at the first poll: 1004, and what was fed stays.
    {
        PositionalRun run(alternating(60000, 'x'), alternating(60000, 'y'));
        // Refuses at the first poll, which comes only after 10,000 steps. With a mismatch at every
        // odd offset, at least 10,000 changes have been fed by then.
        Breaker breaker(1);
        ZubError(1090, "stale");
        EXPECT_EQ(run.run(*algorithm(), nullptr, &breaker).code(), 1004);
        EXPECT_TRUE(description_is_clear());
        EXPECT_EQ(breaker.asked, 1);
        std::vector<Range> changes;
        run.collect(changes);
        ASSERT_GE(changes.size(), 10000u);
        // Change i covers the single byte at 2i + 1: the first is 1 to 2, the fourth 7 to 8. Later
        // entries are left unchecked, because how the rest is recorded after a cancellation is not
        // fixed here.
        for (size_t i = 0; i < 10000; ++i)
            ASSERT_EQ(changes[i], Range(2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 2)) << i;
    }

    // A failing run measurement passes its code through, with its description; a reading
    // error of the text likewise.
    {
        CountingPair pair("abcd", "abXd");
        pair.in0->fail_with = 1090;
        EXPECT_EQ(pair.run.run(*algorithm()).code(), 1090);
        // Unlike a cancellation or a size refusal, a failure from below must keep the description
        // that came with it.
        EXPECT_FALSE(description_is_clear());
    }
    {
        // The raw pointer is kept just long enough to set fail_from; the smart pointer built below
        // then takes the object over. Both texts are equal, so no mismatch plays a part and the
        // 1090 can come only from reading.
        auto* failing = new vindle_test::BytesEnumerator("abcdefgh", ZubEnc::raw_bytes, 4, true);
        failing->fail_from = 4;
        PositionalRun run(
            ZubSmartPtr<Input>(vindle_test::filtered_input(ZubSmartPtr<ZubTextEnumerator>(failing)).pointer()),
            ZubSmartPtr<Input>(vindle_test::filtered_input(vindle_test::byte_text("abcdefgh")).pointer()),
            Range(0, 0, 8, 8));
        EXPECT_EQ(run.run(*algorithm()).code(), 1090);
    }
}

// Records the feeds and answers them from a script; the part after a match stays pending.
class ScriptedMatchSpace final : public Zub::AlgorithmSpecificInfoRefCount<IMatchSpace>
{
public:
    // One recorded call. leading and trailing say only whether an out record was asked for; the
    // pointers themselves are not kept, as they belong to the caller.
    struct SCall
    {
        SComparisonRange zone;
        Range match;
        bool forward, backward, leading, trailing;
    };

    // Logs the call first, so that calls.size() is already the 1-based number of this call when
    // the trailing record and the answer are worked out below.
    int record_changes(const SComparisonRange& zone, const Range& match, bool forward,
                       bool backward, SComparisonRange* leading_out,
                       SComparisonRange* trailing_out, IResultSpace*) override
    {
        calls.push_back({zone, match, forward, backward, leading_out != nullptr,
                         trailing_out != nullptr});
        if (trailing_out)
        {
            // What lies after the match stays pending: zone (0, 0, 10, 12) with match (2, 2, 4, 4)
            // leaves (4, 4, 10, 12).
            trailing_out->stretch = Range(match.end, zone.stretch.end);
            trailing_out->change = trailing_out->stretch;
            // Any index but -1 will do, since -1 marks a record with nothing pending; the call
            // number is at least 1.
            trailing_out->change_index = int32_t(calls.size());
        }
        const size_t i = calls.size() - 1;
        // Calls beyond the script get 5, a nonzero answer, so the feeder's caller carries on; 0 is
        // the answer that means no more results are wanted.
        return i < answers.size() ? answers[i] : 5;
    }
    ZubSmartPtr<IMatchSpace> new_instance() const override
    {
        return ZubSmartPtr<IMatchSpace>(new ScriptedMatchSpace());
    }
    void set_coordinate_spaces(const ZubSmartPtr<ICoordinateSpace>&,
                               const ZubSmartPtr<ICoordinateSpace>&) override
    {
    }

    std::vector<SCall> calls;
    std::vector<int> answers;
};

TEST(PositionalMatchTest, FeederRecordsPendingAndPassesAnswers)
{
    ZubSmartPtr<ScriptedMatchSpace> space(new ScriptedMatchSpace());
    SMatchSpaceFeeder feeder;
    feeder.match_space = space.pointer();
    feeder.finish(); // nothing pending
    EXPECT_TRUE(space->calls.empty());

    space->answers = {3, 0};
    // Setting the index to 0 as well is what makes the record count as pending; the ranges alone
    // would not.
    feeder.pending.stretch = feeder.pending.change = Range(0, 0, 10, 12);
    feeder.pending.change_index = 0;
    EXPECT_EQ(feeder.feed(Range(2, 2, 4, 4)), 3);
    EXPECT_EQ(feeder.pending.stretch, Range(4, 4, 10, 12));
    // The feeder hands the 0 back and does not act on it: the remainder stays pending, and
    // finish() still records it as the third call. Stopping is up to the matcher.
    EXPECT_EQ(feeder.feed(Range(5, 5, 6, 6)), 0);
    feeder.finish();
    ASSERT_EQ(space->calls.size(), 3u);
    EXPECT_TRUE(space->calls[0].forward && !space->calls[0].backward);
    EXPECT_TRUE(space->calls[0].trailing && !space->calls[0].leading);
    EXPECT_EQ(space->calls[2].zone.stretch, Range(6, 6, 10, 12));
    // The last record has an empty match at the start of the remainder, is marked both forward and
    // backward, and asks for no out records. Nothing can stay pending after it, so the second
    // finish() below does nothing.
    EXPECT_EQ(space->calls[2].match, Range(6, 6, 6, 6));
    EXPECT_TRUE(space->calls[2].forward && space->calls[2].backward);
    EXPECT_FALSE(space->calls[2].trailing || space->calls[2].leading);
    feeder.finish(); // recorded already
    EXPECT_EQ(space->calls.size(), 3u);

    // Backward: the part before each match stays pending, in the leading record.
    SMatchSpaceFeeder backward;
    backward.forward = false;
    backward.match_space = space.pointer();
    backward.pending = feeder.pending;
    // The copied record was used up by finish(), so it needs an index again before it can be fed.
    backward.pending.change_index = 0;
    backward.feed(Range(1, 1, 2, 2));
    EXPECT_TRUE(space->calls.back().backward && !space->calls.back().forward);
    EXPECT_TRUE(space->calls.back().leading && !space->calls.back().trailing);

    // The result space's "no more results" stops the matcher.
    ZubSmartPtr<ScriptedMatchSpace> refusing(new ScriptedMatchSpace());
    refusing->answers = {0};
    PositionalRun run("abXdef", "abYdef");
    Input* const sides[2] = {run.inputs[0].pointer(), run.inputs[1].pointer()};
    ZubError(1090, "stale");
    // Called directly, not through run.run(), so that the scripted match space can take the place
    // of the run's own. The first feed is answered with 0: the matcher returns 1004 and makes no
    // further call, not even the closing one.
    EXPECT_EQ(algorithm()->differentiate(sides, run.request, refusing.pointer(), run.space.pointer(),
                                         &run.no_progress, nullptr, nullptr).code(),
              1004);
    EXPECT_TRUE(description_is_clear());
    EXPECT_EQ(refusing->calls.size(), 1u);
}

TEST(PositionalMatchTest, DifflibBlocksFedForwardGiveDifflibOpcodes)
{
    // A fixed seed, with the engine's values used directly and no library distribution, gives the
    // same pairs on every platform. Three letters and lengths from 0 to 29 produce many repeated
    // matches and some empty texts.
    std::mt19937 random(150);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int p = 0; p < 1000; ++p)
    {
        std::string a(random() % 30, 'a'), b(random() % 30, 'a');
        for (char& ch : a)
            ch = char('a' + random() % 3);
        for (char& ch : b)
            ch = char('a' + random() % 3);
        pairs.emplace_back(a, b);
    }
    const auto results = vindle_test::difflib_of(pairs);
    ASSERT_EQ(results.size(), pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p)
    {
        SCOPED_TRACE(pairs[p].first + " / " + pairs[p].second);
        PositionalRun run(pairs[p].first, pairs[p].second);
        SMatchSpaceFeeder feeder;
        feeder.match_space = run.match.pointer();
        feeder.result_space = run.space.pointer();
        feeder.pending = run.request;
        for (const Range& block : results[p].blocks)
        {
            // Once a match has reached the end of the request there is nothing left to feed into,
            // though blocks may remain in the list.
            if (feeder.pending.change_index == -1)
                break;
            ASSERT_NE(feeder.feed(block), 0);
        }
        // Records the part after the last block, which no further match would close.
        feeder.finish();
        std::vector<Range> got;
        run.collect(got);
        EXPECT_EQ(got, results[p].opcodes);
    }
}

TEST(PositionalMatchTest, LinearMeasurementsPollsAndContextsLetGo)
{
    // One measurement per mismatch, one poll per 10,000 steps.
    {
        CountingPair pair(alternating(60000, 'x'), alternating(60000, 'y'));
        Breaker breaker;
        // Taken after the pair is built, so the references held by the inputs and the run are part
        // of the baseline. Equal counts afterwards mean the algorithm kept none of its own.
        const int held0 = pair.in0->get_enumerator()->get_ref_count();
        const int held1 = pair.in1->get_enumerator()->get_ref_count();
        EXPECT_EQ(pair.run.run(*algorithm(), nullptr, &breaker).code(), 0);
        // 60,000 bytes hold 30,000 mismatches, each measured once and only through the first
        // input. Measuring a stretch again would push this count up.
        EXPECT_EQ(pair.in0->measurements, 30000);
        EXPECT_EQ(pair.in1->measurements, 0);
        // The 30,000 steps give two polls, not three: none falls after the last step.
        EXPECT_EQ(breaker.asked, 2);
        EXPECT_EQ(pair.in0->get_enumerator()->get_ref_count(), held0);
        EXPECT_EQ(pair.in1->get_enumerator()->get_ref_count(), held1);
    }
    // Every failing path lets the iteration contexts and texts go.
    const struct
    {
        // Each row fails for one reason only: 0 leaves measurements working, and -1 leaves the
        // breaker out of play.
        int fail_with;
        int refuse_at;
        EEncoding e1;
        int code;
    } paths[] = {{0, 1, ZubEnc::raw_bytes, 1004},
                 {1090, -1, ZubEnc::raw_bytes, 1090},
                 {0, -1, ZubEnc::utf16_le, 1003}};
    for (const auto& path : paths)
    {
        // 15,000 mismatches are enough to reach the first poll at 10,000 steps, which the
        // cancelled row needs.
        CountingPair pair(alternating(30000, 'x'), alternating(30000, 'y'), ZubEnc::raw_bytes,
                          path.e1);
        pair.in0->fail_with = path.fail_with;
        Breaker breaker(path.refuse_at);
        const int held0 = pair.in0->get_enumerator()->get_ref_count();
        const int held1 = pair.in1->get_enumerator()->get_ref_count();
        EXPECT_EQ(pair.run.run(*algorithm(), nullptr, &breaker).code(), path.code);
        EXPECT_EQ(pair.in0->get_enumerator()->get_ref_count(), held0);
        EXPECT_EQ(pair.in1->get_enumerator()->get_ref_count(), held1);
    }
}

// Text `n` bytes long with a few scattered edits in its copy.
std::pair<std::string, std::string> edited_pair(unsigned seed, size_t n)
{
    std::mt19937 random(seed);
    std::string a(n, ' ');
    for (char& ch : a)
        ch = char('a' + random() % 26);
    std::string b = a;
    // 4,000 edits for 200,000 bytes, fewer where a position is drawn twice. '#' is outside a to z,
    // so an edited byte always differs from the original.
    for (size_t e = 0; e < n / 50; ++e)
        b[random() % n] = '#';
    // Adds 0 to 9 bytes and never shortens, so most pairs also end in a change that is empty on
    // the first side.
    b.resize(n + random() % 10, '+');
    return {a, b};
}

TEST(PositionalMatchTest, OneAlgorithmServesFourThreads)
{
    const ZubSmartPtr<PositionalMatchDiffAlgorithm> shared = algorithm(2);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::vector<Range>> alone;
    for (unsigned t = 0; t < 4; ++t)
    {
        pairs.push_back(edited_pair(t + 1, 200000));
        // The expected result comes from a separate algorithm object, before any thread starts,
        // with the same minimum of 2 as the shared one.
        alone.push_back(compare(pairs[t].first, pairs[t].second, 2));
        ASSERT_GT(alone.back().size(), 100u);
    }
    // Sized before the threads start: each thread writes only its own element, and nothing
    // reallocates under the others.
    std::vector<std::vector<Range>> together(4);
    std::vector<int> codes(4, -1);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Inputs, match space and result space belong to this thread's run; the algorithm
                // is the only object in the comparison that all four use. Results are checked
                // after the joins, in the main thread.
                PositionalRun run(pairs[t].first, pairs[t].second);
                codes[t] = run.run(*shared).code();
                run.collect(together[t]);
            });
    for (auto& thread : threads)
        thread.join();
    for (unsigned t = 0; t < 4; ++t)
    {
        EXPECT_EQ(codes[t], 0);
        EXPECT_EQ(together[t], alone[t]) << t;
    }
}

// The maximal runs of cmp -l's 1-based offsets, as 0-based ranges.
std::vector<Range> cmp_runs(const std::string& a, const std::string& b)
{
    vindle_test::TempFile fa(a), fb(b);
    int status = -1;
    std::istringstream out(vindle_test::run_command("cmp -l " + fa.path + " " + fb.path, &status));
    std::vector<Range> runs;
    ull offset = 0;
    std::string rest;
    while (out >> offset && std::getline(out, rest))
    {
        // A 1-based offset equals the exclusive 0-based end of its byte, so a run goes on when its
        // end is offset - 1. Offsets 3, 4, 7 give 2 to 3, extended to 2 to 4, then a new run 6 to
        // 7.
        if (!runs.empty() && runs.back().end[0] == offset - 1)
            runs.back().end[0] = runs.back().end[1] = offset;
        else
            runs.emplace_back(offset - 1, offset - 1, offset, offset);
    }
    EXPECT_EQ(status != 0, !runs.empty()); // cmp's exit: 1 when the files differ
    return runs;
}

TEST(PositionalMatchTest, EqualSizesGiveExactlyTheBytesCmpLists)
{
    std::mt19937 random(1500);
    for (int p = 0; p < 100; ++p)
    {
        // May be 0, in which case both files are empty and both lists must be too.
        const size_t n = random() % 300;
        std::string a(n, ' ');
        for (char& ch : a)
            ch = char(random() % 256);
        std::string b = a;
        const int mode = p % 3; // scattered bytes, runs, or everything random
        // In mode 1 only every third block of 7 bytes is touched (0 to 6, 21 to 27), and each byte
        // there with a chance of 3 in 4. A random byte may happen to equal the old one; that does
        // no harm, because cmp decides what differs.
        for (size_t i = 0; i < n; ++i)
            if (mode == 2 || (mode == 0 && random() % 10 == 0) ||
                (mode == 1 && (i / 7) % 3 == 0 && random() % 4 != 0))
                b[i] = char(random() % 256);
        SCOPED_TRACE(p);
        EXPECT_EQ(compare(a, b), cmp_runs(a, b));
    }
}

TEST(PositionalMatchTest, SubstitutionsLieInTheLinesDiffReportsChanged)
{
    const vindle_test::SGeneratedPair pair = vindle_test::same_length_family(7, 5000, 0.02);
    const std::string a = vindle_test::joined(pair.a), b = vindle_test::joined(pair.b);
    // Changes are mapped to lines through the offsets of the first text alone, which holds for the
    // second only while positions agree.
    ASSERT_EQ(a.size(), b.size());
    // The line of every byte offset.
    std::vector<uint32_t> line_of(a.size());
    for (size_t i = 0, line = 0; i < a.size(); ++i)
    {
        // Stored before the count goes up, so a newline belongs to the line it ends: "ab\ncd"
        // gives 0, 0, 0, 1, 1.
        line_of[i] = uint32_t(line);
        line += a[i] == '\n';
    }
    std::set<uint32_t> with_change;
    for (const Range& c : compare(a, b))
    {
        ASSERT_EQ(c.start[0], c.start[1]);
        ASSERT_EQ(c.end[0], c.end[1]);
        // The end is exclusive, so the last changed byte is at end - 1. A change crossing into
        // another line would make the single insert below miss lines.
        ASSERT_EQ(line_of[c.start[0]], line_of[c.end[0] - 1]);
        with_change.insert(line_of[c.start[0]]);
    }
    vindle_test::TempFile fa(a), fb(b);
    std::istringstream out(vindle_test::run_command("diff " + fa.path + " " + fb.path));
    std::set<uint32_t> diff_changed;
    for (std::string line; std::getline(out, line);)
    {
        unsigned first = 0, last = 0, other = 0;
        char kind = 0;
        // Only the hunk headers begin with a digit; the quoted lines start with < or >, and the
        // separator with a dash.
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        const int read = std::sscanf(line.c_str(), "%u,%u%c%u", &first, &last, &kind, &other);
        // "12,14c12,14" fills all four fields. "12c12" stops the first format at the missing
        // comma, so the shorter one is tried and last takes the value of first. If neither fits,
        // kind stays 0 and the assertion below fails.
        if (read < 4 && std::sscanf(line.c_str(), "%u%c%u", &first, &kind, &other) == 3)
            last = first;
        ASSERT_EQ(kind, 'c') << line;
        // diff counts lines from 1 and includes the last one: 12,14 becomes 11, 12 and 13.
        for (unsigned l = first; l <= last; ++l)
            diff_changed.insert(l - 1);
    }
    // Keeps the comparison below from passing on two empty or nearly empty sets.
    EXPECT_GT(diff_changed.size(), 50u);
    EXPECT_EQ(with_change, diff_changed);
}

} // namespace
