// Source-control tool descriptions: reading rules and defaults (a table of documents),
// operation names, handled-as schemes, the choice of a tool, stream encodings, the folder of
// description files (xmllint tells the well-formed fixtures, `ls -f` the folder search's
// order) and the registry of families, with concurrent find-only lookups.
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccDescriptionFixtures.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

using namespace vindle_test;

namespace
{
using Scc = IZPFSCliScc;
using Parser = ZPFSCliSccRegExParser;

// One reading of a document: the return code and whatever records were filled. The helpers below
// return references into it, so they must be given a Loaded that outlives the use, not the
// temporary result of load().
struct Loaded
{
    Scc::SDescription description;
    Scc::SBehaviours behaviours;
    int code = 0;
};

Loaded load(const std::string& text)
{
    Loaded out;
    // The code is kept beside the records instead of being asserted here, because many rows of the
    // table expect the reading to fail.
    out.code = Parser::load_text(out.description, out.behaviours, u8(text), nullptr);
    return out;
}

const Scc::SToolBehaviour& behaviour(const Loaded& loaded, const char* tool_id)
{
    // Static because the function returns a reference. A tool without behaviours yields this empty
    // record, so a wrong document shows up as a failed comparison and the end iterator is never
    // dereferenced.
    static const Scc::SToolBehaviour absent;
    const auto it = loaded.behaviours.Find(Scc::Key(u8(tool_id)));
    return it == loaded.behaviours.End() ? absent : *it;
}

// Gives the first command of svn's "list-dir" operation, so it suits only documents that define
// that pair. Two fallbacks stand behind it: one for a missing operation, one for an operation
// whose command list is empty.
const Scc::SCommandDescription& first_command(const Loaded& loaded)
{
    static const Scc::SCommandBehaviour absent;
    const Scc::SCommandBehaviour& operation =
        behaviour(loaded, "svn").find_command(u8("list-dir"), absent);
    static const Scc::SCommandDescription none;
    return operation.commands.is_empty() ? none : *operation.commands.Begin();
}

const Scc::SPathConstruction& construction(const Loaded& loaded, const char* tool_id,
                                           const char* scheme)
{
    // Covers both misses, since an unknown tool gives the empty behaviour and the search in that
    // ends at this record too. The schemes searched are those keyed inside the tool's behaviours,
    // not the scheme items of the description.
    static const Scc::SPathConstruction absent;
    return behaviour(loaded, tool_id).find_path_construction(u8(scheme), absent);
}

// The record read from the element "r" of the text.
template <class T>
int read_record(T& record, const std::string& text)
{
    // The text must have "r" as its root element. A parse failure is reported but does not end the
    // helper, so the record's own code is still returned. That code is finer than the one of
    // load(), which reports 1090 for the same mistakes.
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return record.load_from_xml(xml, u8("r"), nullptr);
}

// Flattens the tools to "id:label" joined by bars, in list order, so that one comparison covers
// content, order and repeats. A single tool git labelled Git gives "git:Git"; an empty list gives
// an empty string.
std::string tools_of(const Scc::SDescription& description)
{
    std::string out;
    for (auto it = description.tools.Begin(); it != description.tools.End(); ++it)
        out += (out.empty() ? "" : "|") + str(it->tool_id) + ":" + str(it->label);
    return out;
}

// Pairs each scheme with its tool id, not its label, which tells two items for one scheme apart
// when different tools serve them.
std::string schemes_of(const Scc::SDescription& description)
{
    std::string out;
    for (auto it = description.schemes.Begin(); it != description.schemes.End(); ++it)
        out += (out.empty() ? "" : "|") + str(it->scheme) + ":" + str(it->tool_id);
    return out;
}

// Reads the labels alone. The code of an entry carries an address and is checked separately in the
// Registry test.
std::string labels(const NQChoiceEntries& entries)
{
    std::string out;
    for (const auto& entry : entries)
        out += (out.empty() ? "" : "|") + std::string(entry.label.utf8_str());
    return out;
}

// A resources folder with an "scc" folder, seen by the families through the fake application.
struct Resources
{
    TempDir dir;
    FakeApp app;

    Resources()
    {
        // The resources path has to be set before any lookup, because the families look for their
        // "scc" folder below it.
        app.resources = dir.path;
        std::filesystem::create_directory(scc());
        // Families built by an earlier test would still answer for that test's folder. Dropping
        // them makes the next lookup read this one.
        fnReleaseCliSccFamilies();
    }
    // The body runs before the members are destroyed, so the families go while the application and
    // the folder still exist, and no later test finds descriptions of a deleted folder.
    ~Resources() { fnReleaseCliSccFamilies(); }
    // A copy would release the families in its destructor while the original is still being used.
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    std::string scc() const { return dir.file("scc"); }
    // Returns the full path so that a test can hand the same file to well_formed().
    std::string add(const std::string& name, const std::string& text) const
    {
        write_file(scc() + "/" + name, text);
        return scc() + "/" + name;
    }
    // The names in the order the folder is read (unsorted listing), "." and ".." left out.
    std::vector<std::string> listing() const
    {
        // With -f, ls does not sort, so the names come in directory order. Folders and files
        // without the .xml ending are listed as well, and callers have to filter them. Splitting
        // by lines means that fixture names must not contain line breaks.
        std::istringstream lines(run("ls -f " + shell_quoted(scc())));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);)
            if (line != "." && line != "..")
                names.push_back(line);
        return names;
    }
};

