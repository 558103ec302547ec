// Source-control tool outputs: listings by line patterns, folder changes, one path per line
// and indentation into a private cache over the in-memory file system; names, dates, sizes
// and encodings; folder tests as item events; fetched files; names that would leave the
// listed folder; and the listings of real git, Subversion and Mercurial repositories.
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccRepositories.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
using Scc = IZPFSCliScc;
using Record = ZPFSCache::Record;

// The in-memory file system, remembering the item events it is told.
class RecordingFileSystem : public MemoryFileSystem
{
public:
    // Writes each event as "parent path|name|kind", with "|deleted" added for a deleted item. The
    // event for the folder /root itself therefore reads "/|root|folder". The three flags are not
    // recorded, so no test depends on them.
    void signal_system_event(const IZPDCVFSUrl& url, bool, const Record& metadata, bool,
                             bool) override
    {
        events.push_back(str8(url.get_path()) + "|" + str8(metadata.path) + "|" +
                         (metadata.is_a_folder() ? "folder" : "file") +
                         (metadata.is_deleted() ? "|deleted" : ""));
    }
    std::vector<std::string> events;
};

// A call returns only its error code. The text sits in the description kept for the thread, so
// read it right after the call being checked.
std::string message()
{
    return str(ZubError::get_thread_description().message);
}

// The element placed inside the operation to say how a tool's standard output is decoded. Tests
// for other encodings pass their own in its place.
const std::string utf8_stream = "<stdout_encoding system_encoding=\"0\" encoding=\"UTF-8\"/>";

// Each test describes a tool as XML, feeds made-up or real output to the parser and then reads
// what arrived in the private cache or in the recorded events. The action ties these together: it
// points at the site options and the cache, and its URL names the folder or item being asked
// about.
class CliSccOutput : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The fetch tests write to real paths on disk, and these need the local file system
        // plug-in. DestinationWithoutPlugin removes it again to reach the error for an unhandled
        // URL.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // The cast assigns only the NQUri part of the site options, so the tool id has to be set
        // separately.
        static_cast<NQUri&>(site) = NQUri(u8("svn://h"));
        site.tool_id = u8("svn");
        action.site_options = &site;
        // The kind must agree with the operation key handed to parse: here 1 goes with "list-dir",
        // 4 with "get" and 11 with "is-dir".
        action.command_kind = 1;
        action.listing_cache = &cache;
        set_url("/root");
    }
    void TearDown() override
    {
        // The holders and both URLs are dropped while the plug-ins are still registered. The
        // action is a member and outlives this method, so without these lines its URLs would
        // survive uninstall_all.
        holders.Empty();
        action.url = ZPUrlPtr();
        action.temp_folder_url = ZPUrlPtr();
        IZPDCFileSystemPlugin::uninstall_all();
    }

    // Goes through the same in-memory file system as listing() and record(), so the parser and the
    // checks name folders in the same way.
    void set_url(const std::string& path) { action.url = memory->url(path); }

    // Loads an operation of the given commands (each over quiet defaults) and parses one
    // output per command.
    ZubError parse(const std::vector<Attributes>& commands, const std::vector<std::string>& outputs,
                   const std::string& inner = utf8_stream, const char* key = "list-dir")
    {
        std::vector<Attributes> full;
        for (const Attributes& command : commands)
        {
            // The defaults come first and the command's own attributes after them, so a key can
            // occur twice in the list. The tests rely on the later value counting, as when a
            // command sets accepted_lines or decode_names itself.
            Attributes base = {
                {"accepted_lines", ""}, {"decode_names", "0"}, {"field_order_name", "0"}};
            base.insert(base.end(), command.begin(), command.end());
            full.push_back(base);
        }
        ToolBehaviour tool;
        tool.operations = operation(key, full, false, "1", inner);
        tool.paths = path_construction("svn");
        // Every call loads a new description and replaces the parser, so nothing may keep a
        // pointer to the earlier one.
        family = std::make_unique<LoadedFamily>(document(scheme_item("svn", "Subversion", "svn"),
                                                         tool_item("svn", "Subversion", "5"),
                                                         tool.xml()));
        // Holders are matched to commands by position: output number i belongs to command number
        // i. Those left from an earlier call would shift that, so they go first.
        holders.Empty();
        for (const std::string& output : outputs)
        {
            ZubSmartPtr<Scc::ProcessHolder> holder(new Scc::ProcessHolder());
            // The text is put into the holder as if a process had printed it; no tool is started
            // here. The length is passed explicitly, so zero bytes within the output survive.
            holder->output_stream.write(0, output.data(), output.size());
            holders.AddTail(holder);
        }
        return family->parser->parse_output(action, holders);
    }
    ZubError parse_one(const Attributes& command, const std::string& output,
                       const std::string& inner = utf8_stream)
    {
        return parse({command}, {output}, inner);
    }

    // The names listed in a folder, folders ending with "/"; "-" when it is not cached.
    std::string listing(const std::string& folder)
    {
        // Asks the cache alone. A folder that was never listed gives no folder and so "-", while a
        // folder listed without entries gives an empty string; several tests depend on that
        // difference.
        const ZPFSCache::SFolderAccess access = cache.get_folder(memory->url(folder), true, false);
        if (!access.folder)
            return "-";
        std::string out;
        // Names come in the order of the cache's records, which is by name and not by output line:
        // "d x", "f y", "d z" are shown as "d x", "d z", "f y".
        for (auto it = access.folder->records.Begin(); it != access.folder->records.End(); ++it)
            out += (out.empty() ? "" : " ") + str8(it->path) + (it->is_a_folder() ? "/" : "");
        return out;
    }
    Record record(const std::string& folder, const std::string& name)
    {
        // EXPECT is used because the function returns a value. For a missing name the failure is
        // reported and a default record is returned, so the checks that follow will usually fail
        // too.
        Record out;
        EXPECT_EQ(0, cache.get_item_metadata(memory->url(folder), u8(name), out)) << name;
        return out;
    }

    ZubSmartPtr<RecordingFileSystem> memory{new RecordingFileSystem()};
    ZPFSCache cache;
    ZPFSCliSccRemoteSiteOptions site;
    // Holds plain pointers to the site options and the cache. Both are declared before it and are
    // therefore destroyed after it.
    Scc::SActionInfo action;
    Scc::ProcessHolders holders;
    // Empty until parse() or a test's own loader fills it, so neither family nor its parser may be
    // used before that.
    std::unique_ptr<LoadedFamily> family;
};
} // namespace

