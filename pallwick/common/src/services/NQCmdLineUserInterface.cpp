/*
 * Holds the dialogue of a command-line run: prompts, messages and log entries are written to
 * standard error and answers are read from standard input. A question is converted, printed with
 * its hint and answered by one line, which is trimmed and compared with the answer keys; a line
 * that fits none is asked for again a limited number of times. Log entries wait in the log until
 * flush_logs prints them on the main thread, which the destructor also requests.
 */
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"

#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{

// Room for one answer line; a longer line is read to its end but matches no key.
constexpr std::size_t max_answer_bytes = 1024;
// Lines read for one question before it fails with 1002.
constexpr int max_answer_attempts = 3;

constexpr ZubTriState answer_no = 0;
constexpr ZubTriState answer_yes = 1;
constexpr ZubTriState answer_third = 2;

// Writes UTF-8 bytes to standard error and flushes them.
void print_utf8(std::string_view utf8)
{
    // An empty view may hold a null pointer, so it is kept from fwrite; the flush still happens.
    if (!utf8.empty())
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

void print_text(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    print_utf8(std::string_view(utf8.data(), utf8.length()));
}

// Borrows the bytes of the string, so the result holds only while that string lives unchanged.
std::string_view view_of(const ZubDescStr& text)
{
    return {reinterpret_cast<const char*>(text.get_data()), std::size_t(text.get_byte_length())};
}

// One line of standard input.
struct SAnswerLine
{
    std::string text;    // without its line feed; at most max_answer_bytes + 1 bytes
    bool too_long = false;
    bool at_end = false; // end of input reached (the line may still hold bytes)
    bool failed = false; // a read error, or end of input before any byte
};

// Reads descriptor 0 one byte at a time up to and including a line feed, so that no byte of
// a later line is consumed.
SAnswerLine read_answer_line()
{
    SAnswerLine line;
    bool any = false;
    for (;;)
    {
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        // A signal can interrupt the read before a byte arrives; nothing was consumed, so the read
        // is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            line.failed = true;
            return line;
        }
        if (got == 0)
        {
            line.at_end = true;
            // Input that ends after "yes" sets at_end but not failed, so the caller can still
            // match it; input that ends at once sets both.
            line.failed = !any;
            return line;
        }
        any = true;
        if (byte == '\n')
            return line;
        // Bytes past the limit are still consumed: a line of 1025 bytes keeps 1024 and sets
        // too_long, and the next read starts at the following line.
        if (line.text.size() < max_answer_bytes)
            line.text += byte;
        else
            line.too_long = true;
    }
}

// The line without white space at both ends (a CR before the line feed included).
ZubDescStr trimmed_answer(const std::string& text)
{
    ZubDescStr answer(text.data(), text.size(), ZubEnc::utf8);
    answer.trim_spaces(true, true);
    return answer;
}

// Whether `answer` equals `key` ignoring case; an empty key matches nothing.
bool matches_key(const ZubDescStr& answer, std::string_view key)
{
    if (key.empty())
        return false;
    // A comparison that throws counts as no match, so the caller goes on with the next key or the
    // next attempt.
    try
    {
        return answer.compare(key.data(), key.size(), ZubEnc::utf8, 1) == 0;
    }
    catch (const ZubError&)
    {
        return false;
    }
}

ZubError failure_without_details(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}

} // namespace

NQCmdLineUserInterface::NQCmdLineUserInterface(AsynchronousTasksHook process_asynchronous_tasks)
    : m_process_asynchronous_tasks(std::move(process_asynchronous_tasks)),
      m_stderr_log(stderr, wxConvUTF8)
{
}

NQCmdLineUserInterface::~NQCmdLineUserInterface()
{
    // Virtual dispatch in a destructor stops at this class, so this runs the flush defined here,
    // while the base's members still exist.
    flush_logs();
}