bool well_formed(const std::string& path)
{
    // Starts as a failure, so a command that never reports a status does not count as well-formed.
    // A missing xmllint gives false as well, which makes the expectations of true fail.
    int status = -1;
    run_command("xmllint --noout " + shell_quoted(path) + " 2>/dev/null", &status);
    return status == 0;
}
} // namespace

// Every row is one document that departs from a complete one in a single respect. The rows
// separate three outcomes: a value falls back to a default, an unreadable value is tolerated, or
// the whole document is refused with 1090.
TEST(CliSccDescriptions, ReadingRulesAndDefaults)
{
    struct Case
    {
        const char* what;
        std::string text;
        int code;
        // May be null; rows that expect a refusal have no records to look at.
        std::function<void(const Loaded&)> check;
    };
    // Takes the attributes as raw text, so a row can leave out either the name or system_encoding
    // and show what the missing one becomes.
    const auto stream = [](const std::string& attributes)
    { return "<stdin_encoding " + attributes + "/>"; };
    // In order, the arguments of svn_document change attributes of the command, of the operation,
    // of the path's url and of its defaults, then add stream elements and set the tool's priority.
    // The marker `removed` leaves an attribute out altogether, which is different from giving it
    // an empty or unreadable value.
    const Case cases[] = {
        {"stdin encoding with only a name", svn_document({}, {}, {}, {}, stream("encoding=\"UTF-8\"")),
         0,
         [](const Loaded& l)
         {
             // An element that is present but lacks system_encoding reads 0, while a stream
             // without an element keeps 1. Here stdin shows the first case, and stdout, for which
             // the row adds nothing, the second.
             EXPECT_EQ(0, first_command(l).stdin_encoding.system_encoding);
             EXPECT_EQ(65001u, first_command(l).stdin_encoding.encoding);
             EXPECT_EQ(1, first_command(l).stdout_encoding.system_encoding);
         }},
        {"no stdin encoding", svn_document(), 0,
         [](const Loaded& l)
         {
             EXPECT_EQ(1, first_command(l).stdin_encoding.system_encoding);
             // The row with an unknown encoding name expects this same number, so the number alone
             // does not tell a missing element from a name that was not recognised.
             EXPECT_EQ(0xFFFFu, first_command(l).stdin_encoding.encoding);
         }},
        {"ISO-8859-1", svn_document({}, {}, {}, {}, stream("encoding=\"ISO-8859-1\" system_encoding=\"2\"")), 0,
         [](const Loaded& l)
         {
             // Two checks in one: the reader agrees with the library's table of names, and the
             // line after it pins the number, so a change in that table is noticed too.
             EXPECT_EQ(ZubMbcsTool::get_encoding_from_name(u8("ISO-8859-1")),
                       first_command(l).stdin_encoding.encoding);
             EXPECT_EQ(28591u, first_command(l).stdin_encoding.encoding);
             EXPECT_EQ(2, first_command(l).stdin_encoding.system_encoding);
         }},
        {"unknown encoding name", svn_document({}, {}, {}, {}, stream("encoding=\"klingon\"")), 0,
         [](const Loaded& l) { EXPECT_EQ(0xFFFFu, first_command(l).stdin_encoding.encoding); }},
        {"no decode_names", svn_document({{"decode_names", removed}}), 0,
         [](const Loaded& l) { EXPECT_EQ(0, first_command(l).decode_names); }},
        {"no field_order_size", svn_document({{"field_order_size", removed}}), 1090, nullptr},
        {"no use_return_code", svn_document({{"use_return_code", removed}}), 1090, nullptr},
        {"a blank as the indentation", svn_document({{"identation_char", "32"}}), 0,
         [](const Loaded& l)
         {
             // The attribute holds the decimal code of the character, not the character itself:
             // "32" becomes a blank.
             EXPECT_EQ(' ', first_command(l).identation_char);
             // The complete document sets this to 1. Together with the row that removes the
             // attribute and reads 0, it shows that the value is really taken from the text.
             EXPECT_EQ(1, first_command(l).decode_names);
             EXPECT_TRUE(first_command(l).use_stdout);
             EXPECT_EQ("$(apppath) ls $(path)", str(first_command(l).construction));
         }},
        {"unreadable action fields", svn_document({}, {{"available_action_fields", "x"}}), 0,
         [](const Loaded& l)
         {
             static const Scc::SCommandBehaviour absent;
             // An unreadable mask does not refuse the document: "x" becomes 0 and the code stays
             // 0. The next row gives the priority the same "x" and gets 1090, so the two numbers
             // follow different rules.
             EXPECT_EQ(0u, behaviour(l, "svn").find_command(u8("list-dir"), absent)
                               .available_action_fields);
         }},
        {"a priority that is no number", svn_document({}, {}, {}, {}, "", "x"), 1090, nullptr},
        {"a boolean maybe", svn_document({{"folder_each_line", "maybe"}}), 1090, nullptr},
        {"a signed number that is no number", svn_document({{"min_indentation_level", "two"}}), 1090, nullptr},
        {"no sequence", svn_document({}, {{"sequence", removed}}), 1090, nullptr},
        {"url without its optional members",
         svn_document({}, {}, {{"db_without_lead_path_sep", removed}, {"protected_path_steps", removed}}), 0,
         [](const Loaded& l)
         {
             // Both members read otherwise in the complete document, true and 2, so false and 0
             // here are the defaults of a missing attribute.
             const auto& url = construction(l, "svn", "svn").url;
             EXPECT_FALSE(url.db_without_lead_path_sep);
             EXPECT_EQ(0, url.protected_path_steps);
         }},
        {"defaults without revision", svn_document({}, {}, {}, {{"revision", removed}}), 0,
         [](const Loaded& l)
         { EXPECT_TRUE(construction(l, "svn", "svn").defaults.revision.is_empty()); }},
        {"defaults without label", svn_document({}, {}, {}, {{"label", removed}}), 1090, nullptr},
        {"everything read", svn_document(), 0,
         [](const Loaded& l)
         {
             const auto& b = behaviour(l, "svn");
             EXPECT_EQ("svn", str(b.command_common));
             // An ASSERT leaves only this lambda, and the table goes on. It has to come before
             // Begin(), which must not be dereferenced on an empty list.
             ASSERT_EQ(1, b.flags.Count());
             const auto& flag = *b.flags.Begin();
             EXPECT_EQ("rev", str(flag.key));
             EXPECT_EQ(1, flag.value.presence);
             ASSERT_EQ(1, flag.value.fallback_on.Count());
             EXPECT_EQ("-r HEAD", str(flag.value.fallback_on.Begin()->command_format));
             EXPECT_EQ("LC_ALL=C", joined(b.environment.patched_variables));
             EXPECT_EQ("always", str(b.pre_command.validity_for));
             EXPECT_TRUE(b.pre_command.command.use_return_code);
             const auto& p = construction(l, "svn", "svn");
             EXPECT_EQ(16385u, p.available_fields);
             EXPECT_EQ(7u, p.fs_capabilities);
             EXPECT_EQ("svn+ssh", str(p.command_path.encrypted_scheme));
             EXPECT_TRUE(p.url.db_without_lead_path_sep);
             EXPECT_EQ(2, p.url.protected_path_steps);
             EXPECT_EQ(3, p.defaults.max_connections);
             EXPECT_EQ("HEAD", str(p.defaults.revision));
             // find_tool() gives null for an unknown id, so this line relies on the document
             // describing the tool svn.
             EXPECT_EQ("Subversion", str(l.description.find_tool(u8("svn"))->label));
             EXPECT_EQ(5u, l.description.find_tool(u8("svn"))->priority);
         }},
        {"no description", "<scc><behaviours/></scc>", 1090, nullptr},
        {"no scc root", "<tools/>", 1090, nullptr},
        {"no schemes, no behaviours", document("", tool_item("git", "Git", "2"), ""), 0,
         [](const Loaded& l)
         {
             // Schemes and behaviours may both be empty as long as there is a description. The two
             // rows before this one show that a missing description or another root element is
             // refused.
             EXPECT_TRUE(l.description.schemes.is_empty());
             EXPECT_EQ("git:Git", tools_of(l.description));
         }},
        {"a scheme without tool", document("<item scheme=\"svn\" label=\"S\"/>", "", ""), 1090, nullptr},
        {"a scheme without command_scheme",
         document(scheme_item("svn", "S", "svn", " handled_as_scheme=\"\""), "", ""), 0,
         [](const Loaded& l) { EXPECT_EQ("svn:svn", schemes_of(l.description)); }},
        {"two constructions keyed svn",
         document(scheme_item("svn", "S", "svn"), tool_item("svn", "S", "1"),
                  behaviour_item("svn", "", path_item("svn", "svn") + path_item("svn", "file"))),
         1090, nullptr},
    };
    for (const Case& c : cases)
    {
        // Names the row in every failure below, including those reported from inside its check.
        SCOPED_TRACE(c.what);
        const Loaded loaded = load(c.text);
        EXPECT_EQ(c.code, loaded.code);
        // The condition is on the expected code, not the one received. After an unexpected failure
        // the check still runs, and the helpers hand out their empty records for whatever is
        // missing.
        if (c.code == 0 && c.check)
            c.check(loaded);
    }

    // The records' own codes behind the file's 1090.
    Scc::SToolDescription tool;
    // A number that cannot be read gives 1024 and a missing attribute, as in the next line, gives
    // 1116. Read as part of a whole document, the same bad priority comes out as 1090, so only
    // this level tells the causes apart.
    EXPECT_EQ(1024, read_record(tool, "<r tool_id=\"t\" label=\"T\" priority=\"x\"/>"));
    EXPECT_EQ(1116, read_record(tool, "<r tool_id=\"t\" priority=\"3\"/>"));
    // The largest 32-bit unsigned value, 2^32 - 1, has to survive the reading; a signed conversion
    // would refuse or change it. The record was already used for two failed readings, and a good
    // one still fills it.
    EXPECT_EQ(0, read_record(tool, "<r tool_id=\"t\" label=\"T\" priority=\"4294967295\"/>"));
    EXPECT_EQ(4294967295u, tool.priority);
    Scc::SCommandDescription command;
    // A bad boolean gives 1090 from the record itself, unlike the bad number above with its 1024.
    EXPECT_EQ(1090, read_record(command, command_element("r", {{"use_stdin", "maybe"}})));
    EXPECT_EQ(1116, read_record(command, command_element("r", {{"use_return_code", removed}})));
    Scc::SToolBehaviour b;
    // The environment and the pre-command are complete, which leaves the repeated key "get" as the
    // thing refused. A map of operations cannot hold two under one key, and the second is an
    // error, not a replacement.
    EXPECT_EQ(1003, read_record(b, "<r command_common=\"c\"><environment reset=\"no\"/><pre_command validity_for=\"\">" +
                                       command_element("command") + "</pre_command><commands>" +
                                       operation_item("get") + operation_item("get") +
                                       "</commands></r>"));
}

