// The text options family in XML: what each record writes in storage and report modes
// (checked by xmllint, counted by xmllint --xpath, dumped by ElementTree), the reading matrix
// of every record (a python3 generator removes each attribute or child of the fully written
// element in turn), the decoration-kind list and the list forms.
#include "pallwick/vindle/src/config/ZPVDTextOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

namespace
{
// A filter of the lists, by name.
ZPVindleFilterOptions* named_filter(const char* name)
{
    // The caller receives a bare pointer. Both uses pass it straight to set_member and never
    // delete it.
    auto* filter = new ZPVindleUserFilterOptions;
    filter->set_name(u8(name));
    return filter;
}

// The shape shared by the save functions: serializer, parent element, element name, record, mode,
// with 0 returned for success. The helpers below deduce R from the function and the record
// together, so a mismatched pair does not compile.
template <class R>
using SaveFn = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, const R&, int);
// The same shape for reading, with a record that can be changed and no mode: a load function is
// not told in which mode the text was written.
template <class R>
using LoadFn = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, R&);

// The null parent makes the named element the root of a new document. A save failure is recorded
// but does not stop the test, since ASSERT cannot be used in a function with a result.
template <class R>
std::string saved(SaveFn<R> save, const R& record, int mode, const char* name)
{
    XmlSerializer xml;
    EXPECT_EQ(0, save(xml, nullptr, u8(name), record, mode));
    return str(xml.GetXML());
}

// Loads into the record the caller holds, without resetting it. Tests can therefore see which
// members were replaced, reset or kept. A parse failure is reported here, apart from the code
// returned by the load.
template <class R>
int loaded(LoadFn<R> load, R& record, const std::string& text, const char* name)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    return load(xml, nullptr, u8(name), record);
}

// The result of an XPath expression on the document, by xmllint.
std::string xpath(const std::string& document, const std::string& expression)
{
    // The expression goes to the shell inside single quotes, so it must not contain one itself;
    // string literals in the expressions use double quotes. The temporary file lasts until the
    // return value has been built.
    TempFile file(document);
    return run("xmllint --xpath '" + expression + "' " + file.path);
}

// For the root of the document: one variant per attribute and per child element, without
// it, as "name\tdocument\f".
const char* const WITHOUT_EACH = R"(import sys, copy, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
def emit(name, r):
    sys.stdout.write(name + '\t' + E.tostring(r, encoding='unicode') + '\f')
for a in list(root.attrib):
    r = copy.deepcopy(root); del r.attrib[a]; emit(a, r)
for i, c in enumerate(list(root)):
    r = copy.deepcopy(root); r.remove(r[i]); emit(c.tag, r)
)";

// Runs the generator and cuts its output into pairs of removed member and remaining document. The
// pairs come with attributes first and children after them, which need not be the order in which
// the record is read. If the generator prints nothing, the result is empty and the caller's count
// check fails.
std::vector<std::pair<std::string, std::string>> without_each(const std::string& document)
{
    TempFile file(document);
    TempFile program(WITHOUT_EACH);
    const std::string out = run("python3 " + program.path + " " + file.path);
    std::vector<std::pair<std::string, std::string>> variants;
    std::size_t start = 0;
    // Each item ends with a form feed, a character that XML 1.0 does not allow in a document, so
    // it cannot cut a document in two. Output after the last form feed is ignored.
    for (std::size_t end; (end = out.find('\f', start)) != std::string::npos; start = end + 1)
    {
        const std::string item = out.substr(start, end - start);
        // The first tab ends the name, as an XML name cannot contain one. For example
        // "match_case", a tab and "<record .../>" give the pair match_case and that document;
        // later tabs belong to the document.
        const std::size_t tab = item.find('\t');
        variants.emplace_back(item.substr(0, tab), item.substr(tab + 1));
    }
    return variants;
}

// How a member answers its absence.
enum class EAbsent
{
    reading_default, // takes the constructed value
    kept,            // keeps the target's value
    mandatory        // 1090, the members before it read, it and those after kept
};

// One member of the record as the matrix sees it. The name must be the exact attribute or child
// name in the XML. The copy function moves just that member between two records, which lets the
// matrix build its expectation without knowing the record's type.
template <class R>
struct SRow
{
    const char* name;
    EAbsent absent;
    std::function<void(R& to, const R& from)> copy;
};

// Writes `source` in `mode`, removes each member in turn and loads the rest into a copy of
// `target`; the rows, in reading order, say what the result must be.
template <class R>
void check_reading_matrix(SaveFn<R> save, LoadFn<R> load, const R& source, const R& target,
                          const std::vector<SRow<R>>& rows, int mode)
{
    // The mode must be one that writes every member for this source. A member left out because it
    // has its constructed value would have no variant to test.
    const auto variants = without_each(saved(save, source, mode, "record"));
    // A member added to the XML without a row, or a row without a member, stops the matrix here.
    // ASSERT is possible because the function returns nothing.
    ASSERT_EQ(rows.size(), variants.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE(rows[k].name);
        // Variants are looked up by name since the two orders differ. For the edition,
        // default_saving_encoding is the second row but the last variant, because it is a child
        // element.
        const std::string* document = nullptr;
        for (const auto& variant : variants)
            if (variant.first == rows[k].name)
                document = &variant.second;
        ASSERT_NE(nullptr, document);
        // The expectation starts as if everything had been read, then takes back what the missing
        // member changes. For a mandatory member this covers its own row and all later ones:
        // without match_case, row 4 of the comparison, rows 0 to 3 come from source and rows 4 to
        // 13 stay as in target. This is why the rows must be in reading order.
        R expected = source;
        if (rows[k].absent == EAbsent::reading_default)
            rows[k].copy(expected, R());
        else if (rows[k].absent == EAbsent::kept)
            rows[k].copy(expected, target);
        else
            for (std::size_t j = k; j < rows.size(); ++j)
                rows[j].copy(expected, target);
        // Each round starts from a new copy of target, so nothing read in one round can hide a
        // fault in the next. Source and target have to differ in each member; where they agree, a
        // value that was read looks the same as one that was kept.
        R record = target;
        EXPECT_EQ(rows[k].absent == EAbsent::mandatory ? 1090 : 0,
                  loaded(load, record, *document, "record"));
        EXPECT_TRUE(record == expected);
    }
    // Last, the complete document must give exactly source. The record is then offered a root of
    // another name, which must answer 1116 and leave it as it was.
    R record = target;
    EXPECT_EQ(0, loaded(load, record, saved(save, source, mode, "record"), "record"));
    EXPECT_TRUE(record == source);
    EXPECT_EQ(1116, loaded(load, record, "<other/>", "record"));
    EXPECT_TRUE(record == source);
}

