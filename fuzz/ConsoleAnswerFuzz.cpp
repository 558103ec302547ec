// Answers typed on the console (NQCmdLineUserInterface::ask_question reading standard input).
// Input: byte 0 = answer set (of the nine), byte 1 = default answer (mod 3), the rest (at
// most 60000 bytes) is standard input, fed through a pipe; standard error goes to /dev/null.
// Checks: the result is 0, 1001, 1002 or 1004 with answer 2 for every failure; remember only
// with result 0; at most three lines are consumed, each whole, and nothing after them.
#include "fuzz/FuzzSupport.h"

#include "pallwick/common/src/services/NQCmdLineUserInterface.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
using vindle_fuzz::check;

const STriStateQuestionAnswers* const answer_sets[] = {
    &STriStateQuestionAnswers::ok_cancel,         &STriStateQuestionAnswers::ok,
    &STriStateQuestionAnswers::keep_replace,      &STriStateQuestionAnswers::discard_save_cancel,
    &STriStateQuestionAnswers::skip_retry_cancel, &STriStateQuestionAnswers::skip_yes_cancel,
    &STriStateQuestionAnswers::skip_stop,         &STriStateQuestionAnswers::no_yes_cancel,
    &STriStateQuestionAnswers::no_yes};

// Fits in one pipe, so the input can be written before the question reads it.
constexpr size_t max_input = 60000;

// Descriptor 0 reads `input` and descriptor 2 writes to /dev/null until `restore`.
class Console
{
public:
    explicit Console(std::string_view input)
    {
        int in[2];
        check(::pipe(in) == 0, "a pipe for standard input");
        check(::write(in[1], input.data(), input.size()) == ssize_t(input.size()),
              "the input fits in the pipe");
        ::close(in[1]);
        m_saved_in = ::dup(STDIN_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        m_saved_err = ::dup(STDERR_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    // Puts the saved descriptors back and returns what was left unread.
    std::string restore()
    {
        std::string rest;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            rest.append(buffer, size_t(got));
        ::dup2(m_saved_in, STDIN_FILENO);
        ::close(m_saved_in);
        ::dup2(m_saved_err, STDERR_FILENO);
        ::close(m_saved_err);
        return rest;
    }

private:
    int m_saved_in = -1;
    int m_saved_err = -1;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const STriStateQuestionAnswers& answers = *answer_sets[input.pick(std::size(answer_sets))];
    const ZubTriState default_answer = ZubTriState(input.pick(3));
    const std::string_view typed = input.take(max_input);

    NQCmdLineUserInterface ui;
    ZubTriState answer = 99;
    bool remember = false;
    Console console(typed);
    const int code = ui.ask_question(ZubDescStr("? "), answers, default_answer, &remember, answer, 0)
                         .code();
    const std::string rest = console.restore();

    check(code == 0 || code == 1001 || code == 1002 || code == 1004, "a known outcome", code);
    check(answer <= 2, "an answer of the set");
    check(code == 0 || answer == 2, "a failure answers 2", code);
    check(!remember || code == 0, "only an answer is remembered", code);
    check(rest.size() <= typed.size() && typed.substr(typed.size() - rest.size()) == rest,
          "the rest of the input is left as it was");
    const std::string_view consumed = typed.substr(0, typed.size() - rest.size());
    check(std::count(consumed.begin(), consumed.end(), '\n') <= 3, "at most three lines read");
    check(rest.empty() || (!consumed.empty() && consumed.back() == '\n'),
          "only whole lines are read");
    return 0;
}
