// Folded text (Zub::Text::FoldedPositions with Zub::Text::FoldedTextEnumerator over a
// gap-buffer editor) under random edits, folds, unfolds and placeholder changes, with plain
// listeners or listeners that fold and unfold from their callbacks.
// Input: byte 0 = flags: bit 0 the fold listener folds from ch_expand, bit 1 it unfolds from
// ch_contract (re-entrant listeners); byte 1 = length of the first text (digits); then steps
// until the input ends, each an operation byte (value % 10: 0..3 splice, 4..7 fold, 8 unfold
// at a position, 9 set every placeholder length) followed by its argument bytes.
// Checks after every step: the store follows the editor (same full length), the folded text
// read through the enumerator is the editor's text with the store's folds replaced by their
// placeholders, the folds lie inside the text in order, and the replacements told to the
// change listener lie inside the folded text and add up to its new length; nothing throws;
// a fold that the ch_expand listener asks during a splice is in the store after it.
// With plain listeners the replacements turn the previous folded text into the new one, and
// the folds and the folded text are those of a naive model.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/text/FoldedTextTestSupport.h"

#include <string>

namespace
{
using fold_test::FoldedFixture;
using fold_test::Model;
using fold_test::ULL;
using vindle_fuzz::check;

// The editor's text with the store's own folds replaced by placeholders.
std::string folded_by_store(FoldedFixture& f)
{
    Model own{vindle_fuzz::read_all(*f.editor), fold_test::folds_of(f.folds)};
    ULL at = 0;
    for (const Model::Fold& fold : own.folds)
    {
        check(at <= fold.start && fold.start <= fold.end && fold.end <= own.text.size(),
              "folds lie inside the text, in order");
        at = fold.end;
    }
    return own.folded();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    const bool reentrant = flags & 3;
    FoldedFixture f(fold_test::digits(input.byte()));
    Model model{fold_test::digits(f.folds.get_full_length()), {}};

    // Re-entrant listeners act once per step, on arguments read from the input in advance.
    bool acted = false;
    ULL again_start = 0, again_end = 0, again_unfold = 0;
    // The fold the ch_expand listener asked in this step, in the positions it saw.
    bool fold_asked = false;
    ULL asked_start = 0, asked_end = 0;
    if (flags & 1)
        f.fold_listener.on_expand = [&](ULL)
        {
            const ULL length = f.folds.get_full_length();
            if (acted || length == 0)
                return;
            acted = true;
            const ULL a = again_start % (length + 1);
            fold_asked = true;
            asked_start = a;
            asked_end = std::min(length, a + again_end % 8);
            f.folds.add_fold({a, asked_end}, again_end % 3, 0);
        };
    if (flags & 2)
        f.fold_listener.on_contract = [&]
        {
            if (acted)
                return;
            acted = true;
            f.folds.expand_at(std::min<ULL>(again_unfold, f.folds.get_full_length()));
        };

    while (!input.at_end())
    {
        const std::string before = vindle_fuzz::read_all(*f.folded);
        f.log = {};
        acted = false;
        fold_asked = false;
        bool spliced = false;
        ULL splice_start = 0, splice_removed = 0, splice_inserted = 0;
        again_start = input.byte();
        again_end = input.byte();
        again_unfold = input.byte();
        const ULL length = model.text.size();
        auto any = [&](ULL n) { return n == 0 ? 0 : ULL(input.byte()) % (n + 1); };
        const int op = input.byte() % 10;
        try
        {
            if (op < 4)
            {
                const ULL s = any(length);
                const ULL n = std::min<ULL>(input.byte() % 7, length - s);
                const std::string inserted(input.byte() % 4, char('a' + input.byte() % 26));
                spliced = true;
                splice_start = s;
                splice_removed = n;
                splice_inserted = inserted.size();
                f.editor->splice({s, n}, vindle_test::utf8(inserted));
                model.edit(s, n, inserted);
            }
            else if (op < 8)
            {
                const ULL a = any(length);
                const ULL b = std::min<ULL>(length, a + input.byte() % 21);
                const ULL placeholder = input.byte() % 5;
                f.folds.add_fold({a, b}, placeholder, 0);
                model.add_fold(a, b, placeholder);
            }
            else if (op < 9)
            {
                const ULL q = any(length);
                f.folds.expand_at(q);
                model.expand_at(q);
            }
            else
            {
                const ULL placeholder = input.byte() % 4;
                f.folds.set_placeholder_lengths(placeholder);
                for (Model::Fold& fold : model.folds)
                    fold.length = placeholder;
            }
        }
        catch (const ZubError& error)
        {
            check(false, "folding, unfolding and editing throw nothing here", error.code());
        }

        const std::string after = vindle_fuzz::read_all(*f.folded);
        check(f.folds.get_full_length() == f.editor->get_length(), "the store follows the editor");
        check(f.folded->get_length() == f.folds.get_folded_length(), "the folded text has the store's length");
        check(after == folded_by_store(f), "the folded text is the text with the store's folds");
        // A queued change replaces text that an earlier change of the same step inserted, which
        // the final text no longer shows: with re-entrant listeners only the lengths replay.
        ULL folded_length = before.size();
        for (const fold_test::Replacement& r : f.log.replacements)
        {
            check(r.start + r.old_length <= folded_length, "a replacement lies inside the folded text");
            folded_length += r.new_length - r.old_length;
        }
        check(folded_length == after.size(), "the replacements told give the new folded length");
        if (!reentrant)
            check(fold_test::replay(before, f.log.replacements, after) == after,
                  "the replacements told turn the folded text into the new one");
        check(!f.folds.is_fold_listener_muted(), "the fold listener is not left muted");
        if (fold_asked && spliced && (flags & 3) == 1)
        {
            // The fold asked during the splice, moved by it (a position inside the replaced
            // range keeps its offset as far as the inserted text reaches), is in the store.
            const ULL s = splice_start, n = splice_removed, k = splice_inserted;
            const auto moved = [&](ULL p)
            { return p < s ? p : p >= s + n ? p - n + k : s + std::min(p - s, k); };
            const ULL start = moved(asked_start), end = asked_end <= s ? asked_end : moved(asked_end);
            bool held = start >= end;
            for (unsigned long i = 0; i < f.folds.nb_folds() && !held; ++i)
                held = f.folds.get_fold(i).start[0] <= start && end <= f.folds.get_fold(i).end[0];
            check(held, "a fold asked from ch_expand during a splice is applied after it");
        }
        if (!reentrant)
        {
            check(fold_test::folds_of(f.folds) == model.folds, "the folds are the model's");
            check(after == model.folded(), "the folded text is the model's");
        }
        else
            model = Model{vindle_fuzz::read_all(*f.editor), fold_test::folds_of(f.folds)};
    }
    return 0;
}
