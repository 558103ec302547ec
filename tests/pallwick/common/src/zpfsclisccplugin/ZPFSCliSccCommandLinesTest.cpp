// Source-control command lines: the variables of an operation, keyed flags, the command
// scheme and URL, argument vectors run through a child that prints them (the toolkit's
// splitter as the oracle of the words, strace for the absence of a shell), the display form,
// environments (env -0), fetched files, temporary folders, failures, the capability queries,
// site filling and defaults, and real git and Subversion repositories.
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPProcess.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccCommandWords.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccRepositories.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <wx/cmdline.h>

// The class is declared in a shared header, but its wxWidgets class information needs a single
// definition in the program, so it stands in a source file and outside the namespace.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
using Scc = IZPFSCliScc;

// The description belongs to the thread and a later failing call replaces it, so a case that needs
// the text after another call copies it first.
std::string message()
{
    return str(ZubError::get_thread_description().message);
}

// Copies the list into a standard vector, which the test macros can compare and print word by
// word.
std::vector<std::string> words_of(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(str(*it));
    return out;
}

// Runs the holder to its end; its standard output split at NUL bytes.
std::vector<std::string> run_holder(Scc::ProcessHolder& holder)
{
    // The checks do not stop the function, since a fatal one needs a function that returns
    // nothing. After a failed start the result is whatever output there is.
    EXPECT_EQ(0, holder.start().code()) << message();
    EXPECT_TRUE(wait_for(holder));
    const std::string out = stream_text(holder.output_stream);
    std::vector<std::string> parts;
    // Each NUL ends a part, so empty arguments are kept and the last NUL adds none: "cat", NUL,
    // NUL gives "cat" and "". Text without a final NUL becomes the last part, because substr cuts
    // the oversized length to what is left.
    for (std::size_t at = 0; at < out.size();)
    {
        const std::size_t end = out.find('\0', at);
        parts.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return parts;
}

// The default tool "svn": flag "flagr", the operations given, a command path.
std::string tool_document(const ToolBehaviour& behaviour, const std::string& extra_schemes = "",
                          const std::string& extra_tools = "", const std::string& extra = "")
{
    // The "svn" scheme and tool always come first, with priority 5. The extra texts are raw items
    // placed behind them in the schemes, the tools and the behaviours.
    return document(scheme_item("svn", "Subversion", "svn") + extra_schemes,
                    tool_item("svn", "Subversion", "5") + extra_tools, behaviour.xml() + extra);
}

// The common command stays the default "$(apppath) $(specific)", so a command line is the program
// followed by the words of the construction. "flagr" gives "-r" and the revision when the site has
// a revision, and nothing otherwise.
ToolBehaviour svn_tool(const std::string& operations)
{
    ToolBehaviour tool;
    tool.flags = keyed_flag("flagr", "-r $(revision)", 1, "$(revision)");
    tool.operations = operations;
    tool.paths = path_construction("svn");
    return tool;
}

std::string list_dir(const std::string& construction, const Attributes& more = {})
{
    // operation() escapes these values, so a construction may hold quotes and "&" as they are.
    // Entries of `more` come later and win over the construction given here.
    Attributes command = {{"construction", construction}};
    command.insert(command.end(), more.begin(), more.end());
    return operation("list-dir", {command});
}

// The state shared by the cases. A case adjusts `site`, `action` and `programs`, load() builds a
// parser from a document, lines() turns the action into process holders, and first() gives the
// holder to inspect or run. The parser sees `site` through a pointer in `action`, so changes made
// between two calls count in the next one.
class CliSccCommandLines : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Must come before set_path below, which asks the registered plug-ins for a URL with the
        // scheme "memory".
        IZPDCFileSystemPlugin::register_plugin(&MemoryRegistration::make,
                                               &MemoryRegistration::destroy);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // Assigns just the URI part of the options. The other fields keep their values, which lets
        // cases swap the address without setting up the site again.
        static_cast<NQUri&>(site) = NQUri(u8("svn://bob:pw@h:3690"));
        site.tool_id = u8("svn");
        site.database = u8("/repo");
        site.label = u8("L1");
        site.revision = u8("42");
        set_path("/trunk/a b.txt");
        // Kind 1 runs the operation "list-dir". Other cases use 4 for "get", 11 for "is-dir", and
        // 0 together with an action number for a source-control action.
        action.command_kind = 1;
        action.site_options = &site;
        // Looks into `programs` at each call, so a case can change or clear the map after this
        // point. Returning false means that no path is known for the tool.
        tool_paths = [this](const ZubDescStr& tool_id, ZubDescStr& path)
        {
            const auto found = programs.find(str(tool_id));
            if (found == programs.end())
                return false;
            path = u8(found->second);
            return true;
        };
    }
    void TearDown() override
    {
        // Holders and URLs go before the plug-ins are uninstalled, because the URLs were made by
        // them.
        holders.Empty();
        action.temp_folder_url = ZPUrlPtr();
        action.url = ZPUrlPtr();
        IZPDCFileSystemPlugin::uninstall_all();
    }

    void set_path(const std::string& path)
    {
        action.url = IZPDCFileSystemPlugin::make_url(u8("memory://" + path));
    }
    void load(const std::string& document_text)
    {
        // Destroys the family of an earlier load, so a reference taken from parser() before this
        // call must not be used after it.
        family = std::make_unique<LoadedFamily>(document_text);
    }
    ZPFSCliSccRegExParser& parser() { return *family->parser; }

    // get_command_lines into `holders` (emptied first).
    ZubError lines(const Scc::ToolIds* active = nullptr)
    {
        // Emptying the list releases the holders of the previous call, and with them references
        // taken from first(). `sequence` is reset too, so a true value afterwards comes from the
        // parser. A null `active` puts no limit on the tools.
        holders.Empty();
        sequence = false;
        return parser().get_command_lines(action, holders, sequence, active, tool_paths);
    }
    // Needs a successful lines() that gave at least one holder; on an empty list there is nothing
    // to dereference.
    Scc::ProcessHolder& first() { return **holders.Begin(); }

    std::string variable(const ZPCliSccCommandVariables& variables, const char* name)
    {
        return str(fnGetCliSccMacroVariable(variables.values, u8(name)));
    }
    // Needed beside variable(), which reads a variable that was never set as empty text and so
    // cannot tell the two apart.
    bool has_variable(const ZPCliSccCommandVariables& variables, const char* name)
    {
        return variables.values.Find(Scc::Key(u8(name))) != variables.values.End();
    }

    ZPFSCliSccRemoteSiteOptions site;
    Scc::SActionInfo action;
    Scc::ProcessHolders holders;
    bool sequence = false;
    // The default program prints its arguments, each ended by a NUL and without its own name,
    // which is the form run_holder splits.
    std::map<std::string, std::string> programs = {{"svn", VINDLE_ARGV_CHILD}};
    Scc::ToolPathLookup tool_paths;
    std::unique_ptr<LoadedFamily> family;
};
} // namespace

