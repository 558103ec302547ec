// Syntax colouring: reading the file (xmllint checks the sample), the indexes and queries,
// user and factory files, and the style and font XML; file names matched against python3's
// fnmatch for simple masks.
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vindle_test;

namespace
{
// The overlaps are deliberate: C++ and the mask *.h occur in two lexers and the label Keyword in
// three. Style 7 has neither label nor font, one association has no masks, one separates its masks
// with a line feed, and one lexer has an extra attribute that loading must accept. Changing any of
// these shifts the counts expected in several tests.
const char* const sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<syntax-colouring version="1">
  <lexer name="cpp">
    <association extensions="*.cpp;*.h" language="C++">
      <keywords list-index="0">int char</keywords>
      <keywords list-index="1"/>
    </association>
    <association extensions="*.c" language="C"/>
    <style index="0" label="Default"><font color="#101010" bold="yes"/></style>
    <style index="5" label="Keyword"><font color="#0000FF" bgcolor="#FFFFFF"/></style>
    <style index="7"/>
  </lexer>
  <lexer name="python" other="ignored">
    <association extensions="*.py&#10;SConstruct" language="Python"/>
    <association extensions="" language="Nothing"/>
    <style index="0" label="Default"><font color="#202020"/></style>
    <style index="1" label="Keyword"/>
  </lexer>
  <lexer name="cpp2">
    <association extensions="*.h;*.hpp" language="C++"/>
    <style index="2" label="Keyword"><font italic="yes"/></style>
  </lexer>
</syntax-colouring>
)";

// Keeps the order and the duplicates of the list; tests that do not depend on the order sort the
// result themselves.
std::vector<std::string> strings(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(str(*it));
    return out;
}

// Gives one entry per matching association, so a language can appear twice.
std::vector<std::string> languages_of(const ZPSyntaxColouringOptions& options,
                                      const std::string& name)
{
    CZUBList<ZubDescStr> languages;
    options.get_languages_per_filename(u8(name), languages);
    return strings(languages);
}

// Writes index, label and text colour, as in 5:Keyword:#0000FF, with /i added for italic. Bold and
// the background are left out and need checks of their own.
std::string describe(const SZPSyntaxColouringStyle& style)
{
    return std::to_string(style.index) + ":" + str(style.label) + ":" +
           str(ZubColour::to_string(style.font.color)) + (style.font.italic ? "/i" : "");
}

struct Loaded : ZPSyntaxColouringOptions
{
    Loaded() { EXPECT_EQ(0, load_text(u8(sample)).code()); }
};
} // namespace

TEST(ZPSyntaxColouringOptions, SampleIsWellFormed)
{
    TempFile file(sample);
    int status = -1;
    // Error output is joined to the normal output so that a failure shows what xmllint complained
    // about.
    const std::string complaints = run_command("xmllint --noout " + file.path + " 2>&1", &status);
    EXPECT_EQ(0, status) << complaints;
}

