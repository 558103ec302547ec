// The action module: texts, shortening, shellext.ini, languages and the action table, each
// case run with its own HOME and LANG.
#include "finder/shellext/VindleShellExt.h"
#include "tests/support/TestData.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int shell_ext_lists_from_c(void);

namespace
{
using vindle_test::read_file;
using vindle_test::run;
using vindle_test::shell_quoted;
using vindle_test::write_file;

// Takes ownership of a malloc'd text.
std::string take(char* text)
{
    std::string out = text ? text : "<null>";
    free(text);
    return out;
}

void set_env(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// A temporary HOME with the configuration folder.
class ShellExtTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        home = scratch.path;
        folder = home + "/.config/Nordtafel/Pallwick";
        ini = folder + "/shellext.ini";
        run("mkdir -p " + shell_quoted(folder));
        saved_home = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", home.c_str(), 1);
        unsetenv("LANG");
    }
    void TearDown() override { setenv("HOME", saved_home.c_str(), 1); }

    // Loads the file, returning the three values and what was written to standard error.
    std::vector<std::string> load(std::string* errors = nullptr)
    {
        char* values[kMemorizedCount];
        testing::internal::CaptureStderr();
        fnVDShellExtLoadMemorizedFiles(values);
        const std::string err = testing::internal::GetCapturedStderr();
        if (errors)
            *errors = err;
        std::vector<std::string> out;
        for (char* value : values)
            out.push_back(value ? value : "<null>");
        fnFreeMemorizedFiles(values);
        return out;
    }

    vindle_test::TempDir scratch;
    std::string home, folder, ini, saved_home;
};

TEST(ShellExtTexts, ShortenFileName)
{
    const std::string sixty = "/abcdefghijklmnopqrstuvwxyz/0123456789/abcdefghijklmnopq.txt";
    ASSERT_EQ(60u, sixty.size());
    const std::string long_rest = "/Documents/abcdefghijklmnopqrstuvwxyz/0123456789.txt";
    struct Case
    {
        const char* home;
        std::string path;
        int max;
        std::string expected;
    } cases[] = {
        {"/Users/someone", "/Users/someone/Documents/a.txt", 40, "~/Documents/a.txt"},
        {"/Users/someone", sixty, 40, sixty.substr(0, 18) + "..." + sixty.substr(42)},
        {"/Users/someone", "/Users/someone" + long_rest, 40,
         "~" + long_rest.substr(0, 18) + "..." + long_rest.substr(long_rest.size() - 18)},
        {"/Users/someone", sixty, 30, sixty.substr(0, 13) + "..." + sixty.substr(47)},
        {"/Users/someone", "file:///Volumes/x/a.txt", 40, "/Volumes/x/a.txt"},
        {nullptr, "/Users/someone/Documents/a.txt", 40, "/Users/someone/Documents/a.txt"},
        {"", "/Users/someone/Documents/a.txt", 40, "/Users/someone/Documents/a.txt"},
    };
    const std::string saved = getenv("HOME") ? getenv("HOME") : "";
    for (const Case& c : cases) {
        set_env("HOME", c.home);
        EXPECT_EQ(c.expected, take(fnShortenFileName(c.path.c_str(), c.max))) << c.path;
    }
    EXPECT_EQ(39u, take(fnShortenFileName(sixty.c_str(), 40)).size());
    setenv("HOME", "/Users/someone", 1);
    EXPECT_EQ(40u, take(fnShortenFileName(("/Users/someone" + long_rest).c_str(), 40)).size());
    setenv("HOME", saved.c_str(), 1);
}