TEST_F(CliSccOutput, LinesAndKinds)
{
    // A line is a folder when its match against specific_lines agrees with
    // specific_lines_are_folders. If no pattern is given, no line is specific, so "no" turns every
    // entry into a folder. The output also shows that carriage returns around a line feed stay out
    // of the names and that "b/c" is listed by its last part, "c".
    const struct
    {
        Attributes command;
        const char* output;
        const char* root;
    } cases[] = {
        {{}, "a\r\nb/c\n\rd\n", "a c d"},
        {{{"specific_lines_are_folders", "no"}}, "a\r\nb/c\n\rd\n", "a/ c/ d/"},
        {{{"specific_lines", "^d "}}, "d x\nf y\nd z", "d x/ d z/ f y"},
        {{{"specific_lines", "^d "}, {"specific_lines_are_folders", "no"}}, "d x\nf y", "d x f y/"},
    };
    for (const auto& c : cases)
    {
        // Listings would otherwise add up, and a name from the previous case could hide a missing
        // one.
        cache.clear();
        ASSERT_EQ(0, parse_one(c.command, c.output).code()) << message();
        EXPECT_EQ(c.root, listing("/root")) << c.output;
    }
    // After the listing, the listed folder itself is announced as a folder in its parent, here
    // "root" in "/".
    EXPECT_EQ("/|root|folder", memory->events.back());
}

