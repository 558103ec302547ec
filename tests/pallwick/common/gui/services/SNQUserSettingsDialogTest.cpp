// Numbered questions in the message dialog: the answer sets' buttons and labels, the answers
// and results of each button, the do-not-ask flag, help and default buttons. Runs under
// xvfb-run.
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "tests/pallwick/common/gui/services/DialogTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <wx/checkbox.h>

using namespace dialog_test;

namespace
{
// Asks questions through SNQUserSettings::ask_question and compares the returned code, the answer
// and the flag with what the pressed button should give. A test that expects a dialog first hands
// its steps to answer_with and only then calls ask, because the dialog is modal and ask does not
// return until a step has closed it. Checks on labels and controls therefore sit inside the steps,
// while checks on results follow ask. Code 0 comes with a written answer, whereas 1004 and 1002
// leave the answer as it was.
class AskQuestionTest : public DialogTest
{
protected:
    // The flag comes before the help section here but after it in ask_question, so the two change
    // places in the call. With the defaults the question has neither a do-not-ask box nor a help
    // button.
    ZubError ask(const STriStateQuestionAnswers& answers, ZubTriState default_answer,
                 ZubTriState& answer, bool* flag = nullptr, std::int32_t help_section = 0)
    {
        return SNQUserSettings::ask_question("Question?", "Caption", answers, default_answer,
                                             answer, help_section, flag, wxICON_QUESTION,
                                             nullptr, -1, -1);
    }
};

std::string pending_description()
{
    return utf8_text(ZubError::get_thread_description().message);
}

// The returned step captures id by value because it runs after this function has returned. If the
// box is missing, ASSERT_NE leaves only the lambda, so the button is not pressed either.
Step ticking_then(int id)
{
    return [id](NQMessageDialog& dialog)
    {
        auto* box = wxDynamicCast(dialog.FindWindow(NQ_ID_DONT_ASK_AGAIN), wxCheckBox);
        ASSERT_NE(box, nullptr);
        box->SetValue(true);
        press(dialog, id);
    };
}
} // namespace

TEST_F(AskQuestionTest, SkipYesCancel)
{
    answer_with({[this](NQMessageDialog& dialog)
                 {
                     EXPECT_TRUE(requested(wxART_QUESTION, wxART_MESSAGE_BOX));
                     EXPECT_EQ(button(dialog, wxID_YES)->GetLabel(), "&Yes");
                     EXPECT_EQ(button(dialog, wxID_NO)->GetLabel(), "S&kip");
                     EXPECT_EQ(button(dialog, wxID_CANCEL)->GetLabel(), "&Cancel");
                     EXPECT_EQ(dialog.FindWindow(wxID_HELP), nullptr);
                     EXPECT_EQ(dialog.GetMessage(), "Question?");
                     press(dialog, wxID_YES);
                 }});
    // 2 is neither the 1 of Yes nor the 0 of Skip, so an answer that was not written shows up at
    // once.
    ZubTriState answer = 2;
    EXPECT_EQ(ask(STriStateQuestionAnswers::skip_yes_cancel, 1, answer).code(), 0);
    EXPECT_EQ(answer, 1);

    answer_with({pressing(wxID_NO)});
    EXPECT_EQ(ask(STriStateQuestionAnswers::skip_yes_cancel, 1, answer).code(), 0);
    EXPECT_EQ(answer, 0);

    // Cancel: 1004, the answer untouched, a stale description dropped.
    answer = 2;
    // Constructing the error leaves its text pending for the thread, which gives the empty
    // description expected after Cancel something to clear.
    ZubError stale(1001, "stale description");
    answer_with({pressing(wxID_CANCEL)});
    EXPECT_EQ(ask(STriStateQuestionAnswers::skip_yes_cancel, 1, answer).code(), 1004);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(pending_description(), "");
    EXPECT_TRUE(assertions().empty());
}

TEST_F(AskQuestionTest, OkSetIsRefusedBeforeAnyWindow)
{
    // No step is queued, since a refused set must not reach a dialog. The window count taken here
    // is compared again after the call, and the empty list of art requests shows that not even the
    // icon was fetched.
    const std::size_t windows = wxTopLevelWindows.GetCount();
    ZubTriState answer = 2;
    EXPECT_EQ(ask(STriStateQuestionAnswers::ok, 1, answer).code(), 1002);
    EXPECT_EQ(pending_description(), "SNQUserSettings::ask_question with TSAK_Ok");
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
    EXPECT_TRUE(art->requests.empty());
}

