// The answer store, keyword lists, answers strings and the resolution of yes/no questions.
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <string>

#include <wx/debug.h>
#include <wx/thread.h>

namespace
{
// Keeps answers by question number, presets them from text, and resolves yes/no questions from the
// store, the prompt's default or a user interface. An answers string is cut into entries, each
// entry's keyword list becomes question numbers through the prompt list, and each number is then
// stored under the lock. Resolving a question takes the lock once and keeps it from the look-up to
// the storing, so its inner calls pass `take_lock` false. A settings object is therefore best
// preset before threads share it.
constexpr ZubTriState answer_no = 0;
constexpr ZubTriState answer_yes = 1;
constexpr ZubTriState answer_unknown = 2;

// Immediate attempts before the unbounded wait for the object's lock.
constexpr std::int32_t lock_spin_count = 50;

ZubVariant undefined_variant()
{
    ZubVariant value;
    value.set_undefined();
    return value;
}

ZubDescStr utf8_text(std::string_view text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// The text's bytes in UTF-8 into `utf8`; the conversion's failure code when it fails.
ZubError to_utf8(const ZubDescStr& text, ZubDescStr& utf8)
{
    // `utf8` is not written for an empty text, so callers pass a fresh string and then see an
    // empty view.
    if (text.is_empty())
        return ZubError();
    try
    {
        // The conversion reports failure by throwing; it is turned into a returned code here
        // because the parsers return their refusals.
        utf8 = text.converted(ZubEnc::utf8, false);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return ZubError();
}

// The view borrows the string's bytes: `utf8` must outlive it and stay unchanged while it is used.
std::string_view view_of(const ZubDescStr& utf8)
{
    return {reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length()};
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    // The last search cannot fail once a first character was found. For " ab " first is 1 and last
    // is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Takes the lock unless told not to; releases it on the way out, thrown errors included.
class OptionalLock
{
public:
    // With `take` false the locker gets no section and `lock` is not called, so a caller that
    // already holds the lock keeps it.
    OptionalLock(ZubCriticalSection& lock, bool take) : m_locker(take ? &lock : nullptr)
    {
        if (take)
            m_locker.lock(-1, lock_spin_count);
    }

private:
    ZubLocker m_locker;
};
} // namespace

ZubError SNQUserSettings::UserInterface::ask_question(const ZubDescStr&,
                                                      const STriStateQuestionAnswers&,
                                                      ZubTriState default_answer, bool* do_not_ask,
                                                      ZubTriState& answer, std::int32_t)
{
    if (do_not_ask)
        *do_not_ask = true;
    answer = default_answer;
    return ZubError();
}

// A null list is replaced by the global one here, whereas `reset` stores null as given.
SNQUserSettings::SNQUserSettings(const SNQUserSettingsPromptRegistration* list)
    : stored_answers(undefined_variant(), 80),
      prompt_list(list ? list : SNQUserSettingsPromptRegistration::global_list())
{
}

// The lock and the count of asking workers are not copied: the new object starts with its own lock
// and a count of 0.
SNQUserSettings::SNQUserSettings(const SNQUserSettings& other)
    : stored_answers(other.stored_answers), prompt_list(other.prompt_list)
{
}

SNQUserSettings& SNQUserSettings::operator=(const SNQUserSettings& other)
{
    if (this != &other)
    {
        stored_answers = other.stored_answers;
        prompt_list = other.prompt_list;
    }
    return *this;
}

void SNQUserSettings::reset(const SNQUserSettingsPromptRegistration* list)
{
    prompt_list = list;
    stored_answers.Empty();
}

ZubTriState SNQUserSettings::get_answer(std::int32_t number, bool take_lock) const
{
    OptionalLock guard(lock, take_lock);
    const auto found = stored_answers.Find(number);
    // A text answer stored under the number reads as unknown; it is not converted to yes or no.
    if (found == stored_answers.End() || found->get_type() != zvt_boolean)
        return answer_unknown;
    return found->get_boolean() ? answer_yes : answer_no;
}

void SNQUserSettings::set_answer(std::int32_t number, ZubTriState answer, bool take_lock)
{
    OptionalLock guard(lock, take_lock);
    // Any value other than 0 and 1 clears the stored answer, not just 2.
    if (answer != answer_no && answer != answer_yes)
    {
        stored_answers.Remove(number);
        return;
    }
    stored_answers[number].set_boolean(answer == answer_yes);
}

ZubVariant SNQUserSettings::get_value(std::int32_t number) const
{
    OptionalLock guard(lock, true);
    const auto found = stored_answers.Find(number);
    return found == stored_answers.End() ? undefined_variant() : *found;
}

void SNQUserSettings::set_value(std::int32_t number, const ZubVariant& value)
{
    OptionalLock guard(lock, true);
    stored_answers[number] = value;
}

const SNQUserSettingsPrompt& SNQUserSettings::find_prompt(std::int32_t number) const
{
    for (const SNQUserSettingsPromptRegistration* block = prompt_list; block; block = block->next)
        for (std::int32_t i = 0; i < block->count; ++i)
            if (block->prompts[i].number == number)
                return block->prompts[i];
    throw ZubError(1003, utf8_text("question for setting $0 does not exist"),
                   utf8_text(std::to_string(number)));
}

const SNQUserSettingsPrompt* SNQUserSettings::find_prompt_by_keyword(std::string_view keyword) const
{
    // Without this test an empty keyword would match a prompt whose own keyword is empty.
    if (keyword.empty())
        return nullptr;
    for (const SNQUserSettingsPromptRegistration* block = prompt_list; block; block = block->next)
        for (std::int32_t i = 0; i < block->count; ++i)
            if (keyword == block->prompts[i].keyword)
                return &block->prompts[i];
    return nullptr;
}

ZubError SNQUserSettings::parse_keyword_list(const ZubDescStr& text, CZUBList<int>& numbers) const
{
    ZubDescStr utf8;
    if (const ZubError converted = to_utf8(text, utf8); converted.is_failure())
        return converted;
    const std::string_view list = view_of(utf8);
    if (list.empty())
        return ZubError();
    // Numbers are gathered apart and appended at the end, so a refused keyword leaves the caller's
    // list untouched.
    CZUBList<int> found;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the count is huge and `substr` cuts it to the rest. For "a, b"
        // the first pass gives "a"; the second starts at 2 and gives " b", trimmed to "b".
        const std::string_view keyword = trimmed(list.substr(start, comma - start));
        // This also refuses a trailing comma: "a," leaves an empty last keyword.
        if (keyword.empty())
            return ZubError(1023, zub_translate("a setting keyword may not be empty"));
        const SNQUserSettingsPrompt* prompt = find_prompt_by_keyword(keyword);
        if (!prompt)
            return ZubError(1064, zub_translate("unknown setting keyword $0"), utf8_text(keyword));
        found.AddTail(prompt->number);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    for (auto it = found.Begin(); it != found.End(); ++it)
        numbers.AddTail(*it);
    return ZubError();
}

ZubError SNQUserSettings::set_answer_for_keywords(const ZubDescStr& text, ZubTriState answer,
                                                  CZUBDictionary<int, bool>* seen)
{
    CZUBList<int> numbers;
    const ZubError parsed = parse_keyword_list(text, numbers);
    if (parsed.is_failure())
        return parsed;
    for (auto it = numbers.Begin(); it != numbers.End(); ++it)
    {
        // Repeats are recognised by question number, within one list and across entries. In
        // "yes=a;no=a" the second entry fails and the yes stored by the first stays.
        if (seen && !seen->Add(*it, true))
            return ZubError(1023, utf8_text("setting keyword $0 repeated"),
                            utf8_text(find_prompt(*it).keyword));
        set_answer(*it, answer, true);
    }
    return ZubError();
}

ZubError SNQUserSettings::set_answers_from_string(const ZubDescStr& text)
{
    ZubDescStr utf8;
    if (const ZubError converted = to_utf8(text, utf8); converted.is_failure())
        return converted;
    const std::string_view answers = view_of(utf8);
    if (answers.empty())
        return ZubError();
    CZUBDictionary<int, bool> seen(false);
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t semicolon = answers.find(';', start);
        const std::string_view entry = answers.substr(start, semicolon - start);
        const std::size_t equal = entry.find('=');
        // A trailing semicolon ends up here too: "yes=a;" stores the answer for a, then fails on
        // the empty last entry.
        if (equal == std::string_view::npos)
            return ZubError(1023, zub_translate("missing equal sign in $0"), utf8_text(entry));
        const std::string_view word = entry.substr(0, equal);
        // The word is compared untrimmed and case-sensitively. ~0u lies outside the three answers
        // and marks a word that is not known.
        const ZubTriState answer = word == "no"        ? answer_no
                                   : word == "yes"     ? answer_yes
                                   : word == "unknown" ? answer_unknown
                                                       : ZubTriState(~0u);
        // The keywords of a skipped entry are neither checked nor recorded in `seen`.
        if (answer != ZubTriState(~0u))
        {
            const ZubError result =
                set_answer_for_keywords(utf8_text(entry.substr(equal + 1)), answer, &seen);
            if (result.is_failure())
                return result;
        }
        if (semicolon == std::string_view::npos)
            break;
        start = semicolon + 1;
    }
    return ZubError();
}

ZubError SNQUserSettings::validate_yesno_question(UserInterface* ui, std::int32_t number,
                                                  ZubTriState& answer,
                                                  const ZubDescStr* arguments,
                                                  std::int32_t argument_count,
                                                  ZubTriState remember)
{
    const bool main_thread = wxThread::IsMain();
    wxASSERT_MSG(!main_thread || workers_asking.load() == 0,
                 "the main thread asks through a settings object a waiting worker holds");
    ZubLocker locker(&lock);
    const int locked = locker.lock(-1, lock_spin_count);
    // Results of 1000 and above are failures; nothing has been read or stored yet.
    if (locked >= 1000)
        return ZubError(locked);

    const SNQUserSettingsPrompt& prompt = find_prompt(number);
    if (prompt.answer_kind != zvt_boolean || !prompt.answers)
        throw ZubError(1003, "validate_yesno_question called on non-yes/no setting");
    const ZubTriState stored = get_answer(number, false);
    // This comes before the argument check, so a wrong argument count shows only while no answer
    // is stored.
    if (stored != answer_unknown)
    {
        answer = stored;
        return ZubError();
    }
    if (argument_count != prompt.argument_count)
        throw ZubError(1003, "validate_yesno_question called with wrong number of prompt arguments");
    if (!ui)
    {
        answer = prompt.default_answer;
        // Later calls find this answer and do not ask, even if they pass a `ui`. A default of
        // unknown stores nothing.
        set_answer(number, answer, false);
        return ZubError();
    }

    const bool offer = remember == answer_yes  ? true
                       : remember == answer_no ? false
                                               : prompt.may_remember;
    // The count is clamped before the cast, since -1 would become 4294967295.
    const ZubDescStr text = zub_translate(prompt.text).parameterize(
        arguments, static_cast<std::uint32_t>(argument_count < 0 ? 0 : argument_count));
    bool do_not_ask = false;
    // The destructor takes the count back on every way out, including an exception thrown by the
    // interface.
    struct AskingCount
    {
        std::atomic<int>* count;
        ~AskingCount()
        {
            if (count)
                --*count;
        }
    } asking{main_thread ? nullptr : &workers_asking};
    // Counted before the question is put, so that the assertion above can see the waiting worker.
    if (!main_thread)
        ++workers_asking;
    const ZubError asked = ui->ask_question(text, *prompt.answers, prompt.default_answer,
                                            offer ? &do_not_ask : nullptr, answer,
                                            prompt.help_section);
    if (asked.is_failure())
        return asked;
    // A ticked flag with the answer unknown stores nothing, so the question is asked again next
    // time.
    if (offer && do_not_ask)
        set_answer(number, answer, false);
    return ZubError();
}

std::string_view SNQUserSettings::answer_key(const STriStateQuestionAnswers& answers,
                                            ZubTriState index)
{
    // Keeps the index within the keys 0 to 2.
    if (index > answer_unknown)
        return {};
    // A translation missing from an active catalogue comes back with its context.
    return zub_strip_context(zub_translate_c(answers.keys[index]));
}

ZubDescStr SNQUserSettings::format_answers_hint(const STriStateQuestionAnswers& answers,
                                                ZubTriState default_answer)
{
    std::string hint = "(";
    bool first = true;
    for (ZubTriState i = 0; i <= answer_unknown; ++i)
    {
        const std::string_view key = answer_key(answers, i);
        // Empty keys are left out together with their separator. Keys "n", "y" and "" with default
        // 1 give "(n/y) [y]".
        if (key.empty())
            continue;
        if (!first)
            hint += '/';
        hint += key;
        first = false;
    }
    hint += ") [";
    hint += answer_key(answers, default_answer);
    hint += ']';
    return utf8_text(hint);
}
