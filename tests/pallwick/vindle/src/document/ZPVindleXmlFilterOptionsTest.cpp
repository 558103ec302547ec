// The XML reformatting filter: when it applies, its names and stored form, the remembered
// untouched tags, and its output checked by xmllint.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// The verdict here depends on the bytes of the stream, as the source has no URL and the hints are
// empty. The stream is attached to the caller's string, which outlives it, and the size is passed
// so that embedded zero bytes count.
bool applies(ZPVindleXmlFilterOptions& options, const std::string& content)
{
    ZubByteStream stream;
    stream.attach_memory(content.data(), content.size());
    SSourceDescription source;
    SFiltersSideEffectsByRole effects;
    return options.should_apply(nullptr, source, &stream, ZubMime::SHints(), {}, E3WayLeft, effects);
}

// Runs a filter made from `options` over `text`; `effects` receives its side effect (role 0).
std::string run_filter(ZPVindleXmlFilterOptions& options, const std::string& text,
                       SFiltersSideEffectsByRole& effects, const char** tag_list = nullptr)
{
    // The effects are handed over at creation because a compacting filter builds its tag list from
    // what earlier runs remembered. Effects added later do not reach this filter.
    ZubSmartPtr<ZPVindleFilter> filter = options.create_filter(E3WayLeft, effects);
    ZPVindleTextFilter* text_filter = fnAsTextFilter(filter.pointer());
    EXPECT_NE(nullptr, text_filter);
    // Static so that the pointer given out through tag_list stays valid after the return. The next
    // run overwrites it, so callers must use or copy the text before running another filter.
    static std::string list;
    list = str(static_cast<ZPVindleXmlFilter*>(text_filter)->get_tag_list());
    if (tag_list)
        *tag_list = list.c_str();
    const std::string out = str(ZubTextFilter::filter_whole_text(*text_filter->get_text_filter(), u8(text)));
    // Asked for after the text has gone through, since the untouched tags are known only then. A
    // null result means nothing was remembered, and the list stays as it was. Results pile up in
    // role 0 when the same effects are used for several runs.
    if (ZubSmartPtr<ZPVindleFilterSideEffects> effect = filter->get_side_effects())
        effects.roles[0].list.AddTail(effect);
    return out;
}

// Options live on the heap: the filters count references to them.
ZPVindleXmlFilterOptions& held(ZPVindleXmlFilterOptions* options)
{
    // The static vector keeps a reference to each object until the program ends. The returned
    // reference points to the heap object, not into the vector, so it survives the vector's
    // growth.
    static std::vector<ZubSmartPtr<ZPVindleXmlFilterOptions>> holders;
    holders.emplace_back(options);
    return *options;
}

std::string remembered(SFiltersSideEffectsByRole& effects)
{
    return str(ZPVindleXmlFilterOptions::remembered_tags(effects));
}
} // namespace

TEST(ZPVindleXmlFilterOptions, WhenItApplies)
{
    // The lengths are given because construction from a plain literal would stop at the first zero
    // byte. The declaration takes 21 bytes, the zero one and <a/> four, which makes 26; the UTF-16
    // text is a two-byte mark and five two-byte characters, 12 in all.
    const std::string binary("<?xml version=\"1.0\"?>\0<a/>", 26);
    const std::string utf16("\xFF\xFE<\0?\0x\0m\0l\0", 12);
    struct Case
    {
        const std::string content;
        // The expected answers for activation 0, 1 and 2: off, on for text of whatever kind, and
        // on when an XML declaration is found. For 2, leading white space and upper case are
        // accepted, but markup without a declaration is not. A zero byte in plain single-byte text
        // rules the filter out even at 1, while UTF-16 with its mark still counts as text.
        bool at_0, at_1, at_2;
    } cases[] = {
        {" \r\n\t<?XML version=\"1.0\"?><a/>", false, true, true},
        {"<?xml version=\"1.0\"?><a/>", false, true, true},
        {"<html><body/></html>", false, true, false},
        {"#!/bin/sh\n", false, true, false},
        {"plain text", false, true, false},
        {"", false, true, false},
        {binary, false, false, false},
        {utf16, false, true, true},
    };
    for (const Case& c : cases)
    {
        ZPVindleXmlFilterOptions options;
        const bool expected[3] = {c.at_0, c.at_1, c.at_2};
        for (int active = 0; active < 3; ++active)
        {
            options.set_active(active);
            EXPECT_EQ(expected[active], applies(options, c.content)) << c.content << " " << active;
        }
    }
    ZPVindleXmlFilterOptions options;
    SSourceDescription source;
    SFiltersSideEffectsByRole effects;
    // Without a stream there is nothing to look for a declaration in, so the default activation
    // declines.
    EXPECT_FALSE(options.should_apply(nullptr, source, nullptr, ZubMime::SHints(), {}, E3WayLeft, effects));
}