// A macro because the member is a path, possibly a nested one such as line_options.match_case,
// that is pasted into the lambda. The XML name is given separately as it may differ from that
// path.
#define ROW(name, absent, member)                                                              \
    {                                                                                          \
        name, EAbsent::absent, [](auto& to, const auto& from) { to.member = from.member; }      \
    }

// With flip true each flag is the opposite of its constructed value; with flip false it keeps it.
// The numbers are all different, so two members swapped in the XML code would show: base 10 gives
// 11, 12, 13 and -14. The merge output options are left as constructed, since they do not travel
// in the XML.
SZPVindleTextComparisonOptions comparison_values(bool flip, std::int32_t base)
{
    SZPVindleTextComparisonOptions o;
    ZubLCSTextInput::SOptions& m = o.line_options;
    // Comparing a flag with flip works as an exclusive or: true and true give false, false and
    // true give true, and a false flip changes nothing.
    for (bool* flag : {&m.match_whitespaces_at_start, &m.match_whitespaces_in_middle,
                       &m.match_whitespaces_at_end, &m.blank_lines_as_empty_lines, &m.match_case,
                       &m.match_line_endings, &o.line_level, &o.word_level, &o.char_level,
                       &o.ignore_ignorable_lines})
        *flag = *flag != flip;
    o.equivalent_texts_source_side2 = base + 1;
    o.equivalent_texts_source_side3 = base + 2;
    o.security_space = base + 3;
    o.join_if_nb_less = -(base + 4);
    return o;
}

// The tag starts each text, so two records with different tags differ in all four texts. The
// patterns contain characters such as < and > that must be escaped in XML attributes.
STextDiffSideOptions side_values(const std::string& tag, std::int32_t removes, bool sub)
{
    STextDiffSideOptions o;
    o.columns_to_ignore = u8(tag + "1-3");
    o.ignore_lines_matching = u8(tag + "^#");
    o.ignore_lines_covered_by_multiline_pattern = u8(tag + "/\\*.*?\\*/");
    o.lines_filter = u8(tag + "<[a-z]+>");
    o.lines_filter_removes = removes;
    o.lines_filter_use_sub_expression = sub;
    return o;
}

// The four decorations get the kinds kind to kind + 3 and alternating colour flags, so no two
// neighbours are alike. With kind 3, the inserted text has no colour and kind 3, the deleted text
// has colour and kind 4. Two records whose kinds differ by an odd number have opposite flags
// throughout.
SZPVindleTextDocumentDisplayOptions display_values(const std::string& language, int kind)
{
    SZPVindleTextDocumentDisplayOptions o;
    o.language = u8(language);
    STextDiffDecorationsOptions* all[] = {&o.inserted_text_decorations, &o.deleted_text_decorations,
                                          &o.changed_text_decorations,
                                          &o.ignored_change_text_decorations};
    // The array above lists the decorations in the order in which they are written, so the index
    // follows the order of the XML children.
    for (int i = 0; i < 4; ++i)
    {
        all[i]->do_colour_text = (i + kind) % 2 == 0;
        all[i]->decoration_kind = static_cast<ETextDiffDecorationKind>(kind + i);
    }
    return o;
}

// Flags follow the same rule as in comparison_values: inverted when flip is true, as constructed
// otherwise. The four lengths are base to base + 3, so each can be recognised.
SZPVindleTextFilesReportsOptions reports_values(bool flip, std::int32_t base)
{
    SZPVindleTextFilesReportsOptions o;
    for (bool* flag : {&o.summary, &o.details, &o.no_syntax_colouring,
                       &o.identical_parts_as_single_column, &o.unchanged_of_interest,
                       &o.ignored_of_interest, &o.difference_of_interest, &o.conflict_of_interest,
                       &o.show_skipped_lines})
        *flag = *flag != flip;
    o.context_outside_of_interest = base;
    o.unchanged_block_max_length = base + 1;
    o.inserted_block_max_length = base + 2;
    o.changed_block_max_length = base + 3;
    return o;
}

// Builds an edition whose two encodings are never equal: the saving one is the given number plus
// one, so 1200 gives 1201. Reading one into the place of the other would show.
SZPVindleEditionOptions edition_values(EEncoding encoding, bool flip, std::uint32_t tabs)
{
    SZPVindleEditionOptions o;
    o.default_encoding = encoding;
    // Written through the object that the constructor has already made, so a new edition must hold
    // one. The load tests below rely on that too.
    o.default_saving_encoding->encoding = encoding + 1;
    o.default_saving_encoding->line_delimiter = flip ? 2 : 1;
    o.default_saving_encoding->use_signature = !flip;
    o.default_saving_encoding->allow_approximations = flip;
    o.tab_inserts_spaces = flip;
    o.tabs_into_spaces = tabs;
    return o;
}
} // namespace

