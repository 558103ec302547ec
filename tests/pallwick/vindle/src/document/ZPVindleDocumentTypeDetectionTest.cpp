// Choice of a document type for a set of sources, over fake sources: file types first, then the
// recognisers in order, neutral and missing sources, refusals, thrown failures; the recogniser
// test of one source.
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTypeFakes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
struct FakeSource
{
    std::string path; // empty: no current URL
    std::string content;
    bool has_path = true;
    bool well = false;
    int folder_code = 0; // the folder test's code
    bool folder = false;
    // Tests fill this with a GUID returned by add_file_type(); detection may rewrite it through
    // set_file_type(), and the tests read the outcome here.
    ZubGuid file_type = ZubGuid(ZubGuid::EZero);
    int open_code = 0;
};

// Sources over plain records; counts what detection asked.
struct FakeSources : ZPVindleDocumentType::IDetectionSources
{
    std::vector<FakeSource> sources;
    int converter_code = 0;
    // Indices in the order of first opening. A source whose opening failed, or whose stream
    // already exists, adds nothing.
    std::vector<int> opened;
    // Empty until the first successful open_stream() call, and then one slot per source, null for
    // those not opened yet.
    std::vector<std::unique_ptr<ZubByteStream>> streams;
    // Counts each recogniser question, including those that end in "not recognised"; 0 proves that
    // file types alone decided.
    int recognitions = 0;

    std::uint32_t count() const override { return std::uint32_t(sources.size()); }
    ZubError apply_converters(const SMergeDocumentActivity&) override { return converter_code; }
    bool has_current_url(std::uint32_t i) const override { return !sources[i].path.empty(); }
    bool current_url_has_path(std::uint32_t i) const override { return sources[i].has_path; }
    bool current_url_points_to_well(std::uint32_t i) const override { return sources[i].well; }
    ZubError check_is_folder(std::uint32_t i, bool& folder) override
    {
        // Written even when a failure code is returned, so the code and the flag can be set
        // independently.
        folder = sources[i].folder;
        return sources[i].folder_code;
    }
    ZubGuid get_file_type(std::uint32_t i) const override { return sources[i].file_type; }
    void set_file_type(std::uint32_t i, const ZubGuid& guid) override
    {
        sources[i].file_type = guid;
    }
    ZubError open_stream(std::uint32_t i) override
    {
        // Checked before anything is recorded: a failing source gets no stream and no entry in
        // opened.
        if (sources[i].open_code != 0)
            return sources[i].open_code;
        // Growing before indexing makes the slot valid; streams that are already open survive the
        // resize.
        if (streams.size() < sources.size())
            streams.resize(sources.size());
        // A repeated request finds the slot filled and succeeds without a second entry, which is
        // what lets a test check that detection opens each source once.
        if (!streams[i])
        {
            opened.push_back(int(i));
            streams[i] = std::make_unique<ZubByteStream>();
            streams[i]->attach_memory(sources[i].content.data(), sources[i].content.size());
        }
        return 0;
    }
    bool recognize(std::uint32_t i, const ZubMime::Recognizer& recognizer, bool folder) override
    {
        ++recognitions;
        ZubMime::SHints hints;
        hints.name = CZUBFileName(u8(sources[i].path));
        hints.kind = folder ? 1 : 0;
        // The vector may still be empty if nothing was opened, so the index is checked before use.
        // An unopened source is passed on as a null stream either way.
        return ZPVindleDocumentType::source_recognized(
            recognizer, hints, i >= streams.size() ? nullptr : streams[i].get());
    }
};

FakeSource file(const char* path, const char* content)
{
    FakeSource source;
    source.path = path;
    source.content = content;
    return source;
}
FakeSource missing(const char* path)
{
    FakeSource source = file(path, "");
    // The folder test reports 1064, which detection takes as a missing item and not as a failure;
    // compare 1033 in FailuresAreThrown, which is thrown.
    source.folder_code = 1064;
    return source;
}
FakeSource binary(const char* path)
{
    FakeSource source = file(path, "");
    // The explicit length keeps the zero bytes: 1 + 3 + 3 + 5 = 12, where a plain C string would
    // end at the first zero. The literal is split because the E would otherwise be read as another
    // digit of the hex escape.
    source.content = std::string("\x7f"
                                 "ELF\x02\x01\x01\0\0\0\0\0",
                                 12);
    return source;
}
FakeSource folder(const char* path)
{
    FakeSource source = file(path, "");
    source.folder = true;
    return source;
}

// The activity used by Detection::detect(). Its first field is 0, whereas the import in the
// refusal test uses 3.
const SMergeDocumentActivity view{0, merge_format_none, false};

// Turns a null type into "null", so tables can expect "no type" as an ordinary string.
std::string name_of(const ZPVindleDocumentType* type)
{
    return type ? str(type->get_name()) : "null";
}