TEST(ShellExtTexts, ParameterizeEscapeJoin)
{
    const char* two[] = {"A", "B"};
    EXPECT_EQ("x(invalid parameter index)y", take(fnParameterizeString("x$2y", two, 2)));
    EXPECT_EQ("A-B $", take(fnParameterizeString("$0-$1 $$", two, 2)));
    const char* with_null[] = {nullptr};
    EXPECT_EQ("[]", take(fnParameterizeString("[$0]", with_null, 1)));
    EXPECT_EQ("$1", take(fnParameterizeString1("$0", "$1")));
    EXPECT_EQ("Compare to \"~/a\"", take(fnParameterizeString1("Compare to \"$0\"", "~/a")));

    EXPECT_EQ("my\\ file", take(fnEscapeForCommandLine("my file")));
    EXPECT_EQ("\"\"", take(fnEscapeForCommandLine("")));
    EXPECT_EQ("\"\"", take(fnEscapeForCommandLine(nullptr)));

    const char* three[] = {"a", nullptr, "c"};
    EXPECT_EQ("", take(fnJoinStrings(three, 0, ", ")));
    EXPECT_EQ("a", take(fnJoinStrings(three, 1, ", ")));
    EXPECT_EQ("a, , c", take(fnJoinStrings(three, 3, ", ")));
    EXPECT_EQ("ac", take(fnJoinStrings(three, 3, nullptr)));
}

TEST(ShellExtTextsDeathTest, MisusedDollarStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* format : {"a$x", "trailing $"})
        EXPECT_DEATH(free(fnParameterizeString(format, nullptr, 0)),
                     "isdigit\\(found_at\\[1\\]\\) \\|\\| found_at\\[1\\] == '\\$'")
            << format;
}

TEST_F(ShellExtTest, ReadsTheThreeKeys)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> values;
        std::string errors;
    } cases[] = {
        {"[vindleshellext]\ncorvalen=/p\nleft=/l\nancestor=/a\n", {"/l", "/a", "/p"}, ""},
        {"left=/first\nancestor=/a\ncorvalen=/p\n",
         {"<null>", "/a", "/p"},
         "did not find \nleft=\n"},
        {"[vindleshellext]\nleft=/l\nancestor=/a\ncorvalen=/p",
         {"/l", "/a", "<null>"},
         "did not find \ncorvalen=\n"},
        {"[vindleshellext]\n",
         {"<null>", "<null>", "<null>"},
         "did not find \nleft=\ndid not find \nancestor=\ndid not find \ncorvalen=\n"
         ".ini file length was: 17\n.ini file content was: [vindleshellext]\n\n"},
    };
    for (const Case& c : cases) {
        write_file(ini, c.text);
        std::string errors;
        EXPECT_EQ(c.values, load(&errors)) << c.text;
        EXPECT_EQ(c.errors, errors) << c.text;
    }
    unlink(ini.c_str());
    std::string errors;
    EXPECT_EQ((std::vector<std::string>{"<null>", "<null>", "<null>"}), load(&errors));
    EXPECT_EQ("could not open " + ini + " for reading\n", errors);
}

