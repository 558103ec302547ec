// Shared by the folded-text tests: a placeholder provider that returns '#' repeated to
// the requested length, listeners that record what they are told in one shared log, a
// text of digits in a gap-buffer editor, and a naive model of folds over a plain string.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/layout/ContractionsHandler.h"
#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/FoldedTextEnumerator.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/IFoldPlaceholderProvider.h"
#include "Zub/zublib/text/IWrappingEvolutions.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fold_test
{

using ULL = unsigned long long;
using Replacement = Zub::PositionArray::SReplacement<ULL>;

// '#' × placeholder length, in the requested encoding.
class HashProvider : public Zub::Text::IFoldPlaceholderProvider
{
public:
    ZubDescStr fpp_get_placeholder(unsigned, const SFold& fold, std::uint16_t,
                                   EEncoding encoding) override
    {
        ++calls;
        return vindle_test::utf8(std::string(fold.placeholder_length, '#'))
            .converted(encoding, true);
    }
    int calls = 0;
};

// Both listeners write to one log, so that their relative order shows.
struct Log
{
    std::vector<std::string> entries;
    std::vector<Replacement> replacements;
};

class RecordingFoldListener : public Zub::Text::ContractionsHandler
{
public:
    RecordingFoldListener(Log& log, const Zub::Text::FoldedPositions& folds)
        : m_log(log), m_folds(folds)
    {
    }
    void ch_contract(const Zub::SRange1<ULL>& range, ULL length) override
    {
        m_log.entries.push_back("contract " + std::to_string(range.start) + " " +
                                std::to_string(range.end) + " " + std::to_string(length));
        if (on_contract)
            on_contract();
    }
    void ch_expand(ULL position) override
    {
        m_log.entries.push_back("expand " + std::to_string(position) +
                                (m_folds.is_fold_listener_muted() ? " muted" : " loud"));
        if (on_expand)
            on_expand(position);
    }
    std::function<void()> on_contract;
    std::function<void(ULL)> on_expand;

private:
    Log& m_log;
    const Zub::Text::FoldedPositions& m_folds;
};

class RecordingChangeListener : public Zub::Text::IWrappingEvolutions
{
public:
    explicit RecordingChangeListener(Log& log) : m_log(log) {}
    void wrapping_evolved(unsigned index, const Replacement& r) override
    {
        m_log.entries.push_back("evolved " + std::to_string(index) + " " + std::to_string(r.start) +
                                " " + std::to_string(r.old_length) + " " +
                                std::to_string(r.new_length));
        m_log.replacements.push_back(r);
        if (on_evolved)
            on_evolved(r);
    }
    std::function<void(const Replacement&)> on_evolved;

private:
    Log& m_log;
};

// "0123456789" repeated to n units.
inline std::string digits(ULL n)
{
    std::string s;
    for (ULL i = 0; i < n; ++i)
        s += char('0' + i % 10);
    return s;
}

// The whole folded text read through a folded enumerator, as bytes.
inline std::string read_all(ZubTextEnumerator& text)
{
    return vindle_test::bytes_of(text.get_text(0, text.get_length()));
}

// A text in a gap-buffer editor with a fold store that follows it, its listeners and a
// folded enumerator over it.
struct FoldedFixture
{
    explicit FoldedFixture(const std::string& text, bool with_provider = true)
        : editor(new Zub::GapBufferTextEditor(ZubEnc::utf8)), fold_listener(log, folds),
          change_listener(log)
    {
        editor->set_text(vindle_test::utf8(text));
        folds.set_text_editor(editor.pointer());
        folds.set_full_length(text.size());
        folds.set_fold_listener(&fold_listener);
        folds.set_change_listener(&change_listener, 7);
        if (with_provider)
            folds.set_placeholder_provider(&provider);
        folded.set(new Zub::Text::FoldedTextEnumerator(
            ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), &folds, 1));
    }

    ZubSmartPtr<Zub::GapBufferTextEditor> editor;
    Zub::Text::FoldedPositions folds;
    Log log;
    HashProvider provider;
    RecordingFoldListener fold_listener;
    RecordingChangeListener change_listener;
    ZubSmartPtr<Zub::Text::FoldedTextEnumerator> folded;
};

