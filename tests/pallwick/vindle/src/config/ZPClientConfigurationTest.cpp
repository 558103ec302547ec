// The configuration file: its form (checked with xmllint, xxd, stat and ElementTree), the
// legacy form and the versions, failures, safe saving with backups, the secondary files on
// demand and the reset.
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vindle_test;
namespace fs = std::filesystem;

namespace
{
using Key = ZubDescStrE<65001>;

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The document in canonical form: the items of every element whose "item" children carry a
// key ("key", "name", "doc-type") sorted by it, attributes sorted, then C14N.
const char* const CANONICAL = R"(import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
def key(c):
    for k in ('key', 'name', 'doc-type'):
        if k in c.attrib: return c.attrib[k]
    return ''
def walk(e):
    items = [c for c in e if c.tag == 'item' and key(c)]
    if items and len(items) == len(e):
        e[:] = sorted(items, key=key)
    for c in e: walk(c)
walk(root)
print(E.canonicalize(E.tostring(root)))
)";

std::string canonical(const std::string& path)
{
    TempFile program(CANONICAL);
    return run("python3 " + program.path + " " + path);
}

struct ClientConfiguration : testing::Test
{
    TempDir dir;
    std::string file() const { return dir.file("vindleconfig.xml"); }

    ZubError save(ZPClientConfiguration& config, const std::string& path)
    {
        return config.save(u8(path));
    }
    ZubError load(ZPClientConfiguration& config, const std::string& path)
    {
        return config.load(u8(path));
    }
    // A configuration with content in most parts, saved to file().
    std::string save_rich()
    {
        ZPClientConfiguration config;
        config.complete_options_sets();
        config.languages_options.complete_with_defaults();
        config.store_options_set(u8("Work"), nullptr);
        config.get_options_set(u8("Work"), false)->reports_options.css_path = u8("w.css");
        config.get_mru(u8("texts")).find_replace.replace_mru.AddTail(u8("r"));
        config.get_mru(u8("folders"));
        config.layout.per_doc_type_perspectives.Add(Key(u8("texts")), u8("p"));
        config.layout.per_doc_type_perspectives.Add(Key(u8("folders")), u8("q"));
        config.filter_lines_mru.AddTail(u8("f"));
        config.scripts_settings = u8("{x:1}");
        SZPVindleSite* site = new SZPVindleSite;
        site->site_name = u8("ftp");
        site->base_url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/srv")));
        config.sites.set_member(u8("0"), site);
        // Temporary sets stay out of the file.
        SZPVindleAllDocumentsOptions temporary;
        temporary.preferred_name = u8("scratch");
        config.add_options_set(temporary);
        EXPECT_EQ(0, save(config, file()).code());
        return read_file(file());
    }
};
} // namespace

TEST_F(ClientConfiguration, SavedFileForm)
{
    const std::string bytes = save_rich();
    EXPECT_EQ("efbbbf", run("xxd -p -l 3 " + file()));
    EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF<?xml version=\"1.0\" ?><configuration version=\"6\" "
                             "default_session_name=\"-\" file_types_last_dir=\"\" "
                             "converters_last_dir=\"\" guid=\""));
    EXPECT_EQ("600", run("stat -c %a " + file()));
    const std::string dump = peer_dump(bytes.substr(3));
    std::string tops;
    for (std::istringstream lines(dump);;)
    {
        std::string line;
        if (!std::getline(lines, line))
            break;
        if (line.size() > 2 && line[0] == ' ' && line[2] != ' ')
            tops += line.substr(2, line.find(' ', 2) - 2) + " ";
    }
    EXPECT_EQ("sites plugins sessions mrus environment_options languages_options app_options "
              "options_handling shared_documents_options open_merge_dlg_lu "
              "ignore_line_changes_matching_mru filter_lines_mru layout ",
              tops);
    TempFile copy(bytes.substr(3));
    auto xpath = [&](const std::string& expression)
    { return run("xmllint --xpath " + shell_quoted(expression) + " " + copy.path); };
    EXPECT_EQ("2", xpath("count(/configuration/sessions/item[@name]/options)"));
    EXPECT_EQ("0", xpath("count(//item[@name='scratch 1' or @name='scratch'])"));
    EXPECT_EQ("2", xpath("count(/configuration/mrus/item[@key]/value)"));
    EXPECT_EQ("ftp", xpath("string(/configuration/sites/item[@order='0']/site/@site_name)"));
    EXPECT_EQ("IZPFileSystemDCUrl",
              xpath("string(/configuration/sites/item/site/base_url/@class)"));
    // The identifier is plain text: 32 hexadecimal digits.
    EXPECT_EQ("32", xpath("string-length(/configuration/@guid)"));
    EXPECT_NE(std::string::npos, dump.find("scripts_settings={x:1}"));
}

