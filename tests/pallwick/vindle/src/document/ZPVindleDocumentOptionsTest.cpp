// Comparison options: equality, same sources and its hash, transfers, output options and the
// options element with the per-role cache attributes.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocument::SOptions;
using OutputOptions = ZPVindleDocument::SOutputOptions;

// Creates a new URL object on each call, so two calls with the same path give different objects
// that should still compare as equal.
ZPUrlPtr local(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path)));
}

// A full set of sources for diff3. By index the roles are 0 left, 1 right, 2 ancestor and 3
// result; the tests below use these numbers directly.
Options three_way()
{
    Options options(gui_type_diff3);
    const char* const paths[] = {"/x/l.txt", "/x/r.txt", "/x/a.txt", "/x/o.txt"};
    for (int role = 0; role < 4; ++role)
        options.get_source_w(role).url = local(paths[role]);
    return options;
}


// A container document compared by identity only (never dereferenced).
ZPVindleDocument* container_at(std::uintptr_t address)
{
    return reinterpret_cast<ZPVindleDocument*>(address);
}

// A proxy over caches the test owns.
class Caches : public ISourcesCachePointersProxy
{
public:
    // The pointers are borrowed and start as null. A role left at null has no cache, as with
    // ancestor and result in OptionsElement.
    SSourceCachedInformation* caches[4] = {};
    std::uint32_t get_sources_count() const override { return 4; }
    SSourceCachedInformation* get_source_cache_w(std::uint32_t i) const override
    {
        return caches[i];
    }
};
} // namespace

TEST(ZPVindleDocumentOptions, SameSourcesHashAndEquals)
{
    const Options a = three_way();
    struct Case
    {
        const char* what;
        void (*change)(Options&);
        bool same_sources;
        bool equals;
    };
    // same_sources depends on the number of sides and on the URLs of the sides compared. Result,
    // titles, encodings and the change from diff3 to merge3 matter to equals alone. A new URL
    // object with the same path changes neither, so URLs are compared by content.
    const Case cases[] = {
        {"nothing", [](Options&) {}, true, true},
        {"equal URL objects", [](Options& o) { o.get_source_w(0).url = local("/x/l.txt"); }, true,
         true},
        {"the result", [](Options& o) { o.get_source_w(3).url = local("/y"); }, true, false},
        {"no result", [](Options& o) { o.get_source_w(3).url.empty(); }, true, false},
        {"a title", [](Options& o) { o.get_source_w(1).title = u8("t"); }, true, false},
        {"an encoding", [](Options& o) { o.get_source_w(2).loading_encoding->encoding = 1252; },
         true, false},
        {"the editing twin", [](Options& o) { o.gui_type = gui_type_merge3; }, true, false},
        {"two sides", [](Options& o) { o.gui_type = gui_type_merge2; }, false, false},
        {"the ancestor", [](Options& o) { o.get_source_w(2).url = local("/x/b.txt"); }, false,
         false},
        {"no right", [](Options& o) { o.get_source_w(1).url.empty(); }, false, false},
    };
    for (const Case& c : cases)
    {
        // The copy needs description objects of its own. If it shared them, change(b) would alter
        // a as well, and the rows that expect a difference would find none.
        Options b = a;
        c.change(b);
        EXPECT_EQ(c.same_sources, b.same_sources(a)) << c.what;
        EXPECT_EQ(c.same_sources, a.same_sources(b)) << c.what;
        EXPECT_EQ(c.equals, b.equals(a)) << c.what;
        // Equal sources must have equal hashes, or a lookup by hash would miss them. The reverse
        // is not required: different sources may share a hash, so those rows are not checked.
        if (c.same_sources)
        {
            EXPECT_EQ(a.hash(), b.hash()) << c.what;
        }
    }

    // "open" counts as one side, like show and edit.
    Options open(gui_type_open), edit(gui_type_edit), none(gui_type_none);
    EXPECT_TRUE(open.same_sources(edit));
    EXPECT_EQ(open.hash(), edit.hash());
    EXPECT_FALSE(open.same_sources(none));

    Options typed = a;
    // Any non-null address different from the original will do, because the pointer is compared
    // and never followed. The type counts for equals but not for same_sources.
    typed.document_type = reinterpret_cast<const ZPVindleDocumentType*>(&typed);
    EXPECT_FALSE(typed.equals(a));
    EXPECT_TRUE(typed.same_sources(a));
    Options contained = a;
    contained.container_document = container_at(0x1000);
    EXPECT_FALSE(contained.equals(a));
    // A copy has to take the container along; if it were dropped, the copy would not equal its
    // original.
    Options copy = contained;
    EXPECT_TRUE(copy.equals(contained));
}