TEST(ZPVDTextOptions, ConstructedValues)
{
    const SZPVindleTextComparisonOptions c;
    // The engine's line options are compared with a newly constructed set, so the record must not
    // override any of them in its own constructor.
    EXPECT_TRUE(c.line_options == ZubLCSTextInput::SOptions());
    EXPECT_EQ(1, c.equivalent_texts_source_side2);
    EXPECT_EQ(0, c.security_space);
    EXPECT_TRUE(c.line_level && c.word_level && !c.char_level && c.ignore_ignorable_lines);
    EXPECT_EQ(3, c.join_if_nb_less);
    // The engine's line options are the record's first fields.
    const SLCSTextDiffOptions& engine = c;
    // Equal addresses mean the base part lies at the very start of the record. A virtual function
    // added to the record, or another base placed before this one, could move it.
    EXPECT_EQ(static_cast<const void*>(&c), static_cast<const void*>(&engine));

    const SZPVindleTextDocumentDisplayOptions d;
    EXPECT_TRUE(d.language.is_empty());
    EXPECT_FALSE(d.changed_text_decorations.do_colour_text);
    EXPECT_EQ(decoration_background, d.changed_text_decorations.decoration_kind);
    SZPVindleTextDocumentDisplayOptions e = d;
    // This flag takes part in the comparison although it is not written to the XML. A test that
    // loads over a record with the flag set has to set it in the expected record as well.
    e.treat_changed_as_inserted_deleted = true;
    EXPECT_FALSE(e == d);

    SZPVindleTextComparisonOptions m = c;
    // The merge output options count in the comparison too, again without being stored. One
    // changed marker number is enough to make two records differ.
    m.inclusive_text_look_and_feel.conflict_markers3 = 1;
    EXPECT_FALSE(m == c);
}

TEST(ZPVDTextOptions, ComparisonWritten)
{
    // Storage mode leaves out the eight members that are at their constructed values and writes
    // the six line flags regardless, because reading demands them. Report mode writes all
    // fourteen.
    const SZPVindleTextComparisonOptions constructed;
    const std::string storage =
        saved(&SaveTextComparisonOptionsToXML, constructed, 0, "comparison");
    EXPECT_EQ("comparison match_whitespaces_at_start=yes match_whitespaces_in_middle=yes "
              "match_whitespaces_at_end=yes blank_lines_as_empty_lines=no match_case=yes "
              "match_line_endings=no",
              peer_dump(storage));
    EXPECT_EQ("6", xpath(storage, "count(//comparison/@*)"));

    // The target starts with all fourteen values different from the constructed ones. Equality
    // afterwards shows that the six were read and that the eight absent ones were reset.
    SZPVindleTextComparisonOptions back = comparison_values(true, 10);
    EXPECT_EQ(0, loaded(&LoadTextComparisonOptionsFromXML, back, storage, "comparison"));
    EXPECT_TRUE(back == constructed);

    const std::string report = saved(&SaveTextComparisonOptionsToXML, constructed, 1, "comparison");
    EXPECT_EQ("comparison match_whitespaces_at_start=yes match_whitespaces_in_middle=yes "
              "match_whitespaces_at_end=yes blank_lines_as_empty_lines=no match_case=yes "
              "match_line_endings=no ignore_ignorable_lines=yes equivalent_texts_source_side2=1 "
              "equivalent_texts_source_side3=1 security_space=0 line_level=yes word_level=yes "
              "char_level=no join_if_nb_less=3",
              peer_dump(report));
    EXPECT_EQ("14", xpath(report, "count(//comparison/@*)"));
    // Changed values are written in storage mode too.
    const std::string changed =
        saved(&SaveTextComparisonOptionsToXML, comparison_values(true, 10), 0, "comparison");
    // All eight optional members now differ from their constructed values, so the storage form
    // grows from 6 attributes to 14. The -14 below is -(10 + 4) from comparison_values.
    EXPECT_EQ("14", xpath(changed, "count(//comparison/@*)"));
    EXPECT_EQ("-14", xpath(changed, "string(//comparison/@join_if_nb_less)"));
}