TEST_F(CliSccCommandLines, VariablesOfAnOperation)
{
    load(tool_document(svn_tool(list_dir("cat $(path)"))));
    // The same operation is expanded twice: `run` holds the values for the process, `shown` those
    // for display. They must agree on every variable in the table, and the password is checked
    // apart.
    ZPCliSccCommandVariables run;
    ZPCliSccCommandVariables shown;
    ASSERT_EQ(0, parser().set_command_variables(run, action, false, tool_paths).code())
        << message();
    ASSERT_EQ(0, parser().set_command_variables(shown, action, true, tool_paths).code());
    const struct
    {
        const char* name;
        std::string value;
    } cases[] = {
        {"scheme", "svn"},
        {"nqurl", "/trunk/a b.txt"},
        {"path", "/trunk/a b.txt"},
        {"name", "a b.txt"},
        {"targetpath", ""},
        {"localpathsep", "/"},
        {"apppath", VINDLE_ARGV_CHILD},
        {"server", "h"},
        {"port", "3690"},
        {"label", "L1"},
        {"revision", "42"},
        {"username", "bob"},
        {"database", "/repo"},
        {"date", ""},
        {"encrypt", ""},
        {"compress", ""},
        {"recursive", "yes"},
        {"connections", ""},
        {"exepath", ""},
        {"exeversion", ""},
        {"commandscheme", "svn"},
        {"commandurl", "/trunk/a b.txt"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value, variable(run, c.name)) << c.name;
        EXPECT_EQ(c.value, variable(shown, c.name)) << c.name;
    }
    // The table reads "connections" as empty; this shows that it is not set at all, rather than
    // set to an empty text.
    EXPECT_FALSE(has_variable(run, "connections"));
    EXPECT_EQ("pw", variable(run, "password"));
    EXPECT_EQ("******", variable(shown, "password"));
    EXPECT_FALSE(variable(run, "os").empty());
    const std::string temp = variable(run, "temppath");
    // rfind with position 0 is a prefix test: the proposed temporary path must lie inside the
    // private folder.
    EXPECT_EQ(0u, temp.rfind(ZubFileSystem::get_private_temporary_folder_bytes() + "/", 0)) << temp;

    // Empty password, a date, switches; the tool path missing from the list.
    site.set_user_info(u8("bob"), ZubDescStr());
    // Both switches turn from empty to "yes"; there is no "no" value, so a flag can test them for
    // presence.
    site.encrypt = site.compress = true;
    programs.clear();
    {
        // The text is parsed as local time and shown with its offset, so without a fixed zone the
        // expected "+0000" would depend on the machine.
        ScopedTimeZone utc("UTC");
        ASSERT_EQ(0, ZubDate::parse_format(site.version_date, u8("%Y-%m-%d %H:%M:%S"),
                                           u8("2014-03-01 10:20:30")));
        ASSERT_EQ(0, parser().set_command_variables(shown, action, true, tool_paths).code());
        EXPECT_EQ("2014-03-01 10:20:30.000 +0000", variable(shown, "date"));
    }
    // The mask stays although the password is now empty, so the display form does not tell whether
    // there is one.
    EXPECT_EQ("******", variable(shown, "password"));
    EXPECT_EQ("yes", variable(shown, "encrypt"));
    EXPECT_EQ("yes", variable(shown, "compress"));
    // Without an entry in `programs` the tool id itself serves as the program name.
    EXPECT_EQ("svn", variable(shown, "apppath"));

    // "$(connections)", "$(exepath)" and "$(exeversion)" give nothing.
    ZubDescStr expanded;
    ASSERT_EQ(
        0, fnExpandCliSccMacros(run.values, u8("[$(connections)$(exepath)$(exeversion)]"), expanded)
               .code());
    EXPECT_EQ("[]", str(expanded));
}

TEST_F(CliSccCommandLines, RecursiveFollowsTheSiteAndItsMasks)
{
    load(tool_document(svn_tool(list_dir("cat $(path)"))));
    // The path ends in "a b.txt". Masks count just when the restriction is on: "*.c" without it
    // still gives "yes". With it, an empty list permits everything, "*.txt" matches the name, and
    // "*.c;x*" matches neither way and gives nothing. With try_recursive off the result is empty
    // whatever the masks say.
    const struct
    {
        bool try_recursive;
        bool restrict_recursive;
        const char* masks;
        const char* recursive;
    } cases[] = {
        {true, false, "*.c", "yes"},  {false, false, "", ""},     {true, true, "", "yes"},
        {true, true, "*.txt", "yes"}, {true, true, "*.c;x*", ""}, {false, true, "*.txt", ""},
    };
    for (const auto& c : cases)
    {
        site.try_recursive = c.try_recursive;
        site.restrict_recursive = c.restrict_recursive;
        site.recursive_only_for = u8(c.masks);
        ZPCliSccCommandVariables run;
        ASSERT_EQ(0, parser().set_command_variables(run, action, false).code());
        EXPECT_EQ(c.recursive, variable(run, "recursive")) << c.masks;
    }
}