TEST(ZPSyntaxColouringOptions, LanguagesAndLexers)
{
    Loaded options;
    // The language of two lexers maps to the one loaded last.
    EXPECT_EQ("cpp2", str(options.get_lexer_for_language(u8("C++"))));
    EXPECT_EQ("cpp", str(options.get_lexer_for_language(u8("C"))));
    EXPECT_TRUE(options.get_lexer_for_language(u8("Cobol")).is_empty());
    const SZPSyntaxColouringKeywordsList* keywords = nullptr;
    options.get_keywords_list(u8("C++"), keywords);
    ASSERT_NE(nullptr, keywords);
    EXPECT_EQ(0, keywords->Count()); // the last association of C++ has none
    // keywords still points to the list from the call before, so null here proves that an unknown
    // language resets the pointer. A known language without keywords gets an empty list instead.
    options.get_keywords_list(u8("Cobol"), keywords);
    EXPECT_EQ(nullptr, keywords);
    const SZPSyntaxColouringStyleList* styles = nullptr;
    options.get_styles_list(u8("C"), styles);
    ASSERT_NE(nullptr, styles);
    // C belongs to the lexer cpp, whose styles 0, 5 and 7 are all counted, the one without label
    // too.
    EXPECT_EQ(3, styles->Count());
    options.get_styles_list(u8("Cobol"), styles);
    EXPECT_EQ(nullptr, styles);

    const auto& first = *options.lexers().Begin();
    const auto& cpp = *first.associations.Begin();
    ASSERT_EQ(2, cpp.keywords.Count());
    EXPECT_EQ("int char", str(cpp.keywords.Begin()->keywords));
    EXPECT_EQ(1, cpp.keywords.Last()->list_index);
    EXPECT_TRUE(cpp.keywords.Last()->keywords.is_empty());
    // The back pointer must name the lexer held in the list, not a temporary one used while
    // reading.
    EXPECT_EQ(&first, cpp.lexer);

    CZUBList<ZubDescStr> languages;
    options.get_languages_list(languages);
    std::vector<std::string> sorted = strings(languages);
    std::sort(sorted.begin(), sorted.end());
    // C++ is listed once although two associations carry it, and Nothing is listed although it has
    // no masks.
    EXPECT_EQ((std::vector<std::string>{"C", "C++", "Nothing", "Python"}), sorted);
}