TEST(ZPVindleXmlFilterOptions, NamesAndStoredForm)
{
    // The name follows from the filter type: 0 gives pretty-print-xml and 1 gives compact-xml.
    EXPECT_EQ("pretty-print-xml", str(ZPVindleXmlFilterOptions(0, u8(""), false, false, true).get_name()));
    EXPECT_EQ("compact-xml", str(ZPVindleXmlFilterOptions(1, u8(""), false, false, true).get_name()));
    // Construction accepts a type outside 0 and 1; the error comes only when the name is asked
    // for.
    ZPVindleXmlFilterOptions bad(2, u8(""), false, false, true);
    try
    {
        (void)bad.get_name();
        // Reached only if get_name returned, so a missing exception fails the test instead of
        // passing unnoticed.
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("Bad filter type for XML filter options", str(ZubError::get_thread_description().message));
    }
    ZPVindleXmlFilterOptions fresh;
    EXPECT_EQ(2, fresh.get_active());
    EXPECT_EQ(0, fresh.get_filter_type());
    EXPECT_TRUE(fresh.get_remember_untouched_tags());

    // Activation 0, type 1 and remember_untouched_tags off differ from the defaults checked above,
    // so a key lost in saving or loading would show up in the comparison of `back` with `compact`.
    ZPVindleXmlFilterOptions compact(1, u8("pre,code"), true, true, false);
    compact.set_active(0);
    XmlSerializer xml;
    ASSERT_EQ(0, compact.save_to_xml(xml, u8("f"), nullptr, 0));
    EXPECT_EQ("f active=0 filter_type=1 tags_not_to_reformat=pre,code reformat_all_tags=yes "
              "do_not_indent=yes remember_untouched_tags=no",
              peer_dump(str(xml.GetXML())));
    ZPVindleXmlFilterOptions back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8("f"), nullptr));
    EXPECT_TRUE(back == compact);
    // No name is among the stored keys; the loaded object derives it from filter_type 1.
    EXPECT_EQ("compact-xml", str(back.get_stored_name()));

    // Every key is required; the keys after a missing one keep their values.
    ZPVindleXmlFilterOptions partial;
    XmlSerializer doc;
    // The gap is tags_not_to_reformat, which is read between filter_type and reformat_all_tags. So
    // the type becomes 1, but the "yes" after the gap is not taken.
    ASSERT_EQ(0, doc.Parse(u8(R"(<f active="1" filter_type="1" reformat_all_tags="yes"/>)")));
    EXPECT_EQ(1116, partial.load_from_xml(doc, u8("f"), nullptr));
    EXPECT_EQ(1, partial.get_filter_type());
    EXPECT_FALSE(partial.get_reformat_all_tags());
    // The stored name still belongs to type 0 although filter_type is already 1: a load that
    // breaks off does not get as far as renewing the name.
    EXPECT_EQ("pretty-print-xml", str(partial.get_stored_name()));
    XmlSerializer malformed;
    // A value that cannot be read gives 1090, not the 1116 of an absent key. The missing "active"
    // does not end the load before filter_type is looked at.
    ASSERT_EQ(0, malformed.Parse(u8(R"(<f filter_type="x"/>)")));
    EXPECT_EQ(1090, partial.load_from_xml(malformed, u8("f"), nullptr));

    ZPVindleXmlFilterOptions copy;
    copy = static_cast<const IZPConfigurationObject&>(compact);
    EXPECT_TRUE(copy == compact);
    // The compared object has the default activation 2 while the copy has 0, so part 1 covers the
    // filter's settings and leaves the activation out.
    EXPECT_TRUE(copy.is_subpart_equal(ZPVindleXmlFilterOptions(1, u8("pre,code"), true, true, false), 1));
}