TEST_F(CliSccCommandLines, KeyedFlagsTakeTheFirstApplicableConstruction)
{
    load(tool_document(svn_tool(list_dir("cat"))));
    // "full" has a value, "none" is set but empty. The flags below test their presence on these
    // two.
    const auto fill = [](ZPCliSccCommandVariables& variables)
    {
        variables.set(u8("full"), u8("x"));
        variables.set(u8("none"), ZubDescStr());
    };
    ZPCliSccCommandVariables variables;
    fill(variables);
    using Flag = Scc::SFlagConstruction;
    const auto flag = [](const char* format, int presence, const char* tested)
    {
        Flag f;
        f.command_format = u8(format);
        f.presence = presence;
        f.presence_tested_on = u8(tested);
        return f;
    };
    // Presence 2 applies without a test, 1 when the tested text expands to something, and 0 when
    // it expands to nothing. An empty text to test counts as nothing, which is why the fifth case
    // applies.
    const struct
    {
        Flag flag;
        bool done;
        const char* value;
    } cases[] = {
        {flag("always", 2, "$(none)"), true, "always"},
        {flag("set", 1, "$(full)"), true, "set"},
        {flag("set", 1, "$(none)"), false, ""},
        {flag("unset", 0, "$(none)"), true, "unset"},
        {flag("unset", 0, ""), true, "unset"},
        {flag("unset", 0, "$(full)"), false, ""},
    };
    for (const auto& c : cases)
    {
        ZPCliSccCommandVariables copy;
        fill(copy);
        // Starts as the opposite of the expected result, so the check passes only if the call
        // writes it.
        bool done = !c.done;
        ASSERT_EQ(
            0, ZPFSCliSccRegExParser::apply_flag_construction(copy, u8("f"), c.flag, done).code());
        EXPECT_EQ(c.done, done) << str(c.flag.command_format);
        EXPECT_EQ(c.value, variable(copy, "f"));
        // A flag that does not apply leaves its variable unset; it does not set it to empty text.
        EXPECT_EQ(c.done, has_variable(copy, "f"));
    }

    // Fallbacks in order, depth first: the first applicable one wins.
    Flag tree = flag("main", 1, "$(none)");
    // "main" fails, then "no" fails because "full" has a value, then "inner-no" fails as well. Its
    // own fallback "deep" is tried before the next sibling, so "deep" wins and "later" is not
    // reached.
    Flag inner = flag("inner-no", 1, "$(none)");
    inner.fallback_on.AddTail(flag("deep", 2, ""));
    tree.fallback_on.AddTail(flag("no", 0, "$(full)"));
    tree.fallback_on.AddTail(inner);
    tree.fallback_on.AddTail(flag("later", 2, ""));
    bool done = false;
    ASSERT_EQ(
        0, ZPFSCliSccRegExParser::apply_flag_construction(variables, u8("f"), tree, done).code());
    EXPECT_TRUE(done);
    EXPECT_EQ("deep", variable(variables, "f"));

    // A flag keyed "path" replaces the path for every later expansion.
    ToolBehaviour tool = svn_tool(list_dir("cat $(path) $(name)"));
    // The flag's format still sees the old value: "/trunk/a b.txt" becomes "/moved/trunk/a b.txt"
    // and then takes its place. $(name) is not derived again and stays "a b.txt".
    tool.flags += keyed_flag("path", "/moved$(path)", 2, "");
    tool.paths = path_construction("svn", {{"path_format", "$(path)"}});
    load(tool_document(tool));
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_EQ(
        (std::vector<std::string>{VINDLE_ARGV_CHILD, "cat", "/moved/trunk/a b.txt", "a b.txt"}),
        words_of(first().arguments));
    ZPCliSccCommandVariables run;
    ASSERT_EQ(0, parser().set_command_variables(run, action, false).code());
    // The command URL is built from $(path) after the flags, so it follows the moved path too.
    EXPECT_EQ("/moved/trunk/a b.txt", variable(run, "commandurl"));
}

TEST_F(CliSccCommandLines, CommandSchemeAndUrl)
{
    // A blank and a two-byte UTF-8 letter show whether a result was escaped: "%20" and "%c3%a9" in
    // a URL, unchanged bytes in a plain path.
    set_path("/a b/\xc3\xa9");
    // With encryption on, a non-empty encrypted_scheme is taken; otherwise the scheme of the
    // command path, and if that is empty the site's own. A URL carries the user just when
    // use_user_info is set, and a port just when the site has one. The last case takes the path
    // from path_format, so "/repo" comes in front.
    const struct
    {
        Attributes command_path;
        bool encrypt;
        const char* uri;
        const char* scheme;
        const char* url_run;
        const char* url_shown;
    } cases[] = {
        {{{"encrypted_scheme", "svn+ssh"}, {"scheme", "svn"}},
         true,
         "svn://bob:pw@h:3690",
         "svn+ssh",
         "/a b/\xc3\xa9",
         "/a b/\xc3\xa9"},
        {{{"encrypted_scheme", ""}, {"scheme", "file"}},
         true,
         "svn://bob:pw@h:3690",
         "file",
         "/a b/\xc3\xa9",
         "/a b/\xc3\xa9"},
        {{}, false, "svn://bob:pw@h:3690", "svn", "/a b/\xc3\xa9", "/a b/\xc3\xa9"},
        {{{"build_as_url", "yes"}},
         false,
         "svn://bob:pw@h:3690",
         "svn",
         "svn://h:3690/a%20b/%c3%a9",
         "svn://h:3690/a%20b/%c3%a9"},
        {{{"build_as_url", "yes"}, {"use_user_info", "yes"}},
         false,
         "svn://bob:pw@h:3690",
         "svn",
         "svn://bob:pw@h:3690/a%20b/%c3%a9",
         "svn://bob:******@h:3690/a%20b/%c3%a9"},
        {{{"build_as_url", "yes"}, {"encrypted_scheme", "svn+ssh"}},
         true,
         "svn://bob:pw@h",
         "svn+ssh",
         "svn+ssh://h/a%20b/%c3%a9",
         "svn+ssh://h/a%20b/%c3%a9"},
        {{{"build_as_url", "yes"}, {"path_format", "$(database)$(path)"}},
         false,
         "svn://h",
         "svn",
         "svn://h/repo/a%20b/%c3%a9",
         "svn://h/repo/a%20b/%c3%a9"},
    };
    for (const auto& c : cases)
    {
        ToolBehaviour tool = svn_tool(list_dir("cat"));
        tool.paths = path_construction("svn", c.command_path);
        // The command path is part of the description, so each case needs a freshly loaded
        // document. The site can simply be changed in place.
        load(tool_document(tool));
        static_cast<NQUri&>(site) = NQUri(u8(c.uri));
        site.encrypt = c.encrypt;
        ZPCliSccCommandVariables run;
        ZPCliSccCommandVariables shown;
        ASSERT_EQ(0, parser().set_command_variables(run, action, false).code()) << message();
        ASSERT_EQ(0, parser().set_command_variables(shown, action, true).code());
        EXPECT_EQ(c.scheme, variable(run, "commandscheme")) << c.url_run;
        EXPECT_EQ(c.url_run, variable(run, "commandurl"));
        EXPECT_EQ(c.url_shown, variable(shown, "commandurl"));
    }
}