TEST(ZPSyntaxColouringOptions, LanguagesPerFileName)
{
    Loaded options;
    // a.h fits *.h in both cpp and cpp2, and each match adds its language, hence C++ twice.
    EXPECT_EQ((std::vector<std::string>{"C++", "C++"}), languages_of(options, "a.h"));
    // The directory part does not keep *.cpp from matching.
    EXPECT_EQ((std::vector<std::string>{"C++"}), languages_of(options, "x/a.cpp"));
    // This mask follows a line feed in the sample, so a line feed separates masks just as a
    // semicolon does.
    EXPECT_EQ((std::vector<std::string>{"Python"}), languages_of(options, "SConstruct"));
    // The association with empty extensions must not match the empty name.
    EXPECT_TRUE(languages_of(options, "").empty());
    EXPECT_TRUE(languages_of(options, "readme").empty());

    // python3 fnmatch as the oracle of the simple masks "*.cpp;*.h".
    const std::vector<std::string> names = {"a.cpp", "a.h", "a.c", "b.cpp.bak", "x.hpp", "h",
                                            ".h", "a.py", "dir.cpp"};
    std::string list;
    for (const auto& n : names)
        list += n + "\n";
    TempFile file(list);
    TempFile program("import sys, fnmatch\n"
                     "for n in open(sys.argv[1]).read().split():\n"
                     "    print(n, any(fnmatch.fnmatchcase(n, m) for m in ('*.cpp', '*.h')))\n");
    // The Python program splits its input at white space, so the names above may not contain any.
    // The result is compared with text that has no line feed at its end.
    std::string expected = run("python3 " + program.path + " " + file.path);
    std::string mine;
    for (const auto& n : names)
    {
        const auto found = languages_of(options, n);
        // The oracle knows only the masks of the first lexer, while x.hpp gets C++ from cpp2 and
        // so has to count as False here. The size test comes first because for a name such as h
        // the subtraction would wrap and substr would throw. For a.c the first language is C,
        // which gives False as well.
        const bool first_cpp = !found.empty() && found.front() == "C++" &&
                               (n.size() < 4 || n.substr(n.size() - 4) != ".hpp");
        mine += (mine.empty() ? "" : "\n") + n + (first_cpp ? " True" : " False");
    }
    EXPECT_EQ(expected, mine);

    // Masks that do not compile match nothing, without an error.
    ZPSyntaxColouringOptions broken;
    ASSERT_EQ(0, broken
                     .load_text(u8(R"(<syntax-colouring><lexer name="l">)"
                                   R"(<association extensions="[ab" language="L"/>)"
                                   R"(<association extensions="*" language="M"/>)"
                                   R"(</lexer></syntax-colouring>)"))
                     .code());
    // The name equals the broken mask letter for letter, so a fallback to plain text comparison
    // would show up as an extra L.
    EXPECT_EQ((std::vector<std::string>{"M"}), languages_of(broken, "[ab"));
}

TEST(ZPSyntaxColouringOptions, NamedStyles)
{
    Loaded options;
    SZPSyntaxColouringStyleList styles;
    // An empty lexer name gathers the labels of all lexers, and the first style under a label
    // wins: Default is #101010 from cpp, not #202020 from python. Style 7 has no label and is left
    // out.
    options.get_named_styles_list(styles, u8(""));
    std::vector<std::string> described;
    for (auto it = styles.Begin(); it != styles.End(); ++it)
        described.push_back(describe(*it));
    std::sort(described.begin(), described.end());
    EXPECT_EQ((std::vector<std::string>{"0:Default:#101010", "5:Keyword:#0000FF"}), described);

    // The same list is passed again, and 2 entries instead of 4 show that each call replaces the
    // contents. An unknown lexer therefore leaves it empty.
    options.get_named_styles_list(styles, u8("python"));
    ASSERT_EQ(2, styles.Count());
    EXPECT_EQ("0:Default:#202020", describe(*styles.Begin()));
    // A style without "font" keeps the new style's unset colours.
    EXPECT_EQ(0, styles.Last()->font.color.alpha);
    options.get_named_styles_list(styles, u8("nope"));
    EXPECT_TRUE(styles.is_empty());

    // A font with absent attributes: black on white, not bold.
    options.get_named_styles_list(styles, u8("cpp2"));
    ASSERT_EQ(1, styles.Count());
    EXPECT_EQ("2:Keyword:#000000/i", describe(*styles.Begin()));
    EXPECT_EQ("#FFFFFF", str(ZubColour::to_string(styles.Begin()->font.bgcolor)));

    // set_style changes every style under the label, once.
    SZPSyntaxColouringStyle keyword;
    keyword.label = u8("Keyword");
    // The components run blue, green, red, alpha, so this is a dark red, #800000.
    keyword.font.color = ZubColour{0, 0, 0x80, 255};
    keyword.font.bold = true;
    EXPECT_TRUE(options.set_style(keyword));
    // The result tells whether a font was changed: the second call finds all of them equal already
    // and answers false.
    EXPECT_FALSE(options.set_style(keyword));
    int changed = 0;
    for (auto lexer = options.lexers().Begin(); lexer != options.lexers().End(); ++lexer)
        for (auto it = lexer->styles.Begin(); it != lexer->styles.End(); ++it)
            if (it->label.compare(u8("Keyword")) == 0)
            {
                EXPECT_TRUE(it->font == keyword.font);
                // Only the font is taken over. keyword's index was left unset and must not replace
                // the style's own, which ties the style to its lexer.
                EXPECT_NE(-1, it->index);
                ++changed;
            }
    // Style 5 of cpp, style 1 of python and style 2 of cpp2.
    EXPECT_EQ(3, changed);
    SZPSyntaxColouringStyle unlabelled;
    // Style 7 of cpp has an empty label too; an empty label must not match it.
    EXPECT_FALSE(options.set_style(unlabelled));
}

TEST(ZPSyntaxColouringOptions, MalformedFiles)
{
    // Being a std::string, it lets the literals in the table be joined to it with a plus sign.
    const std::string lexer_end = R"(</lexer></syntax-colouring>)";
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no root", "<colours/>"},
        {"not well-formed", "<syntax-colouring><lexer name='x'></style></syntax-colouring>"},
        {"lexer without name", "<syntax-colouring><lexer/></syntax-colouring>"},
        {"association without language",
         "<syntax-colouring><lexer name='x'><association extensions='*'/>" + lexer_end},
        {"keywords without list-index",
         "<syntax-colouring><lexer name='x'><association language='L'><keywords>k</keywords>"
         "</association>" +
             lexer_end},
        {"style without index",
         "<syntax-colouring><lexer name='x'><style label='s'/>" + lexer_end},
    };
    for (const auto& c : cases)
    {
        ZPSyntaxColouringOptions options;
        // Broken XML and missing attributes give the same code, 1090, so the case name is needed
        // to tell a failure apart.
        EXPECT_EQ(1090, options.load_text(u8(c.text)).code()) << c.what;
        // In the keywords case the association for L is complete up to its bad child, so this
        // checks that a failed load leaves nothing half read behind.
        EXPECT_TRUE(options.get_lexer_for_language(u8("L")).is_empty()) << c.what;
    }
    ZPSyntaxColouringOptions options;
    const ZubError parse = options.load_text(u8("<syntax-colouring></lexer>"));
    EXPECT_EQ(1090, parse.code());
    // The error description is kept per thread and is read straight after the failing load, before
    // other calls can set it.
    EXPECT_EQ("in ZPSyntaxColouringOptions::load",
              str(ZubError::get_thread_description().message));
}