TEST(ZPVindleXmlFilterOptions, RememberedTags)
{
    SFiltersSideEffectsByRole effects;
    auto& pretty = held(new ZPVindleXmlFilterOptions);
    // No tag left untouched: no side effect.
    const std::string flat = run_filter(pretty, "<a><b>x</b></a>", effects);
    EXPECT_EQ(0, effects.roles[0].list.Count()) << flat;
    // Text with white space around it keeps its element untouched, and is remembered.
    run_filter(pretty, "<a><pre>  keep\n  this </pre><b>x</b></a>", effects);
    ASSERT_EQ(1, effects.roles[0].list.Count());
    EXPECT_EQ("pre", remembered(effects));
    // Role 2 gets an empty list on purpose: joining must skip it, giving "pre,code" and not
    // "pre,,code". Role 3 shows that tags are gathered across roles, in role order.
    effects.roles[2].list.AddTail(ZubSmartPtr<ZPVindleFilterSideEffects>(new ZPVindleXmlFilterSideEffects(u8(""))));
    effects.roles[3].list.AddTail(ZubSmartPtr<ZPVindleFilterSideEffects>(new ZPVindleXmlFilterSideEffects(u8("code"))));
    EXPECT_EQ("pre,code", remembered(effects));

    const char* list = nullptr;
    auto& compact = held(new ZPVindleXmlFilterOptions(1, u8(""), false, false, true));
    run_filter(compact, "<a/>", effects, &list);
    // The remembered tags are appended to the filter's own list with a comma, even when that list
    // is empty, hence the leading comma.
    EXPECT_EQ(",pre,code", std::string(list));
    auto& configured = held(new ZPVindleXmlFilterOptions(1, u8("t"), false, false, true));
    run_filter(configured, "<a/>", effects, &list);
    EXPECT_EQ("t,pre,code", std::string(list));
    auto& forgetful = held(new ZPVindleXmlFilterOptions(1, u8("t"), false, false, false));
    run_filter(forgetful, "<a/>", effects, &list);
    // With remember_untouched_tags off, the filter gets its own list alone, although the effects
    // still hold pre and code.
    EXPECT_EQ("t", std::string(list));
    run_filter(pretty, "<a/>", effects, &list);
    // A pretty-printing filter adds to the remembered tags but does not take them over, even with
    // remember_untouched_tags on. Otherwise one load would change how the next one is formatted.
    EXPECT_EQ("", std::string(list));

    // The dialog sees the remembered tags; OK stores, cancel changes nothing.
    ZPVindleXmlFilterOptions::SDialogValues seen;
    bool confirm = true;
    ZPVindleXmlFilterOptions::set_dialog(
        [&](wxWindow*, ZPVindleXmlFilterOptions::SDialogValues& values)
        {
            // Copied before the edits below, so `seen` shows what the dialog was given and not
            // what it returned.
            seen = values;
            values.tags_not_to_reformat = u8("new");
            values.do_not_indent = true;
            // Captured by reference, so the assignment further down turns the same dialog from OK
            // to cancel.
            return confirm;
        });
    EXPECT_EQ(0, compact.show_options_box(nullptr, nullptr, effects));
    EXPECT_EQ("pre,code", str(seen.remembered_tags));
    EXPECT_EQ(1, seen.filter_type);
    EXPECT_EQ("new", str(compact.get_tags_not_to_reformat()));
    EXPECT_TRUE(compact.get_do_not_indent());
    confirm = false;
    // The dialog has changed the values by the time it returns false, yet "t" remains: it edits a
    // separate set of values, which is stored only on OK. Cancelling is reported as 1004.
    EXPECT_EQ(1004, configured.show_options_box(nullptr, nullptr, effects));
    EXPECT_EQ("t", str(configured.get_tags_not_to_reformat()));
    // The dialog is static and its lambda refers to locals of this test, so it has to be removed
    // before they go out of scope. With no dialog set, the call answers 1091.
    ZPVindleXmlFilterOptions::set_dialog(nullptr);
    EXPECT_EQ(1091, configured.show_options_box(nullptr, nullptr, effects));
}