TEST(ZPVDTextOptions, ComparisonRead)
{
    // Mandatory match_case: 1090, the four flags before it taken.
    SZPVindleTextComparisonOptions o = comparison_values(true, 10);
    // The target holds the inverted flags, so what was taken can be seen. The spaces at the start
    // go from false to true and the blank line flag from true to false.
    EXPECT_EQ(1090, loaded(&LoadTextComparisonOptionsFromXML, o,
                           R"(<comparison match_whitespaces_at_start="yes" )"
                           R"(match_whitespaces_in_middle="yes" match_whitespaces_at_end="yes" )"
                           R"(blank_lines_as_empty_lines="no" match_line_endings="no"/>)",
                           "comparison"));
    EXPECT_TRUE(o.line_options.match_whitespaces_at_start);
    EXPECT_TRUE(o.line_options.match_whitespaces_at_end);
    EXPECT_FALSE(o.line_options.blank_lines_as_empty_lines);
    // False is the value held before the call; the constructed value would be true. The failing
    // member is neither reset nor read.
    EXPECT_FALSE(o.line_options.match_case);
    // The document does say match_line_endings="no", but reading stopped one member earlier, so
    // the true held before remains.
    EXPECT_TRUE(o.line_options.match_line_endings);
    // The failure is reported by its code alone; no message is left in the thread's error
    // description.
    EXPECT_EQ(0, ZubError::get_thread_description().message.get_length());

    // All the line flags except match_case, which each case adds itself. The trailing space is
    // needed because the case's attributes are appended directly.
    const std::string flags = R"(match_whitespaces_at_start="no" match_whitespaces_in_middle="no" )"
                              R"(match_whitespaces_at_end="no" blank_lines_as_empty_lines="yes" )"
                              R"(match_line_endings="yes" )";
    // The boolean forms are strict: "Yes" with a capital fails like "maybe". A number must be a
    // whole one, and a malformed optional attribute is an error, not a reason to use the default.
    // A negative join_if_nb_less is accepted.
    struct
    {
        const char* attributes;
        int code;
    } const cases[] = {
        {R"(match_case="maybe")", 1090},
        {R"(match_case="Yes")", 1090},
        {R"(match_case="no" join_if_nb_less="x")", 1090},
        {R"(match_case="no" security_space="1.5")", 1090},
        {R"(match_case="no" join_if_nb_less="-7")", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        SZPVindleTextComparisonOptions r;
        EXPECT_EQ(c.code, loaded(&LoadTextComparisonOptionsFromXML, r,
                                 "<comparison " + flags + c.attributes + "/>", "comparison"));
    }

    // A reading default replaces the value held; the merge output options stay.
    SZPVindleTextComparisonOptions held;
    held.ignore_ignorable_lines = false;
    held.join_if_nb_less = 9;
    held.inclusive_text_look_and_feel.conflict_after_left = u8("<<");
    held.inclusive_text_look_and_feel.conflict_markers2 = 5;
    // Copied before the load, to compare the entire group afterwards and not just the two members
    // set above.
    const auto markers = held.inclusive_text_look_and_feel;
    EXPECT_EQ(0, loaded(&LoadTextComparisonOptionsFromXML, held,
                        "<comparison " + flags + R"(match_case="no"/>)", "comparison"));
    EXPECT_TRUE(held.ignore_ignorable_lines);
    // The 9 held before is gone: for these members absence means the constructed value, 3. Storage
    // mode can leave out defaults only because reading puts them back.
    EXPECT_EQ(3, held.join_if_nb_less);
    EXPECT_FALSE(held.line_options.match_case);
    EXPECT_TRUE(held.inclusive_text_look_and_feel == markers);
    EXPECT_EQ(5, held.inclusive_text_look_and_feel.conflict_markers2);
    // Nor are they written.
    EXPECT_EQ(std::string::npos,
              saved(&SaveTextComparisonOptionsToXML, held, 2, "c").find("<<"));
}

TEST(ZPVDTextOptions, ComparisonReadingMatrix)
{
    using R = SZPVindleTextComparisonOptions;
    // The six line flags come first and are mandatory; the eight others fall back to constructed
    // values. The order is the reading order, on which the expectation for a missing mandatory
    // member depends.
    const std::vector<SRow<R>> rows = {
        ROW("match_whitespaces_at_start", mandatory, line_options.match_whitespaces_at_start),
        ROW("match_whitespaces_in_middle", mandatory, line_options.match_whitespaces_in_middle),
        ROW("match_whitespaces_at_end", mandatory, line_options.match_whitespaces_at_end),
        ROW("blank_lines_as_empty_lines", mandatory, line_options.blank_lines_as_empty_lines),
        ROW("match_case", mandatory, line_options.match_case),
        ROW("match_line_endings", mandatory, line_options.match_line_endings),
        ROW("ignore_ignorable_lines", reading_default, ignore_ignorable_lines),
        ROW("equivalent_texts_source_side2", reading_default, equivalent_texts_source_side2),
        ROW("equivalent_texts_source_side3", reading_default, equivalent_texts_source_side3),
        ROW("security_space", reading_default, security_space),
        ROW("line_level", reading_default, line_level),
        ROW("word_level", reading_default, word_level),
        ROW("char_level", reading_default, char_level),
        ROW("join_if_nb_less", reading_default, join_if_nb_less),
    };
    // Report mode is used because the source keeps the constructed flags, which storage mode would
    // leave out. The target has them inverted, so a value that was reset can be told from one that
    // was kept.
    check_reading_matrix<R>(&SaveTextComparisonOptionsToXML, &LoadTextComparisonOptionsFromXML,
                            comparison_values(false, 20), comparison_values(true, 40), rows, 1);
}

TEST(ZPVDTextOptions, SideOptions)
{
    // Just lines_filter_removes is written for a constructed record in storage mode, even though 2
    // is its constructed value. Report mode writes all six members.
    const STextDiffSideOptions constructed;
    const std::string storage =
        saved(&SaveTextDiffSideOptionsToXML, constructed, 0, "ignorable_text");
    EXPECT_EQ("ignorable_text lines_filter_removes=2", peer_dump(storage));
    EXPECT_EQ("1", xpath(storage, "count(//ignorable_text/@*)"));
    EXPECT_EQ("6", xpath(saved(&SaveTextDiffSideOptionsToXML, constructed, 1, "ignorable_text"),
                         "count(//ignorable_text/@*)"));

    // No attribute: a constructed record, whatever was held.
    STextDiffSideOptions held = side_values("x", 0, true);
    // None of the members is mandatory, so an empty element loads and gives a constructed record.
    // All six held values are different beforehand, which makes the reset visible.
    EXPECT_EQ(0, loaded(&LoadTextDiffSideOptionsFromXML, held, "<s/>", "s"));
    EXPECT_TRUE(held == constructed);
    EXPECT_EQ(2, held.lines_filter_removes);
    EXPECT_FALSE(held.lines_filter_use_sub_expression);
    // The filter "a" is taken before the malformed number stops the reading. The 2 is what the
    // previous load left, so the failing member keeps its value.
    EXPECT_EQ(1090, loaded(&LoadTextDiffSideOptionsFromXML, held,
                           R"(<s lines_filter="a" lines_filter_removes="a"/>)", "s"));
    EXPECT_EQ("a", str(held.lines_filter));
    EXPECT_EQ(2, held.lines_filter_removes);

    // Texts travel unchanged, markup characters included.
    STextDiffSideOptions special = side_values("<&\"'>\xC3\xA9 ", 1, false);
    // The tag holds the five characters XML gives special meaning, a two-byte UTF-8 letter and a
    // space. It starts all four texts, so each attribute is tested for escaping.
    STextDiffSideOptions back;
    EXPECT_EQ(0, loaded(&LoadTextDiffSideOptionsFromXML, back,
                        saved(&SaveTextDiffSideOptionsToXML, special, 0, "s"), "s"));
    EXPECT_TRUE(back == special);

    using R = STextDiffSideOptions;
    // Every row falls back to its constructed value, so no removal may fail and the code is 0 each
    // time.
    const std::vector<SRow<R>> rows = {
        ROW("columns_to_ignore", reading_default, columns_to_ignore),
        ROW("ignore_lines_matching", reading_default, ignore_lines_matching),
        ROW("ignore_lines_covered_by_multiline_pattern", reading_default,
            ignore_lines_covered_by_multiline_pattern),
        ROW("lines_filter", reading_default, lines_filter),
        ROW("lines_filter_removes", reading_default, lines_filter_removes),
        ROW("lines_filter_use_sub_expression", reading_default, lines_filter_use_sub_expression),
    };
    check_reading_matrix<R>(&SaveTextDiffSideOptionsToXML, &LoadTextDiffSideOptionsFromXML,
                            side_values("s", 0, false), side_values("t", 1, true), rows, 1);
}

TEST(ZPVDTextOptions, Display)
{
    const SZPVindleTextDocumentDisplayOptions constructed;
    // The same text is expected in both modes: nothing is left out of the display in storage mode,
    // not even values that are as constructed.
    const char* const dump = "display language=\n"
                             "  inserted_text_decorations do_colour_text=no decoration_kind=1\n"
                             "  deleted_text_decorations do_colour_text=no decoration_kind=1\n"
                             "  changed_text_decorations do_colour_text=no decoration_kind=1\n"
                             "  ignored_change_text_decorations do_colour_text=no "
                             "decoration_kind=1";
    for (int mode : {0, 1})
    {
        const std::string xml =
            saved(&SaveTextDocumentDisplayOptionsToXML, constructed, mode, "display");
        EXPECT_EQ(dump, peer_dump(xml));
        // The empty language has to be written out because reading treats the attribute as
        // mandatory. Leaving it out would make the record's own storage form unreadable.
        EXPECT_NE(std::string::npos, xml.find("language=\"\"")) << xml;
        EXPECT_EQ("inserted_text_decorations deleted_text_decorations changed_text_decorations "
                  "ignored_change_text_decorations",
                  xpath(xml, "concat(name(/display/*[1]),\" \",name(/display/*[2]),\" \","
                             "name(/display/*[3]),\" \",name(/display/*[4]))"));
        // Starts with a language and other decorations, so the empty attribute must really clear
        // "C++" and not be taken for an absent one.
        SZPVindleTextDocumentDisplayOptions back = display_values("C++", 2);
        EXPECT_EQ(0, loaded(&LoadTextDocumentDisplayOptionsFromXML, back, xml, "display"));
        EXPECT_TRUE(back == constructed);
        EXPECT_TRUE(back.language.is_empty());
    }

    // Only "language": the decorations stay.
    SZPVindleTextDocumentDisplayOptions held = display_values("C++", 2);
    // The flag has no place in the XML, so the load must leave it alone. It is set in the expected
    // record as well because it counts in the comparison.
    held.treat_changed_as_inserted_deleted = true;
    EXPECT_EQ(0, loaded(&LoadTextDocumentDisplayOptionsFromXML, held,
                        R"(<display language="XML"/>)", "display"));
    SZPVindleTextDocumentDisplayOptions expected = display_values("XML", 2);
    expected.treat_changed_as_inserted_deleted = true;
    EXPECT_TRUE(held == expected);

    // A decoration without its kind: 1090 after do_colour_text was taken.
    held = display_values("C++", 3);
    // Shows the state before the load: with kind 3 the first decoration has no colour. The change
    // to true after the failure can then come only from the document.
    EXPECT_FALSE(held.inserted_text_decorations.do_colour_text);
    EXPECT_EQ(1090, loaded(&LoadTextDocumentDisplayOptionsFromXML, held,
                           R"(<display language="XML"><inserted_text_decorations )"
                           R"(do_colour_text="yes"/></display>)",
                           "display"));
    EXPECT_TRUE(held.inserted_text_decorations.do_colour_text);
    EXPECT_EQ(3, held.inserted_text_decorations.decoration_kind);
    // The language "XML" is in the document but was not taken, since decorations are read first.
    // An incomplete decoration therefore fails the whole display before its language is reached.
    EXPECT_EQ("C++", str(held.language));

    using R = SZPVindleTextDocumentDisplayOptions;
    // The language comes last although it is an attribute, because it is read after the four
    // children. An absent decoration keeps what the target holds and is not reset.
    const std::vector<SRow<R>> rows = {
        ROW("inserted_text_decorations", kept, inserted_text_decorations),
        ROW("deleted_text_decorations", kept, deleted_text_decorations),
        ROW("changed_text_decorations", kept, changed_text_decorations),
        ROW("ignored_change_text_decorations", kept, ignored_change_text_decorations),
        ROW("language", mandatory, language),
    };
    // Without "language" every decoration was read before the failure.
    check_reading_matrix<R>(&SaveTextDocumentDisplayOptionsToXML,
                            &LoadTextDocumentDisplayOptionsFromXML, display_values("Pascal", 0),
                            display_values("Ada", 5), rows, 1);
}

TEST(ZPVDTextOptions, Decorations)
{
    STextDiffDecorationsOptions d;
    d.do_colour_text = true;
    // A kind outside the named ones is written as its plain number and read back unchanged;
    // neither direction limits the range.
    d.decoration_kind = static_cast<ETextDiffDecorationKind>(-5);
    const std::string xml = saved(&SaveTextDiffDecorationsOptionsToXML, d, 0, "dec");
    EXPECT_EQ("dec do_colour_text=yes decoration_kind=-5", peer_dump(xml));
    STextDiffDecorationsOptions back;
    EXPECT_EQ(0, loaded(&LoadTextDiffDecorationsOptionsFromXML, back, xml, "dec"));
    EXPECT_TRUE(back == d);
    // Without do_colour_text nothing is taken, not even the kind 2 that is present.
    EXPECT_EQ(1090, loaded(&LoadTextDiffDecorationsOptionsFromXML, back,
                           R"(<dec decoration_kind="2"/>)", "dec"));
    // Here the flag is read first, so it becomes false, and then "two" fails as a number. That is
    // why the flag below has changed while the kind is still -5.
    EXPECT_EQ(1090, loaded(&LoadTextDiffDecorationsOptionsFromXML, back,
                           R"(<dec do_colour_text="no" decoration_kind="two"/>)", "dec"));
    EXPECT_FALSE(back.do_colour_text);
    EXPECT_EQ(-5, back.decoration_kind);
}

TEST(ZPVDTextOptions, Reports)
{
    // Two of the thirteen members are left out in storage mode: no_syntax_colouring and
    // identical_parts_as_single_column. They are also the two that reading can do without; the
    // other eleven are mandatory and written in either mode.
    const SZPVindleTextFilesReportsOptions constructed;
    const std::string storage = saved(&SaveTextFilesReportsOptionsToXML, constructed, 0, "reports");
    EXPECT_EQ("reports summary=yes details=yes unchanged_of_interest=no ignored_of_interest=no "
              "difference_of_interest=yes conflict_of_interest=yes context_outside_of_interest=3 "
              "unchanged_block_max_length=5 inserted_block_max_length=50 "
              "changed_block_max_length=50 show_skipped_lines=yes",
              peer_dump(storage));
    EXPECT_EQ("11", xpath(storage, "count(//reports/@*)"));
    EXPECT_EQ("13", xpath(saved(&SaveTextFilesReportsOptionsToXML, constructed, 1, "reports"),
                          "count(//reports/@*)"));
    // All thirteen values differ from the constructed ones before the load, so the two omitted
    // flags must be reset for the comparison to hold.
    SZPVindleTextFilesReportsOptions back = reports_values(true, 70);
    EXPECT_EQ(0, loaded(&LoadTextFilesReportsOptionsFromXML, back, storage, "reports"));
    EXPECT_TRUE(back == constructed);

    using R = SZPVindleTextFilesReportsOptions;
    // The two optional flags stand between mandatory ones, in reading order. With
    // unchanged_of_interest missing, both have already been read and must hold the source's
    // values.
    const std::vector<SRow<R>> rows = {
        ROW("summary", mandatory, summary),
        ROW("details", mandatory, details),
        ROW("no_syntax_colouring", reading_default, no_syntax_colouring),
        ROW("identical_parts_as_single_column", reading_default, identical_parts_as_single_column),
        ROW("unchanged_of_interest", mandatory, unchanged_of_interest),
        ROW("ignored_of_interest", mandatory, ignored_of_interest),
        ROW("difference_of_interest", mandatory, difference_of_interest),
        ROW("conflict_of_interest", mandatory, conflict_of_interest),
        ROW("context_outside_of_interest", mandatory, context_outside_of_interest),
        ROW("unchanged_block_max_length", mandatory, unchanged_block_max_length),
        ROW("inserted_block_max_length", mandatory, inserted_block_max_length),
        ROW("changed_block_max_length", mandatory, changed_block_max_length),
        ROW("show_skipped_lines", mandatory, show_skipped_lines),
    };
    // Without "summary" nothing changes; without "show_skipped_lines" the twelve others were
    // read: both are rows of the matrix.
    check_reading_matrix<R>(&SaveTextFilesReportsOptionsToXML, &LoadTextFilesReportsOptionsFromXML,
                            reports_values(false, 7), reports_values(true, 90), rows, 1);
}

TEST(ZPVDTextOptions, DecorationKindList)
{
    CZUBList<ETextDiffDecorationKind> kinds;
    kinds.AddTail(decoration_strikethrough);
    // A number without a named kind must travel as well as a named one.
    kinds.AddTail(static_cast<ETextDiffDecorationKind>(-1));
    for (int mode : {0, 1})
    {
        XmlSerializer xml;
        ASSERT_EQ(0, SaveToXMLObject(xml, nullptr, u8("kinds"), kinds, mode, u8("kind")));
        EXPECT_EQ("kinds\n  kind \"3\"\n  kind \"-1\"", peer_dump(str(xml.GetXML())));
        CZUBList<ETextDiffDecorationKind> back;
        // The list is not empty before the load. A count of 2 afterwards shows that loading
        // replaces the content instead of adding to it.
        back.AddTail(decoration_underline);
        ASSERT_EQ(0, LoadFromXMLObject(xml, nullptr, u8("kinds"), back, u8("kind")));
        ASSERT_EQ(2, back.Count());
        EXPECT_EQ(3, *back.Begin());
        EXPECT_EQ(-1, *back.Last());
    }

    // An empty list writes no element at all. A root is created first so that there is a document
    // to look at, and its dump shows no child.
    XmlSerializer empty;
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, empty.CreateElement(nullptr, u8("root"), root));
    ASSERT_EQ(0, SaveToXMLObject(empty, root, u8("kinds"), CZUBList<ETextDiffDecorationKind>(), 0,
                                 u8("kind")));
    EXPECT_EQ("root", peer_dump(str(empty.GetXML())));

    CZUBList<ETextDiffDecorationKind> list;
    // The counterpart of writing nothing: an absent list element loads with code 0 and empties the
    // list, so an empty list survives the round trip.
    list.AddTail(decoration_none);
    EXPECT_EQ(0, LoadFromXMLObject(empty, root, u8("kinds"), list, u8("kind")));
    EXPECT_TRUE(list.is_empty());

    XmlSerializer bad;
    ASSERT_EQ(0, bad.Parse(u8("<kinds><kind>2</kind><other>x</other><kind>x</kind>"
                              "<kind>1</kind></kinds>")));
    // Items read before the failure stay in the list: the 2 is there, while the 1 after the
    // malformed kind is not. A caller must not take the content for complete when the code is not
    // 0.
    EXPECT_EQ(1090, LoadFromXMLObject(bad, nullptr, u8("kinds"), list, u8("kind")));
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ(2, *list.Begin());
    XmlSerializer blank;
    ASSERT_EQ(0, blank.Parse(u8("<kinds><kind/></kinds>")));
    // A kind without text is a failure, not a zero. The 2 left from the call before is gone, so
    // the list is emptied before the first item is read.
    EXPECT_EQ(1090, LoadFromXMLObject(blank, nullptr, u8("kinds"), list, u8("kind")));
    EXPECT_TRUE(list.is_empty());
}