TEST(ZPSyntaxColouringOptions, UserOrFactory)
{
    TempFile factory(sample);
    // The first lexer is valid and the second has no name, so loading fails after something was
    // read. The count of 3 below shows that the lexer named user does not stay.
    TempFile broken_user(R"(<syntax-colouring><lexer name="user"/><lexer/></syntax-colouring>)");
    TempFile good_user(R"(<syntax-colouring><lexer name="mine">)"
                       R"(<association extensions="*.m" language="M"/></lexer></syntax-colouring>)");

    ZPSyntaxColouringOptions options;
    options.set_paths(u8(broken_user.path), u8(factory.path));
    EXPECT_EQ(0, options.load_user_or_factory().code());
    ASSERT_EQ(3, options.lexers().Count()); // the factory's lexers replace the user's
    EXPECT_EQ("cpp", str(options.lexers().Begin()->name));

    // Stored: later calls read nothing, until clear.
    options.set_paths(u8(good_user.path), u8(factory.path));
    EXPECT_EQ(0, options.load_user_or_factory().code());
    EXPECT_EQ("cpp", str(options.lexers().Begin()->name));
    options.clear();
    EXPECT_FALSE(options.is_loaded());
    EXPECT_TRUE(options.get_lexer_for_language(u8("C")).is_empty());
    EXPECT_EQ(0, options.load_user_or_factory().code());
    // After clear the paths are used again, and this time the user file loads, so the factory file
    // is not needed.
    EXPECT_EQ("mine", str(options.get_lexer_for_language(u8("M"))));

    // Unreadable user file and a missing factory file: the factory's failure is stored.
    ZPSyntaxColouringOptions missing;
    missing.set_paths(u8("/nonexistent/syntaxcolouring.xml"), u8(factory.path));
    EXPECT_EQ(0, missing.load_user_or_factory().code());
    EXPECT_EQ("cpp2", str(missing.get_lexer_for_language(u8("C++"))));
    ZPSyntaxColouringOptions none;
    none.set_paths(u8(broken_user.path), u8("/nonexistent/factory.xml"));
    const int code = none.load_user_or_factory().code();
    // The broken user file alone would give 1090. Another code of 1000 or more shows that the
    // failure reported is the one from the missing factory file, and the second call returns the
    // same stored code.
    EXPECT_GE(code, 1000);
    EXPECT_NE(1090, code);
    EXPECT_EQ(code, none.load_user_or_factory().code());
    CZUBList<ZubDescStr> languages;
    none.get_languages_list(languages);
    EXPECT_TRUE(languages.is_empty());

    // The base answers nothing.
    SZPSyntaxColouringOptions base;
    // Starts as a valid pointer so that null after the call shows the base class resetting it.
    const SZPSyntaxColouringStyleList* styles = &options.lexers().Begin()->styles;
    base.get_styles_list(u8("M"), styles);
    EXPECT_EQ(nullptr, styles);
    EXPECT_FALSE(base.set_style(SZPSyntaxColouringStyle()));
}