TEST_F(CliSccOutput, FieldsFromGroups)
{
    // Each field_order value is the number of a capture group. "2020-01-02 12 a b" gives the date
    // from group 1, size 12 from group 2 and the name "a b" from group 3, which takes the rest of
    // the line with its spaces.
    const Attributes fields = {{"accepted_lines", "^(\\S+) (\\S+) (.+)$"},
                               {"field_order_name", "3"},
                               {"field_order_size", "2"},
                               {"field_order_date", "1"},
                               {"date_format", "%Y-%m-%d"}};
    // A bad field costs only that field: month 13 leaves the date null but keeps size 7, and "12x"
    // leaves the size out. A line that doesn't match accepted_lines at all, such as "nomatch", is
    // dropped without an error.
    ASSERT_EQ(0, parse_one(fields, "2020-01-02 12 a b\n2020-13-45 7 bad date\n2020-01-02 12x c\n"
                                   "nomatch\n")
                     .code())
        << message();
    EXPECT_EQ("a b bad date c", listing("/root"));
    const Record a = record("/root", "a b");
    EXPECT_EQ(12.0, a.size);
    EXPECT_EQ("2020-01-02", str(a.modification_date.format(u8("%Y-%m-%d"), true, false)));
    EXPECT_TRUE(record("/root", "bad date").modification_date.is_null());
    EXPECT_EQ(7.0, record("/root", "bad date").size);
    // An unknown size is told by the missing present_size flag, not by the number in size, since
    // zero is also a real size.
    EXPECT_FALSE(record("/root", "c").has(Record::present_size));

    // The pattern has one group but the name is asked from the third. Unlike a line that doesn't
    // match, this is a mistake in the description, so parsing fails and the message quotes the
    // pattern.
    EXPECT_EQ(1001,
              parse_one({{"accepted_lines", "^(\\S+)$"}, {"field_order_name", "3"}}, "x\n").code());
    EXPECT_EQ("not enough extracted values in ^(\\S+)$", message());
    // The unclosed parenthesis is reported when output is parsed; loading the description goes
    // through.
    EXPECT_EQ(1001, parse_one({{"accepted_lines", "("}}, "x\n").code());
    EXPECT_EQ("invalid regular expression: (", message());
}

TEST_F(CliSccOutput, FolderChanges)
{
    // Group 1 is the new folder and is optional. "== a/b ==" sets it to "a/b"; in "== ==" it takes
    // no part in the match, which means the listed folder itself. So x and z land in /root and y
    // in /root/a/b.
    const std::string change = "^==(?: (.*))? ==$";
    ASSERT_EQ(0, parse_one({{"folder_change_lines", change}}, "x\n== a/b ==\ny\n== ==\nz\n").code())
        << message();
    EXPECT_EQ("x z", listing("/root"));
    EXPECT_EQ("y", listing("/root/a/b"));

    cache.clear();
    // The line x comes before the first folder change and is ignored, so /root is not cached at
    // all, not even as an empty folder.
    ASSERT_EQ(0,
              parse_one({{"folder_change_lines", change}, {"ignore_before_folder_change", "yes"}},
                        "x\n== s ==\ny\n")
                  .code());
    EXPECT_EQ("-", listing("/root"));
    EXPECT_EQ("y", listing("/root/s"));

    cache.clear();
    memory->events.clear();
    // No folder change ever comes, so both lines are ignored and nothing is cached. The event for
    // the listed folder is sent all the same.
    ASSERT_EQ(0, parse_one({{"ignore_before_folder_change", "yes"}}, "x\ny\n").code());
    EXPECT_EQ("-", listing("/root"));
    EXPECT_EQ((std::vector<std::string>{"/|root|folder"}), memory->events);

    // This line matches, but the pattern has no group to take the folder from, so parsing fails as
    // it does for a missing name group.
    EXPECT_EQ(1001, parse_one({{"folder_change_lines", "^==.*==$"}}, "== a ==\n").code());
    EXPECT_EQ("not enough extracted values in ^==.*==$", message());

    // Rooted at the site's root, and below the database.
    cache.clear();
    // With folder_change_rooted the folder counts from the site's root, so "top" becomes /top and
    // not /root/deep/top.
    set_url("/root/deep");
    ASSERT_EQ(0, parse_one({{"folder_change_lines", change}, {"folder_change_rooted", "yes"}},
                           "== top ==\nf\n")
                     .code());
    EXPECT_EQ("f", listing("/top"));
    // The database path is taken off the front of each printed path: "depot/proj/x/f.txt" leaves
    // "x/f.txt", which lands in /x. The printed path has no leading slash though the database has
    // one, and it still matches.
    site.database = u8("/depot/proj/");
    ASSERT_EQ(0, parse_one({{"folder_each_line", "yes"}, {"folder_change_database_rooted", "yes"}},
                           "depot/proj/x/f.txt\n")
                     .code());
    EXPECT_EQ("f.txt", listing("/x"));
}