TEST_F(CliSccCommandLines, EachValueIsOneArgument)
{
    const std::string construction = "cat $(path) --rev=$(revision) $(flagr)";
    // The oracle: the toolkit's splitter on the template with placeholders for the macros.
    const wxArrayString oracle =
        wxCmdLineParser::ConvertStringToArgs("A cat P --rev=R -r R", wxCMD_LINE_SPLIT_UNIX);
    // Each value would be split, expanded or altered if the line were put together first and split
    // afterwards. "$(ls)" also shows that a value is not searched for macros again.
    const char* values[] = {"/x y", "it's",     "a\"b", "a\\b", "$(ls)", "*",
                            "-n",   "\xc3\xa9", "a\tb", "'q'",  "a  b "};
    // The escaping modifiers must not change the argument: all four forms have to hand over the
    // bare value, because no shell is there to undo an escape.
    for (const char* path_form :
         {"$(path)", "$(:unixcmdescape:path:)", "$(:unixshescape:path:)", "$(:cmdescape:path:)"})
    {
        // The 7 is the length of "$(path)"; the rest of the construction stays the same for every
        // form.
        std::string form = construction;
        form.replace(form.find("$(path)"), 7, path_form);
        load(tool_document(svn_tool(list_dir(form))));
        for (const char* value : values)
        {
            set_path(value);
            ASSERT_EQ(0, lines().code()) << message();
            std::vector<std::string> expected;
            for (const wxString& word : oracle)
            {
                // Puts the real values in place of the letters. For "/x y" the expected words are
                // the program, "cat", "/x y", "--rev=42", "-r" and "42".
                const std::string w = word.ToStdString();
                expected.push_back(w == "A"         ? VINDLE_ARGV_CHILD
                                   : w == "P"       ? value
                                   : w == "R"       ? "42"
                                   : w == "--rev=R" ? "--rev=42"
                                                    : w);
            }
            EXPECT_EQ(expected, words_of(first().arguments)) << path_form << " " << value;
            // The child does not print its own name, so the program is dropped before its output
            // is compared.
            expected.erase(expected.begin());
            EXPECT_EQ(expected, run_holder(first())) << value;
        }
    }

    // A flag that does not apply gives no argument; an unquoted word expanding to nothing
    // disappears, a quoted one stays empty.
    site.revision = ZubDescStr();
    site.label = u8("L 1");
    site.set_user_info(u8("bob"), ZubDescStr());
    // With neither revision nor password, the first two macros vanish. The quoted password and the
    // bare pair of quotes give an empty argument each, the flag inside "x...y" leaves "xy", and
    // the test on the label "L 1" gives "yes". The escaped dollar keeps "$(path)" as literal text.
    load(tool_document(svn_tool(list_dir("cat $(flagr) $(password) '$(password)' \"\" x$(flagr)y "
                                         "$(x:beginwith:label:L 1) \\$(path)"))));
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_EQ((std::vector<std::string>{"cat", "", "", "xy", "yes", "$(path)"}),
              run_holder(first()));
    // Inside a larger word a flag gives its words joined by one blank.
    site.revision = u8("42");
    ASSERT_EQ(0, lines().code()) << message();
    // Standing alone, the same flag now gives two arguments, "-r" and "42", because its words are
    // split in the flag's format.
    EXPECT_EQ((std::vector<std::string>{"cat", "-r", "42", "", "", "x-r 42y", "yes", "$(path)"}),
              run_holder(first()));
}

TEST_F(CliSccCommandLines, ToolStartsDirectlyWithoutShell)
{
    const TempDir dir;
    const std::string trace = dir.file("trace");
    // The tracer takes the place of the tool and starts the argument printer itself, so the trace
    // covers what is executed from there on.
    programs["svn"] = "/usr/bin/strace";
    ToolBehaviour tool = svn_tool(list_dir("cat $(path) $(flagr)"));
    // -f follows child processes, -s 4096 keeps long arguments from being cut in the trace, and -o
    // writes it to a file so that it does not mix with the child's output. The trace path stands
    // unquoted in the template, so it must not contain blanks.
    tool.common = "$(apppath) -f -qq -s 4096 -e trace=execve -o " + trace +
                  " " VINDLE_ARGV_CHILD " $(specific)";
    load(tool_document(tool));
    // A shell would split this at the semicolon and the pipe and run the parts in "$(x)" and
    // backquotes; here it has to arrive as one argument.
    set_path("a b; ls $(x) `id` | cat");
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_EQ((std::vector<std::string>{"cat", "a b; ls $(x) `id` | cat", "-r", "42"}),
              run_holder(first()));
    std::vector<std::string> execs;
    std::istringstream in(read_file(trace));
    for (std::string line; std::getline(in, line);)
        if (line.find("execve(") != std::string::npos)
            execs.push_back(line);
    // The single execve is the start of the argument printer. A shell between the tracer and the
    // printer would add another line.
    ASSERT_EQ(1u, execs.size()) << read_file(trace);
    // Compares the argument array as the kernel received it, not just what the child printed.
    EXPECT_NE(std::string::npos, execs[0].find(std::string("execve(\"") + VINDLE_ARGV_CHILD +
                                               "\", [\"" + VINDLE_ARGV_CHILD +
                                               "\", \"cat\", \"a b; ls $(x) `id` | cat\", "
                                               "\"-r\", \"42\"]"))
        << execs[0];
}