// The registry base is constructed before the five types and destroyed after them. gtest builds a
// new fixture for each test, so options and refusals do not leak from one test to another.
struct Detection : DocumentTypeRegistry
{
    FiveTypes types;
    SZPVindleAllDocumentsOptions options;
    // Passed to each detect() call of a test, so a type refused in one call is still listed in the
    // next.
    CZUBList<const ZPVindleDocumentType*> refused;

    std::string detect(FakeSources& sources)
    {
        return name_of(
            ZPVindleDocumentType::detect_document_type(sources, &options, view, refused));
    }
    // A file type at `position` for the document type `type`; its GUID.
    ZubGuid add_file_type(std::uint32_t position, const char* type)
    {
        auto* file_type = new SZPVindleFileTypesOptions;
        file_type->patterns = u8("*");
        file_type->document_type_id = u8(type);
        ZubGuid guid;
        guid.generate();
        // The position becomes the member's key as text, such as "3", and the fresh GUID is what
        // links a source to this entry: a test stores it in FakeSource::file_type.
        options.shared_options_cache.file_types_options.set_member(u8(std::to_string(position)),
                                                                   file_type, guid);
        return guid;
    }
};

TEST_F(Detection, RecognisersDecideInTheirOrder)
{
    struct Row
    {
        const char* what;
        std::vector<FakeSource> sources;
        const char* expected;
    };
    // Neutral sources have no vote, so one text beside a missing file still gives "texts"; with
    // only neutral sources, or none, nothing is left to decide and the result is "null". A folder
    // beside a file is different: both count, and no type takes the pair.
    const Row rows[] = {
        {"texts", {file("/a.txt", "one\n"), file("/b.txt", "two\n")}, "texts"},
        {"a missing source is neutral",
         {file("/a.txt", "one\n"), missing("/gone.txt"), file("/c.txt", "three\n")},
         "texts"},
        {"all missing", {missing("/x"), missing("/y")}, "null"},
        {"images before texts", {file("/a.png", "x"), file("/b.png", "y")}, "images"},
        {"one binary side", {file("/a.txt", "text"), binary("/b.bin")}, "binaries"},
        {"folders", {folder("/d1"), folder("/d2")}, "folders"},
        {"a folder and a file", {folder("/d1"), file("/b.txt", "text")}, "null"},
        {"no current URL is neutral", {file("", ""), file("/b.txt", "text")}, "texts"},
        {"no sources", {}, "null"},
    };
    for (const Row& row : rows)
    {
        // Built anew for each row, so open streams and counters from the row before cannot
        // influence this one.
        FakeSources sources;
        sources.sources = row.sources;
        EXPECT_EQ(row.expected, detect(sources)) << row.what;
    }
}

TEST_F(Detection, BinaryContentGoesOnToBinaries)
{
    FakeSources sources;
    sources.sources = {file("/a.bin", ""), file("/b.bin", "")};
    // Length 7 is given explicitly (1 + 3 + 3), as the content contains zero bytes; the second
    // source does the same with 3.
    sources.sources[0].content = std::string("\x7f"
                                             "ELF\0\0\1",
                                             7);
    sources.sources[1].content = std::string("\0\0\0", 3);
    EXPECT_EQ("binaries", detect(sources));
    // Each stream opened once however many recognisers looked at it.
    EXPECT_EQ((std::vector<int>{0, 1}), sources.opened);
}

TEST_F(Detection, WellsAreNeutral)
{
    FakeSources sources;
    sources.sources = {file("/a.txt", "one"), file("/stdin", "")};
    sources.sources[1].well = true;
    // A zero byte is not text, so if the well's content were judged, the result could not be
    // "texts".
    sources.sources[1].content = std::string("\0", 1);
    EXPECT_EQ("texts", detect(sources));
}

TEST_F(Detection, FileTypesComeFirst)
{
    // Keys are added out of order, 3 before 1, so that the winner must come from comparing keys
    // and not from the order of insertion.
    const ZubGuid binary_type = add_file_type(3, "binaries");
    const ZubGuid image_type = add_file_type(1, "images");
    const ZubGuid far_type = add_file_type(1073741824, "folders");

    FakeSources one;
    one.sources = {file("/a.txt", "text"), file("/b.txt", "text")};
    one.sources[0].file_type = binary_type;
    EXPECT_EQ("binaries", detect(one)); // no acceptance check, no recogniser
    // The file type of one source is enough: the other has none, and its text content is never put
    // to a recogniser.
    EXPECT_EQ(0, one.recognitions);
    EXPECT_EQ(ZubGuid(ZubGuid::EZero), one.sources[1].file_type);

    FakeSources two;
    two.sources = {file("/a.txt", "text"), file("/b.txt", "text")};
    two.sources[0].file_type = binary_type;
    two.sources[1].file_type = image_type;
    EXPECT_EQ("images", detect(two)); // the smaller key wins
    // Key 1 beats key 3, and the losing source has its file type reset, while the winner's stays
    // in place.
    EXPECT_EQ(ZubGuid(ZubGuid::EZero), two.sources[0].file_type);
    EXPECT_EQ(image_type, two.sources[1].file_type);

    FakeSources far;
    far.sources = {file("/a.txt", "text"), file("/b.txt", "text")};
    far.sources[0].file_type = far_type;
    // The key is 2 to the power of 30. It is the only file type present, yet "folders" is not
    // chosen.
    EXPECT_EQ("texts", detect(far)); // that key never wins: the recognisers decide

    FakeSources unknown;
    unknown.sources = {file("/a.txt", "text")};
    unknown.sources[0].file_type.generate(); // in no options set
    EXPECT_EQ("texts", detect(unknown));
}

