// Source caches over the local file system: metadata changes made with touch, truncate and
// checked with stat, stream reuse, vanished items, the effective URL and file-type detection.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "tests/support/TempFile.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

// A recogniser that reads the first bytes of the source's stream: accepts when they begin
// with "MAGIC".
class SSourceCacheTestRecogniser : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    ZubDescStr get_document_type_name() const override
    {
        return ZubDescStr("magic", ZUB_STR_END, ZubEnc::utf8);
    }
    // Without a stream there is no header to judge, so the answer is no. The stream may have been
    // read before, hence the seek to the start. Fewer than 5 bytes never match, and the explicit
    // length is needed because the buffer has no terminator.
    bool matches_constraints(SSourceCachedInformation& source) const override
    {
        if (!source.stream)
            return false;
        char bytes[5] = {};
        std::uint64_t read = 0;
        source.stream->Seek(0, CFileSeekFromStart);
        source.stream->Read(bytes, 5, &read);
        return read == 5 && std::string(bytes, 5) == "MAGIC";
    }
    // Matches the 5 bytes read in matches_constraints. A file type with a header length makes
    // detection open the source's stream, which is why even p.png ends up with an open stream.
    std::uint64_t get_binary_header_maximal_length() const override { return 5; }
    // Two recognisers are equal only if they are the same object, as there is no state to compare.
    bool operator==(const IZPConfigurationObject& other) const override { return this == &other; }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        return IZPConfigurationObject::operator=(other);
    }
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
    wxDECLARE_DYNAMIC_CLASS(SSourceCacheTestRecogniser);
};
// Defines the class information that wxCLASSINFO hands to the "magic" document type below.
// wxWidgets creates objects from it with the default constructor, so the class must keep one.
wxIMPLEMENT_DYNAMIC_CLASS(SSourceCacheTestRecogniser, SZPVindleSpecificFileTypeOptions);

namespace
{
ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Builds the URL class directly instead of through the plugin registry, so the tests here need no
// fixture that registers the local file system.
ZPUrlPtr url_of(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path.c_str())));
}

// The value from std::system is a wait status, not an exit code: on Linux a command ending with
// exit 1 gives 256, and WEXITSTATUS turns that into 1. A command ended by a signal gives -1.
int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends the output through a temporary file next to the examined one, because std::system returns
// no output. The result is the modification time in seconds and the size, such as "1700000000 10",
// with the trailing newline cut off.
std::string stat_of(const std::string& path)
{
    const std::string out = path + ".stat";
    run("stat -c '%Y %s' '" + path + "' > '" + out + "'");
    std::string text = vindle_test::read_file(out);
    std::remove(out.c_str());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A null pointer means that the value is not recorded: its flag stays unset. That differs from a
// recorded 0, which is why pointers are passed and not plain numbers.
SFileMetaData record(const double* date, const double* size)
{
    SFileMetaData m;
    if (date)
    {
        m.modification_date = ZubDate(*date);
        m.flags |= SFileMetaData::present_modification_date;
    }
    if (size)
    {
        m.size = *size;
        m.flags |= SFileMetaData::present_size;
    }
    return m;
}

} // namespace

TEST(SSourceCachedInformationSourcesTest, MetadataChangeRule)
{
    // The NaN stands for a date that cannot be ordered. It is unequal even to itself, so a record
    // compared with the same NaN counts as changed.
    const double d1 = 45000.5, d2 = 45001.5, nan = std::nan(""), s1 = 10, s2 = 11;
    struct Case
    {
        const char* name;
        const double *recorded_date, *recorded_size, *current_date, *current_size;
        bool changed;
    };
    // A value takes part only if both sides have it. In the fourth case the size 11 has no
    // recorded partner, so the equal dates 45000.5 decide and nothing changed; in the fifth the
    // dates 45000.5 and 45001.5 differ and that is enough. Where no value is shared, the answer is
    // unchanged.
    const Case cases[] = {
        {"same date, other size", &d1, &s1, &d1, &s2, true},
        {"same date and size", &d1, &s1, &d1, &s1, false},
        {"other date", &d1, &s1, &d2, &s1, true},
        {"no size on one side: date only", &d1, nullptr, &d1, &s2, false},
        {"no size on one side, other date", &d1, &s1, &d2, nullptr, true},
        {"date only against size only", &d1, nullptr, nullptr, &s1, false},
        {"nothing shared", nullptr, nullptr, &d1, &s1, false},
        {"unordered date", &nan, &s1, &nan, &s1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fnFileMetaDataChanged(record(c.recorded_date, c.recorded_size),
                                        record(c.current_date, c.current_size)),
                  c.changed);
    }
}

