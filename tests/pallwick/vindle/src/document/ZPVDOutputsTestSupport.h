// Test helpers of the document output stages: a user interface that records its log lines
// and questions and answers from a script, and the question number a text belongs to.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "tests/pallwick/common/src/vfs/ZPTestFailingFileSystem.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace vindle_test
{

// The number of the question of the program's table whose text `asked` is (its literal
// pieces around "$0".."$2" found in order); -1 when none.
inline int question_number(const std::string& asked)
{
    static const int numbers[] = {3, 4, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 1001};
    SNQUserSettings settings;
    int best = -1;
    std::size_t best_length = 0;
    for (int number : numbers)
    {
        const std::string text = settings.find_prompt(number).text;
        std::vector<std::string> pieces(1);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
            {
                pieces.emplace_back();
                ++i;
            }
            else
                pieces.back() += text[i];
        std::size_t at = 0, length = 0;
        bool ok = asked.compare(0, pieces.front().size(), pieces.front()) == 0;
        for (const std::string& piece : pieces)
        {
            const std::size_t found = asked.find(piece, at);
            if (!ok || found == std::string::npos)
            {
                ok = false;
                break;
            }
            at = found + piece.size();
            length += piece.size();
        }
        ok = ok && (pieces.back().empty() || at == asked.size());
        if (ok && length > best_length)
        {
            best = number;
            best_length = length;
        }
    }
    return best;
}

class RecordingUi : public NQUserInterface
{
public:
    int message(const wxString&, const wxString&, int, bool) const override { return 16; }
    wxWindow* ui_get_scope() const override { return nullptr; }
    void log_with_date(int level, const wxString& message, const wxString&,
                       const wxDateTime&) override
    {
        logged.emplace_back(level, message.utf8_string());
    }
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool*, ZubTriState& answer, std::int32_t) override
    {
        asked.push_back(str8(text));
        if (answers.empty())
        {
            answer = 1;
            return 0;
        }
        const int next = answers.front();
        answers.pop_front();
        if (next >= 1000)
            return next;
        answer = next;
        return 0;
    }
    bool yield() override { return !cancelled; }
    // Waits for runnables and processes only: cancelled by `cancel_waits`.
    bool vrb_yield() override { return !cancel_waits && yield(); }

    std::vector<int> asked_numbers() const
    {
        std::vector<int> numbers;
        for (const std::string& text : asked)
            numbers.push_back(question_number(text));
        return numbers;
    }
    std::vector<std::string> lines(int level) const
    {
        std::vector<std::string> found;
        for (const auto& [l, text] : logged)
            if (l == level)
                found.push_back(text);
        return found;
    }

    std::vector<std::pair<int, std::string>> logged;
    std::vector<std::string> asked;
    std::deque<int> answers; // 0 no, 1 yes, 2 the third button; 1000 and more: that failure
    bool cancelled = false;
    bool cancel_waits = false;
};

} // namespace vindle_test
