// The answer store: resolving yes/no questions through a recording interface, answers
// strings, command-line presets, the console hint, stored values, copies, and two threads
// asking through one object.
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using A = STriStateQuestionAnswers;

// These values are also the slots of an answer set's labels and keys. The tests start their answer
// variables at 99, which is none of the three, to see whether a call wrote an answer at all.
constexpr ZubTriState no = 0;
constexpr ZubTriState yes = 1;
// As a stored answer it means that nothing is remembered. As the remember argument of
// validate_yesno_question it leaves the choice to the prompt's may_remember.
constexpr ZubTriState unknown = 2;

// Passes the length and the encoding explicitly, so the bytes are taken as UTF-8 whatever the
// locale of the test run.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string description()
{
    return utf8_text(ZubError::get_thread_description().message);
}

// Records what it is asked and answers as configured.
class RecordingInterface : public SNQUserSettings::UserInterface
{
public:
    ZubTriState reply = yes;
    // Ticks the "do not ask again" flag, which has an effect only when the caller offers one.
    bool tick = false;
    // A code other than 0 is returned as an error and leaves the answer unwritten, as when the
    // user cancels.
    int result = 0;
    // Keeps the question open for a while, so that a second thread can arrive while the first is
    // still being answered.
    std::chrono::milliseconds delay{0};

    // Atomic because a failing lock would let two threads in at once, and the count must then
    // still be right. The fields below are plain, so they rely on one question at a time.
    std::atomic<int> calls{0};
    std::string text;
    const A* answers = nullptr;
    ZubTriState default_answer = 99;
    bool offered = false;
    std::int32_t help_section = -1;

    ZubError ask_question(const ZubDescStr& question, const A& set, ZubTriState default_reply,
                          bool* do_not_ask, ZubTriState& answer,
                          std::int32_t help) override
    {
        ++calls;
        text = utf8_text(question);
        answers = &set;
        default_answer = default_reply;
        // A null flag pointer is how the caller says that this answer can't be remembered.
        offered = do_not_ask != nullptr;
        help_section = help;
        if (do_not_ask)
        {
            // An interface that isn't ticked leaves the flag alone, so a true left in it by the
            // caller would be taken for a tick.
            EXPECT_FALSE(*do_not_ask) << "flag not cleared by the caller";
        }
        std::this_thread::sleep_for(delay);
        // The tick is set before the error return, so a cancelled question comes back with a
        // ticked flag. The "cancelled" case needs this to show that the error alone prevents
        // storing.
        if (do_not_ask && tick)
            *do_not_ask = true;
        if (result)
            return ZubError(result);
        answer = reply;
        return ZubError();
    }
};

// The answers of the questions the tables look at (unknown ones left out).
std::map<int, ZubTriState> answers_of(const SNQUserSettings& settings)
{
    std::map<int, ZubTriState> answers;
    // Covers the questions that the expected maps name. A new case that answers another keyword
    // needs its number here, or a wrong answer to it would go unseen.
    for (int number : {18, 21, 22, 25, 45, 1001})
        if (settings.get_answer(number) != unknown)
            answers[number] = settings.get_answer(number);
    return answers;
}
} // namespace

