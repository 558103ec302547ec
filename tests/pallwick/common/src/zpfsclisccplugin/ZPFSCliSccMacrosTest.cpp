// Command-line macros: the expansion cases and error messages, each function, the variable
// dictionary, and the peers: python3's urllib for the URL functions, GNU date for
// "strftime" (in UTC and in Europe/Paris), a shell and the toolkit's splitter as readers of
// the escaped forms.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/cmdline.h>

using namespace vindle_test;

namespace
{
struct Macros
{
    ZPCliSccMacroVariables variables;

    Macros& set(const char* name, const std::string& value)
    {
        fnSetCliSccMacroVariable(variables, u8(name), u8(value));
        return *this;
    }
    // The expansion, or "error <code>: <description>" (the result left as "untouched").
    std::string operator()(const std::string& text) const
    {
        ZubDescStr result = u8("untouched");
        const ZubError code = fnExpandCliSccMacros(variables, u8(text), result);
        if (code.code() == 0)
            return str(result);
        EXPECT_EQ("untouched", str(result)) << text;
        return "error " + std::to_string(code.code()) + ": " +
               str(ZubError::get_thread_description().message);
    }
    // One function applied to `value`.
    std::string apply(const char* function, const std::string& value,
                      const std::string& argument = "")
    {
        set("v", value);
        return (*this)(std::string("$(:") + function + ":v:" + argument + ")");
    }
};

} // namespace