TEST_F(CliSccCommandLines, DisplayFormNeverHoldsThePassword)
{
    // A distinctive password, unlike the short "pw" of the fixture, can be searched for in long
    // texts without chance matches.
    static_cast<NQUri&>(site) = NQUri(u8("svn://bob:s3cr3t@h:3690"));
    ToolBehaviour tool = svn_tool(list_dir("login --user=$(username) --pass=$(password) "
                                           "$(commandurl) $(path)"));
    // With the user information in the URL the password gets into the command line in two ways,
    // through $(password) and through $(commandurl), and both must be masked.
    tool.paths = path_construction("svn", {{"build_as_url", "yes"}, {"use_user_info", "yes"}});
    load(tool_document(tool));
    set_path("/x y");
    ASSERT_EQ(0, lines().code()) << message();
    Scc::ProcessHolder& holder = first();
    EXPECT_EQ((std::vector<std::string>{VINDLE_ARGV_CHILD, "login", "--user=bob", "--pass=s3cr3t",
                                        "svn://bob:s3cr3t@h:3690/x%20y", "/x y"}),
              words_of(holder.arguments));
    // In the one-line form the blank of the path is escaped, so "/x y" reads as one word. The
    // masks stand where the two passwords were.
    const std::string shown = std::string(VINDLE_ARGV_CHILD) +
                              " login --user=bob --pass=****** "
                              "svn://bob:******@h:3690/x%20y /x\\ y";
    EXPECT_EQ(shown, str(holder.display_command));
    // `command` holds the display form as well; the real password is in `arguments`.
    EXPECT_EQ(shown, str(holder.command));
    // The one-line form is the process layer's.
    EXPECT_EQ(str(ZubDescStr(fnEscapeCommandArgument(wxString::FromUTF8("it's a\\b")))),
              str(fnCliSccDisplayLine({"it's a\\b"})));

    // A program that cannot be started: its failure shows the display form only.
    programs["svn"] = "/nonexistent/tool";
    ASSERT_EQ(0, lines().code()) << message();
    Scc::ProcessHolder& missing = first();
    // Starting is expected to succeed even though the program does not exist. The failure shows up
    // afterwards, as 1001 in the termination state.
    run_holder(missing);
    const ZubError state = missing.termination_state();
    EXPECT_EQ(1001, state.code());
    const std::string failure = message();
    EXPECT_NE(std::string::npos, failure.find("Error while launching the following command: "))
        << failure;
    EXPECT_NE(std::string::npos, failure.find("execvp(/nonexistent/tool, login")) << failure;
    EXPECT_NE(std::string::npos, failure.find("******")) << failure;
    // Every text a user or a log may get from the failed holder is searched, not just the message.
    for (const std::string& text :
         {failure, str(missing.error_text), str(missing.command), str(missing.display_command),
          stream_text(missing.error_stream)})
        EXPECT_EQ(std::string::npos, text.find("s3cr3t")) << text;
    for (const std::string& word : words_of(missing.display_arguments))
        EXPECT_EQ(std::string::npos, word.find("s3cr3t")) << word;
}

TEST_F(CliSccCommandLines, CommandsComeInOrderWithTheirOwnPart)
{
    // The second command reverses the options of the first, so each holder must show the settings
    // of its own command. "history" is declared without commands for the last part of the case.
    load(tool_document(svn_tool(operation("list-dir",
                                          {{{"construction", "first $(name)"}},
                                           {{"construction", "second [$(specific)]"},
                                            {"use_return_code", "no"},
                                            {"success_return_code", "3"},
                                            {"use_stdout", "no"},
                                            {"use_stdin", "yes"}}},
                                          true) +
                                operation("history", {}))));
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_TRUE(sequence);
    ASSERT_EQ(2, holders.Count());
    const Scc::ProcessHolder& one = first();
    const Scc::ProcessHolder& two = **++holders.Begin();
    EXPECT_EQ((std::vector<std::string>{VINDLE_ARGV_CHILD, "first", "a b.txt"}),
              words_of(one.arguments));
    // While the second construction is expanded, $(specific) still holds the part of the command
    // before it, "first a b.txt". Inside the brackets it stays one argument.
    EXPECT_EQ((std::vector<std::string>{VINDLE_ARGV_CHILD, "second", "[first a b.txt]"}),
              words_of(two.arguments));
    // The first command keeps the defaults: use_return_code and use_stdout are on and use_stdin is
    // off. Standard error is captured for both commands, whatever their options.
    EXPECT_TRUE(one.check_exit_code && one.capture_output && one.capture_error);
    EXPECT_FALSE(one.redirect_input);
    EXPECT_FALSE(two.check_exit_code || two.capture_output);
    EXPECT_TRUE(two.capture_error && two.redirect_input);
    EXPECT_EQ(3, two.expected_exit_code);

    // An operation without commands.
    action.command_kind = 0;
    // Kind 0 with action 6 selects "history". It exists but has no commands, so the call succeeds
    // with no holders; an operation that is not declared fails with "unknown command" instead.
    action.scc_action = 6;
    holders.Empty();
    sequence = true;
    EXPECT_EQ(0, lines().code());
    EXPECT_TRUE(holders.is_empty());
    EXPECT_FALSE(sequence);
}

TEST_F(CliSccCommandLines, EnvironmentOfEveryHolder)
{
    programs["svn"] = "/usr/bin/env";
    // These go into the environment of the test process itself: B for the entry that removes a
    // variable, C to see whether the rest is inherited.
    ScopedVariable b("B", "1");
    ScopedVariable c("C", "2");
    for (const bool reset : {false, true})
    {
        ToolBehaviour tool =
            svn_tool(operation("list-dir", {{{"construction", ""}}, {{"construction", ""}}}));
        // With -0 env ends each entry with a NUL, the form run_holder splits. The common command
        // leaves out $(specific), so the empty constructions add nothing.
        tool.common = "$(apppath) -0";
        // Four kinds of entry: one with a macro, one without "=" that is ignored, one with an
        // empty value that removes the variable, and one split at its first "=", so D gets
        // "x=3690".
        tool.environment = {"A=$(username)", "NOEQUALS", "B=", "D=x=$(port)"};
        tool.reset_environment = reset;
        load(tool_document(tool));
        ASSERT_EQ(0, lines().code()) << message();
        ASSERT_EQ(2, holders.Count());
        for (auto it = holders.Begin(); it != holders.End(); ++it)
        {
            EXPECT_EQ(reset, (*it)->environment.reset);
            const std::vector<std::string> entries = run_holder(**it);
            const std::set<std::string> set(entries.begin(), entries.end());
            EXPECT_TRUE(set.count("A=bob")) << reset;
            EXPECT_TRUE(set.count("D=x=3690")) << reset;
            EXPECT_FALSE(set.count("B=1") || set.count("B=")) << reset;
            // C comes from the test process, so it must be there without the reset and gone with
            // it.
            EXPECT_EQ(!reset, set.count("C=2") == 1) << reset;
            for (const std::string& entry : entries)
                EXPECT_EQ(std::string::npos, entry.find("NOEQUALS"));
            if (reset)
            {
                // After a reset nothing but A and D is left.
                EXPECT_EQ(2u, entries.size());
            }
        }
    }
}