TEST(SNQUserSettings, ValidateYesNoQuestion)
{
    const ZubDescStr path = u8("/t/a");
    struct Case
    {
        const char* name;
        int number;
        // Empty means that nothing is stored beforehand, which differs from storing no.
        std::optional<ZubTriState> stored; // answer stored before the call
        bool with_interface;
        ZubTriState reply;
        bool tick;
        int interface_result;
        int argument_count;
        // Decides whether the interface gets a flag. With no it never does, with yes it does even
        // for question 21, whose may_remember is false, and with unknown may_remember decides: 22
        // gets a flag, 21 does not.
        ZubTriState remember;
        // outcome
        const char* thrown; // description of a thrown 1003, or null
        int result;
        // 99 where the call must leave the caller's variable untouched, which holds for thrown
        // errors and for a cancelled question.
        ZubTriState answer;
        int calls;
        bool offered;
        ZubTriState stored_after;
    } cases[] = {
        {"stored answer wins, even with a wrong count", 22, yes, true, no, true, 0, 0, unknown,
         nullptr, 0, yes, 0, false, yes},
        {"wrong argument count", 22, {}, true, yes, true, 0, 0, unknown,
         "validate_yesno_question called with wrong number of prompt arguments", 0, 99, 0, false,
         unknown},
        {"text question", 1000, {}, true, yes, true, 0, 1, unknown,
         "validate_yesno_question called on non-yes/no setting", 0, 99, 0, false, unknown},
        {"no interface: default stored", 22, {}, false, yes, true, 0, 1, unknown, nullptr, 0, no,
         0, false, no},
        {"no interface: default yes stored", 1001, {}, false, no, false, 0, 1, unknown, nullptr, 0,
         yes, 0, false, yes},
        {"remember no: no flag, nothing stored", 22, {}, true, yes, true, 0, 1, no, nullptr, 0, yes,
         1, false, unknown},
        {"remember unknown follows may_remember (22 yes)", 22, {}, true, yes, true, 0, 1, unknown,
         nullptr, 0, yes, 1, true, yes},
        {"remember unknown follows may_remember (21 no)", 21, {}, true, yes, true, 0, 1, unknown,
         nullptr, 0, yes, 1, false, unknown},
        {"remember yes offers the flag on 21", 21, {}, true, no, true, 0, 1, yes, nullptr, 0, no, 1,
         true, no},
        {"flag not ticked: answered, not stored", 22, {}, true, yes, false, 0, 1, unknown, nullptr,
         0, yes, 1, true, unknown},
        {"cancelled: code returned, nothing stored", 22, {}, true, yes, true, 1004, 1, unknown,
         nullptr, 1004, 99, 1, true, unknown},
    };
    // The first case shows the order inside the call: the store is read before the arguments are
    // counted, so a stored yes for 22 is returned although 0 arguments are passed where 1 is
    // needed. The text question gets its right count of 1, so that only its kind can be the reason
    // for the error.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case, so an answer stored by one can't satisfy the next.
        SNQUserSettings settings;
        if (c.stored)
            settings.set_answer(c.number, *c.stored);
        RecordingInterface ui;
        ui.reply = c.reply;
        ui.tick = c.tick;
        ui.result = c.interface_result;
        ZubTriState answer = 99;
        if (c.thrown)
        {
            // Wrong use of the call is thrown, while an error of the interface is returned as a
            // code. The two branches keep these routes apart.
            try
            {
                settings.validate_yesno_question(c.with_interface ? &ui : nullptr, c.number, answer,
                                                 &path, c.argument_count, c.remember);
                ADD_FAILURE() << "nothing thrown";
            }
            catch (const ZubError& error)
            {
                EXPECT_EQ(error.code(), 1003);
                EXPECT_EQ(description(), c.thrown);
            }
        }
        else
        {
            EXPECT_EQ(settings
                          .validate_yesno_question(c.with_interface ? &ui : nullptr, c.number,
                                                   answer, &path, c.argument_count, c.remember)
                          .code(),
                      c.result);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(ui.calls.load(), c.calls);
        // Without a call to the interface, offered only holds its initial value and says nothing.
        if (c.calls)
        {
            EXPECT_EQ(ui.offered, c.offered);
        }
        // Checked after thrown errors too: a refused call must not leave an answer behind.
        EXPECT_EQ(settings.get_answer(c.number), c.stored_after);
    }
}