TEST(ZPVDTextOptions, Edition)
{
    // The constructed tab_inserts_spaces is left out in storage mode, leaving two attributes on
    // the edition. The saving encoding is a child element with all four of its attributes written.
    const SZPVindleEditionOptions constructed;
    const std::string storage = saved(&SaveEditionOptionsToXML, constructed, 0, "edition");
    EXPECT_EQ("edition default_encoding=65535 tabs_into_spaces=4\n"
              "  default_saving_encoding encoding=65535 line_delimiter=100 use_signature=yes "
              "allow_approximations=no",
              peer_dump(storage));
    EXPECT_EQ("2", xpath(storage, "count(/edition/@*)"));
    EXPECT_EQ("0", xpath(storage, "count(//@tab_inserts_spaces)"));
    EXPECT_EQ("4", xpath(storage, "count(/edition/default_saving_encoding/@*)"));
    SZPVindleEditionOptions back = edition_values(1200, true, 8);
    // The address is kept to check below that loading fills the existing encoding object and does
    // not put a new one in its place. Code that holds a pointer to it sees the loaded values.
    SEncodingProperties* held = back.default_saving_encoding.pointer();
    EXPECT_EQ(0, loaded(&LoadEditionOptionsFromXML, back, storage, "edition"));
    EXPECT_TRUE(back == constructed);
    EXPECT_EQ(held, back.default_saving_encoding.pointer());

    // Report mode: readable encodings that do not read back.
    const std::string report =
        saved(&SaveEditionOptionsToXML, edition_values(65001, true, 2), 1, "e");
    // Report mode writes encodings as names for people. Reading expects a number, so the same
    // record is refused with 1090; a report is not a storage format.
    EXPECT_NE(std::string::npos, report.find("default_encoding=\"UTF-8 (")) << report;
    EXPECT_NE(std::string::npos, report.find("tab_inserts_spaces=\"yes\"")) << report;
    EXPECT_EQ(1090, loaded(&LoadEditionOptionsFromXML, back, report, "e"));

    // Without tabs_into_spaces: 1090 after the rest was read.
    SZPVindleEditionOptions target = edition_values(1200, true, 8);
    // The target starts with encoding 1200, tabs inserted as spaces and a tab width of 8, all
    // different from what the document gives or implies.
    EXPECT_EQ(1090, loaded(&LoadEditionOptionsFromXML, target,
                           R"(<e default_encoding="65001"><default_saving_encoding )"
                           R"(encoding="1252" line_delimiter="0" use_signature="no" )"
                           R"(allow_approximations="no"/></e>)",
                           "e"));
    EXPECT_EQ(65001u, target.default_encoding);
    EXPECT_EQ(1252u, target.default_saving_encoding->encoding);
    // It was true and is absent from the document, so it was reset to its constructed value before
    // the failure. The missing tabs_into_spaces is read last and keeps its 8.
    EXPECT_FALSE(target.tab_inserts_spaces);
    EXPECT_EQ(8u, target.tabs_into_spaces);
    // The width is an unsigned 32-bit number. 4294967296 is one more than it can hold and must
    // fail, not wrap round to 0; -1 must not turn into a large number, nor an empty text into 0.
    for (const char* tabs : {"-1", "x", "4294967296", ""})
    {
        SCOPED_TRACE(tabs);
        EXPECT_EQ(1090, loaded(&LoadEditionOptionsFromXML, target,
                               std::string(R"(<e default_encoding="1" tabs_into_spaces=")") + tabs +
                                   R"("/>)",
                               "e"));
        EXPECT_EQ(8u, target.tabs_into_spaces);
    }
    // An encoding read as a negative number is written back in the form that reads.
    SZPVindleEditionOptions negative;
    // The records are compared, not the texts, so the written form may differ from "-5" as long as
    // it reads back to the same value.
    EXPECT_EQ(0, loaded(&LoadEditionOptionsFromXML, negative,
                        R"(<e default_encoding="-5" tabs_into_spaces="2"/>)", "e"));
    SZPVindleEditionOptions negative_back;
    EXPECT_EQ(0, loaded(&LoadEditionOptionsFromXML, negative_back,
                        saved(&SaveEditionOptionsToXML, negative, 0, "e"), "e"));
    EXPECT_TRUE(negative_back == negative);
    // A saving-encoding child missing an attribute fails the edition.
    EXPECT_EQ(1090, loaded(&LoadEditionOptionsFromXML, target,
                           R"(<e default_encoding="1" tabs_into_spaces="3">)"
                           R"(<default_saving_encoding )"
                           R"(encoding="1252" use_signature="no" allow_approximations="no"/></e>)",
                           "e"));

    using R = SZPVindleEditionOptions;
    // The saving encoding has its own copy function, which copies the properties and leaves the
    // pointers alone; ROW would assign the pointer member itself. Mode 2 is needed: mode 0 leaves
    // out tab_inserts_spaces, and mode 1 writes encoding names that cannot be read.
    const std::vector<SRow<R>> rows = {
        ROW("default_encoding", mandatory, default_encoding),
        {"default_saving_encoding", EAbsent::kept,
         [](R& to, const R& from) { *to.default_saving_encoding = *from.default_saving_encoding; }},
        ROW("tab_inserts_spaces", reading_default, tab_inserts_spaces),
        ROW("tabs_into_spaces", mandatory, tabs_into_spaces),
    };
    // Mode 2: every member, encodings as numbers.
    check_reading_matrix<R>(&SaveEditionOptionsToXML, &LoadEditionOptionsFromXML,
                            edition_values(65001, false, 3), edition_values(1200, true, 8), rows,
                            2);
}