TEST_F(CliSccCommandLines, FetchedFileIsTheStandardOutput)
{
    const TempDir dir;
    const std::string target = dir.file("fetched");
    // The old text shows whether the file is emptied first; an overwrite in place could leave its
    // tail behind.
    std::ofstream(target) << "old content that is longer";
    action.command_kind = 4;
    action.argument = u8(target);
    load(tool_document(svn_tool(operation("get", {{{"construction", "cat $(targetpath)"}}}))));
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_TRUE(first().capture_output);
    // The destination is already emptied when the command line is made, before the tool has
    // started.
    EXPECT_EQ("", read_file(target));
    run_holder(first());
    first().output_stream.clear();
    // The lengths are given because a NUL would end a plain literal. The file must hold both
    // arguments the child printed, "cat" and the target path, each with its NUL.
    EXPECT_EQ(std::string("cat\0", 4) + target + std::string("\0", 1), read_file(target));

    // Without use_stdout nothing is opened; an unwritable destination fails.
    fs::remove(target);
    load(tool_document(
        svn_tool(operation("get", {{{"construction", "cat"}, {"use_stdout", "no"}}}))));
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_FALSE(fs::exists(target));
    load(tool_document(svn_tool(operation("get", {{{"construction", "cat"}}}))));
    // The parent folder does not exist, so the file cannot be opened. The exact code is left open;
    // it just has to be an error of 1000 or more.
    action.argument = u8(dir.file("no/such/folder"));
    EXPECT_GE(lines().code(), 1000);
}