TEST(ZPVindleXmlFilterOptions, OutputAgainstXmllint)
{
    // The sample puts elements side by side without white space and includes attributes, an empty
    // element, a comment and a non-ASCII letter, so that both filters have layout to add or remove
    // around each of them.
    const std::string input =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog><book id=\"b1\"><title>Éire</title>"
        "<price currency=\"EUR\">10</price></book><book id=\"b2\"><title>Two</title><empty/>"
        "</book><!-- note --></catalog>\n";
    TempDir dir;
    write_file(dir.file("in.xml"), input);
    SFiltersSideEffectsByRole effects;
    auto& pretty = held(new ZPVindleXmlFilterOptions);
    const std::string printed = run_filter(pretty, input, effects);
    EXPECT_NE(std::string::npos, printed.find("\r\n\t<book")) << printed;
    write_file(dir.file("pretty.xml"), printed);
    auto& compact = held(new ZPVindleXmlFilterOptions(1, u8(""), false, false, true));
    // Takes the pretty-printed text, not the input, so the second filter has to remove the layout
    // which the first one added.
    const std::string compacted = run_filter(compact, printed, effects);
    write_file(dir.file("compact.xml"), compacted);
    run("xmllint --noout " + shell_quoted(dir.file("pretty.xml")));
    run("xmllint --noout " + shell_quoted(dir.file("compact.xml")));
    // Canonical form evens out spellings such as <empty/> against <empty></empty>, and --noblanks
    // drops nodes that are only white space. What is left to differ is content, which neither
    // filter may change.
    const std::string canonical = run("xmllint --noblanks --c14n " + shell_quoted(dir.file("in.xml")));
    EXPECT_EQ(canonical, run("xmllint --noblanks --c14n " + shell_quoted(dir.file("pretty.xml"))));
    EXPECT_EQ(canonical, run("xmllint --noblanks --c14n " + shell_quoted(dir.file("compact.xml"))));
}