TEST(CliSccDescriptions, OperationNames)
{
    // With 13 as the second number the first one picks the name: 1 gives "list-dir" and 11
    // "is-dir". With 0 as the first number the second decides: 3 gives a name and 13 gives none.
    EXPECT_EQ("list-dir", str(Scc::get_operation_name(1, 13)));
    EXPECT_EQ("is-dir", str(Scc::get_operation_name(11, 13)));
    // This spelling is the key by which description files are searched, so changing it would stop
    // files that use it from being found. The second half of the test shows both spellings at
    // work.
    EXPECT_EQ("upadate", str(Scc::get_operation_name(0, 3)));
    EXPECT_EQ("run", str(Scc::get_operation_name(9, 11)));
    EXPECT_EQ("", str(Scc::get_operation_name(0, 13)));
    // Numbers outside the known range give an empty name and no error, so callers have to expect
    // an empty string.
    EXPECT_EQ("", str(Scc::get_operation_name(-4, 99)));

    // A complete document whose only operation is stored under the given key.
    const auto doc = [](const std::string& key)
    {
        return document(scheme_item("svn", "S", "svn"), tool_item("svn", "S", "1"),
                        behaviour_item("svn", operation_item(key), ""));
    };
    const Scc::SCommandBehaviour absent;
    const ZubDescStr update = Scc::get_operation_name(0, 3);
    // Operation keys are not compared with the known names while loading, so "update" reads
    // without complaint and simply is never found under the name the code asks for.
    const Loaded misspelt = load(doc("update"));
    ASSERT_EQ(0, misspelt.code);
    // Comparing addresses proves that the fallback itself came back. Comparing contents could not
    // tell it from a stored but empty operation.
    EXPECT_EQ(&absent, &behaviour(misspelt, "svn").find_command(update, absent));
    const Loaded keyed = load(doc("upadate"));
    ASSERT_EQ(0, keyed.code);
    EXPECT_EQ(1, behaviour(keyed, "svn").find_command(update, absent).commands.Count());
}

