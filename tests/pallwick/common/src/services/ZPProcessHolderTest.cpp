// Process holders: launch failures and their messages, outcomes, masked commands, the
// child's environment and its XML form, the log catcher and the reference counts.
#include "pallwick/common/src/services/wxLogCatcher.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"

#include <cstdlib>
#include <set>

using namespace vindle_test;
using ZPProcesses::SZPEnvironmentOptions;

namespace
{
// Starts real children through plain and redirected process holders and checks what the holders
// report afterwards: exit code, termination state, error text and the thread's error description.
// A test fills in the holder, calls start, waits with wait_for and only then asks for the outcome.
// The helpers build the expected launch message and turn environments into sets, so the order of
// variables does not matter. The XML form of the environment options and the log catcher are
// tested without a child.
std::string message_of_last_error()
{
    return str(ZubError::get_thread_description().message);
}

// The details are appended as they are, so a caller that expects a line end after them has to
// include it.
std::string launch_message(const std::string& command, const std::string& details)
{
    return "Error while launching the following command: " + command +
           ". Please see below for details.\n" + details;
}

// The child's environment as printed by `env -0`.
std::set<std::string> child_environment(const SZPEnvironmentOptions& options)
{
    ZPRedirectedProcessHolder holder;
    set_arguments(holder, {"env", "-0"});
    holder.environment.reset = options.reset;
    holder.environment.patched_variables = options.patched_variables;
    holder.capture_output = true;
    EXPECT_EQ(0, holder.start().code());
    EXPECT_TRUE(wait_for(holder));
    std::set<std::string> entries;
    const std::string out = stream_text(holder.output_stream);
    // With -0 each entry, the last one included, ends in a NUL, so values with line breaks stay
    // whole. For "A=1", NUL, "B=2", NUL the first round ends at 3 and the second at 7; the
    // position is then 8, the size, and the loop stops.
    for (std::size_t at = 0; at < out.size();)
    {
        const std::size_t end = out.find('\0', at);
        entries.insert(out.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

std::set<std::string> own_environment()
{
    std::set<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.insert(*entry);
    return entries;
}

SZPEnvironmentOptions options(bool reset, std::initializer_list<const char*> entries)
{
    SZPEnvironmentOptions o;
    o.reset = reset;
    for (const char* entry : entries)
        o.patched_variables.AddTail(u8(entry));
    return o;
}

// Reports its own destruction through a flag that belongs to the test, since a deleted holder can
// no longer be asked. The flag must outlive the holder.
class SpyHolder : public ZPProcessHolder
{
public:
    explicit SpyHolder(bool& deleted) : m_deleted(deleted) {}
    ~SpyHolder() override { m_deleted = true; }

private:
    bool& m_deleted;
};
} // namespace

TEST(ZPProcessHolder, ProgramThatDoesNotExist)
{
    ZPRedirectedProcessHolder holder;
    holder.arguments.AddTail(u8("no-such-prog"));
    holder.arguments.AddTail(u8("a b"));
    // The arguments are what is launched, while the command supplies the text for the failure
    // message.
    holder.command = u8("no-such-prog 'a b'");
    // The start succeeds although the program does not exist, because the failure happens in the
    // child. It shows later as exit code -1 and a line on the error stream; error 2 is ENOENT.
    EXPECT_EQ(0, holder.start().code());
    ASSERT_TRUE(wait_for(holder));
    EXPECT_EQ(-1, holder.get_exit_code());
    const std::string line = "execvp(no-such-prog, a b) failed with error 2!\n";
    EXPECT_EQ(line, stream_text(holder.error_stream));
    EXPECT_EQ(1001, holder.termination_state().code());
    EXPECT_EQ(launch_message("no-such-prog 'a b'", line), message_of_last_error());
    EXPECT_EQ(1001, holder.get_completion_state().code());
}

TEST(ZPProcessHolder, Outcomes)
{
    ZPProcessHolder unstarted;
    EXPECT_FALSE(unstarted.is_started());
    EXPECT_EQ(1007, unstarted.termination_state().code());
    EXPECT_EQ("process was not started", message_of_last_error());

    ZPProcessHolder checked;
    set_arguments(checked, {"true"});
    checked.check_exit_code = true;
    // "true" exits with 0, so expecting 1 turns an ordinary success into a failure.
    checked.expected_exit_code = 1;
    ASSERT_EQ(0, checked.start().code());
    EXPECT_TRUE(checked.is_started());
    ASSERT_TRUE(wait_for(checked));
    EXPECT_EQ(1001, checked.termination_state().code());

    ZPRedirectedProcessHolder unchecked;
    // The error output begins like a launch failure, but the exit code is 3 and not -1, so this
    // must count as a normal end.
    set_arguments(unchecked, {"sh", "-c", "echo 'execvp( but not really' >&2; exit 3"});
    ASSERT_EQ(0, unchecked.start().code());
    ASSERT_TRUE(wait_for(unchecked));
    EXPECT_EQ(3, unchecked.get_exit_code());
    EXPECT_EQ(0, unchecked.termination_state().code());
}

TEST(ZPProcessHolder, FailureTextShowsTheDisplayCommand)
{
    const std::string child = argv_child();
    ZPRedirectedProcessHolder holder;
    holder.command = u8(child + " --password=s3cret");
    holder.display_command = u8(child + " --password=******");
    holder.check_exit_code = true;
    // The child does not end with the expected 1, which forces the failure text to be built. Its
    // details part is the display command again, followed by a line end.
    holder.expected_exit_code = 1;
    ASSERT_EQ(0, holder.start().code());
    ASSERT_TRUE(wait_for(holder));
    EXPECT_EQ(1001, holder.termination_state().code());
    const std::string message = message_of_last_error();
    EXPECT_EQ(launch_message(child + " --password=******", child + " --password=******\n"),
              message);
    EXPECT_EQ(std::string::npos, message.find("s3cret"));
    EXPECT_EQ(std::string::npos, str(holder.error_text).find("s3cret"));
}

TEST(ZPProcessHolder, EmptyCommandIsALaunchFailure)
{
    // Neither text names a program, so start itself fails and there is no child. The holder must
    // still count as finished, or a caller that polls it would wait for ever.
    for (const char* command : {"", "   "})
    {
        ZPRedirectedProcessHolder holder;
        holder.command = u8(command);
        EXPECT_EQ(1001, holder.start().code());
        EXPECT_EQ(-1, holder.pid);
        EXPECT_EQ(nullptr, holder.process);
        EXPECT_TRUE(holder.poll_for_termination());
        EXPECT_TRUE(holder.is_task_finished());
        EXPECT_EQ(1001, holder.termination_state().code());
    }
}

TEST(ZPProcessHolder, LayerFailureGivesTheCatchersText)
{
    const struct
    {
        ZPLaunch::EFailure failure;
        const char* text;
    } cases[] = {
        {ZPLaunch::fail_pipe, "Failed to create a pipe for the child process: "},
        {ZPLaunch::fail_fork, "Failed to fork for the child process: "},
    };
    for (const auto& c : cases)
    {
        ZPProcessHolder holder;
        set_arguments(holder, {"true"});
        ZPLaunch::set_failure_injection(c.failure);
        const ZubError error = holder.start();
        // Switched off before the checks, so that the next start is not affected.
        ZPLaunch::set_failure_injection(ZPLaunch::fail_none);
        EXPECT_EQ(1001, error.code());
        const std::string message = message_of_last_error();
        // Only the beginning is compared, because the system's own reason follows the fixed text.
        EXPECT_EQ(0u, message.find(launch_message("true", c.text))) << message;
        EXPECT_EQ(0u, str(holder.error_text).find(c.text));
        EXPECT_EQ(-1, holder.pid);
        EXPECT_TRUE(holder.poll_for_termination());
        EXPECT_EQ(1001, holder.termination_state().code());
    }
}

TEST(ZPProcessHolder, ChildEnvironment)
{
    EXPECT_EQ(own_environment(), child_environment(options(false, {})));

    ::setenv("A", "0", 1);
    // The later entry for a name wins, and an empty value removes the variable. After "A=1" and
    // "A=" the child has neither the patched value nor the inherited "A=0".
    EXPECT_EQ(0u, child_environment(options(false, {"A=1", "A="})).count("A=1"));
    for (const std::string& entry : child_environment(options(false, {"A=1", "A="})))
        EXPECT_NE(0u, entry.rfind("A=", 0)) << entry;
    ::unsetenv("A");

    // With reset the child gets just the listed variables and nothing inherited.
    EXPECT_EQ((std::set<std::string>{"B=2"}), child_environment(options(true, {"B=2"})));
    // The name ends at the first equals sign, so B has the value "x=y".
    EXPECT_EQ((std::set<std::string>{"B=x=y"}), child_environment(options(true, {"B=x=y"})));
    // An entry without an equals sign changes nothing.
    EXPECT_EQ(own_environment(), child_environment(options(false, {"C"})));
    EXPECT_EQ(std::set<std::string>{}, child_environment(options(true, {})));
    EXPECT_EQ(std::set<std::string>{}, child_environment(options(true, {"A="})));
}

TEST(SZPEnvironmentOptions, XmlForm)
{
    XmlSerializer xml;
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, xml.CreateElement(nullptr, u8("tool"), root));
    const SZPEnvironmentOptions saved = options(true, {"A=1", "B="});
    ASSERT_EQ(0, SaveEnvironmentOptionsToXML(saved, xml, root, u8("environment"), 0));
    // "B=" is saved like any other entry; its meaning of removing the variable applies only when a
    // child is started.
    EXPECT_EQ("<tool><environment reset=\"yes\" ><patched_variables><item>A=1</item>"
              "<item>B=</item></patched_variables></environment></tool>",
              str(xml.GetXML(root, false)));

    SZPEnvironmentOptions loaded;
    ASSERT_EQ(0, LoadEnvironmentOptionsFromXML(loaded, xml, root, u8("environment")));
    EXPECT_TRUE(loaded.reset);
    ASSERT_EQ(2, loaded.patched_variables.Count());
    // Count has confirmed two entries, so the first one may be read here.
    EXPECT_EQ("A=1", str(*loaded.patched_variables.Begin()));

    // An absent element is reported as 1116 and does not pass for default options.
    EXPECT_EQ(1116, LoadEnvironmentOptionsFromXML(loaded, xml, root, u8("missing")));

    XmlSerializer empty_list;
    XmlSerializer::Element top = nullptr;
    ASSERT_EQ(0, empty_list.CreateElement(nullptr, u8("tool"), top));
    ASSERT_EQ(
        0, SaveEnvironmentOptionsToXML(options(false, {}), empty_list, top, u8("environment"), 0));
    // An empty list leaves out the patched_variables element altogether.
    EXPECT_EQ("<tool><environment reset=\"no\" /></tool>", str(empty_list.GetXML(top, false)));

    XmlSerializer bad;
    ASSERT_EQ(0, bad.Parse(u8("<tool><environment reset=\"maybe\"/></tool>")));
    XmlSerializer::Element bad_root = nullptr;
    ASSERT_EQ(0, bad.GetElement(nullptr, u8("tool"), bad_root));
    // The attribute takes "yes" or "no"; another word gives 1090.
    EXPECT_EQ(1090, LoadEnvironmentOptionsFromXML(loaded, bad, bad_root, u8("environment")));
}

TEST(wxLogCatcher, CollectsAndRestores)
{
    wxLog* before = wxLog::GetActiveTarget();
    {
        wxLogCatcher catcher;
        wxLogError("first %d", 1);
        wxLogWarning("second");
        // Errors and warnings land in one buffer in the order they were logged, each with a line
        // end.
        EXPECT_EQ("first 1\nsecond\n", catcher.GetBuffer().ToStdString());
    }
    EXPECT_EQ(before, wxLog::GetActiveTarget());
}

TEST(ZPProcessHolder, ReferenceCounts)
{
    bool deleted = false;
    auto* holder = new SpyHolder(deleted);
    set_arguments(*holder, {"sh", "-c", "sleep 60 & wait"});
    // There are two counts. However many references of kind 0 are held, together they hold one of
    // kind 1, so two calls here give counts of 2 and 1. The add_ref(1) below raises the second
    // count to 2, the last release(0) lowers it to 1, and release(1) brings it to 0 and deletes
    // the holder.
    holder->add_ref(0);
    holder->add_ref(0);
    EXPECT_EQ(2, holder->get_ref_count(0));
    EXPECT_EQ(1, holder->get_ref_count(1));
    holder->add_ref(1);
    ASSERT_EQ(0, holder->start().code());
    // Copied now because the holder is gone by the time the process is looked up.
    const int pid = holder->pid;
    EXPECT_FALSE(holder->release(0));
    EXPECT_FALSE(holder->release(0)); // cancels the child, drops the object's own reference
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(holder->release(1));
    EXPECT_TRUE(deleted);
    // The child ends a little after it is signalled, so its state is polled and not read once.
    EXPECT_TRUE(dispatch_until([&] { return process_state(pid) == 0; }));
}