TEST(ZPVDTextOptions, FileType)
{
    ZPVDTextFileTypeOptions options;
    options.edition = edition_values(65001, false, 2);
    options.ignorable_text = side_values("i", 1, false);
    // Only the loading list gets a filter from the test, so reading it into the saving list
    // instead would make the comparison below fail.
    options.filters.loading.set_member(u8("0"), named_filter("pretty"));
    const std::string xml = saved(&SaveTextFileTypeOptionsToXML, options, 0, "texts");
    EXPECT_EQ("edition filters ignorable_text",
              xpath(xml, "concat(name(/texts/*[1]),\" \",name(/texts/*[2]),\" \","
                         "name(/texts/*[3]))"));
    EXPECT_EQ("loading saving", xpath(xml, "concat(name(/texts/filters/*[1]),\" \","
                                           "name(/texts/filters/*[2]))"));
    ZPVDTextFileTypeOptions back;
    EXPECT_EQ(0, loaded(&LoadTextFileTypeOptionsFromXML, back, xml, "texts"));
    EXPECT_TRUE(back == options);

    // Only "edition": the filters and ignorable text stay.
    ZPVDTextFileTypeOptions held = options;
    // The edition alone is reset before the load. The comparison with options then needs the
    // edition to come from the document and the filters and ignorable text to stay as they were.
    held.edition = SZPVindleEditionOptions();
    EXPECT_EQ(0, loaded(&LoadTextFileTypeOptionsFromXML, held,
                        "<texts>" + saved(&SaveEditionOptionsToXML, options.edition, 0, "edition") +
                            "</texts>",
                        "texts"));
    EXPECT_TRUE(held == options);

    // Without "edition": 1090 and nothing read.
    ZPVDTextFileTypeOptions untouched;
    // A new object's built-in filters carry new GUIDs: compare with its own copy.
    const ZPVDTextFileTypeOptions fresh = untouched;
    // The ignorable text in the document is complete and different from the target's, so taking
    // any of it would show. The mandatory edition is read first, and its absence ends the reading
    // before the rest.
    EXPECT_EQ(1090, loaded(&LoadTextFileTypeOptionsFromXML, untouched,
                           "<texts>" +
                               saved(&SaveTextDiffSideOptionsToXML, options.ignorable_text, 0,
                                     "ignorable_text") +
                               "</texts>",
                           "texts"));
    EXPECT_TRUE(untouched == fresh);
    EXPECT_EQ(1116, loaded(&LoadTextFileTypeOptionsFromXML, untouched, "<other/>", "texts"));

    // Written onto the caller's element for an empty name.
    XmlSerializer onto;
    // With an empty name no element is added: the three children are placed directly under item,
    // and reading with the same element and an empty name finds them there.
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, onto.CreateElement(nullptr, u8("item"), root));
    ASSERT_EQ(0, SaveTextFileTypeOptionsToXML(onto, root, ZubDescStr(), options, 0));
    EXPECT_EQ("3", xpath(str(onto.GetXML()), "count(/item/*)"));
    ZPVDTextFileTypeOptions from_item;
    EXPECT_EQ(0, LoadTextFileTypeOptionsFromXML(onto, root, ZubDescStr(), from_item));
    EXPECT_TRUE(from_item == options);
}