TEST(CliSccDescriptions, HandledAsSchemes)
{
    // The document has a path construction for svn alone. The constructions found below for
    // svn+file and svn+web must therefore have been made from their scheme items during the
    // reading.
    const Loaded loaded = load(document(
        scheme_item("svn", "Subversion", "svn") +
            scheme_item("svn+file", "Local Subversion", "svn",
                        " handled_as_scheme=\"svn\" command_scheme=\"file\"") +
            scheme_item("svn+web", "Subversion on the web", "svn",
                        " handled_as_scheme=\"nothing\" command_scheme=\"http\" "
                        "command_encrypted_scheme=\"https\""),
        tool_item("svn", "Subversion", "1"),
        behaviour_item("svn", "", path_item("svn", "svn", {}, {{"max_connections", "7"}}))));
    ASSERT_EQ(0, loaded.code);

    // handled_as_scheme names an existing construction, so a copy of it is stored under the new
    // scheme. The path format, the fields and the 7 connections come from svn, while the command
    // schemes come from the item: "file", and an empty encrypted scheme because the item gives
    // none.
    const auto& copied = construction(loaded, "svn", "svn+file");
    EXPECT_EQ("file", str(copied.command_path.scheme));
    EXPECT_TRUE(copied.command_path.encrypted_scheme.is_empty());
    EXPECT_EQ("$(path)", str(copied.command_path.path_format));
    EXPECT_EQ(7, copied.defaults.max_connections);
    EXPECT_EQ(16385u, copied.available_fields);
    // The original is left as it was.
    EXPECT_EQ("svn", str(construction(loaded, "svn", "svn").command_path.scheme));

    // "nothing" matches no construction, so there is nothing to copy. The result has default
    // values, 0 fields, 2 connections and no path format, and only the two command schemes of the
    // item are filled in. The 2 where svn has 7 shows that svn was not used as a substitute.
    const auto& made = construction(loaded, "svn", "svn+web");
    EXPECT_EQ("http", str(made.command_path.scheme));
    EXPECT_EQ("https", str(made.command_path.encrypted_scheme));
    EXPECT_EQ(0u, made.available_fields);
    EXPECT_EQ(2, made.defaults.max_connections);
    EXPECT_TRUE(made.command_path.path_format.is_empty());
}