TEST(SSourceCachedInformationSourcesTest, StreamsAndMetadataOnLocalFiles)
{
    vindle_test::TempDir dir;
    // With an empty directory path the file name below would become "/f.txt" in the root
    // directory, so the test stops here.
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/f.txt";
    vindle_test::write_file(path, "0123456789");
    // A fixed date makes it possible to restore it after truncating. The stat check confirms the
    // starting point, since the later expectations rest on date and size both being known.
    ASSERT_EQ(run("touch -d @1700000000 '" + path + "'"), 0);
    ASSERT_EQ(stat_of(path), "1700000000 10");

    SSourceDescription description;
    description.url = url_of(path);
    SSourceCachedInformation cache;
    // The cache keeps a plain pointer, so the description is declared first and outlives it.
    cache.description = &description;

    ZubSmartPtr<IZPDCFileStream> stream;
    // Starts as true because the expected answer is false; an output that was never written would
    // show.
    bool changed = true;
    ASSERT_EQ(cache.open_url_stream(cache.get_effective_url(), stream, nullptr, nullptr, &changed,
                                    545)
                  .code(),
              0);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(changed); // nothing recorded before
    EXPECT_TRUE(cache.metadata.has(SFileMetaData::present_size));
    EXPECT_EQ(cache.metadata.size, 10.0);

    // Opening again reuses the stream, read again from offset 0.
    char bytes[4] = {};
    std::uint64_t read = 0;
    // Moves the shared position to 4. The second open hands out the same stream object, so it has
    // to rewind it.
    stream->Read(bytes, 4, &read);
    ZubSmartPtr<IZPDCFileStream> again;
    ASSERT_EQ(cache.open_url_stream(cache.get_effective_url(), again, nullptr, nullptr, &changed,
                                    545)
                  .code(),
              0);
    EXPECT_EQ(again.pointer(), stream.pointer());
    // Any value other than 0 will do, so that the 0 below must come from Tell.
    std::uint64_t position = 99;
    again->Tell(position);
    EXPECT_EQ(position, 0u);
    EXPECT_FALSE(changed);

    // Same modification date, another size: changed.
    ASSERT_EQ(run("truncate -s 4 '" + path + "' && touch -d @1700000000 '" + path + "'"), 0);
    ASSERT_EQ(stat_of(path), "1700000000 4");
    cache.open_url_stream(cache.get_effective_url(), again, nullptr, nullptr, &changed, 545);
    EXPECT_TRUE(changed);
    // Opening also refreshes the record, so the next comparison starts from 4 bytes.
    EXPECT_EQ(cache.metadata.size, 4.0);

    // A vanished item: 1064 "Item $0 missing", only the deleted flag recorded, no change.
    cache.release_stream();
    stream.empty();
    again.empty();
    std::remove(path.c_str());
    changed = true;
    const ZubError missing =
        cache.open_url_stream(cache.get_effective_url(), again, nullptr, nullptr, &changed, 545);
    EXPECT_EQ(missing.code(), 1064);
    EXPECT_EQ(ZubDescriptiveError(missing).get_full_text().compare(u8(("Item " + path +
                                                                          " missing")
                                                                             .c_str())),
              0);
    EXPECT_FALSE(changed);
    // The exact comparison shows that the date and size flags of the earlier record are gone, not
    // merely joined by the deleted flag.
    EXPECT_EQ(cache.metadata.flags, std::uint32_t(SFileMetaData::present_deleted));
    EXPECT_TRUE(cache.metadata.deleted);
    EXPECT_FALSE(cache.stream);
    EXPECT_FALSE(again);

    // A folder has no file content: 1040.
    EXPECT_EQ(cache.open_url_stream(url_of(dir.path), again, nullptr, nullptr, nullptr, 545)
                  .code(),
              1040);
}