TEST(ZPVDTextOptions, FileTypeReadingMatrix)
{
    // Source and target have their named filter in different lists, one in saving and the other in
    // loading, so the filters differ as a whole and a kept group can be told from one that was
    // read.
    ZPVDTextFileTypeOptions source;
    source.edition = edition_values(65001, false, 3);
    source.ignorable_text = side_values("s", 0, true);
    source.filters.saving.set_member(u8("0"), named_filter("compact"));
    ZPVDTextFileTypeOptions target;
    target.edition = edition_values(1200, true, 8);
    target.ignorable_text = side_values("t", 1, false);
    target.filters.loading.set_member(u8("0"), named_filter("pretty"));
    using R = ZPVDTextFileTypeOptions;
    const std::vector<SRow<R>> rows = {
        ROW("edition", mandatory, edition),
        ROW("filters", kept, filters),
        ROW("ignorable_text", kept, ignorable_text),
    };
    // Mode 2 again, because the edition inside holds encodings that have to be written as numbers
    // to be read back.
    check_reading_matrix<R>(&SaveTextFileTypeOptionsToXML, &LoadTextFileTypeOptionsFromXML,
                            source, target, rows, 2);
}

TEST(ZPVDTextOptions, ListForms)
{
    CZUBList<STextDiffSideOptions> sides;
    // The first item differs from the constructed record in all six members and the second in
    // none. In storage mode they write 6 attributes and 1: each item leaves out its own defaults.
    sides.AddTail(side_values("a", 0, true));
    sides.AddTail(STextDiffSideOptions());
    XmlSerializer xml;
    ASSERT_EQ(0, SaveToXMLObject(xml, nullptr, u8("sides"), sides, 0, u8("side")));
    const std::string text = str(xml.GetXML());
    EXPECT_EQ("2", xpath(text, "count(/sides/side)"));
    EXPECT_EQ("6", xpath(text, "count(/sides/side[1]/@*)"));
    EXPECT_EQ("1", xpath(text, "count(/sides/side[2]/@*)"));
    CZUBList<STextDiffSideOptions> back;
    // An item already in the list must be gone after the load; otherwise the count would be 3.
    back.AddTail(side_values("z", 1, false));
    // Reads straight from the serializer that was written, without turning the document into text
    // and parsing it again.
    ASSERT_EQ(0, LoadFromXMLObject(xml, nullptr, u8("sides"), back, u8("side")));
    ASSERT_EQ(2, back.Count());
    EXPECT_TRUE(*back.Begin() == *sides.Begin());
    EXPECT_TRUE(*back.Last() == *sides.Last());

    // The other records go through the same template.
    CZUBList<SZPVindleTextComparisonOptions> comparisons;
    // Compared by value after the round trip, so this covers the item element as well as each
    // attribute of the record.
    comparisons.AddTail(comparison_values(true, 1));
    XmlSerializer c;
    ASSERT_EQ(0, SaveToXMLObject(c, nullptr, u8("l"), comparisons, 0, u8("i")));
    CZUBList<SZPVindleTextComparisonOptions> comparisons_back;
    ASSERT_EQ(0, LoadFromXMLObject(c, nullptr, u8("l"), comparisons_back, u8("i")));
    ASSERT_EQ(1, comparisons_back.Count());
    EXPECT_TRUE(*comparisons_back.Begin() == *comparisons.Begin());

    CZUBList<SZPVindleEditionOptions> editions;
    // This record has a child element of its own, so the list must also carry nested content, not
    // just attributes.
    editions.AddTail(edition_values(1252, true, 1));
    XmlSerializer e;
    ASSERT_EQ(0, SaveToXMLObject(e, nullptr, u8("l"), editions, 0, u8("i")));
    CZUBList<SZPVindleEditionOptions> editions_back;
    ASSERT_EQ(0, LoadFromXMLObject(e, nullptr, u8("l"), editions_back, u8("i")));
    ASSERT_EQ(1, editions_back.Count());
    EXPECT_TRUE(*editions_back.Begin() == *editions.Begin());

    // An item missing a mandatory member fails the list.
    XmlSerializer bad;
    // The single item has summary but not details, the next mandatory member. The item's 1090 is
    // passed on as the result of the whole list.
    ASSERT_EQ(0, bad.Parse(u8(R"(<l><i summary="yes"/></l>)")));
    CZUBList<SZPVindleTextFilesReportsOptions> reports;
    EXPECT_EQ(1090, LoadFromXMLObject(bad, nullptr, u8("l"), reports, u8("i")));
}