TEST_F(CliSccOutput, OnePathPerLine)
{
    const std::string output = "a/b/c.txt\na/d.txt\ne.txt\n";
    // Each line is split into folder and name, so "a/b/c.txt" puts c.txt in /root/a/b. The side
    // effect also enters the folders on the way into their parents: "a" in /root and "b" in
    // /root/a.
    ASSERT_EQ(
        0, parse_one({{"folder_each_line", "yes"}, {"folder_side_effect", "yes"}}, output).code())
        << message();
    EXPECT_EQ("a/ e.txt", listing("/root"));
    EXPECT_EQ("b/ d.txt", listing("/root/a"));
    EXPECT_EQ("c.txt", listing("/root/a/b"));
    cache.clear();
    // Without the side effect the same files are cached in the same folders, but no parent shows
    // an entry for "a" or "b".
    ASSERT_EQ(0, parse_one({{"folder_each_line", "yes"}}, output).code());
    EXPECT_EQ("e.txt", listing("/root"));
    EXPECT_EQ("d.txt", listing("/root/a"));
    EXPECT_EQ("c.txt", listing("/root/a/b"));
}

TEST_F(CliSccOutput, Indentation)
{
    // Depth is read from the tabs of the raw line, while accepted_lines strips the tabs and the "D
    // " mark from the name. specific_lines tells which lines open a folder for deeper lines.
    const Attributes tree = {{"folders_by_indentation", "yes"},
                             {"accepted_lines", "^\\t*(?:D )?(.*)$"},
                             {"field_order_name", "1"},
                             {"specific_lines", "^\\t*D "}};
    // g has two tabs and goes into top/sub. f2 has one, which closes sub and returns to top, and
    // f3 with none returns to /root.
    ASSERT_EQ(0, parse_one(tree, "D top\n\tf1\n\tD sub\n\t\tg\n\tf2\nf3\n").code()) << message();
    EXPECT_EQ("f3 top/", listing("/root"));
    EXPECT_EQ("f1 f2 sub/", listing("/root/top"));
    EXPECT_EQ("g", listing("/root/top/sub"));

    // b is two levels deep, but only the folder a at level 0 is open, so it has no parent at level
    // 1. The error quotes the raw line, tabs included.
    EXPECT_EQ(1090, parse_one(tree, "D a\n\t\tb\n").code());
    EXPECT_EQ("unexpectedly indented line \t\tb", message());

    cache.clear();
    Attributes deeper = tree;
    // Lines with fewer than one tab are ignored, and one tab now means the listed folder. So a and
    // c are in /root, and b with two tabs is in a.
    deeper.emplace_back("min_indentation_level", "1");
    ASSERT_EQ(0, parse_one(deeper, "skipped\n\tD a\n\t\tb\n\tc\n").code()) << message();
    EXPECT_EQ("a/ c", listing("/root"));
    EXPECT_EQ("b", listing("/root/a"));
}

TEST_F(CliSccOutput, NamesAndEncodings)
{
    const struct
    {
        // Value 2 removes enclosing quotes and decodes escapes, but a bare pair of quotes stays as
        // it is. Value 1 decodes octal escapes into bytes before they are read as UTF-8: \303\251
        // becomes one accented letter, while the byte \377 can't occur in UTF-8 and shows as X.
        // Value 0 leaves names alone.
        const char* decode;
        std::string output;
        std::string inner;
        // The last two rows test the stream rather than the names: a single Latin-1 byte is
        // converted to UTF-8, and a byte order mark at the start doesn't become part of the first
        // name.
        std::string root;
    } cases[] = {
        {"2", "'a\\tb'\nab\n''\n\"x\"\n", utf8_stream, "'' a\tb ab x"},
        {"1", "\\303\\251t\\303\\251\n", utf8_stream, "\xc3\xa9t\xc3\xa9"},
        {"1", "\\377x\n", utf8_stream, "Xx"},
        {"0", "caf\xe9\n", "<stdout_encoding system_encoding=\"0\" encoding=\"ISO-8859-1\"/>",
         "caf\xc3\xa9"},
        {"0",
         "\xef\xbb\xbf"
         "a\n",
         utf8_stream, "a"},
    };
    for (const auto& c : cases)
    {
        cache.clear();
        ASSERT_EQ(0, parse_one({{"decode_names", c.decode}}, c.output, c.inner).code())
            << message();
        EXPECT_EQ(c.root, listing("/root")) << c.output;
    }

    // "use_utf_if" chooses UTF-8 over the code page.
    ZubDescStr os;
    // The condition is built from the running system's own description, so it holds on whatever
    // machine runs the test. The text goes into an XML attribute and is escaped for that.
    ASSERT_EQ(0, ZubSystem::get_os_description(os).code());
    cache.clear();
    ASSERT_EQ(0, parse_one({}, "\xc3\xa9\n",
                           "<stdout_encoding system_encoding=\"2\" encoding=\"UTF-8\" "
                           "use_utf_if=\"$(:equal:os:" +
                               xml_escaped(str(os)) + ")\"/>")
                     .code());
    EXPECT_EQ("\xc3\xa9", listing("/root"));

    // A lone surrogate fails before any output is listed.
    cache.clear();
    const std::string utf16 = "<stdout_encoding system_encoding=\"0\" encoding=\"UTF-16LE\"/>";
    // The second output starts with the code unit D800 followed by the letter A, a high surrogate
    // without its partner. The first output is valid, yet its "a" isn't listed either. The lengths
    // are given because the strings contain zero bytes.
    EXPECT_EQ(1001, parse({{}, {}}, {std::string("a\0\n\0", 4), std::string("\x00\xd8\x41\x00", 4)},
                          utf16)
                        .code());
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with "Error ". The number after it is left open.
    EXPECT_EQ(0u, message().rfind("Error ", 0)) << message();
    EXPECT_NE(std::string::npos, message().find(" happened while reading command standard output"));
    EXPECT_EQ("-", listing("/root"));
}

