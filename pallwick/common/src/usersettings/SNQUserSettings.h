// SNQUserSettings: the answers to numbered questions that one operation carries (stored,
// preset by keyword lists or answers strings, or asked through a user interface).
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "Zub/zublib/script/ZubVariant.h"
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/common/src/usersettings/STriStateQuestionAnswers.h"

#include <atomic>
#include <cstdint>
#include <string_view>

class wxString;
class wxWindow;

// An in-memory store of answers keyed by question number, with the prompt list it looks
// questions up in. Answers are ZubTriState values (0 no, 1 yes, 2 unknown) stored as boolean
// variants (unknown: nothing stored); a text question stores a string variant. Nothing is
// ever saved.
//
// Ownership and threads: each operation that may ask owns its settings object (on its stack,
// or a copy of the one it was given, as the folder operations make) and passes it down to
// everything it calls. `validate_yesno_question` holds the object's recursive lock while the
// user answers, so tasks on other threads sharing the object ask once and then read the
// remembered answer. `get_value`/`set_value` always lock; `get_answer`/`set_answer` lock when
// told to. Construction, `reset`, copying and the keyword operations' look-ups take no lock:
// use them while the object is still private to one thread.
// In GUI runs a worker's question waits for the main thread to show it, still holding the
// lock: the main thread must never ask through a settings object a waiting worker holds (it
// would wait on the lock for ever). Debug builds assert it.
//
// Failure: programming errors (unknown question number, wrong kind, wrong argument count)
// are thrown as ZubError 1003; refusals of keyword lists and answers strings are returned
// (1023, 1064) with the calling thread's description set.
struct SNQUserSettings
{
    // The interface through which a question is put to a person. The base answers with the
    // default and ticks the do-not-ask flag, as an interface that cannot ask does.
    class UserInterface
    {
    public:
        virtual ~UserInterface() = default;
        // text: translated and filled (UTF-8); do_not_ask: null when "Do not ask again" is
        // not offered, else cleared by the caller and set by the interface when ticked;
        // answer: written on success; help_section: 0 for none. 0 on success, else the
        // failure code (1004 when the user cancels).
        virtual ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers& answers,
                                      ZubTriState default_answer, bool* do_not_ask,
                                      ZubTriState& answer, std::int32_t help_section);
    };

    // Empty store; `list` null takes the global prompt list. 80 buckets.
    explicit SNQUserSettings(const SNQUserSettingsPromptRegistration* list = nullptr);
    // Copy the prompt list pointer and every stored answer; no lock taken on either side.
    SNQUserSettings(const SNQUserSettings& other);
    SNQUserSettings& operator=(const SNQUserSettings& other);

    // Takes `list` as the prompt list (null allowed: no question exists then) and forgets
    // every stored answer. No lock.
    void reset(const SNQUserSettingsPromptRegistration* list);

    // The stored answer of a yes/no question: unknown (2) when nothing, an undefined or a
    // non-boolean value is stored. Callers from outside pass `take_lock` true.
    ZubTriState get_answer(std::int32_t number, bool take_lock = true) const;
    // Stores yes or no as a boolean variant; unknown removes the stored value.
    void set_answer(std::int32_t number, ZubTriState answer, bool take_lock = true);
    // A copy of the stored value, or the undefined variant; under the lock.
    ZubVariant get_value(std::int32_t number) const;
    // Stores a copy of any variant (text answers); under the lock.
    void set_value(std::int32_t number, const ZubVariant& value);

    // The first prompt numbered `number`, walking the prompt list in order and each block in
    // array order. Throws ZubError 1003 "question for setting $0 does not exist".
    const SNQUserSettingsPrompt& find_prompt(std::int32_t number) const;
    // The first prompt, in the same order, whose non-empty keyword equals `keyword` exactly
    // (UTF-8, case-sensitive); null when none.
    const SNQUserSettingsPrompt* find_prompt_by_keyword(std::string_view keyword) const;

    // Appends to `numbers` the question numbers of a comma-separated keyword list (white
    // space trimmed at both ends of each keyword; "" holds none). 1023 "a setting keyword may
    // not be empty", 1064 "unknown setting keyword $0"; `numbers` is then left as it was.
    ZubError parse_keyword_list(const ZubDescStr& text, CZUBList<int>& numbers) const;
    // Stores `answer` for every question of the keyword list, in order, under the lock.
    // `seen` (null: no check) is shared by the calls of one preset: a number already in it
    // fails with 1023 "setting keyword $0 repeated", answers stored before it staying.
    ZubError set_answer_for_keywords(const ZubDescStr& text, ZubTriState answer,
                                     CZUBDictionary<int, bool>* seen);
    // Applies an answers string: entries "yes=", "no=" or "unknown=" followed by a keyword
    // list, separated by ";"; other answer words are skipped; a keyword may appear once in
    // the string. 1023 "missing equal sign in $0" for an entry without "="; answers of
    // earlier entries stay when a later one fails.
    ZubError set_answers_from_string(const ZubDescStr& text);

    // Resolves a yes/no question: the stored answer if any (never questioned again); else,
    // without `ui`, the default (stored); else asks `ui` with the translated text filled with
    // the `argument_count` arguments. `remember` yes offers "Do not ask again", no does not,
    // unknown follows the prompt's `may_remember`; a ticked flag stores the answer. Returns 0
    // with `answer` set, or the interface's failure code (nothing stored). Holds the lock
    // (50 immediate attempts, then an unbounded wait) throughout, the user's answer included.
    ZubError validate_yesno_question(UserInterface* ui, std::int32_t number, ZubTriState& answer,
                                     const ZubDescStr* arguments, std::int32_t argument_count,
                                     ZubTriState remember);

    // The console key of answer `index` (0 no, 1 yes, 2 third) as the user sees it: translated
    // and stripped of its context; empty when the set has no such key or `index` is not 0 to
    // 2. UTF-8; the text lives until the program ends (the catalogue cache or the set's id).
    static std::string_view answer_key(const STriStateQuestionAnswers& answers,
                                       ZubTriState index);
    // The console hint "(<keys>) [<default key>]": the set's non-empty keys in index order
    // (no, yes, third), translated, stripped of their context and separated by "/", and the
    // key at the default answer's index (empty when that key is empty). UTF-8.
    static ZubDescStr format_answers_hint(const STriStateQuestionAnswers& answers,
                                          ZubTriState default_answer);

    // The graphical question dialog; defined by the GUI library, never referenced here.
    static ZubError ask_question(const wxString& message, const wxString& caption,
                                 const STriStateQuestionAnswers& answers,
                                 ZubTriState default_answer, ZubTriState& answer,
                                 std::int32_t help_section, bool* do_not_ask, long style,
                                 wxWindow* parent, int x, int y);

    mutable ZubCriticalSection lock;
    // Questions put by threads other than the main one and not answered yet (for the
    // assertion above; never copied).
    std::atomic<int> workers_asking{0};
    CZUBCPDictionary<int, ZubVariant> stored_answers;
    const SNQUserSettingsPromptRegistration* prompt_list;
};
