// STriStateQuestionAnswers: the button layout of a question and the nine constant answer
// sets (labels and console keys) that the questions share.
#pragma once

#include <cstdint>

// Which buttons a question offers.
enum ETriStateAnswerKind : std::uint32_t
{
    TSAK_YesNoCancel = 0, // affirmative, negative, cancel
    TSAK_OkCancel = 1,    // OK (yes), cancel
    TSAK_YesNo = 2,       // affirmative, negative
    TSAK_Ok = 3           // OK only (yes)
};

// The wording of a question's buttons. Index 0 is the negative answer (no), 1 the
// affirmative answer (yes), 2 the third button, which cancels. Every text is a UTF-8
// message id, never null: "" where the kind has no such button. Labels mark their mnemonic
// letter with "_"; keys carry a translator's context in braces before the key letter
// ("{'Yes' button shortcut key}Y"), so they are translated and stripped before use.
// Constant data, constant-initialised: safe to read from any thread at any time.
struct STriStateQuestionAnswers
{
    ETriStateAnswerKind kind;
    const char* labels[3];
    const char* keys[3];

    static const STriStateQuestionAnswers ok_cancel;
    static const STriStateQuestionAnswers ok;
    static const STriStateQuestionAnswers keep_replace;
    static const STriStateQuestionAnswers discard_save_cancel;
    static const STriStateQuestionAnswers skip_retry_cancel;
    static const STriStateQuestionAnswers skip_yes_cancel;
    static const STriStateQuestionAnswers skip_stop;
    static const STriStateQuestionAnswers no_yes_cancel;
    static const STriStateQuestionAnswers no_yes;
};