TEST_F(CliSccOutput, FolderTests)
{
    // The URL is the item being tested, so its event names the parent /root and the item:
    // "/root|item|folder".
    action.url = memory->url("/root/item");
    action.command_kind = 11;
    // With is_dir_success the item is a folder when a zero exit code agrees with
    // is_dir_matches_folder; changing either one flips the answer. With is_dir_matches the printed
    // text decides, as in "tree" against "blob".
    const struct
    {
        Attributes command;
        std::int32_t exit_code;
        const char* output;
        const char* event;
    } cases[] = {
        {{{"is_dir_success", "yes"}}, 0, "", "/root|item|folder"},
        {{{"is_dir_success", "yes"}, {"is_dir_matches_folder", "no"}}, 0, "", "/root|item|file"},
        {{{"is_dir_success", "yes"}}, 1, "", "/root|item|file"},
        {{{"is_dir_success", "yes"}, {"is_dir_matches_folder", "no"}}, 1, "", "/root|item|folder"},
        {{{"is_dir_matches", "^tree"}}, 0, "tree\n", "/root|item|folder"},
        {{{"is_dir_matches", "^tree"}}, 0, "blob\n", "/root|item|file"},
    };
    for (const auto& c : cases)
    {
        memory->events.clear();
        // This first pass loads the description and creates the holder, whose exit code can be set
        // only afterwards.
        ASSERT_EQ(0, parse({c.command}, {c.output}, utf8_stream, "is-dir").code()) << message();
        // With is_dir_success the exit code decides: parse again with it set.
        (*holders.Begin())->exit_code = c.exit_code;
        // Drops the event of the first pass, so the comparison sees exactly one event, sent with
        // the chosen exit code.
        memory->events.clear();
        // Parses the same holder again. Its output has to be readable a second time, or the "tree"
        // row would turn into a file.
        ASSERT_EQ(0, family->parser->parse_output(action, holders).code());
        EXPECT_EQ((std::vector<std::string>{c.event}), memory->events) << c.output;
    }
    EXPECT_EQ(1001, parse({{{"is_dir_matches", "("}}}, {"x"}, utf8_stream, "is-dir").code());
    EXPECT_EQ("invalid regular expression: (", message());
}

