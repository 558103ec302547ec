// Zub::Text::FoldedPositions with listeners that fold, unfold and edit from their
// callbacks: such requests wait until the change in progress is complete and announced,
// so the store, the editor and a wrapper of the folded text always agree. The two
// reported sequences, then a seeded run against a model that queues the same way.
#include "Zub/zublib/text/FoldedPositions.h"

#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"
#include "Zub/zublib/text/TextWrapper.h"
#include "tests/Zub/zublib/text/FoldedTextTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using fold_test::FoldedFixture;
using fold_test::folds_of;
using fold_test::Model;
using fold_test::read_all;
using fold_test::Replacement;
using fold_test::ULL;
using fold_test::operator<<;
using Entries = std::vector<std::string>;
using Ends = std::vector<ULL>;
using Range = Zub::SRange1<ULL>;
using Zub::Text::TextWrapper;

// A line-breaking wrapper of the fixture's folded text, told of its changes through the
// fixture's change listener.
struct WrappedFixture : FoldedFixture
{
    explicit WrappedFixture(const std::string& text) : FoldedFixture(text), mirror(text)
    {
        set_up(wrapper);
        change_listener.on_evolved = [this](const Replacement& r)
        {
            // Each replacement is applied with the units it inserts as they read when it is
            // told (a batch of placeholder lengths comes after all of them changed, in order,
            // so they read right too).
            const std::string now = read_all(*folded);
            if (r.start + r.old_length > mirror.size() || r.start + r.new_length > now.size())
                mirror_fault = "replacement out of range";
            else
                mirror.replace(r.start, r.old_length, now.substr(r.start, r.new_length));
            wrapper.wrapping_evolved(7, r);
        };
    }

    void set_up(TextWrapper& w)
    {
        const ZubSmartPtr<ZubTextEnumerator> text(folded.pointer());
        w.set_exclusion_ranges(&folds.get_placeholder_ranges());
        w.set_wrapping_count(1);
        w.set_valid_count(1);
        w.set_wrapped_text(text);
        w.set_wrapping_algorithm(
            0, ZubSmartPtr<ZubTextBreaking::Algorithm>(new ZubTextBreaking::LineAlgorithm()),
            ZubSmartPtr<Zub::IOnDemandStreamRestartStates>(
                new ZubTextBreaking::LineBreakingRestartStatesProvider(text)));
    }

    static Ends ends_of(const TextWrapper& w)
    {
        Ends out;
        const TextWrapper::LineEnds& ends = w.get_line_ends(0);
        for (unsigned long i = 0; i < ends.nb_elem(); ++i)
            out.push_back(ends[i]);
        return out;
    }

    // Store and editor have the same length, the folded text reads as the model's, and
    // the wrapper followed: its line ends are those of a fresh wrapper.
    void expect_agreement(const Model& model, const std::string& where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(folds.get_full_length(), editor->get_length());
        EXPECT_EQ(vindle_test::bytes_of(editor->get_text(0, editor->get_length())), model.text);
        EXPECT_EQ(folds_of(folds), model.folds);
        EXPECT_EQ(read_all(*folded), model.folded());
        EXPECT_EQ(folds.get_folded_length(), model.folded().size());
        EXPECT_EQ(mirror_fault, "");
        EXPECT_EQ(mirror, model.folded());
        wrapper.wrap_all_dirty(nullptr);
        TextWrapper fresh;
        set_up(fresh);
        EXPECT_EQ(ends_of(wrapper), ends_of(fresh));
        EXPECT_FALSE(folds.is_fold_listener_muted());
    }

    TextWrapper wrapper;
    // The folded text as the change listener's replacements build it.
    std::string mirror;
    std::string mirror_fault;
};