TEST_F(ClientConfiguration, ReadAndSavedAgainGivesTheSameDocument)
{
    save_rich();
    const std::string first = canonical(file());
    ZPClientConfiguration config;
    ASSERT_EQ(0, load(config, file()).code());
    EXPECT_EQ("w.css", str(config.get_options_set(u8("Work"), false)->reports_options.css_path));
    EXPECT_EQ(2, config.layout.per_doc_type_perspectives.Count());
    const std::string second_path = dir.file("again/vindleconfig.xml");
    ASSERT_EQ(0, save(config, second_path).code());
    EXPECT_EQ(first, canonical(second_path));

    // The same file in UTF-16 loads alike.
    const std::string utf16 = dir.file("utf16.xml");
    run("tail -c +4 " + file() + " | iconv -f UTF-8 -t UTF-16 > " + utf16);
    EXPECT_EQ("fffe", run("xxd -p -l 2 " + utf16));
    ZPClientConfiguration wide;
    ASSERT_EQ(0, load(wide, utf16).code());
    ASSERT_EQ(0, save(wide, dir.file("third.xml")).code());
    EXPECT_EQ(first, canonical(dir.file("third.xml")));
}

TEST_F(ClientConfiguration, LegacyOptionsFile)
{
    SZPVindleAllDocumentsOptions set;
    set.reports_options.css_path = u8("legacy.css");
    XmlSerializer xml;
    ASSERT_EQ(0, set.save_to_xml(xml, u8("configuration"), nullptr, 2));
    const std::string legacy =
        replaced(str(xml.GetXML()), "<configuration ", "<configuration guid=\"OLDGUID\" ");
    write_file(file(), legacy);
    ZPClientConfiguration config;
    ASSERT_EQ(0, load(config, file()).code());
    SZPVindleAllDocumentsOptions* stored = config.get_options_set(u8("-"), false);
    ASSERT_TRUE(stored);
    EXPECT_EQ("legacy.css", str(stored->reports_options.css_path));
    EXPECT_EQ("-", str(stored->preferred_name));
    EXPECT_EQ("OLDGUID", str(config.guid));
    EXPECT_EQ(6, config.version);

    // Another root: a default set, and the failure.
    write_file(file(), "<options/>");
    ZPClientConfiguration other;
    other.default_session_name = u8("main");
    EXPECT_EQ(1090, load(other, file()).code());
    EXPECT_TRUE(other.get_options_set(u8("main"), false));
    EXPECT_EQ(6, other.version);
}

TEST_F(ClientConfiguration, VersionsAndMigrations)
{
    // A set whose cache holds the XML filters; the master copy holds none.
    {
        ZPClientConfiguration config;
        config.get_default_options_set()->shared_options_cache.filters.ensure_xml_filters();
        config.layout.per_doc_type_perspectives.Add(Key(u8("texts")), u8("p"));
        config.guid = u8("FILEGUID");
        ASSERT_EQ(0, save(config, file()).code());
    }
    const std::string v6 = read_file(file());
    struct Case
    {
        const char* version;
        bool read;
        bool gathered;
        bool perspectives;
    } cases[] = {
        {"6", true, false, true},  {"5", true, false, false},  {"4", true, true, false},
        {"-3", true, true, false}, {"7", false, false, false}, {"six", false, false, false},
    };
    for (const Case& c : cases)
    {
        write_file(file(),
                   replaced(v6, "version=\"6\"", std::string("version=\"") + c.version + "\""));
        ZPClientConfiguration config;
        ASSERT_EQ(0, load(config, file()).code()) << c.version;
        EXPECT_EQ(6, config.version);
        EXPECT_EQ(c.read, str(config.guid) == "FILEGUID") << c.version;
        EXPECT_EQ(c.gathered, config.shared_documents_options.filters.find_filter(
                                  u8("pretty-print-xml"), true) != nullptr)
            << c.version;
        EXPECT_EQ(c.perspectives, config.layout.per_doc_type_perspectives.Count() == 1)
            << c.version;
        EXPECT_TRUE(config.get_options_set(u8("-"), false)) << c.version;
        EXPECT_EQ(!c.read, config.is_backup_pending()) << c.version;
    }
}