TEST(SNQUserSettings, InterfaceReceivesTheFilledText)
{
    SNQUserSettings settings;
    RecordingInterface ui;
    const ZubDescStr path = u8("/t/a");
    ZubTriState answer = 99;
    // The interface doesn't tick the flag and 21 isn't remembered by default, so the same object
    // can serve the following questions without a stored answer getting in the way.
    ASSERT_EQ(settings.validate_yesno_question(&ui, 21, answer, &path, 1, unknown).code(), 0);
    EXPECT_EQ(ui.text, "Do you really want to remove file /t/a, its content will be lost?");
    EXPECT_EQ(ui.answers, &A::no_yes);
    EXPECT_EQ(ui.default_answer, no);
    EXPECT_EQ(ui.help_section, 0);

    // Three arguments, one of them in another encoding.
    ZubDescStr wide(L"Größe");
    const ZubDescStr arguments[] = {u8("/t/b"), u8("1042"), wide};
    // The arguments fill $0, $1 and $2 in order. The wide one must arrive as the same characters
    // once the text is read as UTF-8.
    ASSERT_EQ(settings.validate_yesno_question(&ui, 15, answer, arguments, 3, unknown).code(), 0);
    EXPECT_EQ(ui.text, "The item /t/b could not be unprotected because of the error 1042 of "
                       "class 'Größe'.\nDo you want to retry to unprotect it?");

    // Question 6 carries its help section.
    const ZubDescStr two[] = {u8("default"), u8("")};
    ASSERT_EQ(settings.validate_yesno_question(&ui, 6, answer, two, 2, unknown).code(), 0);
    EXPECT_EQ(ui.help_section, 154609900);
    EXPECT_EQ(ui.answers, &A::keep_replace);
}

TEST(SNQUserSettings, WithoutInterfaceTheDefaultIsStoredAndReadBack)
{
    SNQUserSettings settings;
    RecordingInterface ui;
    const ZubDescStr path = u8("/x");
    ZubTriState answer = 99;
    // remember is no, yet the default is stored, because that argument only governs the flag
    // offered to an interface. Question 1001 has the default yes.
    ASSERT_EQ(settings.validate_yesno_question(nullptr, 1001, answer, &path, 1, no).code(), 0);
    EXPECT_EQ(answer, yes);
    // Put back to 99 so that the yes below must come from the second call.
    answer = 99;
    // The second call reads the store: no interface is asked, the count is not checked.
    ASSERT_EQ(settings.validate_yesno_question(&ui, 1001, answer, nullptr, 0, no).code(), 0);
    EXPECT_EQ(answer, yes);
    // A count of 0 for question 1001 would throw if the call got as far as checking it, so success
    // and an unasked interface together prove that the store was read.
    EXPECT_EQ(ui.calls.load(), 0);
}

TEST(SNQUserSettings, BaseInterfaceAnswersTheDefaultAndRemembers)
{
    SNQUserSettings settings;
    // The base class is usable as it stands: it gives the prompt's default and ticks the flag if
    // there is one. Question 22 may be remembered, so its default no ends up in the store.
    SNQUserSettings::UserInterface base;
    const ZubDescStr path = u8("/x");
    ZubTriState answer = 99;
    ASSERT_EQ(settings.validate_yesno_question(&base, 22, answer, &path, 1, unknown).code(), 0);
    EXPECT_EQ(answer, no);
    EXPECT_EQ(settings.get_answer(22), no);
    // Without the flag offered nothing is remembered.
    ASSERT_EQ(settings.validate_yesno_question(&base, 1, answer, nullptr, 0, unknown).code(), 0);
    // Question 1 has may_remember false, so the base class gets no flag to tick.
    EXPECT_EQ(settings.get_answer(1), unknown);
}

TEST(SNQUserSettings, ThrownErrorReleasesTheLock)
{
    SNQUserSettings settings;
    ZubTriState answer = 99;
    // Two different points of failure: question 48 isn't found at all, while 22 is found but gets
    // 0 arguments instead of 1. Each has to give up the lock on its way out.
    EXPECT_THROW(settings.validate_yesno_question(nullptr, 48, answer, nullptr, 0, unknown),
                 ZubError);
    EXPECT_THROW(settings.validate_yesno_question(nullptr, 22, answer, nullptr, 0, unknown),
                 ZubError);
    // Asked from another thread, because a lock that its owner may enter again would hide the fact
    // that it was still held.
    auto other = std::async(std::launch::async, [&] {
        ZubTriState result = 99;
        const ZubDescStr path = u8("/y");
        settings.validate_yesno_question(nullptr, 22, result, &path, 1, unknown);
        return result;
    });
    // The wait is bounded so that a lock still held is reported as a failure with a message.
    ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the lock was kept by the thrown call";
    EXPECT_EQ(other.get(), no);
}