TEST(CliSccDescriptions, BestToolForScheme)
{
    // The label repeats the scheme, and the next helper does the same with the tool id, so entries
    // built alike compare equal in the merge below unless a test changes a member on purpose.
    const auto scheme = [](const char* s, const char* tool)
    {
        Scc::SSchemeDescription d;
        d.scheme = u8(s);
        d.label = u8(s);
        d.tool_id = u8(tool);
        return d;
    };
    const auto tool = [](const char* id, std::uint32_t priority)
    {
        Scc::SToolDescription d;
        d.tool_id = u8(id);
        d.label = u8(id);
        d.priority = priority;
        return d;
    };
    Scc::SDescription d;
    // No tool called "ghost" is described. Although it comes first for svn, it must be passed
    // over.
    d.schemes.AddTail(scheme("svn", "ghost"));
    d.schemes.AddTail(scheme("svn", "first"));
    d.schemes.AddTail(scheme("svn", "second"));
    d.schemes.AddTail(scheme("svn", "low"));
    d.schemes.AddTail(scheme("zero", "nil"));
    d.schemes.AddTail(scheme("SVN", "upper"));
    // The tools stand in the opposite order to the schemes, second before first, with equal
    // priority 5. That "first" is chosen shows that a tie is settled by the order of the scheme
    // items and not by that of the tools.
    d.tools.AddTail(tool("second", 5));
    d.tools.AddTail(tool("first", 5));
    d.tools.AddTail(tool("low", 2));
    // Priority 0 keeps a tool from being chosen even when it is the only one for its scheme, so
    // "zero" gives an empty id.
    d.tools.AddTail(tool("nil", 0));
    d.tools.AddTail(tool("upper", 9));
    // Has no scheme item yet, so it plays no part in the table and joins only for the comparison
    // of unsigned priorities.
    d.tools.AddTail(tool("big", 0x80000000u));

    Scc::ToolIds only_low;
    only_low.AddTail(u8("low"));
    // An empty list is not the same as no list: null allows every tool, while this allows none.
    Scc::ToolIds none;
    const struct
    {
        const char* scheme;
        const Scc::ToolIds* allowed;
        const char* expected;
    } cases[] = {{"svn", nullptr, "first"}, {"zero", nullptr, ""},    {"svn", &only_low, "low"},
                 {"svn", &none, ""},        {"SVN", nullptr, "upper"}, {"Svn", nullptr, ""},
                 {"cvs", nullptr, ""}};
    // For svn without a restriction, ghost is skipped, first has 5, second has no more than 5 and
    // low has only 2, so "first" wins. Limited to low, the 2 is enough. Schemes are compared with
    // their case: "SVN" has its own tool and "Svn" has none.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, str(d.best_tool_for_scheme(u8(c.scheme), c.allowed))) << c.scheme;

    // Unsigned priorities: the highest bit wins over 9.
    d.schemes.AddTail(scheme("SVN", "big"));
    // Read as a signed 32-bit number 0x80000000 would be negative and lose to the 9 of "upper".
    EXPECT_EQ("big", str(d.best_tool_for_scheme(u8("SVN"))));
    // The scheme is taken from the URL and the choice then follows the same rules, including the
    // list of allowed tools. Text without a scheme gives an empty id.
    EXPECT_EQ("first", str(d.best_tool_for_url(u8("svn://host/repo/trunk"))));
    EXPECT_EQ("low", str(d.best_tool_for_url(u8("svn://host/repo"), &only_low)));
    EXPECT_EQ("", str(d.best_tool_for_url(u8("no scheme here"))));

    // True only for a pair that stands together in one scheme item. "SVN" exists, but not for the
    // tool first, and the case of the scheme is not ignored.
    EXPECT_TRUE(d.has_scheme_for_tool(u8("first"), u8("svn")));
    EXPECT_FALSE(d.has_scheme_for_tool(u8("first"), u8("SVN")));
    EXPECT_EQ(nullptr, d.find_tool(u8("FIRST")));

    // Merging appends what is not there, equal entries once, same ids with other labels both.
    Scc::SDescription other;
    other.schemes.AddTail(scheme("svn", "first"));
    Scc::SSchemeDescription relabelled = scheme("git", "git");
    other.schemes.AddTail(relabelled);
    // Differs from an entry already there only in handled_as_scheme, and that difference does not
    // count: the entry is treated as known and is dropped.
    Scc::SSchemeDescription handled = scheme("svn", "first");
    handled.handled_as_scheme = u8("other");
    other.schemes.AddTail(handled);
    other.tools.AddTail(tool("first", 5));
    Scc::SToolDescription renamed = tool("first", 5);
    renamed.label = u8("First again");
    other.tools.AddTail(renamed);
    d.merge(other);
    // Seven entries stood there before the merge. Of the three offered only git is new, which
    // makes eight and puts git last.
    EXPECT_EQ(8, d.schemes.Count());
    EXPECT_EQ("git", str(d.schemes.Last()->scheme));
    // Six tools plus the relabelled one. The identical "first" is not added again, and the
    // existing entry keeps its place and label.
    EXPECT_EQ(7, d.tools.Count());
    EXPECT_EQ("First again", str(d.tools.Last()->label));
}