TEST_F(ClientConfiguration, FailuresKeepWhatWasRead)
{
    struct Case
    {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"only a signature", "\xEF\xBB\xBF"},
        {"ill-formed", "<configuration version=\"6\"></sites>"},
    };
    for (const Case& c : cases)
    {
        fs::remove(file());
        if (c.text)
            write_file(file(), c.text);
        ZPClientConfiguration config;
        EXPECT_EQ(1090, load(config, file()).code()) << c.what;
        EXPECT_EQ(6, config.version) << c.what;
        EXPECT_TRUE(config.get_options_set(u8("-"), false)) << c.what;
        EXPECT_EQ(c.text != nullptr, config.is_backup_pending()) << c.what;
    }

    // A failing member: those before it are read, those after it keep their defaults.
    write_file(file(),
               R"(<configuration version="6" default_session_name="READ" scripts_settings="{s}">)"
               R"(<app_options/><filter_lines_mru><item>f</item></filter_lines_mru>)"
               R"(<mrus><item key="texts"><value/></item></mrus></configuration>)");
    ZPClientConfiguration config;
    EXPECT_EQ(1090, load(config, file()).code());
    EXPECT_EQ("READ", str(config.default_session_name));
    EXPECT_TRUE(config.filter_lines_mru.is_empty());
    EXPECT_EQ(0, config.mrus.Count());
    EXPECT_EQ("", str(config.scripts_settings));

    // A default key that is no usable key (undecodable text): the standard key instead.
    ZPClientConfiguration undecodable;
    EXPECT_EQ(
        1090,
        undecodable.load_text(u8("<configuration version=\"6\" default_session_name=\"a\xC2\"/>"))
            .code());
    EXPECT_EQ("-", str(undecodable.default_session_name));
    EXPECT_TRUE(undecodable.get_options_set(u8("-"), false));

    // A repeated "mrus" key: the later record wins and the load goes on.
    write_file(file(), R"(<configuration version="6"><mrus>)"
                       R"(<item key="texts"><value><url0/></value></item>)"
                       R"(<item key="texts"><value><find_replace><replace_mru><item>b</item>)"
                       R"(</replace_mru></find_replace></value></item></mrus></configuration>)");
    ZPClientConfiguration repeated;
    ASSERT_EQ(0, load(repeated, file()).code());
    EXPECT_EQ(1, repeated.mrus.Count());
    EXPECT_EQ(1, repeated.get_mru(u8("texts")).find_replace.replace_mru.Count());
}