TEST(ZPSyntaxColouringOptions, StyleAndFontXml)
{
    SZPSyntaxColouringStyle style;
    style.index = 3;
    style.font.color = ZubColour{0, 0, 0, 255};
    style.font.bgcolor = ZubColour{255, 255, 255, 255};
    XmlSerializer stored;
    EXPECT_EQ(0, SaveSyntaxColouringStyleToXML(stored, nullptr, u8("style"), style, 0));
    // With 0 as last argument, values equal to the defaults are left out: the empty label, black
    // on white, and no bold or italic. Loading fills in the same defaults, so the style still
    // compares equal after the round trip. A change to the defaults must be made on both sides.
    EXPECT_EQ("style index=3\n  font", peer_dump(str(stored.GetXML())));
    SZPSyntaxColouringStyle back;
    EXPECT_EQ(0, LoadSyntaxColouringStyleFromXML(stored, nullptr, u8("style"), back));
    EXPECT_TRUE(back == style);

    // An unset colour is not written and loads back black.
    SZPSyntaxColouringFont font;
    font.bgcolor = ZubColour{1, 2, 3, 255};
    font.bold = true;
    XmlSerializer xml;
    EXPECT_EQ(0, SaveSyntaxColouringFontToXML(xml, nullptr, u8("font"), font, 0));
    // Blue 1, green 2 and red 3 are written red first, as #030201. The alpha of 255 is not
    // written.
    EXPECT_EQ("font bgcolor=#030201 bold=yes", peer_dump(str(xml.GetXML())));
    SZPSyntaxColouringFont read;
    EXPECT_EQ(0, LoadSyntaxColouringFontFromXML(xml, nullptr, u8("font"), read));
    EXPECT_EQ("#000000", str(ZubColour::to_string(read.color)));
    EXPECT_TRUE(read.bold);

    // Without "font" the style keeps its font; without "index" it fails.
    XmlSerializer partial;
    ASSERT_EQ(0, partial.Parse(u8(R"(<s index="9"/>)")));
    // Set beforehand so that the check after loading can tell a kept font from a new one.
    back.font.italic = true;
    EXPECT_EQ(0, LoadSyntaxColouringStyleFromXML(partial, nullptr, u8("s"), back));
    EXPECT_EQ(9, back.index);
    EXPECT_TRUE(back.font.italic);
    ASSERT_EQ(0, partial.Clear(false));
    ASSERT_EQ(0, partial.Parse(u8(R"(<s label="x"><font/></s>)")));
    // The element has a font but no index; the load fails and leaves the index at 9 from the load
    // before.
    EXPECT_EQ(1090, LoadSyntaxColouringStyleFromXML(partial, nullptr, u8("s"), back));
    EXPECT_EQ(9, back.index);
}

TEST(ZPSyntaxColouringOptions, StylesInReports)
{
    SZPSyntaxColouringStyleList styles;
    XmlSerializer empty;
    XmlSerializer::Element report = nullptr;
    ASSERT_EQ(0, empty.CreateElement(nullptr, u8("report"), report));
    // An empty list adds nothing under the report element, not even an empty container.
    EXPECT_EQ(0, SaveSyntaxColouringStylesToXML(empty, report, styles, 1));
    EXPECT_EQ("report", peer_dump(str(empty.GetXML())));

    SZPSyntaxColouringStyle plain; // unset colours, empty label
    plain.index = 0;
    SZPSyntaxColouringStyle named;
    named.index = 4;
    named.label = u8("Comment & note");
    named.font.color = ZubColour{0, 0x80, 0, 255};
    named.font.bgcolor = ZubColour{1, 2, 3, 0x40};
    named.font.italic = true;
    styles.AddTail(plain);
    styles.AddTail(named);
    XmlSerializer xml;
    ASSERT_EQ(0, xml.CreateElement(nullptr, u8("report"), report));
    // With 1 as last argument the empty label and the no values are written out, unlike in the
    // test above. Unset colours are still omitted, and an alpha other than 255 is appended: 1, 2,
    // 3, 0x40 becomes #03020140.
    EXPECT_EQ(0, SaveSyntaxColouringStylesToXML(xml, report, styles, 1));
    EXPECT_EQ("report\n"
              "  style index=0 label=\n"
              "    font bold=no italic=no\n"
              "  style index=4 label=Comment & note\n"
              "    font color=#008000 bgcolor=#03020140 bold=no italic=yes",
              peer_dump(str(xml.GetXML())));
}