TEST(CliSccDescriptions, StreamEncodingResolution)
{
    ZPCliSccMacroVariables set;
    // A single variable decides the cases: $(os) expands to text with this set and to nothing with
    // the empty one.
    fnSetCliSccMacroVariable(set, u8("os"), u8("linux"));
    ZPCliSccMacroVariables unset;
    // Asked at run time because it depends on the machine; the other expected values are fixed.
    const EEncoding locale = ZubSystemEncoding::get_locale_encoding();
    // If use_utf_if expands to some text, the result is 65001 whatever system_encoding says.
    // Otherwise 0 takes the record's own encoding, 1 the locale's and 2 gives 1252. An unclosed
    // "$(os" and a comparison that does not hold, mac against linux, both count as no text.
    const struct
    {
        const char* use_utf_if;
        std::int32_t system_encoding;
        const ZPCliSccMacroVariables* variables;
        EEncoding expected;
    } cases[] = {{"$(os)", 2, &set, 65001},   {"$(os)", 1, &set, 65001},
                 {"$(os)", 0, &set, 65001},   {"$(os)", 2, &unset, 1252},
                 {"$(os)", 0, &unset, 28591}, {"$(os)", 1, &unset, locale},
                 {"", 0, &set, 28591},        {"$(os", 2, &set, 1252},
                 {"$(x:equal:os:mac)", 0, &set, 28591}};
    for (const auto& c : cases)
    {
        Scc::SStreamEncoding e;
        e.use_utf_if = u8(c.use_utf_if);
        e.system_encoding = c.system_encoding;
        // Set in every case, so that a result of 28591 shows the record's own encoding was used
        // and any other result shows that it was not.
        e.encoding = 28591;
        EXPECT_EQ(c.expected, e.resolve(*c.variables)) << c.use_utf_if << c.system_encoding;
    }
}

TEST(CliSccDescriptions, FolderOfDescriptionFiles)
{
    Resources r;
    // The same scheme item stands twice in one file, and merging has to leave one of them.
    const std::string a = r.add(
        "a.xml", document(scheme_item("svn", "Subversion", "svn") + scheme_item("svn", "Subversion", "svn"),
                          tool_item("svn", "Subversion", "5"),
                          behaviour_item("svn", operation_item("list-dir"), path_item("svn", "svn"))));
    // The closing tags of description and schemes are crossed, so this file fails in the XML
    // parser before any record is read.
    const std::string b = r.add(
        "b.xml", "<scc><description><schemes><item scheme=\"bzr\" label=\"B\" tool_id=\"bzr\"/>"
                 "</description></schemes></scc>");
    // Well-formed, but its operation lacks a required attribute. The scheme and the tool in it are
    // valid and still must not appear, because a file is taken as a whole or not at all.
    const std::string c = r.add(
        "c.xml", document(scheme_item("cvs", "CVS", "cvs"), tool_item("cvs", "CVS", "2"),
                          behaviour_item("cvs", operation_item("list-dir", {{"use_return_code", removed}}), "")));
    // Refused for a repeated key, as two path constructions are both stored under svn.
    const std::string d = r.add(
        "d.xml", document(scheme_item("hg", "Mercurial", "hg"), tool_item("hg", "Mercurial", "2"),
                          behaviour_item("hg", "", path_item("svn", "hg") + path_item("svn", "hg"))));
    const std::string e = r.add("e.xml", document(scheme_item("git", "Git", "git"),
                                                  tool_item("git", "Git", "3"), ""));
    // A folder whose name ends in .xml must be passed over and must not be reported as an
    // unreadable file.
    std::filesystem::create_directory(r.scc() + "/x.xml");
    r.add("notes.txt", "not a description");
    for (const auto& [path, expected] :
         {std::pair{a, true}, {b, false}, {c, true}, {d, true}, {e, true}})
        EXPECT_EQ(expected, well_formed(path)) << path;

    // The constructor reads the whole folder, which is why the log can be examined straight away.
    const Parser parser;
    // One message for three refused files: the syntax error of b.xml is logged, while c.xml and
    // d.xml are dropped without one. The message is logged but not shown to the user.
    ASSERT_EQ(1u, r.app.logged.size());
    EXPECT_EQ(1117, r.app.logged[0].code());
    EXPECT_FALSE(r.app.shown[0]);
    // The position inside the file is what lets someone find the mistake.
    EXPECT_NE(std::string::npos, str(r.app.logged[0].get_full_text()).find("position:")) <<
        str(r.app.logged[0].get_full_text());

    // The repeated scheme item of a.xml appears once, e.xml adds its scheme and tool without
    // behaviours, and nothing of b, c or d is there.
    const std::string schemes = schemes_of(parser.get_description());
    EXPECT_NE(std::string::npos, schemes.find("svn:svn"));
    EXPECT_NE(std::string::npos, schemes.find("git:git"));
    EXPECT_EQ(2, parser.get_description().schemes.Count());
    EXPECT_EQ(2, parser.get_description().tools.Count());
    // Only a.xml contributes behaviours, while e.xml is accepted with a scheme and a tool alone. A
    // described tool therefore need not have any behaviours.
    EXPECT_EQ(1, parser.get_behaviours().Count());
    const Scc::SToolBehaviour absent;
    EXPECT_EQ(&absent, &parser.find_behaviour(u8("cvs"), absent));
    EXPECT_EQ(&absent, &parser.find_behaviour(u8("hg"), absent));
    EXPECT_EQ(u8("svn"), parser.find_behaviour(u8("svn"), absent).command_common);
}

