// Answers strings and command-line keyword lists (SNQUserSettings).
// Input: byte 0 = mode:
//   0 answers string (the rest, UTF-8) on a settings object with the global prompt list
//   1 command-line presets on the application's prompt list: the `yes` list, a 00 byte, the
//     `no` list (both UTF-8), one seen set for the two
// Checks: nothing throws but 1024; the result is 0, 1023, 1064 or a conversion failure; only
// questions that have a keyword get an answer, and every stored answer is yes or no.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

namespace
{
using vindle_fuzz::check;

ZubDescStr utf8_text(std::string_view bytes)
{
    return vindle_fuzz::text_of(bytes, ZubEnc::utf8);
}

void check_result(const ZubError& result)
{
    const int code = result.code();
    check(code == 0 || code == 1023 || code == 1064 || code >= 1000,
          "keyword lists answer 0, 1023, 1064 or a conversion failure", code);
}

void check_store(const SNQUserSettings& settings)
{
    for (auto it = settings.stored_answers.Begin(); it != settings.stored_answers.End(); ++it)
    {
        const SNQUserSettingsPrompt& prompt = settings.find_prompt(it.GetKey());
        check(*prompt.keyword != 0, "only questions with a keyword are preset");
        check(it->get_type() == zvt_boolean, "a preset stores yes or no");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(2);
    try
    {
        SNQUserSettings settings;
        if (mode == 0)
        {
            check_result(settings.set_answers_from_string(utf8_text(input.rest())));
        }
        else
        {
            settings.reset(SNQUserSettingsPromptRegistration::application_list());
            const ZubDescStr yes_list = utf8_text(input.take_until('\0'));
            const ZubDescStr no_list = utf8_text(input.rest());
            CZUBDictionary<int, bool> seen(false);
            ZubError result = settings.set_answer_for_keywords(yes_list, 1, &seen);
            if (!result.is_failure())
                result = settings.set_answer_for_keywords(no_list, 0, &seen);
            check_result(result);
        }
        check_store(settings);
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1024, "keyword lists throw nothing but 1024", error.code());
    }
    return 0;
}
