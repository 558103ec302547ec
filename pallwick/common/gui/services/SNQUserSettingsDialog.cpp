// SNQUserSettings::ask_question: a numbered question in the message dialog, its answer set
// turned into buttons and the pressed button into an answer.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/gui/services/NQMessageDialog.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

ZubError SNQUserSettings::ask_question(const wxString& message, const wxString& caption,
                                       const STriStateQuestionAnswers& answers,
                                       ZubTriState default_answer, ZubTriState& answer,
                                       std::int32_t help_section, bool* do_not_ask, long style,
                                       wxWindow* parent, int x, int y)
{
    long dialog_style = style & NQ_MESSAGE_ICON_MASK;
    if (x == -1 && y == -1)
        dialog_style |= wxCENTRE;
    if (default_answer == 0)
        dialog_style |= wxNO_DEFAULT;
    switch (answers.kind)
    {
    case TSAK_YesNoCancel:
        dialog_style |= wxYES | wxNO | wxCANCEL;
        break;
    case TSAK_OkCancel:
        dialog_style |= wxOK | wxCANCEL;
        break;
    case TSAK_YesNo:
        dialog_style |= wxYES | wxNO;
        break;
    default:
        return ZubError(1002, "SNQUserSettings::ask_question with TSAK_Ok");
    }
    if (help_section > 0)
        dialog_style |= wxHELP;

    auto label = [&](int index) { return wxString::FromUTF8(zub_translate_c(answers.labels[index])); };
    NQMessageDialog dialog(parent, message, caption, label(1), label(0), label(2), do_not_ask,
                           dialog_style, wxPoint(x, y), help_section);
    switch (dialog.ShowModal())
    {
    case wxID_OK:
    case wxID_YES:
        answer = 1;
        return ZubError();
    case wxID_NO:
        answer = 0;
        return ZubError();
    default:
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
}