// Folding from ch_expand while an editor splice unfolds: the fold waits until the splice
// is applied and announced, its position moved by the splice (it lay before it here).
TEST(FoldedPositionsReentrance, FoldFromExpandDuringAnEditorSplice)
{
    WrappedFixture f("ab\ncd\nef\n");
    f.folds.add_fold({3, 6}, 1, 0);
    f.fold_listener.on_expand = [&](ULL) { f.folds.add_fold({0, 2}, 1, 0); };
    f.log = {};
    EXPECT_NO_THROW(f.editor->remove({4, 3}));

    Model model{"ab\ncd\nef\n", {{3, 6, 1}}};
    model.edit(4, 3, "");
    model.add_fold(0, 2, 1);
    f.expect_agreement(model, "after the splice");
    EXPECT_EQ(f.editor->get_length(), 6u);
    // The unfold is announced before the fold that the listener asked meanwhile.
    EXPECT_EQ(f.log.entries, (Entries{"expand 3 muted", "evolved 7 3 2 1", "evolved 7 0 2 1"}));
}

// A fold asked from ch_expand over text that the splice replaces: it folds the text that
// replaced it (its positions keep their offsets within the inserted text) once the splice
// is applied and announced, instead of shrinking to nothing.
TEST(FoldedPositionsReentrance, FoldOverReplacedTextFoldsTheReplacement)
{
    WrappedFixture f("abcdefghi");
    f.folds.add_fold({1, 2}, 1, 0);
    f.fold_listener.on_expand = [&](ULL) { f.folds.add_fold({3, 6}, 1, 0); };
    f.log = {};
    EXPECT_NO_THROW(f.editor->splice({0, 9}, vindle_test::utf8("aaaabb")));

    Model model{"aaaabb", {{3, 6, 1}}};
    f.expect_agreement(model, "after the splice");
    ASSERT_EQ(f.folds.nb_folds(), 1u);

    // A fold reaching past the inserted text ends at its end; one over removed text only
    // (nothing inserted) is empty and folds nothing.
    f.fold_listener.on_expand = [&](ULL) { f.folds.add_fold({2, 6}, 2, 0); };
    EXPECT_NO_THROW(f.editor->splice({1, 5}, vindle_test::utf8("xy")));
    f.expect_agreement(Model{"axy", {{2, 3, 2}}}, "clamped to the inserted text");
    f.fold_listener.on_expand = [&](ULL) { f.folds.add_fold({1, 3}, 1, 0); };
    EXPECT_NO_THROW(f.editor->remove({0, 3}));
    f.expect_agreement(Model{"", {}}, "over removed text");
    f.fold_listener.on_expand = nullptr;
}

// Unfolding from ch_contract while a fold is added: the change listener hears of the new
// fold first, then of the unfold.
TEST(FoldedPositionsReentrance, UnfoldFromContractDuringAddFold)
{
    WrappedFixture f("a");
    f.fold_listener.on_contract = [&] { f.folds.expand_at(0); };
    f.log = {};
    EXPECT_NO_THROW(f.folds.add_fold({0, 1}, 2, 0));

    f.expect_agreement(Model{"a", {}}, "after the fold");
    EXPECT_EQ(f.log.entries, (Entries{"contract 0 1 2", "evolved 7 0 1 2", "evolved 7 0 2 1"}));
}

// Everything a listener may ask while a change runs waits for it, in order: placeholder
// lengths, unfolds, folds and clearing.
TEST(FoldedPositionsReentrance, EveryKindOfRequestWaitsForTheChangeInProgress)
{
    WrappedFixture f(fold_test::digits(40));
    f.folds.add_fold({5, 10}, 2, 0);
    f.folds.add_fold({20, 25}, 2, 0);
    std::vector<ULL> seen_lengths;
    f.fold_listener.on_contract = [&]
    {
        seen_lengths.push_back(f.folds.get_folded_length());
        f.folds.set_placeholder_lengths(3);
        f.folds.expand_all();
        f.folds.add_fold({1, 3}, 1, 0);
        f.folds.expand_at(2);
        f.folds.add_fold({4, 6}, 2, 0);
        seen_lengths.push_back(f.folds.get_folded_length());
    };
    f.folds.add_fold({30, 35}, 4, 0);
    // Nothing changed under the listener's feet.
    EXPECT_EQ(seen_lengths, (std::vector<ULL>{33, 33}));
    f.expect_agreement(Model{fold_test::digits(40), {{4, 6, 2}}}, "after the requests");
    // The listener's own requests did not reach it again.
    EXPECT_EQ(std::count_if(f.log.entries.begin(), f.log.entries.end(),
                            [](const std::string& e) { return e.rfind("contract", 0) == 0; }),
              3);

    // clear_folds from a callback waits too.
    f.fold_listener.on_contract = [&]
    {
        f.folds.clear_folds();
        EXPECT_EQ(f.folds.nb_folds(), 2u);
    };
    f.folds.add_fold({10, 12}, 1, 0);
    EXPECT_EQ(f.folds.nb_folds(), 0u);
    EXPECT_EQ(f.folds.get_full_length(), 0u);
    f.change_listener.on_evolved = nullptr;
    f.fold_listener.on_contract = nullptr;
}