ZubError NQCmdLineUserInterface::ask_question(const ZubDescStr& text,
                                              const STriStateQuestionAnswers& answers,
                                              ZubTriState default_answer, bool* remember,
                                              ZubTriState& answer, std::int32_t)
{
    if (!prompts_enabled || !is_main_thread())
    {
        if (remember)
            *remember = true;
        answer = default_answer;
        return ZubError();
    }

    // Each later return goes through here, so answer is written on failures too, and remember
    // whenever it was given.
    const auto finish = [&](ZubTriState value, bool remembered, ZubError result) {
        answer = value;
        if (remember)
            *remember = remembered;
        return result;
    };

    ZubDescStr question;
    try
    {
        question = text.to_system(false);
    }
    catch (const ZubError& error)
    {
        return finish(answer_third, false, error);
    }
    std::string prompt(view_of(question));
    prompt += view_of(SNQUserSettings::format_answers_hint(answers, default_answer));

    for (int attempt = 0; attempt < max_answer_attempts; ++attempt)
    {
        print_utf8(prompt);
        const SAnswerLine line = read_answer_line();
        if (line.failed)
            return finish(answer_third, false, failure_without_details(1001));
        const ZubDescStr typed = trimmed_answer(line.text);
        if (!line.too_long)
        {
            // A blank line takes the default, but a default of 2 is reported as 1004, just as if
            // its key had been typed.
            if (typed.is_empty())
                return finish(default_answer, false,
                              default_answer == answer_third ? failure_without_details(1004)
                                                             : ZubError());
            // Answer 1 is tried before 0, so it wins if both keys are the same. With the key "Y",
            // typing "Y" sets remember and typing "y" does not, though both give answer 1.
            for (const ZubTriState value : {answer_yes, answer_no})
            {
                const std::string_view key = SNQUserSettings::answer_key(answers, value);
                if (matches_key(typed, key))
                    return finish(value, view_of(typed) == key, ZubError());
            }
            if (matches_key(typed, SNQUserSettings::answer_key(answers, answer_third)))
                return finish(answer_third, false, failure_without_details(1004));
        }
        // Tested only after matching, so a last line without a line feed still counts; after that,
        // another attempt would find no input.
        if (line.at_end)
            return finish(answer_third, false, failure_without_details(1001));
    }
    return finish(answer_third, false,
                  ZubError(1002, ZubDescStr("ZUDevEroDuraZovoza::ask_question", ZUB_STR_END,
                                            ZubEnc::us_ascii)));
}

bool NQCmdLineUserInterface::prompt_text(const ZubDescStr& message, ZubDescStr& value,
                                         const ZubDescStr&, const ZubDescStr& default_value)
{
    if (!prompts_enabled || !is_main_thread())
        return false;
    ZubDescStr prompt;
    try
    {
        prompt = message.to_system(false);
    }
    catch (const ZubError&)
    {
        return false;
    }
    print_utf8(view_of(prompt));
    print_utf8(" ");
    // There is one attempt only: an overlong line is refused rather than cut, while a last line
    // without a line feed is accepted. On each false return, value keeps its former contents.
    const SAnswerLine line = read_answer_line();
    if (line.failed || line.too_long)
        return false;
    const ZubDescStr typed = trimmed_answer(line.text);
    const ZubDescStr& chosen = typed.is_empty() ? default_value : typed;
    if (chosen.is_empty())
        return false;
    value = chosen;
    return true;
}

bool NQCmdLineUserInterface::yield()
{
    fnYieldEvents();
    if (m_process_asynchronous_tasks)
        m_process_asynchronous_tasks();
    return true;
}

int NQCmdLineUserInterface::message(const wxString& text, const wxString&, int, bool) const
{
    if (messages_enabled && is_main_thread())
        print_text(text + wxS('\n'));
    return wxCANCEL;
}

void NQCmdLineUserInterface::set_status_message(const wxString& text, bool log)
{
    if (log)
        log_with_date(wxLOG_Info, text, wxString(), wxDateTime::Now());
}

void NQCmdLineUserInterface::flush_logs()
{
    // The log has one consumer: the main thread.
    if (!log || !is_main_thread())
        return;
    while (const NQUILog::SLogEntry* entry = log->next_pending())
        print_text(NQUILog::format_entry(*entry));
}

wxWindow* NQCmdLineUserInterface::ui_get_scope() const
{
    return nullptr;
}

void NQCmdLineUserInterface::enter_progress_zone(int)
{
    // Two nested zones count 0, 1, 2, 1, 0: the target is captured on leaving 0 and released on
    // returning to it, so enter and leave calls must be paired.
    if (m_zone_depth++ == 0)
        capture_log_target();
}

void NQCmdLineUserInterface::leave_progress_zone()
{
    if (m_zone_depth-- == 1)
        release_log_target();
}

void NQCmdLineUserInterface::set_work_type_title(const ZubDescStr&) {}

void NQCmdLineUserInterface::no_log_zone(bool enter)
{
    m_no_log_depth += enter ? 1 : -1;
}

bool NQCmdLineUserInterface::ui_is_logging() const
{
    return m_no_log_depth == 0;
}

void NQCmdLineUserInterface::DoLogRecord(wxLogLevel level, const wxString& message,
                                         const wxLogRecordInfo& info)
{
    m_stderr_log.LogRecord(level, message, info);
    // Lower levels are more severe: with the global level at wxLOG_Message (3), a warning (2) is
    // forwarded and an information record (5) is not.
    if (level <= wxLog::GetLogLevel())
        forward_to_chained_log(level, message, info);
}