TEST(ZPVindleDocumentOptions, TransferSwapResetAndOutputs)
{
    Options source = three_way();
    source.get_source_w(0).title = u8("mine");
    source.get_source_w(0).output = true;
    source.get_source_w(0).file_type = ZubGuid(ZubGuid::EZero);
    Options target(gui_type_show);
    target.get_source_w(0).url = local("/kept");
    // Takes the gui type and, for each source, the title and the output flag. The URL and the file
    // type remain the target's own: "/kept" survives, and the file type set on the source does not
    // arrive.
    target.transfer_from(source);
    EXPECT_EQ(gui_type_diff3, target.gui_type);
    EXPECT_EQ("mine", str(target.get_source(0).title));
    EXPECT_TRUE(target.get_source(0).output);
    EXPECT_EQ("/kept", str(target.get_source(0).url->get_path()));
    EXPECT_TRUE(target.get_source(0).file_type == ZubGuid(ZubGuid::ENone));

    const SSourceDescription* left_object = &source.get_source(0);
    // Copies, not references: swap_sources changes the contents of both roles, so the expected
    // values have to be put aside first.
    const SSourceDescription left = source.get_source(0), ancestor = source.get_source(2);
    source.swap_sources(0, 2);
    EXPECT_TRUE(source.get_source(0).equals(ancestor));
    EXPECT_TRUE(source.get_source(2).equals(left));
    EXPECT_EQ(left_object, &source.get_source(0)); // the objects stay in place

    OutputOptions output;
    output.output[1] = true;
    output.result.url = local("/out/result.txt");
    output.result.title = u8("Result");
    output.export_values[1] = 7;
    // Not part of the output options. It is set here to show that set_output_options leaves it
    // alone.
    source.container_document = container_at(0x1000);
    source.set_output_options(output);
    // Only role 1 was requested. Role 2 received the true flag of the left source in the swap, so
    // its false shows that set_output_options clears flags as well as setting them.
    const bool expected_outputs[] = {false, true, false, false};
    for (int role = 0; role < 4; ++role)
        EXPECT_EQ(expected_outputs[role], source.get_source(role).output) << role;
    EXPECT_TRUE(source.get_source(3).equals(output.result));
    EXPECT_EQ(7, source.export_values[1]);
    EXPECT_EQ(container_at(0x1000), source.container_document);

    OutputOptions other = output;
    EXPECT_TRUE(other == output);
    other.writable[3] = true;
    EXPECT_FALSE(other == output);
    // Starts again from an equal copy before each change. Otherwise the earlier difference would
    // remain and hide a field that the comparison leaves out.
    other = output;
    other.export_values[0] = 1;
    EXPECT_FALSE(other == output);
    other = output;
    other.result.output = true;
    EXPECT_FALSE(other == output);

    source.reset();
    EXPECT_EQ(gui_type_none, source.gui_type);
    EXPECT_EQ(nullptr, source.container_document);
    for (int role = 0; role < 4; ++role)
        EXPECT_TRUE(source.get_source(role).equals(SSourceDescription())) << role;
}