// ---- Seeded run ----------------------------------------------------------------------

// What a listener asks from a callback, in store positions.
struct SRequest
{
    enum class EKind
    {
        fold,
        expand_at
    } kind;
    ULL start = 0, end = 0, length = 0;
};

// The model of the store: the naive folds, the callbacks the store makes, and the queue
// of requests with the documented moves.
struct QueueModel
{
    Model model;
    std::deque<SRequest> queued;
    Entries callbacks;
    // The listener's decision for a callback, given what it says and the store's length.
    std::function<std::vector<SRequest>(const std::string&, ULL)> decide;
    unsigned callback_index = 0;

    void ask(const std::string& what)
    {
        callbacks.push_back(what);
        for (const SRequest& r : decide(what, model.text.size()))
            queued.push_back(r);
    }

    static std::vector<ULL> touched(const Model& m, ULL s, ULL n)
    {
        std::vector<ULL> starts;
        for (const Model::Fold& f : m.folds)
            if (f.start < s + n && f.end > s)
                starts.push_back(f.start);
        return starts;
    }

    void move_queued(ULL s, ULL n, ULL k)
    {
        auto moved = [&](ULL p) { return p < s ? p : p >= s + n ? p - n + k : s + std::min(p - s, k); };
        for (SRequest& r : queued)
        {
            const bool empty = r.start == r.end;
            const ULL start = moved(r.start);
            ULL end = r.end <= s ? r.end : moved(r.end);
            if (empty || end < start)
                end = start;
            r.start = start;
            r.end = end;
        }
    }

    void edit(ULL s, ULL n, const std::string& inserted, bool loud)
    {
        if (n == 0 && inserted.empty())
            return;
        if (loud)
            for (ULL start : touched(model, s, n))
                ask("expand " + std::to_string(start));
        model.edit(s, n, inserted);
        move_queued(s, n, inserted.size());
    }

    void expand_at(ULL q, bool loud)
    {
        ULL f = q;
        for (const auto& fold : model.folds)
            if (fold.start <= q && q < fold.end)
                f = fold.start;
        const ULL length = model.text.size();
        if (f < length)
            edit(f, 1, model.text.substr(f, 1), loud);
        else if (f == length && f != 0)
            edit(f - 1, 1, model.text.substr(f - 1, 1), loud);
    }

    void add_fold(ULL r0, ULL r1, ULL length, bool loud)
    {
        ULL w0 = r0, w1 = r1;
        bool any = false;
        for (const Model::Fold& f : model.folds)
            if (r0 < r1 ? (f.end > r0 && f.start < r1) : (f.start < r0 && r0 < f.end))
            {
                any = true;
                w0 = std::min(w0, f.start);
                w1 = std::max(w1, f.end);
            }
        if (r0 == r1 && !any)
            return;
        model.add_fold(r0, r1, length);
        if (loud)
            ask("contract " + std::to_string(w0) + " " + std::to_string(w1) + " " +
                std::to_string(length));
    }

    void drain()
    {
        while (!queued.empty())
        {
            const SRequest r = queued.front();
            queued.pop_front();
            switch (r.kind)
            {
            case SRequest::EKind::fold:
                add_fold(r.start, r.end, r.length, false);
                break;
            case SRequest::EKind::expand_at:
                expand_at(r.start, false);
                break;
            }
        }
    }
};

