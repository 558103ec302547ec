// SNQUserSettingsPrompt and SNQUserSettingsPromptRegistration: the numbered questions and
// the process-wide list of question blocks they are registered in.
#pragma once

#include "Zub/zublib/core/ZubTriState.h"
#include "pallwick/common/src/usersettings/STriStateQuestionAnswers.h"

#include <cstdint>

// One registered question; constant data. Texts are UTF-8 message ids, never null ("" when
// empty). The text's placeholders "$0" ... "$<argument_count - 1>" are filled by the asking
// operation after translation.
struct SNQUserSettingsPrompt
{
    std::int32_t number;        // unique in the program
    const char* keyword;        // "" when it cannot be answered in advance by keyword
    const char* text;           // "" for questions only answered in advance, never asked
    ZubTriState default_answer; // used when nobody can answer
    std::int32_t argument_count;
    const STriStateQuestionAnswers* answers; // null for a text question
    bool may_remember;          // offer "Do not ask again" when the caller leaves the choice
    std::uint32_t answer_kind;  // ZubVariant kind of the answer: 7 boolean, 9 string
    std::int32_t help_section;  // help viewer section, 0 for none
};

// A block of `count` consecutive prompts, chained to the next block searched. The global
// prompt list is the chain starting at `global_list`; the program's two blocks (questions
// 1000 and 1001, then 0 to 47) are constant-initialised into it, so no settings object can
// see a half-built list. An unlinked registration is a private list for one settings
// object. Registrations are never removed and must outlive every settings object using
// them. Linking is for start-up (one thread); reading the list needs no lock afterwards.
struct SNQUserSettingsPromptRegistration
{
    std::int32_t count;
    const SNQUserSettingsPrompt* prompts;
    SNQUserSettingsPromptRegistration* next;

    // Fills the record; with `link` set, puts it at the head of the global list (the last
    // linked block is searched first). Allocates nothing.
    constexpr SNQUserSettingsPromptRegistration(const SNQUserSettingsPrompt* block,
                                                std::int32_t block_count, bool link)
        : count(block_count), prompts(block), next(nullptr)
    {
        if (link)
            this->link();
    }
    // A block chained before `following`, never linked on its own: used for the program's
    // built-in chain, which is constant-initialised.
    constexpr SNQUserSettingsPromptRegistration(const SNQUserSettingsPrompt* block,
                                                std::int32_t block_count,
                                                SNQUserSettingsPromptRegistration* following)
        : count(block_count), prompts(block), next(following)
    {
    }

    // Makes this registration the head of the global list, the former head its next.
    void link();

    // The head of the global list (the block of questions 1000 and 1001 unless something
    // was linked later).
    static const SNQUserSettingsPromptRegistration* global_list();
    // The application's block alone (questions 0 to 47, no next): the prompt list of the
    // application's own settings object.
    static const SNQUserSettingsPromptRegistration* application_list();
};