TEST(SNQUserSettings, TwoThreadsAskOnce)
{
    SNQUserSettings settings;
    RecordingInterface ui;
    ui.delay = std::chrono::milliseconds(100);
    // The second thread is spared the question only if the first answer is stored, and storing
    // needs the tick.
    ui.tick = true;
    ui.reply = yes;
    const ZubDescStr path = u8("/t/a");
    std::atomic<int> ready{0};
    ZubTriState answers[2] = {99, 99};
    int results[2] = {-1, -1};
    auto ask = [&](int i) {
        ++ready;
        // Both threads spin until the other has started, so their calls begin as close together as
        // possible.
        while (ready.load() < 2)
            std::this_thread::yield();
        // Each thread writes only its own array elements, and these are read after the joins, so
        // they need no lock.
        results[i] = settings.validate_yesno_question(&ui, 22, answers[i], &path, 1, unknown);
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    // The thread that comes second waits for the lock during the whole question and then finds yes
    // in the store. Two calls would mean that the lock was released while the interface was being
    // asked, or that the store was not read again under it.
    EXPECT_EQ(ui.calls.load(), 1);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(answers[0], yes);
    EXPECT_EQ(answers[1], yes);
    EXPECT_EQ(settings.get_answer(22), yes);
}

// A worker's question waits (as it waits for the main thread in GUI runs) while holding the
// object's lock; the main thread then asking through the same object is the deadlock the
// debug assertion names. The recording assertion handler lets the worker answer, so the
// main thread's ask then takes the lock and reads the remembered answer.
TEST(SNQUserSettings, MainThreadAskingBehindAWaitingWorkerIsAsserted)
{
    // The assertion concerns the main thread only, so the test proves something only when it runs
    // on the thread that wxWidgets regards as main.
    ASSERT_TRUE(wxThread::IsMain());
    SNQUserSettings settings;
    // asked reports that the worker is inside the interface, and release lets it finish.
    std::promise<void> asked;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    class WaitingInterface : public SNQUserSettings::UserInterface
    {
    public:
        std::promise<void>* asked;
        std::shared_future<void> released;
        ZubError ask_question(const ZubDescStr&, const A&, ZubTriState, bool* do_not_ask,
                              ZubTriState& answer, std::int32_t) override
        {
            // A promise can be set only once, so this interface must not be asked a second time.
            asked->set_value();
            // Bounded: without the assertion the test fails instead of hanging.
            released.wait_for(std::chrono::seconds(10));
            answer = yes;
            // The flag is offered because the worker passes yes for remember. Ticking it stores
            // the answer that the main thread finds later.
            if (do_not_ask)
                *do_not_ask = true;
            return ZubError();
        }
    } waiting;
    waiting.asked = &asked;
    waiting.released = released;
    const ZubDescStr path = u8("/t/a");
    ZubTriState worker_answer = 99;
    std::thread worker(
        [&] { settings.validate_yesno_question(&waiting, 22, worker_answer, &path, 1, yes); });
    // Without this wait the main thread could reach the lock first, and there would be no waiting
    // worker to assert about.
    asked.get_future().wait();

    // wxSetAssertHandler takes a plain function pointer, so the handler can't capture anything and
    // has to reach its data through statics.
    static std::vector<std::string> messages;
    static std::promise<void>* to_release;
    // The vector outlives the test body, so messages of an earlier run in the same process are
    // dropped.
    messages.clear();
    // Points to a promise local to this run, so the handler that uses it must be removed before
    // the test returns.
    to_release = &release;
    wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString& message)
        {
            messages.push_back(message.utf8_string());
            // Frees the worker from within the assertion. The main thread goes on to wait for the
            // lock once the handler returns, and by then the worker is able to answer and give it
            // up.
            to_release->set_value();
        });
    RecordingInterface ui;
    ZubTriState answer = 99;
    EXPECT_EQ(int(settings.validate_yesno_question(&ui, 22, answer, &path, 1, yes)), 0);
    wxSetAssertHandler(previous);
    // The worker writes worker_answer, so it may be read only after this join.
    worker.join();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("waiting worker"), std::string::npos) << messages[0];
    EXPECT_EQ(worker_answer, yes);
    EXPECT_EQ(answer, yes);
    // The main thread got its yes from the store, so its own interface was never needed.
    EXPECT_EQ(ui.calls.load(), 0);
    // Once the worker has answered, the main thread asks without an assertion.
    RecordingInterface again;
    ZubTriState other = 99;
    // This handler only records. The release promise is already set, and setting it again would
    // throw.
    previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString& message)
        { messages.push_back(message.utf8_string()); });
    // Question 23 has no stored answer, so the call goes all the way to the interface instead of
    // ending early at the store.
    EXPECT_EQ(int(settings.validate_yesno_question(&again, 23, other, &path, 1, no)), 0);
    wxSetAssertHandler(previous);
    EXPECT_EQ(messages.size(), 1u);
}