TEST_F(CliSccOutput, FetchedFiles)
{
    const TempDir dir;
    const std::string target = dir.file("fetched");
    action.command_kind = 4;
    // For a fetch the argument is the destination of the file, while the URL only says what is
    // fetched and supplies its name.
    action.argument = u8(target);
    action.url = memory->url("/root/f.txt");

    // Standard output as the file: closed and made writable.
    const auto load_get = [this](const Attributes& command)
    {
        ToolBehaviour tool;
        tool.operations = operation("get", {command}, false, "1", utf8_stream);
        tool.paths = path_construction("svn");
        family = std::make_unique<LoadedFamily>(document(scheme_item("svn", "Subversion", "svn"),
                                                         tool_item("svn", "Subversion", "5"),
                                                         tool.xml()));
        holders.Empty();
    };
    // A tool that writes the file itself into a temporary folder. The template says which file
    // there is the result; in the loop below the two templates stand for f.txt and f.txt.out.
    const auto exported = [](const char* name_template) -> Attributes
    {
        return {{"construction", "cat"},
                {"use_stdout", "no"},
                {"need_temp_dir", "$(temppath).dir"},
                {"temp_file_name", name_template}};
    };
    load_get({{"construction", "cat"}});
    bool sequence = false;
    // After this call the holder's stream writes straight to the destination, which is why the
    // bytes written next turn up in the target file.
    ASSERT_EQ(0, family->parser->get_command_lines(action, holders, sequence, nullptr, {}).code())
        << message();
    (*holders.Begin())->output_stream.write(0, "content", 7);
    ::chmod(target.c_str(), 0400);
    // The file was made read-only just before. Parsing closes the stream, so the content can be
    // read back, and restores the owner's write permission: mode 400 becomes 600.
    ASSERT_EQ(0, family->parser->parse_output(action, holders).code()) << message();
    EXPECT_EQ("content", read_file(target));
    EXPECT_EQ("600", run("stat -c %a " + shell_quoted(target)));

    // Exported into the temporary folder: the produced file is moved onto the destination.
    for (const char* name_template : {"", "$(name).out"})
    {
        // Removes the file left by the previous round, which could otherwise pass for a successful
        // move.
        fs::remove(target);
        load_get(exported(name_template));
        ASSERT_EQ(0,
                  family->parser->get_command_lines(action, holders, sequence, nullptr, {}).code());
        const std::string folder = str(action.temp_folder_url->get_path());
        const std::string produced = folder + "/f.txt" + (*name_template ? ".out" : "");
        write_file(produced, "exported");
        // A second file in the temporary folder shows that only the named result is moved, not
        // whatever the folder holds.
        write_file(folder + "/other", "stays");
        ASSERT_EQ(0, family->parser->parse_output(action, holders).code()) << message();
        EXPECT_EQ("exported", read_file(target));
        EXPECT_FALSE(fs::exists(produced));
        EXPECT_EQ("stays", read_file(folder + "/other"));
    }

    // Produced names that are not one component move nothing.
    for (const char* name_template : {"..", ".", "$(nosuch)", "a/../x", "../x"})
    {
        // The old content is written anew for every template, so the last check proves that a
        // refused name leaves the destination untouched.
        write_file(target, "old");
        load_get(exported(name_template));
        // Building the command still succeeds with such a template; the name is refused only when
        // the result is collected.
        ASSERT_EQ(0,
                  family->parser->get_command_lines(action, holders, sequence, nullptr, {}).code());
        EXPECT_EQ(1042, family->parser->parse_output(action, holders).code()) << name_template;
        EXPECT_EQ("old", read_file(target));
    }
}

TEST_F(CliSccOutput, NamesStayUnderTheListedRoot)
{
    // The length of 12 keeps the zero byte in "a\0b". That name, "." and ".." are skipped without
    // an error, and "ok" is still listed.
    ASSERT_EQ(0, parse_one({}, std::string("..\n.\nok\na\0b\n", 12)).code()) << message();
    EXPECT_EQ("ok", listing("/root"));

    cache.clear();
    // After a change to a folder with "." or ".." in its path, the following lines are dropped
    // until a good change comes. They must not fall back to the previous folder, where "hidden"
    // would appear.
    ASSERT_EQ(0, parse_one({{"folder_change_lines", "^== (.*) ==$"}},
                           "== ../x ==\nhidden\n== a/./b ==\nhidden2\n== sub ==\nshown\n")
                     .code());
    EXPECT_EQ("-", listing("/x"));
    EXPECT_EQ("-", listing("/root/a/b"));
    EXPECT_EQ("shown", listing("/root/sub"));
    // The listed folder is cached but empty, so the result is an empty string and not "-".
    EXPECT_EQ("", listing("/root"));

    cache.clear();
    // A path is refused as a whole, even if only a middle part is bad. "a/../../x" therefore
    // doesn't leave an entry for "a" in /root either, although folder_side_effect is on.
    ASSERT_EQ(0, parse_one({{"folder_each_line", "yes"}, {"folder_side_effect", "yes"}},
                           "../../etc/passwd\na/../../x\n./y\nz/..\ngood/f\n")
                     .code());
    EXPECT_EQ("good/", listing("/root"));
    EXPECT_EQ("f", listing("/root/good"));
    for (const char* outside : {"/", "/etc", "/x", "/root/a", "/root/.."})
        EXPECT_EQ("-", listing(outside)) << outside;

    // Under an indented folder with a bad name nothing is listed.
    cache.clear();
    // The trailing slash marks a folder and is stripped from the name, so "../" gives "..". It is
    // refused, but still takes up its level: "inside" belongs under it and is dropped, while
    // "kept" is back at level 0.
    ASSERT_EQ(0, parse_one({{"folders_by_indentation", "yes"},
                            {"specific_lines", "/$"},
                            {"accepted_lines", "^\\t*([^/]*)/?$"},
                            {"field_order_name", "1"}},
                           "../\n\tinside\nkept\n")
                     .code())
        << message();
    EXPECT_EQ("kept", listing("/root"));
}