TEST_F(ClientConfiguration, SafeSavingAndBackups)
{
    const std::string original = save_rich();

    // A write that fails in the scratch file (the file size limit) leaves the file as it was.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        ZPClientConfiguration config;
        config.scripts_settings = u8("{changed:1}");
        _exit(config.save(u8(file())).code() >= 1000 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(original, read_file(file()));
    EXPECT_EQ("", run("ls " + dir.path + " | grep tmp || true"));

    // After a load of a newer version the first save keeps the original.
    const std::string newer = replaced(original, "version=\"6\"", "version=\"7\"");
    write_file(file(), newer);
    ZPClientConfiguration config;
    ASSERT_EQ(0, load(config, file()).code());
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_EQ(newer, read_file(file() + ".bak"));
    EXPECT_EQ("600", run("stat -c %a " + file() + ".bak"));
    EXPECT_EQ("600", run("stat -c %a " + file()));
    // Only the first save.
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_EQ(newer, read_file(file() + ".bak"));

    // After a failed load: an existing backup stays, the new one takes a dated name.
    write_file(file(), "<configuration version=\"6\"></x>");
    ZPClientConfiguration broken;
    EXPECT_EQ(1090, load(broken, file()).code());
    ASSERT_EQ(0, save(broken, file()).code());
    EXPECT_EQ(newer, read_file(file() + ".bak"));
    const std::string dated =
        run("ls " + dir.path + " | grep -E '^vindleconfig\\.xml\\.[0-9]{8}-[0-9]{6}\\.bak$'");
    ASSERT_FALSE(dated.empty());
    EXPECT_EQ("<configuration version=\"6\"></x>", read_file(dir.file(dated)));
    EXPECT_EQ("600", run("stat -c %a " + dir.file(dated)));

    // A missing file needs no backup; a folder that does not exist is created.
    ZPClientConfiguration fresh;
    const std::string deep = dir.file("a/b/c/vindleconfig.xml");
    EXPECT_EQ(1090, load(fresh, deep).code());
    ASSERT_EQ(0, save(fresh, deep).code());
    EXPECT_EQ("vindleconfig.xml", run("ls " + dir.file("a/b/c")));
}

TEST_F(ClientConfiguration, SecondaryFilesOnDemand)
{
    // A workspaces file with the four default workspaces.
    {
        ZPVindleWorkspacesSessions store;
        store.set_configuration_folder(u8(dir.path));
        store.load_once();
        ASSERT_EQ(0, store.save().code());
    }
    ZPClientConfiguration config;
    ZPVindleWorkspacesSessions& store = config.get_workspaces();
    store.set_configuration_folder(u8(dir.path));
    config.get_syntax_colouring().set_paths(u8(dir.file("none1.xml")), u8(dir.file("none2.xml")));

    // A failing syntax colouring stops before the workspaces.
    EXPECT_LE(1000, config.ensure_loaded(2 | 4).code());
    EXPECT_FALSE(store.is_loaded());
    EXPECT_EQ(nullptr, config.syntax_colouring_options);

    config.options_handling.max_sessions_count = 0;
    ASSERT_EQ(0, config.ensure_loaded(4).code());
    EXPECT_TRUE(store.is_loaded());
    EXPECT_EQ(4, store.workspaces.Count());
    EXPECT_EQ(1, store.get_session_limit());
    for (int day = 1; day <= 3; ++day)
    {
        SZPVindleSessionMetadata entry;
        entry.last_use = ZubDate(100.0 + day);
        entry.session_key.generate();
        store.sessions.AddTail(entry);
    }
    // Loaded once: a later call only applies the limit again.
    store.remove_workspace(u8("0"));
    ASSERT_EQ(0, config.ensure_loaded(4).code());
    EXPECT_EQ(3, store.workspaces.Count());
    EXPECT_EQ(1, store.sessions.Count());

    // A readable syntax-colouring file sets the reference.
    ZPClientConfiguration coloured;
    const std::string syntax = dir.file("syntaxcolouring.xml");
    write_file(syntax,
               R"(<syntax-colouring><lexer name="l">)"
               R"(<association extensions="*.c" language="C"/></lexer></syntax-colouring>)");
    coloured.get_syntax_colouring().set_paths(u8(syntax), u8(dir.file("none.xml")));
    ASSERT_EQ(0, coloured.ensure_loaded(2).code());
    EXPECT_EQ(&coloured.get_syntax_colouring(), coloured.syntax_colouring_options);

    // Reset: the model and the syntax colouring back to new, the store untouched.
    coloured.get_workspaces().add_workspace(u8("kept"));
    coloured.version = 6;
    coloured.default_session_name = u8("x");
    coloured.store_options_set(u8("x"), nullptr);
    coloured.filter_lines_mru.AddTail(u8("f"));
    coloured.app_options.ui_language = u8("fr");
    coloured.layout.per_doc_type_perspectives.Add(Key(u8("texts")), u8("p"));
    coloured.reset();
    const SZPVindleConfig fresh;
    EXPECT_EQ(fresh.version, coloured.version);
    EXPECT_EQ("-", str(coloured.default_session_name));
    EXPECT_EQ(0, coloured.sessions.count());
    EXPECT_TRUE(coloured.filter_lines_mru.is_empty());
    EXPECT_EQ("", str(coloured.app_options.ui_language));
    EXPECT_EQ(0, coloured.layout.per_doc_type_perspectives.Count());
    EXPECT_EQ(nullptr, coloured.syntax_colouring_options);
    EXPECT_FALSE(coloured.get_syntax_colouring().is_loaded());
    EXPECT_EQ(1, coloured.get_workspaces().workspaces.Count());
}

// A save writes the file only when it would write other bytes than a save right after the
// load: a configuration loaded and saved unchanged leaves the file (inode and date) alone,
// though its dictionaries may come out in another order, and even when another run replaced
// the file meanwhile, whose change then stays; a changed one is written, and only once. A
// file of an older version is written in the current one; one read in another encoding with
// the same content is left as it is.
TEST_F(ClientConfiguration, SavesOnlyWhatChanged)
{
    save_rich();
    const std::string identity = run("stat -c %i.%y " + file());
    ZPClientConfiguration config;
    ASSERT_EQ(0, load(config, file()).code());
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_EQ(identity, run("stat -c %i.%y " + file()));

    const std::string theirs = read_file(file()) + " ";
    write_file(file(), theirs);
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_EQ(theirs, read_file(file()));

    config.scripts_settings = u8("{x:2}");
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_NE(std::string::npos, read_file(file()).find("{x:2}"));
    const std::string changed = run("stat -c %i.%y " + file());
    ASSERT_EQ(0, save(config, file()).code());
    EXPECT_EQ(changed, run("stat -c %i.%y " + file()));
    // Saved elsewhere, it is written there.
    ASSERT_EQ(0, save(config, dir.file("elsewhere.xml")).code());
    EXPECT_EQ(read_file(file()), read_file(dir.file("elsewhere.xml")));

    std::string older = read_file(file());
    older.replace(older.find("version=\"6\""), 11, "version=\"5\"");
    write_file(file(), older);
    ZPClientConfiguration migrated;
    ASSERT_EQ(0, load(migrated, file()).code());
    ASSERT_EQ(0, save(migrated, file()).code());
    EXPECT_NE(std::string::npos, read_file(file()).find("version=\"6\""));

    const std::string utf16 = dir.file("utf16.xml");
    run("tail -c +4 " + file() + " | iconv -f UTF-8 -t UTF-16 > " + utf16);
    ZPClientConfiguration wide;
    ASSERT_EQ(0, load(wide, utf16).code());
    ASSERT_EQ(0, save(wide, utf16).code());
    EXPECT_EQ("fffe", run("xxd -p -l 2 " + utf16));
}

// A file laid out otherwise than a save lays it out (here indented by hand, without the
// signature) is compared by its content: saved unchanged it is left alone, also by a second
// save; a change is written in the program's own layout.
TEST_F(ClientConfiguration, SavesOnlyWhatChangedInAFileLaidOutByHand)
{
    save_rich();
    const std::string by_hand = dir.file("by_hand.xml");
    run("tail -c +4 " + file() + " | xmllint --format - > " + by_hand);
    const std::string text = read_file(by_hand);
    ASSERT_NE(read_file(file()), text);
    const std::string identity = run("stat -c %i.%y " + by_hand);
    ZPClientConfiguration config;
    ASSERT_EQ(0, load(config, by_hand).code());
    ASSERT_EQ(0, save(config, by_hand).code());
    ASSERT_EQ(0, save(config, by_hand).code());
    EXPECT_EQ(identity, run("stat -c %i.%y " + by_hand));
    EXPECT_EQ(text, read_file(by_hand));

    ZPClientConfiguration edited;
    ASSERT_EQ(0, load(edited, by_hand).code());
    edited.scripts_settings = u8("{x:3}");
    ASSERT_EQ(0, save(edited, by_hand).code());
    EXPECT_NE(std::string::npos, read_file(by_hand).find("{x:3}"));
    EXPECT_EQ("efbbbf", run("xxd -p -l 3 " + by_hand));
}