// The naive model: a plain string and a sorted list of folds, with the same rules as the
// store, written the obvious way.
struct Model
{
    struct Fold
    {
        ULL start, end, length;
        bool operator==(const Fold&) const = default;
    };

    std::string text;
    std::vector<Fold> folds;

    std::string folded() const
    {
        std::string out;
        ULL at = 0;
        for (const Fold& f : folds)
        {
            out += text.substr(at, f.start - at) + std::string(f.length, '#');
            at = f.end;
        }
        return out + text.substr(at);
    }
    // Replaces [s, s + n) by `inserted`: folds overlapping the removed range, or holding
    // the edit point strictly inside, are dropped; those from s + n on move. An edit
    // that neither removes nor inserts changes nothing.
    void edit(ULL s, ULL n, const std::string& inserted)
    {
        if (n == 0 && inserted.empty())
            return;
        std::vector<Fold> kept;
        const long long d = (long long)inserted.size() - (long long)n;
        for (Fold f : folds)
        {
            if (f.start >= s + n)
            {
                f.start += d;
                f.end += d;
                kept.push_back(f);
            }
            else if (f.end <= s)
                kept.push_back(f);
        }
        folds = kept;
        text.replace(s, n, inserted);
    }
    // The store's expand_at: the edit {f, 1} replaced by the same unit at the start f of the
    // fold holding q (or at q itself), the last unit at the text's end.
    void expand_at(ULL q)
    {
        ULL at = q;
        for (const Fold& fold : folds)
            if (fold.start <= q && q < fold.end)
                at = fold.start;
        if (at < text.size())
            edit(at, 1, text.substr(at, 1));
        else if (at != 0)
            edit(at - 1, 1, text.substr(at - 1, 1));
    }
    void add_fold(ULL r0, ULL r1, ULL length)
    {
        ULL w0 = r0, w1 = r1;
        bool any = false;
        std::vector<Fold> kept;
        for (const Fold& f : folds)
        {
            bool touched = r0 < r1 ? (f.end > r0 && f.start < r1) : (f.start < r0 && r0 < f.end);
            if (touched)
            {
                any = true;
                w0 = std::min(w0, f.start);
                w1 = std::max(w1, f.end);
            }
            else
                kept.push_back(f);
        }
        if (r0 == r1 && !any)
            return;
        kept.push_back({w0, w1, length});
        std::sort(kept.begin(), kept.end(),
                  [](const Fold& a, const Fold& b) { return a.start < b.start; });
        folds = kept;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Model::Fold& f)
{
    return out << "[" << f.start << ", " << f.end << ") #" << f.length;
}

// The store's folds in model form.
inline std::vector<Model::Fold> folds_of(const Zub::Text::FoldedPositions& folds)
{
    std::vector<Model::Fold> out;
    for (unsigned long i = 0; i < folds.nb_folds(); ++i)
    {
        auto c = folds.get_fold(i);
        out.push_back({c.start[0], c.end[0], c.end[1] - c.start[1]});
    }
    return out;
}

// Applies the replacements in order to `before`, taking the inserted units from `after`
// at the same place; equal to `after` when the replacements describe the change.
inline std::string replay(std::string before, const std::vector<Replacement>& replacements,
                          const std::string& after)
{
    for (const Replacement& r : replacements)
    {
        if (r.start + r.old_length > before.size() || r.start + r.new_length > after.size())
            return "<replacement out of range>";
        before.replace(r.start, r.old_length, after.substr(r.start, r.new_length));
    }
    return before;
}

} // namespace fold_test