TEST(SSourceCachedInformationSourcesTest, EffectiveUrlResetAndMove)
{
    SSourceDescription description;
    // No file is created for the paths in this test; it only follows which of the URLs the cache
    // picks.
    description.url = url_of("/d/source.txt");
    SSourceCachedInformation cache;
    cache.description = &description;
    auto path_of = [&] { return std::string(ZubDescStr(cache.get_effective_url()->get_editable_path()).c_str()); };
    EXPECT_EQ(path_of(), "/d/source.txt");
    // The URLs are set from the weakest to the strongest, and each one hides those before it: the
    // override wins over the converted URL, that over the local copy, and the description's own
    // URL comes last.
    cache.local_copy_url = url_of("/tmp/copy.txt").pointer();
    EXPECT_EQ(path_of(), "/tmp/copy.txt");
    cache.converted_url = url_of("/tmp/converted.txt").pointer();
    EXPECT_EQ(path_of(), "/tmp/converted.txt");
    cache.override_url = url_of("/o/override.txt").pointer();
    EXPECT_EQ(path_of(), "/o/override.txt");

    // A failed converter clears only the converted URL; the local copy and its error stay.
    cache.override_url.empty();
    // Stands for an error recorded while the local copy was made; clearing the conversion must not
    // wipe it.
    cache.load_error = ZubDescriptiveError(1091, nullptr);
    cache.clear_conversion();
    EXPECT_EQ(path_of(), "/tmp/copy.txt");
    EXPECT_EQ(cache.load_error.code(), 1091);

    // A move leaves the source in its default state, the override URL included.
    cache.override_url = url_of("/o/override.txt").pointer();
    // Reading the source after the move is intended here: its URLs must be empty and its
    // description pointer null, so that only the new object still refers to the description.
    SSourceCachedInformation moved(std::move(cache));
    EXPECT_FALSE(cache.override_url);
    EXPECT_FALSE(cache.local_copy_url);
    EXPECT_EQ(cache.description, nullptr);
    EXPECT_TRUE(moved.override_url);

    // reset keeps the description; set_source_url changes the description's URL.
    moved.set_source_url(url_of("/d/new.txt"), true);
    EXPECT_FALSE(moved.override_url);
    EXPECT_FALSE(moved.local_copy_url);
    EXPECT_EQ(moved.description, &description);
    EXPECT_EQ(std::string(ZubDescStr(moved.get_effective_url()->get_editable_path()).c_str()),
              "/d/new.txt");
}