TEST_F(CliSccOutput, ListingsOfRealRepositories)
{
    const TempDir dir;
    const std::string work = dir.file("work");
    // Names that tools tend to quote, escape or take for an option: a space, a letter outside
    // ASCII, a double quote, a leading dash, and a file two folders deep.
    const char* files[] = {"a b.txt", "\xc3\xa9.txt", "q\"x.txt", "-n.txt", "sub/deep/f.txt"};
    for (const char* file : files)
    {
        fs::create_directories(fs::path(work + "/" + file).parent_path());
        write_file(work + "/" + file, std::string("data of ") + file + "\n");
    }
    // Fixes the locale so that names are printed as UTF-8, and keeps a user's Mercurial settings
    // from changing the output.
    const std::string env = "LC_ALL=C.UTF-8 HGPLAIN=1 ";
    const std::string git = dir.file("git");
    make_git_repository(work, git);
    const std::string svn = dir.file("svn");
    make_svn_repository(work, svn);
    const std::string hg = dir.file("hg");
    run(env + "hg init " + shell_quoted(hg) + " && cp -r " + shell_quoted(work) + "/. " +
        shell_quoted(hg) + " && cd " + shell_quoted(hg) +
        " && hg add -q && hg commit -q -u t -m m");

    const std::string cvs = dir.file("cvs");
    // The import takes the files of the current directory, hence the cd. They are stored under the
    // module "proj", which the folder pattern below takes off again.
    run("cvs -d " + shell_quoted(cvs) + " init && cd " + shell_quoted(work) + " && cvs -Q -d " +
        shell_quoted(cvs) + " import -m m proj vendor start");

    // Every tool has to produce this same list. It is in byte order, so the dash comes first and
    // the accented letter, whose first byte is above ASCII, comes last.
    const std::string top_names = "-n.txt a b.txt q\"x.txt sub/ \xc3\xa9.txt";
    const struct
    {
        std::string command;
        // For example, svn prints folders with a trailing slash: the lazy name group and the
        // optional slash turn "sub/" into "sub", while specific_lines still sees the slash. In the
        // cvs listing the heading "proj/sub:" gives the folder "sub", and "proj:" gives the listed
        // folder itself.
        Attributes description;
        std::string root;
        // The expected content of /root/sub/deep. It is "-" for the git listing that isn't
        // recursive, because only the top level is printed there.
        std::string deep;
        bool sizes;
    } cases[] = {
        {"git -C " + shell_quoted(git) + " ls-tree --long HEAD",
         {{"accepted_lines", "^\\d+ (\\w+) \\w+ +(\\S+)\\t(.*)$"},
          {"field_order_name", "3"},
          {"field_order_size", "2"},
          {"specific_lines", "^\\d+ tree "},
          {"specific_lines_are_folders", "yes"},
          {"decode_names", "2"}},
         top_names,
         "-",
         true},
        {"git -C " + shell_quoted(git) + " ls-tree -r HEAD",
         {{"accepted_lines", "^\\d+ \\w+ \\w+\\t(.*)$"},
          {"field_order_name", "1"},
          {"folder_each_line", "yes"},
          {"folder_side_effect", "yes"},
          {"decode_names", "2"}},
         top_names,
         "f.txt",
         false},
        {"svn list -v -R " + shell_quoted("file://" + svn),
         {{"accepted_lines", "^ *\\d+ +\\S+ +(\\d*) +\\S+ +\\d+ +\\S+ (.*?)/?$"},
          {"field_order_name", "2"},
          {"field_order_size", "1"},
          {"specific_lines", "/$"},
          {"folder_each_line", "yes"},
          {"folder_side_effect", "yes"}},
         top_names,
         "f.txt",
         true},
        {"cd " + shell_quoted(hg) + " && " + env + "hg files -r tip",
         {{"folder_each_line", "yes"}, {"folder_side_effect", "yes"}},
         top_names,
         "f.txt",
         false},
        {"cvs -Q -d " + shell_quoted(cvs) + " rls -l -R proj",
         {{"folder_change_lines", "^proj(?:/(.*))?:$"},
          {"ignore_before_folder_change", "yes"},
          {"accepted_lines", "^[d-]--- (\\S+ \\S+ \\S+) +(?:\\d[\\d.]* +)?(.*)$"},
          {"field_order_name", "2"},
          {"field_order_date", "1"},
          {"date_format", "%Y-%m-%d %H:%M:%S %z"},
          {"specific_lines", "^d"}},
         top_names,
         "f.txt",
         false},
    };
    for (const auto& c : cases)
    {
        cache.clear();
        const std::string output = run_command(c.command);
        // Stops with the command line if a tool printed nothing, which would otherwise show up
        // only as a puzzling empty listing.
        ASSERT_FALSE(output.empty()) << c.command;
        ASSERT_EQ(0, parse_one(c.description, output).code()) << message() << output;
        EXPECT_EQ(c.root, listing("/root")) << output;
        EXPECT_EQ(c.deep, listing("/root/sub/deep")) << output;
        // Checked only for tools that print sizes. The file "a b.txt" holds "data of a b.txt" and
        // a line feed, 16 bytes.
        if (c.sizes)
        {
            // The sizes the tool prints are the files' sizes.
            EXPECT_EQ(double(std::string("data of a b.txt\n").size()),
                      record("/root", "a b.txt").size);
        }
    }
}