TEST(SNQUserSettings, AnswersStrings)
{
    struct Case
    {
        // The strings of a case go to one object, so a later one can change what an earlier one
        // set.
        std::vector<const char*> strings; // applied in order; the last one's result is checked
        int result;
        const char* description;
        // The answers after the last string, on failures too. Groups separated by semicolons are
        // applied one after the other: "yes=fm-rm-file;" stores yes for 22 and then fails on the
        // empty group behind the semicolon.
        std::map<int, ZubTriState> answers;
    } cases[] = {
        {{""}, 0, nullptr, {}},
        {{"yes="}, 0, nullptr, {}},
        {{"yes=fm-rm-file;"}, 1023, "missing equal sign in ", {{22, yes}}},
        {{"fm-rm-file"}, 1023, "missing equal sign in fm-rm-file", {}},
        {{"Yes=fm-rm-file"}, 0, nullptr, {}},
        {{" yes=fm-rm-file"}, 0, nullptr, {}},
        {{"yes =fm-rm-file;no=simulate"}, 0, nullptr, {{45, no}}},
        {{"yes= fm-rm-file , fm-mkdir"}, 0, nullptr, {{22, yes}, {25, yes}}},
        {{"yes=\tfm-rm-file,\nfm-mkdir"}, 0, nullptr, {{22, yes}, {25, yes}}},
        {{"yes=fm-rm-file;no=fm-rm-file"}, 1023, "setting keyword fm-rm-file repeated", {{22, yes}}},
        {{"yes=fm-rm-file,,simulate"}, 1023, "a setting keyword may not be empty", {}},
        {{"yes=fm-rm-file, "}, 1023, "a setting keyword may not be empty", {}},
        {{"yes=a=b"}, 1064, "unknown setting keyword a=b", {}},
        {{"no=fm-rm-file,Simulate"}, 1064, "unknown setting keyword Simulate", {}},
        {{"yes=simulate", "unknown=simulate"}, 0, nullptr, {}},
        {{"yes=simulate", "no=simulate"}, 0, nullptr, {{45, no}}},
        {{"yes=checkout;no=fm-rm-folder"}, 0, nullptr, {{1001, yes}, {18, no}}},
    };
    // The answer name must match exactly, and a group with another name is skipped without an
    // error: "Yes" and "yes " set nothing. Blanks, tabs and line breaks around keywords are
    // dropped. Only the first equal sign splits a group, so "yes=a=b" looks for the keyword "a=b".
    // "unknown=simulate" takes back an earlier answer.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strings.back());
        SNQUserSettings settings;
        int result = -1;
        // A keyword counts as repeated only within one string, so "yes=simulate" followed by
        // "no=simulate" succeeds and leaves no.
        for (const char* text : c.strings)
            result = settings.set_answers_from_string(u8(text)).code();
        EXPECT_EQ(result, c.result);
        if (c.description)
        {
            // Compared only for failing cases, since a successful call need not leave a
            // description that means anything.
            EXPECT_EQ(description(), c.description);
        }
        EXPECT_EQ(answers_of(settings), c.answers);
    }
}