TEST(SSourceCachedInformationSourcesTest, FileTypeDetection)
{
    using vindle_test::document_type_definition;
    ZPVindleDocumentType texts(
        document_type_definition("texts", "Text comparison", nullptr, nullptr, false));
    ZPVindleDocumentType images(
        document_type_definition("images", "Image comparison", nullptr, nullptr, false));
    // The class information in place of a null pointer is what gives this type a recogniser that
    // looks at content; the other two are matched by pattern only.
    ZPVindleDocumentType magic(document_type_definition(
        "magic", "Magic comparison", nullptr, wxCLASSINFO(SSourceCacheTestRecogniser), false));

    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    vindle_test::write_file(dir.path + "/a.txt", "hello");
    vindle_test::write_file(dir.path + "/m.txt", "MAGIC and more");
    vindle_test::write_file(dir.path + "/converted.txt", "text");
    vindle_test::write_file(dir.path + "/p.png", "png");
    // A directory whose name matches "*.txt", so that a result without a type can only come from
    // the folder test and not from the pattern.
    run("mkdir '" + dir.path + "/sub.txt'");

    // Position order: 0 inactive texts, 1 magic (recogniser reading a header), 2 texts,
    // 3 texts, 4 images. The header is read for type 1 whatever the name.
    SZPVindleSharedDocumentsOptions shared;
    ZubGuid ids[5];
    struct Entry
    {
        const ZPVindleDocumentType* type;
        const char* patterns;
        bool active;
    };
    // The order matters because the first match wins. The inactive entry comes first to show that
    // it is skipped, and "a.*" follows "*.txt" so that a.txt has two candidates.
    const Entry entries[] = {{&texts, "*.txt", false},
                             {&magic, "*.txt", true},
                             {&texts, "*.txt", true},
                             {&texts, "a.*", true},
                             {&images, "*.png", true}};
    for (int i = 0; i < 5; ++i)
    {
        auto* file_type = new SZPVindleFileTypesOptions();
        file_type->set_document_type(*entries[i].type);
        file_type->patterns = u8(entries[i].patterns);
        file_type->active = entries[i].active;
        // Generated identifiers differ from each other and from the null identifier, so a
        // comparison names exactly one entry.
        ids[i].generate();
        // The member's name is its position in decimal, "0" to "4"; the end of the test removes
        // the header type by the name "1".
        shared.file_types_options.set_member(ZubDescStr::from_integer(i, 10), file_type, ids[i]);
    }

    const ZubGuid null_id(ZubGuid::EZero);
    struct Case
    {
        const char* name;
        const char* path;
        const char* converted;
        const ZPVindleDocumentType* type;
        int expected; // index into ids, -1 for the null identifier
        bool stream_opened;
        int code;
    };
    // For a.txt entry 0 is inactive, entry 1 reads "hello" and declines, and entry 2 matches
    // before entry 3 is reached. For m.txt entry 1 finds "MAGIC". Limited to texts, that find is
    // rejected and gives the null identifier; the search does not go on to entry 2. For gone.txt
    // the header of entry 1 cannot be read, so 1064 is returned although "*.txt" would fit.
    const Case cases[] = {
        {"first active match in position order", "a.txt", nullptr, nullptr, 2, true, 0},
        {"the recogniser reads the header", "m.txt", nullptr, nullptr, 1, true, 0},
        {"validated against the document type", "m.txt", nullptr, &texts, -1, true, 0},
        {"converted source by its converted path", "p.png", "converted.txt", nullptr, 2, true, 0},
        {"image by its own path", "p.png", nullptr, nullptr, 4, true, 0},
        {"a folder keeps the null type", "sub.txt", nullptr, nullptr, -1, false, 0},
        {"a missing item is searched as a file: its header fails", "gone.txt", nullptr, nullptr,
         -1, false, 1064},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSourceDescription description;
        description.url = url_of(dir.path + "/" + c.path);
        // Stream and folder answer are kept in the cache, so each case needs a new one.
        SSourceCachedInformation cache;
        cache.description = &description;
        // The converted URL takes the place of the source's own, so p.png is matched as
        // converted.txt and gets entry 2 instead of 4.
        if (c.converted)
            cache.converted_url = url_of(dir.path + "/" + c.converted).pointer();
        ZubGuid found;
        EXPECT_EQ(cache.detect_file_type(nullptr, nullptr, shared, c.type, found).code(), c.code);
        // The index is used only if it is not negative; -1 selects the null identifier.
        EXPECT_TRUE(found == (c.expected < 0 ? null_id : ids[c.expected]));
        EXPECT_EQ(static_cast<bool>(cache.stream), c.stream_opened);
    }

    // ensure_file_type: a description naming an image file type in a text comparison leaves
    // the null identifier; a valid one is copied; a detected one fills a null cache only.
    SSourceDescription description;
    description.url = url_of(dir.path + "/a.txt");
    SSourceCachedInformation cache;
    cache.description = &description;
    // An image type named in a text comparison is refused without a search in its place: detection
    // would have found entry 2 for a.txt, but the cache stays null.
    description.file_type = ids[4];
    EXPECT_EQ(cache.ensure_file_type(nullptr, nullptr, shared, &texts).code(), 0);
    EXPECT_TRUE(cache.file_type == null_id);
    // Entry 3 is chosen because detection would return entry 2, so the result shows that the
    // identifier was copied from the description.
    description.file_type = ids[3];
    EXPECT_EQ(cache.ensure_file_type(nullptr, nullptr, shared, &texts).code(), 0);
    EXPECT_TRUE(cache.file_type == ids[3]);
    // The description now names no type. Detection would give entry 2, so finding entry 3 below
    // means that the filled cache was left alone.
    description.file_type = ZubGuid(ZubGuid::ENone);
    EXPECT_EQ(cache.ensure_file_type(nullptr, nullptr, shared, &texts).code(), 0);
    EXPECT_TRUE(cache.file_type == ids[3]); // already filled: kept
    // With both the cache and the description empty, detection is the only source left, and it
    // gives entry 2.
    cache.file_type = null_id;
    EXPECT_EQ(cache.ensure_file_type(nullptr, nullptr, shared, &texts).code(), 0);
    EXPECT_TRUE(cache.file_type == ids[2]);

    // Without the header type a missing item is matched by its name.
    shared.file_types_options.remove_member(u8("1"));
    SSourceDescription gone;
    gone.url = url_of(dir.path + "/gone.txt");
    SSourceCachedInformation gone_cache;
    gone_cache.description = &gone;
    ZubGuid found;
    EXPECT_EQ(gone_cache.detect_file_type(nullptr, nullptr, shared, nullptr, found).code(), 0);
    EXPECT_TRUE(found == ids[2]);
    // Detection returned 0 all the same, so a caller that wants to know about the missing item has
    // to look here.
    EXPECT_EQ(gone_cache.folder_error.code(), 1064); // the folder test's answer is kept

    // An unknown identifier is no file type.
    ZubGuid unknown;
    unknown.generate();
    // A null document type switches off the check against the comparison's type, so the image
    // entry is accepted, while an identifier that is in no entry still gives the null one.
    EXPECT_TRUE(SSourceCachedInformation::validate_file_type(unknown, shared, nullptr) == null_id);
    EXPECT_TRUE(SSourceCachedInformation::validate_file_type(ids[4], shared, nullptr) == ids[4]);
}