TEST_F(CliSccCommandLines, TemporaryFolderStaysInsideThePrivateFolder)
{
    const std::string private_folder = ZubFileSystem::get_private_temporary_folder_bytes();
    // A document whose single command asks for the temporary folder `need`, a template that is
    // expanded like any other.
    const auto with_temp_dir = [](const std::string& need) {
        return svn_tool(
            operation("list-dir", {{{"construction", "cat"}, {"need_temp_dir", need}}}));
    };
    load(tool_document(with_temp_dir("$(temppath).dir")));
    ASSERT_EQ(0, lines().code()) << message();
    ASSERT_TRUE(action.temp_folder_url);
    EXPECT_TRUE(action.temp_folder_url->is_temporary());
    const std::string made = str(action.temp_folder_url->get_path());
    // The suggested name starts with "zub" inside the private folder, and the template adds ".dir"
    // to it.
    EXPECT_EQ(0u, made.rfind(private_folder + "/zub", 0)) << made;
    EXPECT_EQ(".dir", made.substr(made.size() - 4));
    struct stat info = {};
    ASSERT_EQ(0, ::stat(made.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // No permission bit for group or others may be set on the new folder.
    EXPECT_EQ(0u, info.st_mode & 077);

    // A plain file of that name is replaced by the folder.
    const std::string fixed = private_folder + "/fixed.dir";
    std::ofstream(fixed) << "plain";
    // The "/./" must vanish: the resulting path is compared with the plain private_folder +
    // "/fixed.dir".
    load(tool_document(with_temp_dir("$(:dirname:temppath:)/./fixed.dir")));
    action.temp_folder_url = ZPUrlPtr();
    ASSERT_EQ(0, lines().code()) << message();
    EXPECT_TRUE(fs::is_directory(fixed));
    EXPECT_EQ(fixed, str(action.temp_folder_url->get_path()));

    // Empty, and outside the private folder: nothing removed or created.
    load(tool_document(with_temp_dir("$(nosuch)")));
    // An unknown variable expands to nothing, and an empty name is refused with its own code,
    // 1036, before the question of inside or outside comes up.
    EXPECT_EQ(1036, lines().code());
    EXPECT_EQ("need_temp_dir evaluates to empty name", message());
    const TempDir dir;
    const std::string outside = dir.file("x");
    // The process id makes the name unique, so a leftover of another run cannot make the later
    // check for its absence fail.
    const std::string above =
        fs::path(private_folder).parent_path().string() + "/x-" + std::to_string(::getpid());
    // The second form begins with the private folder as text but climbs out of it: the first ".."
    // cancels the name from $(temppath), the second the private folder, which leaves exactly
    // `above`. A relative name is refused as well.
    for (const std::string& need :
         {outside, std::string("$(temppath)/../../x-") + std::to_string(::getpid()),
          std::string("relative/x")})
    {
        load(tool_document(with_temp_dir(need)));
        action.temp_folder_url = ZPUrlPtr();
        EXPECT_EQ(1042, lines().code()) << need;
        EXPECT_EQ(0u, message().rfind(
                          "need_temp_dir evaluates to a folder outside the temporary folder: ", 0))
            << message();
        EXPECT_FALSE(action.temp_folder_url);
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(above));
    // An existing plain file outside stays.
    std::ofstream(outside) << "keep";
    load(tool_document(with_temp_dir(outside)));
    EXPECT_EQ(1042, lines().code());
    EXPECT_EQ("keep", read_file(outside));
}

TEST_F(CliSccCommandLines, Failures)
{
    // The macro is not closed, yet the first check below must report the inactive tool, so
    // activity is tested before the template is expanded. Both failures have code 1001, and the
    // message tells them apart.
    load(tool_document(svn_tool(list_dir("cat $(path"))));
    Scc::ToolIds active;
    active.AddTail(u8("git"));
    EXPECT_EQ(1001, lines(&active).code());
    EXPECT_EQ("tool inactive or no path defined", message());
    EXPECT_TRUE(holders.is_empty());

    // The message of a malformed template is the expander's for the whole template.
    active.AddTail(u8("svn"));
    EXPECT_EQ(1001, lines(&active).code());
    const std::string malformed = message();
    ZubDescStr ignored;
    ZPCliSccMacroVariables none;
    // Expanding the bare template without any variables fails with the same text. The call
    // replaces the thread's message, which is why the parser's message was copied before it.
    EXPECT_EQ(1001, fnExpandCliSccMacros(none, u8("cat $(path"), ignored).code());
    EXPECT_EQ(message(), malformed);
    EXPECT_TRUE(holders.is_empty());

    action.command_kind = 0;
    action.scc_action = 6;
    EXPECT_EQ(1001, lines().code());
    EXPECT_EQ("unknown command", message());
    EXPECT_TRUE(holders.is_empty());
    // A tool that is not described fails in the same way as an operation the tool does not have.
    site.tool_id = u8("nosuch");
    EXPECT_EQ(1001, lines().code());
    EXPECT_EQ("unknown command", message());
}

TEST_F(CliSccCommandLines, QueriesOfTheBestTool)
{
    ToolBehaviour svn =
        svn_tool(list_dir("cat") + operation("is-dir", {}) + operation("history", {}, false, "5"));
    // These values differ from the defaults of path_construction, so the answers show which tool
    // they came from.
    svn.paths = path_construction(
        "svn", {},
        {{"available_fields", "9"}, {"available_scc_actions", "64"}, {"fs_capabilities", "3"}},
        {{"database", "db1"}});
    ToolBehaviour zero;
    zero.tool_id = "zero";
    zero.paths = path_construction("zero");
    ToolBehaviour other;
    other.tool_id = "other";
    other.operations = list_dir("cat");
    other.paths = path_construction("svn", {}, {{"available_fields", "1"}}, {{"tool_id", "other"}});
    // Two tools serve "svn", both with priority 5; the queries without a list of active tools
    // answer from "svn", the one listed first. "zero" is there with priority 0.
    load(tool_document(svn,
                       scheme_item("zero", "Zero", "zero") + scheme_item("svn", "Other", "other"),
                       tool_item("zero", "Zero", "0") + tool_item("other", "Other", "5"),
                       zero.xml() + other.xml()));
    const ZPFSCliSccRegExParser& p = parser();
    Scc::ToolIds only_other;
    only_other.AddTail(u8("other"));
    EXPECT_EQ(9u, p.get_available_fields(u8("svn")));
    EXPECT_EQ(64u, p.get_scc_capabilities(u8("svn"), nullptr));
    EXPECT_EQ(3u, p.get_fs_capabilities(u8("svn"), nullptr));
    EXPECT_EQ(2, p.get_protected_path_steps(u8("svn"), nullptr));
    // Action 6 is "history", declared with the field flags "5". "other" does not have that
    // operation and gives 0 below.
    EXPECT_EQ(5u, p.get_scc_action_flags(u8("svn"), 6, nullptr));
    EXPECT_EQ(0u, p.get_scc_action_flags(u8("svn"), 0, nullptr));
    EXPECT_EQ(0u, p.get_scc_action_flags(u8("svn"), 6, &only_other));
    // "other" overrides just its available fields, so its actions are the default 3 of
    // path_construction.
    EXPECT_EQ(3u, p.get_scc_capabilities(u8("svn"), &only_other));
    EXPECT_EQ("db1", str(p.get_default_site_options(u8("svn"), nullptr).database));
    EXPECT_EQ("other", str(p.get_default_site_options(u8("svn"), &only_other).tool_id));
    // A scheme whose one tool has priority 0 answers like an unknown scheme: zeros and options in
    // their initial state.
    for (const char* scheme : {"zero", "nosuch"})
    {
        EXPECT_EQ(0u, p.get_available_fields(u8(scheme)));
        EXPECT_EQ(0u, p.get_scc_capabilities(u8(scheme), nullptr));
        EXPECT_EQ(0u, p.get_fs_capabilities(u8(scheme), nullptr));
        EXPECT_EQ(0, p.get_protected_path_steps(u8(scheme), nullptr));
        EXPECT_EQ(0u, p.get_scc_action_flags(u8(scheme), 6, nullptr));
        EXPECT_TRUE(ZPFSCliSccRemoteSiteOptions() ==
                    p.get_default_site_options(u8(scheme), nullptr));
    }

    action.command_kind = 11;
    // "is-dir" is declared without commands, which is enough for the query. "other" lacks it, and
    // without site options the answer is false.
    EXPECT_TRUE(p.has_fs_command(action));
    site.tool_id = u8("other");
    EXPECT_FALSE(p.has_fs_command(action));
    action.site_options = nullptr;
    EXPECT_FALSE(p.has_fs_command(action));
}

TEST_F(CliSccCommandLines, SiteFillingAndEditablePaths)
{
    ToolBehaviour svn = svn_tool(list_dir("cat"));
    ToolBehaviour git;
    git.tool_id = "git";
    git.paths = path_construction("git");
    load(tool_document(svn, scheme_item("git", "Git", "git"), tool_item("git", "Git", "5"),
                       git.xml()));
    const ZPFSCliSccRegExParser& p = parser();

    // No user information in the source: the site keeps its credentials.
    ZPFSCliSccRemoteSiteOptions filled = site;
    // The URI splits at ";type=db": "/repo" becomes the database, while the path "/a/f.c" is not
    // kept in the site. The label and revision come from the parameters at the end.
    p.fill_site_options(NQUri(u8("svn://other:1/repo;type=db/a/f.c;label=V1;revision=7")), filled,
                        nullptr);
    EXPECT_EQ("bob", str(filled.user()));
    EXPECT_EQ("pw", str(filled.password()));
    EXPECT_EQ("other", str(filled.server()));
    EXPECT_EQ("svn", str(filled.tool_id));
    EXPECT_EQ("", str(filled.path()));
    EXPECT_EQ("/repo", str(filled.database));
    EXPECT_EQ("V1", str(filled.label));
    EXPECT_EQ("7", str(filled.revision));
    p.fill_site_options(NQUri(u8("svn://eve:x@other/")), filled, nullptr);
    // User information in the source does replace the old one, and a URI without a database part
    // clears the database set before.
    EXPECT_EQ("eve", str(filled.user()));
    EXPECT_EQ("", str(filled.database));

    // A tool that does not serve the scheme is replaced.
    p.fill_site_options(NQUri(u8("git://h/")), filled, nullptr);
    EXPECT_EQ("git", str(filled.tool_id));
    // Without a tool only the URI is copied.
    filled.label = u8("kept");
    // No tool serves "zip", so the path stays in the URI this time, and the tool id and label keep
    // what they had.
    p.fill_site_options(NQUri(u8("zip://h/p")), filled, nullptr);
    EXPECT_EQ("git", str(filled.tool_id));
    EXPECT_EQ("/p", str(filled.path()));
    EXPECT_EQ("kept", str(filled.label));

    site.revision = ZubDescStr();
    for (const char* database : {"repo", "/repo"})
    {
        site.database = u8(database);
        // Both spellings of the database give the same text. The user and password are left out,
        // and the empty revision adds no parameter.
        EXPECT_EQ("svn://h:3690/repo;type=db/a;label=L1",
                  str(p.make_editable_path(u8("/a"), site)));
    }
    site.database = ZubDescStr();
    site.revision = u8("42");
    // Without a database there is no ";type=db" part, and the path follows the host directly.
    EXPECT_EQ("svn://h:3690/a;label=L1;revision=42", str(p.make_editable_path(u8("/a"), site)));
}

TEST_F(CliSccCommandLines, DefaultsThroughTheFamilies)
{
    ToolBehaviour svn = svn_tool(list_dir("cat"));
    svn.paths = path_construction("svn", {}, {}, {{"database", "from-svn"}});
    ToolBehaviour other;
    other.tool_id = "other";
    other.paths =
        path_construction("svn", {}, {}, {{"database", "from-other"}, {"tool_id", "other"}});
    // "svn" has priority 5 and "other" 3, so "other" can win below only where the active tools
    // limit the choice.
    load(tool_document(svn, scheme_item("svn", "Other", "other"), tool_item("other", "Other", "3"),
                       other.xml()));
    // The static lookups below use the shared families and not this fixture's parser. Releasing
    // them makes the next lookup read the document just written.
    fnReleaseCliSccFamilies();
    Scc::ToolIds only_other;
    only_other.AddTail(u8("other"));
    EXPECT_EQ("from-svn",
              str(ZPFSCliSccRemoteSiteOptions::defaults_for_scheme(u8("svn")).database));
    EXPECT_EQ(
        "from-other",
        str(ZPFSCliSccRemoteSiteOptions::defaults_for_scheme(u8("svn"), &only_other).database));
    EXPECT_TRUE(ZPFSCliSccRemoteSiteOptions() ==
                ZPFSCliSccRemoteSiteOptions::defaults_for_scheme(u8("zip")));

    // Active tools first, then all.
    ZPFSCliSccRemoteSiteOptions options;
    options.set_defaults_from_url(NQUri(u8("svn://h/p")));
    EXPECT_EQ("svn", str(options.tool_id));
    fnSetCliSccActiveToolsSource([](Scc::ToolIds& tools) { tools.AddTail(u8("other")); });
    ZPFSCliSccRemoteSiteOptions active_first(u8("svn://h/p"));
    EXPECT_EQ("other", str(active_first.tool_id));
    EXPECT_EQ("h", str(active_first.server()));
    // None of the active tools serves the scheme, so the choice falls back to all tools. The tool
    // id is cleared first to show that "svn" comes from this call.
    fnSetCliSccActiveToolsSource([](Scc::ToolIds& tools) { tools.AddTail(u8("nosuch")); });
    options.tool_id = ZubDescStr();
    options.set_defaults_from_url(NQUri(u8("svn://h/p")));
    EXPECT_EQ("svn", str(options.tool_id));
    // The source is global and would otherwise go on naming tools for the cases that follow.
    fnSetCliSccActiveToolsSource({});
    options.database = u8("x");
    // For a scheme without a tool the options return to their initial state: the database set just
    // before is gone, and the URI is not taken over.
    options.set_defaults_from_url(NQUri(u8("zip://h/p")));
    EXPECT_EQ("", str(options.database));
    EXPECT_EQ("", str(options.scheme()));
    // Drops the families read from this case's document, whose folder goes away with the fixture.
    fnReleaseCliSccFamilies();
}

TEST_F(CliSccCommandLines, FetchesFromRealRepositories)
{
    const TempDir dir;
    const std::string content = "line one\nline two\n";
    const char* names[] = {"a b.txt", "\xc3\xa9.txt", "q\"x.txt", "-n.txt", "it's.txt"};
    const std::string work = dir.file("work");
    fs::create_directories(work + "/trunk");
    // Each file ends with its own name, so fetching the wrong file cannot pass for the right one.
    for (const char* name : names)
        std::ofstream(work + "/trunk/" + name) << content << name << "\n";
    const std::string git = dir.file("git");
    // The git repository takes the files of "trunk" at its root, while the Subversion one imports
    // "work" and keeps "trunk" as a folder. The paths set below differ for that reason.
    make_git_repository(work + "/trunk", git);
    const std::string svn = dir.file("svn");
    make_svn_repository(work, svn);

    ToolBehaviour git_tool;
    git_tool.tool_id = "git";
    // git names a file within a commit without a leading separator: "/a b.txt" becomes "HEAD:a
    // b.txt". The prefix also keeps "-n.txt" from looking like an option.
    git_tool.operations =
        operation("get", {{{"construction", "-C $(database) show HEAD:$(:noleadsep:path:)"}}});
    git_tool.paths = path_construction("git");
    ToolBehaviour svn_tool_real;
    // The URL is built from the scheme "file", the repository folder and the path, so the site's
    // "svn" address is not contacted. Blanks and other special characters are escaped in it.
    svn_tool_real.operations = operation("get", {{{"construction", "cat $(commandurl)"}}});
    svn_tool_real.paths = path_construction(
        "svn",
        {{"build_as_url", "yes"}, {"scheme", "file"}, {"path_format", "$(database)$(path)"}});
    load(document(scheme_item("svn", "Subversion", "svn") + scheme_item("git", "Git", "git"),
                  tool_item("svn", "Subversion", "5") + tool_item("git", "Git", "5"),
                  svn_tool_real.xml() + git_tool.xml()));
    programs = {{"svn", "/usr/bin/svn"}, {"git", "/usr/bin/git"}};
    action.command_kind = 4;
    for (const bool use_git : {true, false})
        for (const char* name : names)
        {
            // Replaces just the URI part, so the tool, database and revision are set by hand for
            // each round. The database holds the repository folder.
            static_cast<NQUri&>(site) = NQUri(u8(use_git ? "git://" : "svn://localhost"));
            site.tool_id = u8(use_git ? "git" : "svn");
            site.database = u8(use_git ? git : svn);
            site.revision = ZubDescStr();
            set_path(std::string(use_git ? "/" : "/trunk/") + name);
            const std::string target = dir.file("fetched");
            action.argument = u8(target);
            ASSERT_EQ(0, lines().code()) << message();
            run_holder(first());
            EXPECT_EQ(0, first().termination_state().code()) << message();
            first().output_stream.clear();
            EXPECT_EQ(content + name + "\n", read_file(target)) << name << " " << use_git;
        }
}