TEST(CliSccMacros, ExpansionCases)
{
    Macros m;
    m.set("path", "/a b").set("os", "Linux");
    const std::string syntax = "error 1001: Syntax error near ";
    const struct
    {
        const char* text;
        std::string expanded;
    } cases[] = {
        {"cvs -d $(path)", "cvs -d /a b"},
        {"cvs -d $(:unixcmdescape:path:)", "cvs -d /a\\ b"},
        {"$(:equal:os:Linux)", "yes"},
        {"$(:equal:os:Darwin)", ""},
        {"$(:beginwith:path:/a)", "yes"},
        {"$(a$(b))", syntax + "a out of $(a$(b))"},
        {"price $($)5", "price $5"},
        {"$($)(", "$("},
        {"$(:nosuch:path:)", "error 1001: Unknown command nosuch near :nosuch:path:) out of "
                             "$(:nosuch:path:)"},
        {"$(:urlencode,:path:)", "error 1001: Unknown command  near :urlencode,:path:) out of "
                                 "$(:urlencode,:path:)"},
        {"$(: noleadsep , urlencode :path:)", "a%20b"},
        {"$(::path:)", "/a b"},
        {"$(a:b)", syntax + "a:b) out of $(a:b)"},
        {"$(a:b:c)", syntax + "a:b:c) out of $(a:b:c)"},
        {"$(:::)", "error 1001: Wrong macro name near :::) out of $(:::)"},
        {"$()", "error 1001: Wrong macro name near ) out of $()"},
        {"[$(nosuch)]", "[]"},
        {"$(:leadsepasos:nosuch:)", "/"},
        {"no macro ) here", "no macro ) here"},
        {"", ""},
        {"end $(", syntax + " out of end $("},
        {"$(path)$(path) (x)", "/a b/a b (x)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expanded, m(c.text)) << c.text;

    m.set("os", "a:b");
    EXPECT_EQ("yes", m("$(:equal:os:a:b)"));
    m.set("path", "/r/a b/c.txt");
    EXPECT_EQ("%2fr%2fa%20b", m("$(x:dirname,urlencode:path:)"));
    EXPECT_EQ("", m("$(x:urlencode,dirname:path:)"));
    m.set("date", "2014-03-01 10:20:30.000 +0000");
    EXPECT_EQ("20140301", m("$(:strftime:date:%Y%m%d)"));
    EXPECT_EQ("[]", m("[$(:strftime:date:)]"));
    EXPECT_EQ("error 1023: ", m("$(:strftime:nosuch:%Y)").substr(0, 12));
    EXPECT_EQ("error 1098", m("$(:strftime:date:%Y€)").substr(0, 10));
}

TEST(CliSccMacros, Functions)
{
    Macros m;
    const struct
    {
        const char* function;
        const char* value;
        const char* argument;
        const char* result;
    } cases[] = {
        {"dirname", "c.txt", "", ""},
        {"dirname", "a\\b/c", "", "a\\b"},
        {"filename", "/r/c.txt", "", "c.txt"},
        {"filename", "c.txt", "", "c.txt"},
        {"noleadsep", "\\x", "", "x"},
        {"noleadsep", "x", "", "x"},
        {"notrailsep", "/a/", "", "/a"},
        {"notrailsep", "/", "", "/"},
        {"leadsepasos", "a", "", "/a"},
        {"leadsepasos", "\\a", "", "/\\a"},
        {"leadsepasos", "/a", "", "/a"},
        {"urlpathsep", "a\\b/c", "", "a/b/c"},
        {"localpathsep", "a\\b/c", "", "a/b/c"},
        {"urlencodepath", "a b/c\\d", "", "a%20b/c\\d"},
        {"urldecode", "%41%2f", "", "A/"},
        {"unixcmdescape", "it's a\\b", "", "it\\'s\\ a\\\\b"},
        {"cmdescape", "it's a\\b", "", "it\\'s\\ a\\\\b"},
        {"unixshescape", " \\'#;$\"`*?(){}[]<>|&x~\t", "",
         "\\ \\\\\\'\\#\\;\\$\\\"\\`\\*\\?\\(\\)\\{\\}\\[\\]\\<\\>\\|\\&x~\t"},
        {"beginwith", "Abc", "a", ""},
        {"beginwith", "abc", "ab", "yes"},
        {"endwith", "abC", "c", ""},
        {"endwith", "abc", "bc", "yes"},
        {"endwith", "c", "bc", ""},
        {"equal", "x", "X", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, m.apply(c.function, c.value, c.argument))
            << c.function << " " << c.value;
}

TEST(CliSccMacros, Variables)
{
    ZPCliSccMacroVariables variables;
    fnSetCliSccMacroVariable(variables, ZubDescStr("n\xe9", ZUB_STR_END, ZubEnc::windows_1252),
                             ZubDescStr("caf\xe9", ZUB_STR_END, ZubEnc::windows_1252));
    const ZubDescStrE<65001> value = fnGetCliSccMacroVariable(variables, u8("né"));
    EXPECT_EQ("café", str(value));
    EXPECT_EQ(ZubEnc::utf8, value.get_encoding());
    fnSetCliSccMacroVariable(variables, u8("né"), u8("second"));
    EXPECT_EQ("second", str(fnGetCliSccMacroVariable(variables, u8("né"))));
    EXPECT_EQ(1, variables.Count());
    EXPECT_TRUE(fnGetCliSccMacroVariable(variables, ZubDescStr()).is_empty());
    EXPECT_TRUE(fnGetCliSccMacroVariable(variables, u8("ne")).is_empty());
    ZubDescStr result;
    ASSERT_EQ(0, fnExpandCliSccMacros(variables, u8("[$(né)]"), result).code());
    EXPECT_EQ("[second]", str(result));
}

TEST(CliSccMacros, UrlFunctionsMatchPython)
{
    const std::vector<std::string> values = {"plain",     "a b/c\\d", "ü/ö?#%",  "[]{}|^`\"<>+=;",
                                             "-._$&,:@~", "日本 語",  "tab\tend"};
    std::string input;
    for (const std::string& value : values)
        input += value + '\n';
    TempFile file(input);
    TempFile program(R"(import sys, urllib.parse as p
for line in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    print(p.quote(line, safe='-._$&,:@~'))
    print(p.quote(line, safe='-._$&,:@~/\\'))
)");
    std::istringstream lines(run("python3 " + program.path + " " + file.path));
    Macros m;
    for (const std::string& value : values)
    {
        std::string encoded, path;
        std::getline(lines, encoded);
        std::getline(lines, path);
        EXPECT_EQ(lower_hex(encoded), m.apply("urlencode", value)) << value;
        EXPECT_EQ(lower_hex(path), m.apply("urlencodepath", value)) << value;
        EXPECT_EQ(value, m.apply("urldecode", encoded)) << value;
    }
}

TEST(CliSccMacros, StrftimeMatchesGnuDate)
{
    const char* const formats[] = {"%Y%m%d", "%Y-%m-%d %H:%M:%S", "%d/%m/%y %H.%M", "%j %a %b"};
    const struct
    {
        const char* value;
        long long seconds;
    } dates[] = {{"2014-03-01 10:20:30.000 +0000", 1393669230},
                 {"2014-07-15 23:59:59.500 +0200", 1405461599},
                 {"2001-12-31 22:30:00.000 -0130", 1009843200}};
    for (const char* zone : {"UTC", "Europe/Paris"})
    {
        ScopedTimeZone scope(zone);
        Macros m;
        for (const auto& date : dates)
            for (const char* format : formats)
            {
                const std::string peer = run("TZ=" + std::string(zone) + " LC_ALL=C date -d @" +
                                             std::to_string(date.seconds) + " " +
                                             shell_quoted(std::string("+") + format));
                EXPECT_EQ(peer, m.apply("strftime", date.value, format))
                    << zone << " " << date.value << " " << format;
            }
    }
}

TEST(CliSccMacros, EscapedFormsReadBack)
{
    const std::vector<std::string> values = {"plain",         "two words",  "it's",
                                             "back\\slash",   "$HOME `x`",  "*?[a]{b}(c)",
                                             "a;b&c|d<e>f#g", "\"quoted\"", " lead  trail "};
    Macros m;
    for (const std::string& value : values)
    {
        const std::string escaped = m.apply("unixshescape", value);
        EXPECT_EQ(value, run_command("sh -c " + shell_quoted("printf %s " + escaped))) << value;
    }
    for (const std::string value : {"a b", "it's", "back\\slash", "x ' y\\\\z", "  "})
    {
        const wxArrayString args = wxCmdLineParser::ConvertStringToArgs(
            wxString::FromUTF8(m.apply("unixcmdescape", value)), wxCMD_LINE_SPLIT_UNIX);
        ASSERT_EQ(1u, args.size()) << value;
        EXPECT_EQ(value, std::string(args[0].utf8_str())) << value;
    }
}