TEST_F(CliSccOutput, FolderTestsOfRealRepositories)
{
    const TempDir dir;
    const std::string work = dir.file("work");
    // Both the folder and the file have a space in their names, so quoting is tested on the way to
    // the tool as well.
    fs::create_directories(work + "/sub dir");
    write_file(work + "/sub dir/f.txt", "f\n");
    write_file(work + "/a b.txt", "a\n");
    const std::string git = dir.file("git");
    make_git_repository(work, git);
    const std::string svn = dir.file("svn");
    make_svn_repository(work, svn);
    action.command_kind = 11;
    for (const char* item : {"sub dir", "a b.txt"})
    {
        // The tools' own answers, and a checkout's, are the oracle.
        const bool folder = fs::is_directory(work + "/" + item);
        // git answers "tree" or "blob" and svn "dir" or "file". Each pattern names only the
        // folder's answer, so any other output counts as a file.
        const struct
        {
            std::string command;
            const char* pattern;
        } tools[] = {
            {"git -C " + shell_quoted(git) + " cat-file -t " +
                 shell_quoted(std::string("HEAD:") + item),
             "^tree"},
            {"svn info --show-item kind " + shell_quoted("file://" + svn + "/" + item), "^dir"},
        };
        for (const auto& tool : tools)
        {
            set_url(std::string("/root/") + item);
            // Cleared for each tool, so the comparison also proves that one test sends exactly one
            // event.
            memory->events.clear();
            ASSERT_EQ(0, parse({{{"is_dir_matches", tool.pattern}}}, {run_command(tool.command)},
                               utf8_stream, "is-dir")
                             .code());
            EXPECT_EQ((std::vector<std::string>{std::string("/root|") + item + "|" +
                                                (folder ? "folder" : "file")}),
                      memory->events)
                << tool.command;
        }
    }
}

TEST_F(CliSccOutput, DestinationWithoutPlugin)
{
    action.command_kind = 4;
    action.argument = u8("nowhere://x");
    // Takes away the plug-in registered by SetUp. TearDown calls this again, so it has to work
    // with nothing registered.
    IZPDCFileSystemPlugin::uninstall_all();
    // The destination is turned into a URL even though the output is empty, and with no plug-in to
    // handle it the fetch fails with the address in its message.
    EXPECT_EQ(1002, parse({{{"construction", "cat"}}}, {""}, utf8_stream, "get").code());
    EXPECT_EQ("no file system plugin defined to handle url nowhere://x", message());
}