TEST(FoldedPositionsReentrance, SeededRunWithReentrantListenersAgreesWithModel)
{
    std::size_t callbacks = 0;
    for (unsigned seed = 1; seed <= 30; ++seed)
    {
        std::mt19937 rng(seed);
        const std::string start_text = [&]
        {
            std::string s;
            for (int i = 0; i < 120; ++i)
                s += "ab\nc"[rng() % 4];
            return s;
        }();
        WrappedFixture f(start_text);
        QueueModel q;
        q.model = Model{start_text, {}};
        const auto inserted_text = [](ULL n) { return std::string(n, 'z'); };

        // Both sides ask the same: a pure function of the step, the callback's number in
        // it, what it says and the lengths seen.
        unsigned step = 0;
        const auto decide = [&](unsigned index, const std::string& what, ULL store_length)
        {
            std::mt19937 pick(seed * 1000003u + step * 131u + index * 7u + unsigned(what.size()));
            std::vector<SRequest> out;
            for (unsigned n = pick() % 3; n > 0; --n)
            {
                if (pick() % 2 == 0)
                {
                    const ULL a = store_length ? pick() % (store_length + 1) : 0;
                    const ULL b = std::min<ULL>(store_length, a + pick() % 12);
                    out.push_back({SRequest::EKind::fold, a, b, pick() % 4});
                }
                else
                {
                    const ULL a = store_length ? pick() % (store_length + 1) : 0;
                    out.push_back({SRequest::EKind::expand_at, a, a, 0});
                }
            }
            return out;
        };
        unsigned store_index = 0;
        Entries store_callbacks;
        const auto act = [&](const std::string& what)
        {
            store_callbacks.push_back(what);
            for (const SRequest& r : decide(store_index++, what, f.folds.get_full_length()))
            {
                if (r.kind == SRequest::EKind::fold)
                    f.folds.add_fold({r.start, r.end}, r.length, 0);
                else
                    f.folds.expand_at(r.start);
            }
        };
        f.fold_listener.on_expand = [&](ULL p) { act("expand " + std::to_string(p)); };
        f.fold_listener.on_contract = [&]
        {
            const std::string& entry = f.log.entries.back(); // "contract s e p"
            act(entry);
        };
        q.decide = [&](const std::string& what, ULL store_length)
        { return decide(q.callback_index++, what, store_length); };

        for (step = 0; step < 80; ++step)
        {
            f.log = {};
            store_index = 0;
            q.callback_index = 0;
            store_callbacks.clear();
            q.callbacks.clear();
            const ULL length = q.model.text.size();
            const auto any = [&](ULL n) { return n == 0 ? ULL(0) : ULL(rng() % (n + 1)); };
            const unsigned op = rng() % 10;
            std::string what;
            if (op < 4)
            {
                const ULL s = any(length), n = std::min<ULL>(any(5), length - s);
                const std::string ins = inserted_text(rng() % 3);
                what = "splice " + std::to_string(s) + " " + std::to_string(n);
                q.edit(s, n, ins, true);
                f.editor->splice({s, n}, vindle_test::utf8(ins));
            }
            else if (op < 7)
            {
                const ULL a = any(length), b = std::min<ULL>(length, a + any(15));
                const ULL p = rng() % 4;
                what = "fold " + std::to_string(a) + " " + std::to_string(b);
                q.add_fold(a, b, p, true);
                f.folds.add_fold({a, b}, p, 0);
            }
            else if (op < 9)
            {
                const ULL at = any(length);
                what = "expand_at " + std::to_string(at);
                q.expand_at(at, true);
                f.folds.expand_at(at);
            }
            else
            {
                what = "expand_all";
                while (!q.model.folds.empty())
                    q.expand_at(q.model.folds.front().start, true);
                f.folds.expand_all();
            }
            q.drain();

            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what;
            ASSERT_EQ(store_callbacks, q.callbacks) << where;
            callbacks += store_callbacks.size();
            f.expect_agreement(q.model, where);
            if (::testing::Test::HasFailure())
                return;
        }
        f.fold_listener.on_expand = nullptr;
        f.fold_listener.on_contract = nullptr;
    }
    // The listeners were called back often enough to ask for many changes meanwhile.
    EXPECT_GT(callbacks, 500u);
}

} // namespace