TEST_F(AskQuestionTest, DoNotAskAgainFlag)
{
    struct Case
    {
        int button;
        int code;
        bool flag;
    } cases[] = {{wxID_YES, 0, true}, {wxID_CANCEL, 1004, false}, {wxID_NO, 0, true}};
    for (const Case& c : cases)
    {
        // The flag starts as the opposite of the expected value, so every row demands a write. For
        // Cancel it starts true and must end false although the step ticked the box: a cancelled
        // question never stores the wish not to be asked.
        bool flag = !c.flag;
        ZubTriState answer = 2;
        answer_with({ticking_then(c.button)});
        EXPECT_EQ(ask(STriStateQuestionAnswers::no_yes_cancel, 1, answer, &flag).code(), c.code)
            << c.button;
        EXPECT_EQ(flag, c.flag) << c.button;
    }
    // Without a flag there is no box.
    answer_with({[](NQMessageDialog& dialog)
                 {
                     EXPECT_EQ(dialog.FindWindow(NQ_ID_DONT_ASK_AGAIN), nullptr);
                     press(dialog, wxID_OK);
                 }});
    ZubTriState answer = 2;
    EXPECT_EQ(ask(STriStateQuestionAnswers::ok_cancel, 1, answer).code(), 0);
    EXPECT_EQ(answer, 1);
}

TEST_F(AskQuestionTest, HelpButtonOpensTheQuestionsSection)
{
    // help_calls is shared with the hook function, so entries from earlier use have to go before
    // the exact comparison in the second step.
    help_calls.clear();
    const NQHelpSectionHook previous = fnSetHelpSectionHook(&record_help);
    answer_with({[](NQMessageDialog& dialog)
                 {
                     ASSERT_NE(button(dialog, wxID_HELP), nullptr);
                     press(dialog, wxID_HELP);
                 },
                 [](NQMessageDialog& dialog)
                 {
                     // Help must not end the question: the second step finds the same dialog still
                     // modal, with the section number passed to ask recorded exactly once. Only
                     // the No press then closes it, giving answer 0.
                     EXPECT_TRUE(dialog.IsModal());
                     EXPECT_EQ(help_calls, std::vector<std::int32_t>{154609900});
                     press(dialog, wxID_NO);
                 }});
    ZubTriState answer = 2;
    EXPECT_EQ(ask(STriStateQuestionAnswers::keep_replace, 1, answer, nullptr, 154609900).code(), 0);
    EXPECT_EQ(answer, 0);

    answer_with({[](NQMessageDialog& dialog)
                 {
                     EXPECT_EQ(dialog.FindWindow(wxID_HELP), nullptr);
                     press(dialog, wxID_YES);
                 }});
    // A section of -1 removes the help button just as the default 0 does in SkipYesCancel.
    EXPECT_EQ(ask(STriStateQuestionAnswers::keep_replace, 1, answer, nullptr, -1).code(), 0);
    // The hook is global to the process, so the previous one is put back for later tests. A failed
    // ASSERT inside a step leaves only that step and does not skip this line.
    fnSetHelpSectionHook(previous);
}

TEST_F(AskQuestionTest, DefaultButton)
{
    // Default answer 0 selects the negative button, which is Cancel where the set has no No. Both
    // 1 and 2 select the affirmative one, so ok_cancel with 2 gives wxID_OK.
    struct Case
    {
        const STriStateQuestionAnswers* answers;
        ZubTriState default_answer;
        int default_button;
    } cases[] = {
        {&STriStateQuestionAnswers::no_yes, 0, wxID_NO},
        {&STriStateQuestionAnswers::no_yes, 1, wxID_YES},
        {&STriStateQuestionAnswers::no_yes_cancel, 2, wxID_YES},
        {&STriStateQuestionAnswers::ok_cancel, 0, wxID_CANCEL},
        {&STriStateQuestionAnswers::ok_cancel, 1, wxID_OK},
        {&STriStateQuestionAnswers::ok_cancel, 2, wxID_OK},
    };
    for (const Case& c : cases)
    {
        answer_with({[&c](NQMessageDialog& dialog)
                     {
                         ASSERT_NE(dialog.GetDefaultItem(), nullptr);
                         EXPECT_EQ(dialog.GetDefaultItem()->GetId(), c.default_button)
                             << c.answers->labels[1] << " " << c.default_answer;
                         press(dialog, wxID_CANCEL);
                     },
                     // Yes/No sets ignore Cancel.
                     pressing(wxID_NO)});
        ZubTriState answer = 2;
        // Neither the code nor the answer is checked, as the row is judged in the first step while
        // the dialog is open.
        ask(*c.answers, c.default_answer, answer);
    }
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an entry, so an empty list is never read.
    EXPECT_TRUE(assertions().empty()) << assertions().front();
}