TEST(ZPVindleXmlFilterOptions, FilterChainOfOneRole)
{
    SZPVindleFilters filters;
    // Sets up the XML filters in the collection, so that the loading pass below has one that
    // reacts to the declaration.
    filters.ensure_xml_filters();
    const std::string input = "<?xml version=\"1.0\"?><doc><pre>  keep  me </pre><p>x</p></doc>";
    SSourceDescription source;
    SFiltersSideEffectsByRole effects;
    ZubDescStr text = u8(input);
    // The text is passed in and replaced in place. The flag true marks a loading pass, whose side
    // effects are kept for the role.
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, filters.loading, true, source, ZubMime::SHints(), {},
                                    E3WayRight, effects, text));
    const std::string printed = str(text);
    EXPECT_NE(input, printed);
    EXPECT_NE(std::string::npos, printed.find("<pre>  keep  me </pre>")) << printed;
    // E3WayRight corresponds to index 1. loading_count tells how many entries in the role's list
    // came from loading, which lets a later pass know which ones to drop.
    EXPECT_EQ(1, effects.roles[1].loading_count);
    EXPECT_EQ("pre", remembered(effects));

    // The saving pass compacts, leaving the remembered element as it is; a saving filter's
    // side effects do not outlive the pass.
    filters.saving.set_member(u8("1"), new ZPVindleXmlFilterOptions(0, u8(""), false, false, true));
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, filters.saving, false, source, ZubMime::SHints(), {},
                                    E3WayRight, effects, text));
    // Still the one entry from loading: whatever the saving filter reported has been taken off
    // again.
    EXPECT_EQ(1, effects.roles[1].list.Count());
    EXPECT_NE(std::string::npos, str(text).find("<pre>  keep  me </pre>"));

    // The next load replaces the loading side effects; a plain text is left alone.
    text = u8("just text");
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, filters.loading, true, source, ZubMime::SHints(), {},
                                    E3WayRight, effects, text));
    EXPECT_EQ("just text", str(text));
    // No filter changes this text, yet the earlier entry is gone. The old loading effects are
    // dropped even when the new load yields none, so tags of a former document do not linger.
    EXPECT_EQ(0, effects.roles[1].list.Count());
    EXPECT_EQ(0, effects.roles[1].loading_count);

    // Roles outside the four keep nothing.
    text = u8(input);
    ASSERT_EQ(0, fnApplyTextFilters(nullptr, filters.loading, true, source, ZubMime::SHints(), {},
                                    E3WayUndefined, effects, text));
    // The undefined role only means that the effects are not stored; the filter itself still runs
    // and changes the text.
    EXPECT_NE(input, str(text));
}

TEST(ZPVindleXmlFilterOptions, ScriptMembers)
{
    vindle_test::ConfigScriptHost host;
    // The smart pointer keeps the object alive while the script works on it through the raw
    // pointer, and lets the test read the same object afterwards.
    ZubSmartPtr<ZPVindleXmlFilterOptions> filter(new ZPVindleXmlFilterOptions(1, u8("pre"), false, false, true));
    host.set("f", filter.pointer());
    // The activation appears in scripts as a three-valued property: 1 is true, 0 is false and 2 is
    // undefined, which is why an object with the default activation prints undefined first.
    EXPECT_EQ("undefined\ncompact-xml\npre\nfalse\ntrue\n",
              host.lines("out(f.active); out(f.name); out(f.tags_not_to_reformat);\n"
                         "out(f.do_not_indent); out(f.remember_untouched_tags);\n"));
    // Assigned values are converted by the script language's truth rules: the non-empty string
    // 'yes' becomes true and the number 0 becomes false. Assigning undefined brings back 2.
    EXPECT_EQ("true\nfalse\nundefined\n",
              host.lines("f.active = 'yes'; out(f.active); f.active = 0; out(f.active);\n"
                         "f.active = undefined; out(f.active);\n"));
    EXPECT_EQ(2, filter->get_active());
    host.lines("f.active = true; f.name = 'renamed'; f.tags_not_to_reformat = 'a,b';\n"
               "f.reformat_all_tags = true; f.do_not_indent = true; f.remember_untouched_tags = false;\n");
    EXPECT_EQ(1, filter->get_active());
    // The stored name changes, never the type nor the name the lists find it by.
    EXPECT_EQ("renamed", str(filter->get_stored_name()));
    EXPECT_EQ("compact-xml", str(filter->get_name()));
    EXPECT_EQ(1, filter->get_filter_type());
    EXPECT_EQ("a,b", str(filter->get_tags_not_to_reformat()));
    EXPECT_TRUE(filter->get_reformat_all_tags());
    EXPECT_TRUE(filter->get_do_not_indent());
    EXPECT_FALSE(filter->get_remember_untouched_tags());
    // filter_type is not offered to scripts, so reading it gives undefined, just as for an unknown
    // property.
    EXPECT_EQ("undefined\n", host.lines("out(f.filter_type);\n"));
}