TEST(ZPVindleDocumentOptions, OptionsElement)
{
    Options options(gui_type_diff2);
    options.get_source_w(0).url = local("/x/l.txt");
    options.get_source_w(1).url = local("/x/r.txt");
    // A title without a URL. The result must not appear in the output at all, so the URL decides
    // whether a role is written.
    options.get_source_w(3).title = u8("no location");
    SSourceCachedInformation left_cache;
    left_cache.mime_type = u8("text/plain");
    left_cache.metadata.size = 12;
    // The size counts only if its flag is set; without it the 12 above would be treated as not
    // present.
    left_cache.metadata.flags = IZPDCFileSystemItem::SFileMetaData::present_size;
    SSourceCachedInformation right_cache; // empty MIME type and no metadata
    Caches caches;
    caches.caches[0] = &left_cache;
    caches.caches[1] = &right_cache;

    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("start-options"), nullptr, 0, &caches));
    const std::string text = str(xml.GetXML());
    const std::string dump = peer_dump(text);
    EXPECT_EQ(0u, dump.find("start-options gui-type=diff2\n  left output=no ")) << dump;
    EXPECT_NE(std::string::npos, dump.find("mime-type=text/plain")) << dump;
    // An empty MIME type is still written as an attribute with no value. This lets a later load
    // replace an old type with an empty one.
    EXPECT_NE(std::string::npos, dump.find("mime-type=\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("last-metadata size=")) << dump;
    EXPECT_EQ(std::string::npos, dump.find("result")) << dump;
    EXPECT_EQ(std::string::npos, dump.find("ancestor")) << dump;

    XmlSerializer back;
    ASSERT_EQ(0, back.Parse(u8(text)));
    Options read(gui_type_edit);
    // The XML has no result element, so loading must leave this role untouched and not reset it.
    read.get_source_w(3).title = u8("default stays");
    ZPSourcesCache read_caches;
    ASSERT_TRUE(read_caches.allocate(4));
    const SSourcesCachePointersProxy read_proxy(&read_caches);
    // Old values for the right-hand cache. They make the clearing visible: the MIME type must be
    // replaced by the empty one that was saved, and the flags must drop to 0.
    read_caches[1].mime_type = u8("kept");
    read_caches[1].metadata.flags = IZPDCFileSystemItem::SFileMetaData::present_size;
    ASSERT_EQ(0, read.load_from_xml(back, u8("start-options"), nullptr, &read_proxy));
    EXPECT_EQ(gui_type_diff2, read.gui_type);
    EXPECT_TRUE(read.get_source(0).equals(options.get_source(0)));
    EXPECT_TRUE(read.get_source(1).equals(options.get_source(1)));
    EXPECT_EQ("default stays", str(read.get_source(3).title));
    EXPECT_EQ("text/plain", str(read_caches[0].mime_type));
    EXPECT_EQ(12.0, read_caches[0].metadata.size);
    EXPECT_EQ("", str(read_caches[1].mime_type));
    EXPECT_EQ(0u, read_caches[1].metadata.flags); // no "last-metadata": presence cleared

    // Without caches the cache attributes are neither written nor read.
    XmlSerializer plain;
    ASSERT_EQ(0, options.save_to_xml(plain, u8("metadata"), nullptr, 1, nullptr));
    EXPECT_EQ(std::string::npos, str(plain.GetXML()).find("mime-type"));
    Options again;
    // The document read here still contains the cache attributes. Without a proxy they must be
    // passed over without an error, and the sources must be read as before.
    ASSERT_EQ(0, again.load_from_xml(back, u8("start-options"), nullptr, nullptr));
    EXPECT_TRUE(again.get_source(0).equals(options.get_source(0)));
}

TEST(ZPVindleDocumentOptions, OptionsElementFailures)
{
    // The attributes of a well-formed role, so that the rows using it can fail only because of
    // what stands inside the role.
    const std::string source = "output=\"no\" title=\"\" encoding=\"0\"";
    struct Case
    {
        const char* what;
        std::string text;
        int code;
    };
    // What is missing but required gives 1116, and what is present but cannot be read gives 1090.
    // The gui type is matched with its case, so "Diff2" is refused. Roles and last-metadata may be
    // left out, but a last-metadata that is present must not be empty.
    const Case cases[] = {
        {"absent element", "<other/>", 1116},
        {"no gui-type", "<o/>", 1116},
        {"unknown gui-type", "<o gui-type=\"Diff2\"/>", 1090},
        {"a bad role", "<o gui-type=\"diff2\"><right output=\"maybe\" title=\"\"/></o>", 1090},
        {"an empty last-metadata",
         "<o gui-type=\"diff2\"><left " + source + "><last-metadata/></left></o>", 1090},
        {"roles optional", "<o gui-type=\"merge3\"/>", 0},
        {"no last-metadata", "<o gui-type=\"merge3\"><ancestor " + source + "/></o>", 0},
    };
    for (const Case& c : cases)
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(c.text)));
        // New options and caches for every row, so that values read before one row failed cannot
        // influence the next.
        Options options;
        ZPSourcesCache caches;
        ASSERT_TRUE(caches.allocate(4));
        const SSourcesCachePointersProxy proxy(&caches);
        EXPECT_EQ(c.code, options.load_from_xml(xml, u8("o"), nullptr, &proxy)) << c.what;
    }
}

// Source caches point at the option's descriptions: assignment and reset change them in place,
// so those pointers stay valid (ASan would catch a freed description).
TEST(ZPVindleDocumentOptions, AssignmentAndResetKeepDescriptionObjects)
{
    Options options(gui_type_diff2);
    // Addresses taken before the changes. They are compared and not followed, so the checks work
    // even if an object had been replaced.
    const SSourceDescription* before[4];
    for (int role = 0; role < 4; ++role)
        before[role] = &options.get_source(role);

    const Options other = three_way();
    // An assignment to an existing object, not a copy construction: the four descriptions already
    // exist and must receive the new values.
    options = other;
    for (int role = 0; role < 4; ++role)
    {
        EXPECT_EQ(before[role], &options.get_source(role)) << role;
        // Sharing the other object's descriptions would keep no address in place and would tie the
        // two options together, so a later change to one would show in the other.
        EXPECT_NE(&other.get_source(role), &options.get_source(role)) << role;
        // ASSERT, because the next line follows this URL.
        ASSERT_TRUE(options.get_source(role).url) << role;
        EXPECT_EQ(other.get_source(role).url->get_path(), options.get_source(role).url->get_path());
    }
    EXPECT_EQ(gui_type_diff3, options.gui_type);
    EXPECT_TRUE(options.equals(other));

    // Emptying must also happen inside the existing objects: the URLs go, the addresses stay.
    options.reset();
    for (int role = 0; role < 4; ++role)
    {
        EXPECT_EQ(before[role], &options.get_source(role)) << role;
        EXPECT_FALSE(options.get_source(role).url) << role;
    }
    EXPECT_EQ(gui_type_none, options.gui_type);
}