TEST(CliSccDescriptions, EmptyOrMissingFolder)
{
    Resources r;
    {
        // An existing but empty folder is a valid state that gives an empty description.
        const Parser parser;
        EXPECT_TRUE(parser.get_description().schemes.is_empty());
    }
    // Neither entry is a description file: one has the right ending but is a folder, the other
    // holds XML under another ending.
    std::filesystem::create_directory(r.scc() + "/folder.xml");
    r.add("readme.txt", "<scc/>");
    {
        const Parser parser;
        EXPECT_TRUE(parser.get_description().tools.is_empty());
        EXPECT_EQ(0, parser.get_behaviours().Count());
    }
    std::filesystem::remove_all(r.scc());
    Parser parser;
    // The constructor has already met the missing folder without a message. The explicit call is
    // made to see the code, which reaches the caller without anything being logged.
    EXPECT_EQ(1064, parser.load_all_parameters());
    EXPECT_TRUE(r.app.logged.empty());
}

TEST(CliSccDescriptions, FirstFileReadWins)
{
    Resources r;
    // The files agree in scheme and tool id but carry their own name in the tool's label and in
    // command_common, which makes it visible where each part came from.
    for (const char* name : {"one.xml", "two.xml", "three.xml"})
        r.add(name, document(scheme_item("svn", "Subversion", "svn"),
                             tool_item("svn", std::string("Subversion ") + name, "5"),
                             behaviour_item("svn", "", "", name)));
    std::string first;
    // Directory order depends on the file system, so the expected winner is worked out from the
    // listing and not assumed to be alphabetical. Checking the length first keeps name.size() - 4
    // from wrapping around for short names.
    for (const std::string& name : r.listing())
        if (first.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            first = name;

    const Parser parser;
    const Scc::SToolBehaviour absent;
    EXPECT_EQ(first, str(parser.find_behaviour(u8("svn"), absent).command_common));
    // The three scheme items are equal and become one. The tools differ in their labels, so all
    // three stay, while the behaviours, keyed by tool id, are kept from the first file only.
    EXPECT_EQ(1, parser.get_description().schemes.Count());
    EXPECT_EQ(3, parser.get_description().tools.Count());
    // "svn:Subversion " has 15 characters, so the prefix ends right after the file name; for
    // one.xml that is 15 + 7 = 22.
    EXPECT_EQ("svn:Subversion " + first, tools_of(parser.get_description()).substr(0, 15 + first.size()));
}

TEST(CliSccDescriptions, Registry)
{
    Resources r;
    // The scheme is stored in capitals on purpose, to show which lookups ignore case.
    r.add("a.xml", document(scheme_item("SVN", "Subversion", "svn") +
                                scheme_item("svn+ssh", "Subversion over SSH", "svn") +
                                scheme_item("git", "Git", "git"),
                            tool_item("svn", "Subversion", "5") + tool_item("git", "Git", "4"), ""));

    // The search for a family ignores the case of the scheme, so "svn" finds "SVN". The
    // description's own best_tool_for_scheme() compares exactly and finds nothing for the same
    // text a few lines below.
    IZPFSCliScc* family = fnFindCliSccFamilyForScheme(u8("svn"));
    ASSERT_NE(nullptr, family);
    EXPECT_EQ(1, fnGetCliSccFamilies().Count());
    EXPECT_EQ(std::string("ZPFSCliSccRegExParser"),
              std::string(wxString(family->GetClassInfo()->GetClassName()).utf8_str()));
    EXPECT_EQ("", str(family->get_description().best_tool_for_scheme(u8("svn"))));
    Scc::ToolIds git_only;
    git_only.AddTail(u8("git"));
    // The family does know the scheme, but its only tool for it is not in the list, so the family
    // does not count as found.
    EXPECT_EQ(nullptr, fnFindCliSccFamilyForScheme(u8("svn"), &git_only));
    EXPECT_EQ(family, fnFindCliSccFamilyForScheme(u8("GIT"), &git_only));
    EXPECT_EQ(nullptr, fnFindCliSccFamilyForScheme(u8("cvs")));

    EXPECT_EQ(family, fnFindCliSccFamilyForTool(u8("git")));
    // Tool ids keep their case, unlike schemes.
    EXPECT_EQ(nullptr, fnFindCliSccFamilyForTool(u8("Git")));
    Scc::SToolDescription found;
    // Copies the description into the caller's record and tells by its result whether there was
    // one, so the record means something only after true.
    EXPECT_TRUE(fnFindCliSccToolDescription(u8("svn"), found));
    EXPECT_EQ(5u, found.priority);
    EXPECT_FALSE(fnFindCliSccToolDescription(u8("SVN"), found));

    NQChoiceEntries tools;
    fnListCliSccTools(tools);
    EXPECT_EQ("Subversion|Git", labels(tools));
    // The code of an entry is the address of the tool description inside the family. It must not
    // be used once the families have been released.
    EXPECT_EQ(family->get_description().find_tool(u8("git")),
              reinterpret_cast<const Scc::SToolDescription*>(tools[1].code));
    NQChoiceEntries schemes;
    fnListCliSccSchemes(schemes);
    EXPECT_EQ("Subversion|Subversion over SSH|Git", labels(schemes));
    NQChoiceEntries svn_schemes;
    // Selects by the exact tool id, so "SVN" gives an empty list without any error.
    fnListCliSccToolSchemes(u8("svn"), svn_schemes);
    EXPECT_EQ("Subversion|Subversion over SSH", labels(svn_schemes));
    NQChoiceEntries none;
    fnListCliSccToolSchemes(u8("SVN"), none);
    EXPECT_TRUE(none.empty());

    // Files added later are seen once the registry is built again.
    r.add("b.xml", document(scheme_item("cvs", "CVS", "cvs"), tool_item("cvs", "CVS", "1"), ""));
    // The folder was read when the registry was built, and a lookup that misses does not read it
    // again.
    EXPECT_EQ(nullptr, fnFindCliSccFamilyForScheme(u8("cvs")));
    // The next lookup builds the registry from both files. From here on the test no longer uses
    // the family pointer or the entries obtained before.
    fnReleaseCliSccFamilies();
    EXPECT_NE(nullptr, fnFindCliSccFamilyForScheme(u8("cvs")));
    EXPECT_EQ(1, fnGetCliSccFamilies().Count());

    // Families are made by class name; the interface itself is not.
    wxClassInfo* parser_class = wxClassInfo::FindClass("ZPFSCliSccRegExParser");
    ASSERT_NE(nullptr, parser_class);
    EXPECT_TRUE(parser_class->IsKindOf(wxClassInfo::FindClass("IZPFSCliScc")));
    wxObject* made = parser_class->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_NE(nullptr, dynamic_cast<IZPFSCliScc*>(made));
    delete made;
    ASSERT_NE(nullptr, wxClassInfo::FindClass("IZPFSCliScc"));
    // The interface has class information, which IsKindOf() needs, but no way to create an object,
    // hence null.
    EXPECT_EQ(nullptr, wxClassInfo::FindClass("IZPFSCliScc")->CreateObject());
    // So are stored URLs and items.
    for (const char* name : {"ZPFSCliSccUrl", "ZPFSCliSccFileSystemItem"})
    {
        wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(nullptr, info) << name;
        wxObject* object = info->CreateObject();
        ASSERT_NE(nullptr, object) << name;
        delete object;
    }
}

TEST(CliSccDescriptions, ConcurrentFindOnlyLookups)
{
    Resources r;
    r.add("a.xml", svn_document());
    const IZPFSCliScc* family = nullptr;
    // The threads raise ready after their first lookup, the main thread sets stop to end their
    // loops, and lookups counts the finished rounds of all threads.
    std::atomic<int> ready{0};
    std::atomic<bool> stop{false};
    std::atomic<long> lookups{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Every thread races for the first lookup that builds the registry.
                IZPFSCliScc* mine = fnFindCliSccFamilyForTool(u8("svn"));
                // Raised only after the lookup has returned, so the wait below also covers the
                // building of the registry.
                ++ready;
                // Every thread has its own fallback records, which leaves the family as the data
                // they share.
                const Scc::SToolBehaviour no_behaviour;
                const Scc::SCommandBehaviour no_command;
                const Scc::SPathConstruction no_path;
                // A mixture of hits and misses, with one absent key per thread such as "absent3".
                // A search that inserted missing keys would change the shared maps while other
                // threads read them.
                const ZubDescStr keys[] = {u8("svn"), u8("absent" + std::to_string(t)), u8("list-dir"),
                                           u8("get")};
                while (!stop.load())
                {
                    // Each key is tried as a tool, an operation, a path scheme and a URL scheme,
                    // so every kind of search sees both found and missing keys.
                    for (const ZubDescStr& key : keys)
                    {
                        const auto& b = mine->find_behaviour(key, no_behaviour);
                        (void)b.find_command(key, no_command);
                        (void)b.find_path_construction(key, no_path);
                        (void)fnFindCliSccFamilyForScheme(key);
                    }
                    ++lookups;
                }
            });
    while (ready.load() < 8)
        std::this_thread::yield();
    // Gives the loops time to overlap; the result does not depend on the exact duration.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    // All threads must have ended before the family is examined and before the variables they
    // refer to go out of scope.
    for (auto& thread : threads)
        thread.join();
    family = fnFindCliSccFamilyForTool(u8("svn"));
    ASSERT_NE(nullptr, family);
    const auto* parser = dynamic_cast<const Parser*>(family);
    ASSERT_NE(nullptr, parser);
    // More rounds than threads, so at least one thread went round more than once.
    EXPECT_GT(lookups.load(), 8);
    // The counts must be those of the document: one tool, one operation and one path construction.
    // Any absent key stored by a search would raise one of them.
    EXPECT_EQ(1, parser->get_behaviours().Count());
    const Scc::SToolBehaviour absent;
    const auto& b = parser->find_behaviour(u8("svn"), absent);
    EXPECT_EQ(1, b.commands.Count());
    EXPECT_EQ(1, b.path_constructions.Count());
}