TEST_F(Detection, RefusedTypesAreSkippedAndNotAskedAgain)
{
    // Registered by its construction, so it has to exist before the first detect() call. It counts
    // in asked how often it was questioned.
    RefusingType picky(fake_definition("picky", 50, &make_any_file));
    FakeSources sources;
    sources.sources = {file("/a.txt", "text")};
    // The first request of the list comes now, with picky registered.
    EXPECT_EQ("texts", detect(sources));
    EXPECT_EQ(1, picky.asked);
    ASSERT_EQ(1, refused.Count());
    EXPECT_EQ("texts", detect(sources));
    // Still 1 after the second detection: picky was found in the refused list and passed over
    // without a question.
    EXPECT_EQ(1, picky.asked);

    // Imports: the base types refuse them, not for good; only picky is remembered.
    CZUBList<const ZPVindleDocumentType*> none;
    const SMergeDocumentActivity import{3, merge_format_unixpatch, false};
    // Uses its own empty list, so picky is asked again and the entries counted below come from
    // this import alone. The null result shows that the base types turned it down as well, though
    // they are not listed.
    EXPECT_EQ(nullptr, ZPVindleDocumentType::detect_document_type(sources, &options, import, none));
    ASSERT_EQ(1, none.Count());
    EXPECT_EQ(&picky, *none.Begin());
}

TEST_F(Detection, FailuresAreThrown)
{
    struct Row
    {
        const char* what;
        int converter_code;
        int folder_code;
        int open_code;
        int thrown; // 0: none
    };
    // At most one code is set per row, which ties the outcome to one stage. 1001, 1033 and 1002
    // come out unchanged, while the warning 5 and the missing item 1064 end without an exception.
    const Row rows[] = {
        {"converter", 1001, 0, 0, 1001},   {"converter warning", 5, 0, 0, 0},
        {"folder test", 0, 1033, 0, 1033}, {"missing item", 0, 1064, 0, 0},
        {"stream", 0, 0, 1002, 1002},
    };
    for (const Row& row : rows)
    {
        FakeSources sources;
        sources.sources = {file("/a.txt", "text")};
        sources.converter_code = row.converter_code;
        sources.sources[0].folder_code = row.folder_code;
        sources.sources[0].open_code = row.open_code;
        // Remains 0 when detect() returns normally, matching the rows that expect no exception.
        // The detected name is not checked here.
        int thrown = 0;
        try
        {
            detect(sources);
        }
        catch (const ZubError& error)
        {
            thrown = error.code();
        }
        EXPECT_EQ(row.thrown, thrown) << row.what;
    }
}

// Throws from every question.
struct ThrowingRecognizer : ZubMime::Recognizer
{
    // Throws before the confidence or the text output is written, so a caller has no result to
    // fall back on.
    int recognize_name(const CZUBFileName&, const ZubMime::SHints&, EConfidence&,
                       ZubDescStr&) const override
    {
        throw ZubError(1003);
    }
};

TEST_F(Detection, RecogniserFailuresOnlyMeanNotRecognised)
{
    // Must be registered before detection. The cast makes the lambda return the base pointer type
    // instead of ThrowingRecognizer*.
    ZPVindleDocumentType thrower(fake_definition(
        "thrower", 10, [] { return (ZubMime::Recognizer*)new ThrowingRecognizer; }));
    FakeSources sources;
    sources.sources = {file("/a.txt", "text")};
    // Unlike a failure to open a stream, which reaches the caller, an exception from a recogniser
    // counts as a "no", and the search goes on to the next type.
    EXPECT_EQ("texts", detect(sources));

    ThrowingRecognizer throwing;
    ZubMime::SHints hints;
    hints.name = CZUBFileName(u8("/a.txt"));
    // Checks the same rule directly on source_recognized(): the ZubError is swallowed and becomes
    // false.
    EXPECT_FALSE(ZPVindleDocumentType::source_recognized(throwing, hints, nullptr));
    ZubMime::SimpleTextRecognizer text;
    // Nothing throws here. Without a stream there is no content to examine, and the .txt name
    // alone does not make the source recognised.
    EXPECT_FALSE(ZPVindleDocumentType::source_recognized(text, hints, nullptr));
}
} // namespace