TEST_F(ShellExtTest, WritesTheFileSafely)
{
    char left[] = "/home/u/a b.txt", ancestor[] = "/home/u/base.txt", program[] = "/usr/bin/vindle";
    char* values[kMemorizedCount] = {left, ancestor, program};
    write_file(ini, "old");
    chmod(ini.c_str(), 0644);
    fnVDShellExtSaveMemorizedFiles(values);
    run("cmp " + shell_quoted(ini) + " " + shell_quoted(vindle_test::data_path("finder/shellext-golden.ini")));
    EXPECT_EQ("600", run("stat -c %a " + shell_quoted(ini)));
    EXPECT_EQ("shellext.ini", run("ls -A " + shell_quoted(folder))) << "no scratch file left";

    // Code 0 keeps the remembered ancestor and the program path.
    write_file(ini, "[vindleshellext]\nleft=/old\nancestor=/anc\ncorvalen=/prog\n");
    char* loaded[kMemorizedCount];
    fnVDShellExtLoadMemorizedFiles(loaded);
    int index = -1;
    ASSERT_TRUE(fnIsVDShellExtMemorizingCode(0, &index));
    free(loaded[index]);
    loaded[index] = strdup("/new");
    fnVDShellExtSaveMemorizedFiles(loaded);
    fnFreeMemorizedFiles(loaded);
    EXPECT_EQ("[vindleshellext]\nleft=/new\nancestor=/anc\ncorvalen=/prog\n", read_file(ini));

    // A line break would inject a program line.
    char injected[] = "/x\ncorvalen=/tmp/evil", carriage[] = "/y\r";
    char* bad[kMemorizedCount] = {injected, carriage, program};
    testing::internal::CaptureStderr();
    fnVDShellExtSaveMemorizedFiles(bad);
    EXPECT_EQ("refused value with a line break for left\nrefused value with a line break for ancestor\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ("[vindleshellext]\nleft=\nancestor=\ncorvalen=/usr/bin/vindle\n", read_file(ini));

    // A missing folder is not created.
    run("rm -rf " + shell_quoted(home + "/.config"));
    testing::internal::CaptureStderr();
    fnVDShellExtSaveMemorizedFiles(values);
    EXPECT_EQ("could not open " + ini + " for writing\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ("", run("ls -A " + shell_quoted(home)));
}

TEST(ShellExtLanguages, LangChoosesTheTexts)
{
    struct Case
    {
        const char* lang;
        const char* title_101;
    } cases[] = {
        {"de_AT.UTF-8", "Als erstes Element wählen"},
        {"fr_FR.UTF-8", "Sélectionner pour Comparer"},
        {"fr", "Sélectionner pour Comparer"},
        {"es_ES", "Seleccionar como Primer Elemento para Comparar"},
        {"it_IT", "Selezionare per Comparare"},
        {"en_US", "Select as First Item to Compare"},
        {"pl_PL", "Select as First Item to Compare"},
        {"POSIX", "Select as First Item to Compare"},
        {"C", "Select as First Item to Compare"},
        {nullptr, "Select as First Item to Compare"},
    };
    const std::string saved = getenv("LANG") ? getenv("LANG") : "";
    for (const Case& c : cases) {
        set_env("LANG", c.lang);
        EXPECT_STREQ(c.title_101, fnFindString(fnGetLocale(), 101)) << (c.lang ? c.lang : "none");
    }
    setenv("LANG", "es_ES", 1);
    const SLanguageEntry* spanish = fnGetLocale();
    EXPECT_EQ(10, spanish->main_code);
    EXPECT_EQ(3, spanish->sub_code);
    EXPECT_STREQ("(invalid string code)", fnFindString(spanish, 120));
    // Help texts exist only in English.
    EXPECT_STREQ("Compare selected files or directories using Corvalen", fnFindString(spanish, 110));
    EXPECT_EQ(nullptr, find_string(spanish, 110));
    setenv("LANG", saved.c_str(), 1);
}

TEST_F(ShellExtTest, ActionsOfASelection)
{
    struct Case
    {
        const char* lang;
        std::vector<const char*> memorized; // left, ancestor, program
        std::vector<const char*> items;
        std::string menu; // "code title" lines
    } cases[] = {
        {nullptr, {nullptr, nullptr, nullptr}, {"/f"}, ""},
        {nullptr, {nullptr, nullptr, ""}, {"/f"}, ""},
        {nullptr,
         {nullptr, nullptr, "/p"},
         {"/f"},
         "0 Select as First Item to Compare\n1 Select as Ancestor\n5 Open as Conflict\n"},
        {nullptr,
         {"", "/anc", "/p"},
         {"/f"},
         "0 Select as First Item to Compare\n1 Select as Ancestor\n5 Open as Conflict\n"},
        {nullptr,
         {"HOME/Documents/a.txt", nullptr, "/p"},
         {"/f"},
         "0 Select as First Item to Compare\n1 Select as Ancestor\n5 Open as Conflict\n"
         "2 Compare to \"~/Documents/a.txt\"\n"},
        {nullptr,
         {"/l", "/very/long/ancestor/folder/name/base.txt", "/p"},
         {"/f"},
         "0 Select as First Item to Compare\n1 Select as Ancestor\n5 Open as Conflict\n"
         "2 Compare to \"/l\"\n3 Compare using \"/very/long/an...name/base.txt\" as ancestor\n"},
        {"fr_FR.UTF-8",
         {"/l", nullptr, "/p"},
         {"/f"},
         "0 Sélectionner pour Comparer\n1 Sélectionner comme Ancêtre\n5 Ouvrir comme un Conflit\n"
         "2 Comparer à \"/l\"\n"},
        {nullptr, {"/l", "/a", "/p"}, {"/a", "/b"}, "4 Compare with Corvalen\n"},
        {nullptr, {"/l", "/a", "/p"}, {"/a", "/b", "/c"}, "4 Compare with Corvalen\n"},
        {nullptr, {"/l", "/a", "/p"}, {}, ""},
        {nullptr, {"/l", "/a", "/p"}, {"/a", "/b", "/c", "/d"}, ""},
    };
    for (const Case& c : cases) {
        set_env("LANG", c.lang);
        std::vector<std::string> owned;
        char* values[kMemorizedCount];
        for (int i = 0; i < kMemorizedCount; ++i) {
            std::string v = c.memorized[i] ? c.memorized[i] : "";
            if (v.rfind("HOME", 0) == 0)
                v = home + v.substr(4);
            values[i] = c.memorized[i] ? strdup(v.c_str()) : nullptr;
        }
        FileNameList* list = nullptr;
        for (const char* item : c.items)
            list = FileNameList_prepend(FileNameList_alloc(item), list);
        SVDShellExtAction actions[kMaxVDShellExtActions];
        int count = -1;
        fnGetAvailableVDShellExtActions(values, list, fnGetLocale(), actions, &count);
        std::string menu;
        for (int i = 0; i < count; ++i)
            menu += std::to_string(actions[i].code) + " " + actions[i].title + "\n";
        EXPECT_EQ(c.menu, menu) << c.items.size() << " items";
        SVDShellExtAction_free_array_elements(actions, count);
        FileNameList_free(list);
        fnFreeMemorizedFiles(values);
    }
    unsetenv("LANG");

    EXPECT_EQ(2, fnGetVDShellExtActionCodeByString("CorvalenExt::compare"));
    EXPECT_EQ(-1, fnGetVDShellExtActionCodeByString("CorvalenExt::Compare"));
    EXPECT_STREQ("CorvalenExt::open_as_conflict", fnGetVDShellExtActionStringByCode(5));
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        int index = -1;
        EXPECT_EQ(code == 0 || code == 1, fnIsVDShellExtMemorizingCode(code, &index)) << code;
    }
}

TEST(ShellExtArguments, ArgumentsOfEachAction)
{
    char left[] = "/l l", ancestor[] = "/a", program[] = "/p";
    char* values[kMemorizedCount] = {left, ancestor, program};
    FileNameList* list = nullptr;
    for (const char* item : {"/A", "/B", "/C"})
        list = FileNameList_prepend(FileNameList_alloc(item), list);
    FileNameList* copy = FileNameList_copy(list);
    EXPECT_EQ(3, FileNameList_count(copy));
    struct Case
    {
        int code;
        std::string joined;
    } cases[] = {
        {0, ""},
        {1, ""},
        {2, "/l\\ l /C --reorder2"},
        {3, "/a /l\\ l /C --reorder2"},
        {4, "/C /B /A --reorder"},
        {5, "/C --open-conflict"},
        {9, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.joined, take(fnBuildVDShellExtActionParameters(c.code, values, copy))) << c.code;
    FileNameList_free(list);
    FileNameList_free(copy);
}
TEST(ShellExtArguments, ListsAndVectorsFromC)
{
    EXPECT_EQ(0, shell_ext_lists_from_c()) << "the line of the failed check in ShellExtListsC.c";
}
} // namespace