TEST(SNQUserSettings, CommandLinePresets)
{
    struct Case
    {
        const char* yes_list;
        const char* no_list;
        int result;
        const char* description;
        std::map<int, ZubTriState> answers;
    } cases[] = {
        {"fm-rm-file,fm-rm-folder", "simulate", 0, nullptr, {{22, yes}, {18, yes}, {45, no}}},
        {"checkout", "", 1064, "unknown setting keyword checkout", {}},
        {"", "scc-comment", 1064, "unknown setting keyword scc-comment", {}},
        {"simulate", "simulate", 1023, "setting keyword simulate repeated", {{45, yes}}},
        {"fm-mkdir,fm-mkdir", "", 1023, "setting keyword fm-mkdir repeated", {{25, yes}}},
        {"", "", 0, nullptr, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.yes_list) + " / " + c.no_list);
        SNQUserSettings settings;
        // Leaves 1000 and 1001 out of reach, so "checkout" is an unknown keyword here although
        // AnswersStrings accepts it with the global list.
        settings.reset(SNQUserSettingsPromptRegistration::application_list());
        // The `yes` list first, then the `no` list, one seen set for both.
        CZUBDictionary<int, bool> seen(false);
        // A repeated keyword is noticed while the answers are being stored, so the first mention
        // stays: "fm-mkdir,fm-mkdir" fails but leaves yes for 25. An unknown keyword is noticed
        // earlier, before anything of its list is stored.
        ZubError result = settings.set_answer_for_keywords(u8(c.yes_list), yes, &seen);
        // The second list is skipped once the first has failed, which keeps the first error and
        // its description.
        if (!result.is_failure())
            result = settings.set_answer_for_keywords(u8(c.no_list), no, &seen);
        EXPECT_EQ(result.code(), c.result);
        if (c.description)
        {
            EXPECT_EQ(description(), c.description);
        }
        EXPECT_EQ(answers_of(settings), c.answers);
    }
}

TEST(SNQUserSettings, KeywordListsAreAllOrNothing)
{
    SNQUserSettings settings;
    CZUBList<int> numbers;
    // An entry of the caller's own, to show that parsing appends to the list and that a failure
    // leaves it as it was.
    numbers.AddTail(7);
    // "simulate" is valid and comes first, yet its number must not reach the list when "nope"
    // fails after it.
    EXPECT_EQ(settings.parse_keyword_list(u8("simulate, nope"), numbers).code(), 1064);
    EXPECT_EQ(numbers.Count(), 1);
    ASSERT_EQ(settings.parse_keyword_list(u8("checkout,simulate,checkout"), numbers).code(), 0);
    std::vector<int> got;
    for (auto it = numbers.Begin(); it != numbers.End(); ++it)
        got.push_back(*it);
    // Order and repetitions are kept: 7 was there before, and 1001 appears twice because parsing
    // doesn't look for repeated keywords. That is the job of the seen set in
    // set_answer_for_keywords.
    EXPECT_EQ(got, (std::vector<int>{7, 1001, 45, 1001}));
    // Without a seen set a repeated keyword is simply answered again.
    EXPECT_EQ(settings.set_answer_for_keywords(u8("simulate,simulate"), yes, nullptr).code(), 0);
    EXPECT_EQ(settings.get_answer(45), yes);
    // A list in another encoding is read as its text.
    EXPECT_EQ(settings.set_answer_for_keywords(ZubDescStr(L"fm-mkdir"), no, nullptr).code(), 0);
    EXPECT_EQ(settings.get_answer(25), no);
}

TEST(SNQUserSettings, AnswersHint)
{
    struct Case
    {
        const A* set;
        ZubTriState default_answer;
        // The parentheses hold the key letters of the used slots in slot order, the brackets the
        // letter of the default's slot. ok_cancel with no gives "(O/C) []" because slot 0 is
        // empty; with yes it gives "[O]". unknown selects slot 2, which is C for
        // discard_save_cancel and empty for keep_replace.
        const char* hint;
    } cases[] = {
        {&A::no_yes_cancel, yes, "(N/Y/C) [Y]"},
        {&A::no_yes, yes, "(N/Y) [Y]"},
        {&A::no_yes, no, "(N/Y) [N]"},
        {&A::ok_cancel, no, "(O/C) []"},
        {&A::ok_cancel, yes, "(O/C) [O]"},
        {&A::skip_yes_cancel, no, "(K/Y/C) [K]"},
        {&A::discard_save_cancel, unknown, "(D/S/C) [C]"},
        {&A::keep_replace, unknown, "(K/R) []"},
        {&A::ok, yes, "(O) [O]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_text(SNQUserSettings::format_answers_hint(*c.set, c.default_answer)), c.hint);
}

TEST(SNQUserSettings, StoredValuesCopiesAndReset)
{
    SNQUserSettings settings;
    settings.set_answer(22, yes);
    settings.set_answer(45, no, false);
    EXPECT_EQ(settings.get_answer(22), yes);
    EXPECT_EQ(settings.get_answer(45, false), no);
    // Storing unknown removes the entry instead of keeping a third value, as the search in
    // stored_answers below confirms.
    settings.set_answer(22, unknown);
    EXPECT_EQ(settings.get_answer(22), unknown);
    EXPECT_EQ(settings.stored_answers.Find(22), settings.stored_answers.End());

    // A question without a stored value reads as undefined, not as an empty string, so the two can
    // be told apart.
    EXPECT_EQ(settings.get_value(1000).get_type(), zvt_undefined);
    ZubVariant comment;
    comment.set_string(u8("fix typo"));
    settings.set_value(1000, comment);
    const ZubVariant stored = settings.get_value(1000);
    // Asserted because the next line reads the value as a string.
    ASSERT_EQ(stored.get_type(), zvt_string);
    EXPECT_EQ(utf8_text(stored.get_string()), "fix typo");
    // A text is no yes/no answer.
    EXPECT_EQ(settings.get_answer(1000), unknown);

    // An empty list, not linked into the global chain. It serves only as a different address to
    // tell prompt lists apart.
    SNQUserSettingsPromptRegistration own(nullptr, 0, false);
    // The copy refers to the same prompt list but gets its own answers and values.
    SNQUserSettings copied(settings);
    EXPECT_EQ(copied.prompt_list, settings.prompt_list);
    EXPECT_EQ(copied.get_answer(45), no);
    EXPECT_EQ(utf8_text(copied.get_value(1000).get_string()), "fix typo");
    copied.set_answer(45, yes);
    EXPECT_EQ(settings.get_answer(45), no) << "the copy shares no store";

    SNQUserSettings assigned(&own);
    // An answer that settings doesn't have. It must be gone after the assignment, which shows that
    // the store is replaced and not merged.
    assigned.set_answer(18, yes);
    assigned = settings;
    EXPECT_EQ(assigned.prompt_list, settings.prompt_list);
    EXPECT_EQ(assigned.get_answer(18), unknown);
    EXPECT_EQ(assigned.get_answer(45), no);
    EXPECT_EQ(utf8_text(assigned.get_value(1000).get_string()), "fix typo");

    // Besides changing the prompt list, reset drops what was stored, both yes/no answers and
    // texts. Presets therefore have to be applied after it, as CommandLinePresets does.
    assigned.reset(&own);
    EXPECT_EQ(assigned.prompt_list, &own);
    EXPECT_EQ(assigned.get_answer(45), unknown);
    EXPECT_EQ(assigned.get_value(1000).get_type(), zvt_undefined);
    assigned.reset(nullptr);
    EXPECT_EQ(assigned.prompt_list, nullptr);
}
