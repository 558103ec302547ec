// The binary content document over files the tests write: the memory and disk modes on each
// side of the threshold (bytes checked with GNU cmp, reads traced with strace), failed and
// empty sources, the order of the events of loads and reloads, the announced length across
// files changed on disk, edits through the facade, the header stream, the refused operations
// and the destruction of document and facade.
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "tests/pallwick/vindle/src/binarydocument/BinaryDocumentFixture.h"
#include "tests/support/DocumentTypeDefinition.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <sstream>
#include <unistd.h>

using namespace vindle_test;

// File-type options that need a given number of header bytes.
class HeaderLengthOptions : public ZPCounted<SZPVindleSpecificFileTypeOptions>
{
public:
    std::uint32_t length = 0;
    ZubDescStr get_document_type_name() const override { return ZubDescStr("binaries"); }
    std::uint64_t get_binary_header_maximal_length() const override { return length; }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        return length == of_class<HeaderLengthOptions>(other).length;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        length = of_class<HeaderLengthOptions>(other).length;
        return IZPConfigurationObject::operator=(other);
    }
    int save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const override { return 0; }
    int load_from_xml(XmlSerializer&, const ZubDescStr&, Element) override { return 0; }
    wxDECLARE_DYNAMIC_CLASS(HeaderLengthOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(HeaderLengthOptions, SZPVindleSpecificFileTypeOptions);

namespace
{
// A file size and the mode it is read in.
struct SSizeCase
{
    std::uint64_t size;
    bool on_disk;
};

// Whether a descriptor of this process is open on `file`.
bool is_open_here(const std::string& file)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == file)
            return true;
    }
    return false;
}

std::string stream_bytes(IZPDCFileStream& stream)
{
    std::uint64_t position = ~std::uint64_t(0);
    EXPECT_EQ(0, stream.Tell(position).code());
    EXPECT_EQ(0u, position) << "the header stream is rewound";
    ZubByteStream bytes(&stream, false);
    std::string out(64, '\0');
    std::uint64_t got = 0;
    bytes.read_some(0, out.data(), out.size(), got);
    out.resize(std::size_t(got));
    return out;
}
} // namespace

// On each side of the threshold: the mode, the out URL, the open descriptor and every byte.
TEST_F(BinaryDocuments, MemoryBelowTheThresholdDiskFromIt)
{
    const SSizeCase cases[] = {{999999, false}, {1000000, true}};
    for (const SSizeCase& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string file = random_file("f" + std::to_string(c.size), c.size, int(c.size));
        auto document = open(file);
        ASSERT_EQ(0, document->load(&ui).code());
        EXPECT_TRUE(document->is_loaded_without_error());
        const ZPUrlPtr sentinel = url(path("untouched"));
        ZPUrlPtr out = sentinel;
        EXPECT_EQ(c.on_disk, document->on_disk_document(out, 0));
        if (c.on_disk)
            EXPECT_EQ(document->get_source_description().url.pointer(), out.pointer());
        else
            EXPECT_EQ(sentinel.pointer(), out.pointer());
        EXPECT_EQ(c.on_disk, is_open_here(file)) << "a file held in memory is closed";
        auto facade = document->get_editor(&ui);
        EXPECT_EQ(c.size, facade->get_length());
        EXPECT_EQ(65568u, facade->get_encoding());
        EXPECT_EQ("same", cmp_with(read_all(*facade), file));
        EXPECT_EQ("same", cmp_with(read_all(*facade, 1000), file)) << "reads across blocks";
    }
}

// The effective URL of an on-disk document: the converted file comes before the described one.
TEST_F(BinaryDocuments, OnDiskDocumentGivesTheConvertedUrl)
{
    const std::string converted = random_file("converted", 1000000, 7);
    SSourceDescription description;
    description.url = url(path("described-but-absent"));
    auto document = open(description);
    document->get_source_cache().converted_url = url(converted);
    ASSERT_EQ(0, document->load(&ui).code());
    ZPUrlPtr out;
    ASSERT_TRUE(document->on_disk_document(out, 0));
    EXPECT_EQ(document->get_source_cache().converted_url.pointer(), out.pointer());
    EXPECT_EQ("same", cmp_with(read_all(*document->get_facade()), converted));
}

// After an on-disk load the reads never ask the interface that opened the file.
TEST_F(BinaryDocuments, DiskReadsDoNotAskTheOpeningInterface)
{
    class CountingUi : public ScriptedUi
    {
    public:
        int yields = 0;
        bool viod_yield() override
        {
            ++yields;
            return true;
        }
    } counting;
    const std::string file = random_file("asked", 1100000, 4);
    auto document = open(file);
    ASSERT_EQ(0, document->load(&counting).code());
    counting.yields = 0;
    EXPECT_EQ("same", cmp_with(read_all(*document->get_facade()), file));
    EXPECT_EQ(0, counting.yields);
}

// Under strace: a small file is read whole and closed during the load; a large one is only
// opened by the load and later read in blocks of at most 16,384 bytes.
TEST_F(BinaryDocuments, ReadSizesUnderStrace)
{
    if (const char* target = std::getenv("VINDLE_BINARY_TRACE_FILE"))
    {
        // Run by the parent below under strace: load, mark, read everything.
        auto document = open(target);
        ASSERT_EQ(0, document->load(nullptr).code());
        ::close(::open(std::getenv("VINDLE_BINARY_TRACE_MARK"), O_CREAT | O_WRONLY, 0600));
        EXPECT_EQ(std::uint64_t(std::atoll(std::getenv("VINDLE_BINARY_TRACE_SIZE"))),
                  read_all(*document->get_facade()).size());
        return;
    }
    const SSizeCase cases[] = {{999999, false}, {2500000, true}};
    for (const SSizeCase& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string file = random_file("t" + std::to_string(c.size), c.size);
        const std::string mark = path("mark" + std::to_string(c.size));
        const std::string log = path("strace" + std::to_string(c.size) + ".log");
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        int status = -1;
        run_command("VINDLE_BINARY_TRACE_FILE=" + shell_quoted(file) +
                        " VINDLE_BINARY_TRACE_MARK=" + shell_quoted(mark) +
                        " VINDLE_BINARY_TRACE_SIZE=" + std::to_string(c.size) +
                        " strace -f -y -e trace=openat,read,pread64,close -o " + shell_quoted(log) +
                        " " + shell_quoted(self) +
                        " --gtest_filter=BinaryDocuments.ReadSizesUnderStrace >/dev/null 2>&1",
                    &status);
        if (!std::filesystem::exists(log))
            GTEST_SKIP() << "strace cannot trace here";
        ASSERT_EQ(0, status);
        bool marked = false, closed_before_mark = false;
        std::uint64_t before = 0, after = 0, largest_after = 0;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
        {
            if (line.find(mark) != std::string::npos && line.find("openat") != std::string::npos)
                marked = true;
            if (line.find("<" + file + ">") == std::string::npos)
                continue;
            const bool read = line.find(" read(") != std::string::npos ||
                              line.find(" pread64(") != std::string::npos;
            if (line.find(" close(") != std::string::npos && !marked)
                closed_before_mark = true;
            if (!read)
                continue;
            const std::uint64_t count = std::stoull(line.substr(line.rfind("= ") + 2));
            (marked ? after : before) += count;
            if (marked)
                largest_after = std::max(largest_after, count);
        }
        ASSERT_TRUE(marked);
        if (c.on_disk)
        {
            EXPECT_EQ(0u, before) << "the load reads no content";
            EXPECT_EQ(c.size, after);
            EXPECT_LE(largest_after, 16384u);
            EXPECT_FALSE(closed_before_mark);
        }
        else
        {
            EXPECT_EQ(c.size, before);
            EXPECT_EQ(0u, after);
            EXPECT_TRUE(closed_before_mark) << "no descriptor of the file stays open";
        }
    }
}

// An empty file and a source without any URL both load as an empty content in memory.
TEST_F(BinaryDocuments, EmptyFileAndSourceWithoutUrl)
{
    for (const std::string& file : {this->file("empty", ""), std::string()})
    {
        SCOPED_TRACE(file);
        auto document = open(file);
        BinaryEventsRecorder recorder;
        recorder.watch(*document);
        ASSERT_EQ(0, document->load(&ui).code());
        EXPECT_THAT(recorder.take(), testing::ElementsAre("2004", "85:0,0>0"));
        EXPECT_TRUE(document->is_loaded_without_error());
        ZPUrlPtr out;
        EXPECT_FALSE(document->on_disk_document(out, 0));
        EXPECT_EQ(0u, document->get_facade()->get_length());
        EXPECT_FALSE(document->get_source_cache().stream) << "nothing stays open";
    }
}

// A URL naming no item: the failure is recorded, the facade reads as empty, a second load
// does not try again and a checked refresh reloads anyway.
TEST_F(BinaryDocuments, MissingItem)
{
    auto document = open(path("absent"));
    BinaryEventsRecorder recorder;
    recorder.watch(*document);
    EXPECT_EQ(1064, document->load(&ui).code());
    EXPECT_THAT(utf8_text(document->get_load_error().get_full_text()),
                testing::HasSubstr("missing"));
    EXPECT_TRUE(document->is_loaded());
    EXPECT_FALSE(document->is_loaded_without_error());
    auto facade = document->get_facade();
    EXPECT_EQ(0u, facade->get_length());
    EXPECT_EQ(4096u, facade->get_approximate_block_factor());
    EXPECT_EQ("", read_all(*facade));
    try
    {
        facade->splice({0, 0}, ZubDescStr("x", 1, ZubEnc::raw_bytes));
        ADD_FAILURE() << "splice without content";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2004"));
    EXPECT_EQ(0, document->load(&ui).code());
    EXPECT_TRUE(recorder.take().empty()) << "a second load does not try";
    file("absent", "now here");
    EXPECT_EQ(0, document->refresh(true, &ui).code());
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2002", "2004", "85:0,0>8", "2003"));
    EXPECT_TRUE(document->is_loaded_without_error());
}

// The events of loads and reloads, in order, and what each leaves.
TEST_F(BinaryDocuments, EventOrderOfLoadsAndReloads)
{
    const std::string a = file("a", "0123456");
    const std::string b = file("b", "abcde");
    auto document = open(a);
    BinaryEventsRecorder recorder;
    recorder.watch(*document);
    auto facade = document->get_facade();
    struct SStep
    {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> events;
        std::string content;
    } steps[] = {
        {"first load",
         [&] { ASSERT_EQ(0, document->load(&ui).code()); },
         {"2004", "85:0,0>7"},
         "0123456"},
        {"unchanged refresh",
         [&] { EXPECT_EQ(0, document->refresh(true, &ui).code()); },
         {},
         "0123456"},
        {"touched",
         [&]
         {
             run("touch -d 2001-02-03 " + shell_quoted(a));
             EXPECT_EQ(0, document->refresh(true, &ui).code());
         },
         {"2002", "2004", "85:0,7>7", "2003"},
         "0123456"},
        {"appended",
         [&]
         {
             run("printf 7 | dd of=" + shell_quoted(a) + " conv=notrunc oflag=append status=none");
             EXPECT_EQ(0, document->refresh(true, &ui).code());
         },
         {"2002", "2004", "85:0,7>8", "2003"},
         "01234567"},
        {"reload",
         [&] { EXPECT_EQ(0, document->reload(&ui).code()); },
         {"2002", "2004", "85:0,8>8", "2003"},
         "01234567"},
        {"unchecked refresh",
         [&] { EXPECT_EQ(0, document->refresh(false, &ui).code()); },
         {"2002", "2004", "85:0,8>8", "2003"},
         "01234567"},
        {"equal description",
         [&]
         {
             SSourceDescription same;
             same.assign(document->get_source_description());
             EXPECT_EQ(0, document->set_source_description(same, &ui).code());
         },
         {},
         "01234567"},
        {"other description",
         [&]
         {
             SSourceDescription other;
             other.url = url(b);
             EXPECT_EQ(0, document->set_source_description(other, &ui).code());
         },
         {"2004", "85:0,8>5"},
         "abcde"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(step.events, recorder.take());
        EXPECT_EQ(step.content, read_all(*facade));
        EXPECT_TRUE(document->is_loaded_without_error());
    }

    // Never loaded: the content is only dropped.
    auto fresh = open(a);
    BinaryEventsRecorder fresh_recorder;
    fresh_recorder.watch(*fresh);
    SSourceDescription other;
    other.url = url(b);
    EXPECT_EQ(0, fresh->set_source_description(other, &ui).code());
    EXPECT_TRUE(fresh_recorder.take().empty());
    EXPECT_FALSE(fresh->is_loaded());
    EXPECT_EQ("abcde", read_all(*fresh->get_editor(&ui)));
}

// Holders adjust lengths by the notified difference: every load notifies from the length
// last announced, a grown file, a removed one, and an edit made before the reload.
TEST_F(BinaryDocuments, AnnouncedLengthFollowsTheFile)
{
    const std::string big = random_file("big", 2000000, 3);
    auto document = open(big);
    BinaryEventsRecorder recorder;
    recorder.watch(*document);
    ASSERT_EQ(0, document->load(&ui).code());
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2004", "85:0,0>2000000"));
    run("head -c 1000 /dev/zero | dd of=" + shell_quoted(big) +
        " conv=notrunc oflag=append status=none");
    EXPECT_EQ(0, document->refresh(true, &ui).code());
    EXPECT_THAT(recorder.take(),
                testing::ElementsAre("2002", "2004", "85:0,2000000>2001000", "2003"));
    EXPECT_EQ("same", cmp_with(read_all(*document->get_facade()), big));
    std::filesystem::remove(big);
    EXPECT_EQ(0, document->refresh(true, &ui).code());
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2002", "2004", "85:0,2001000>0", "2003"));
    EXPECT_EQ(1064, document->get_load_error().code());
    EXPECT_EQ(0u, document->get_facade()->get_length());
    // A failed load that announced nothing before sends no splice.
    EXPECT_EQ(0, document->refresh(true, &ui).code());
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2002", "2004", "2003"));
}

// Edits through the facade reach its watchers and show in its reads; on disk the file stays
// as it was; the next reload discards the edit from the length last announced.
TEST_F(BinaryDocuments, EditsThroughTheFacade)
{
    for (std::uint64_t size : {std::uint64_t(100), std::uint64_t(1000000)})
    {
        SCOPED_TRACE(size);
        const std::string file = random_file("e" + std::to_string(size), size, 5);
        auto document = open(file);
        BinaryEventsRecorder recorder;
        recorder.watch(*document);
        auto facade = document->get_editor(&ui);
        const std::string before = read_all(*facade);
        recorder.take();
        EXPECT_EQ(2u, facade->splice({2, 3}, ZubDescStr("xy", 2, ZubEnc::raw_bytes)));
        EXPECT_THAT(recorder.take(), testing::ElementsAre("85:2,3>2"));
        EXPECT_EQ(before.substr(0, 2) + "xy" + before.substr(5), read_all(*facade));
        EXPECT_EQ("same", cmp_with(before, file)) << "the file is never written";
        document->reload(&ui);
        EXPECT_THAT(recorder.take(), testing::ElementsAre("2002", "2004",
                                                          "85:0," + std::to_string(size - 1) + ">" +
                                                              std::to_string(size),
                                                          "2003"));
        EXPECT_EQ(before, read_all(*facade));
    }
}

// The header stream holds the first bytes, as many as the largest header length.
TEST_F(BinaryDocuments, HeaderStreamIsBoundedByTheLargestHeader)
{
    auto* type = new SZPVindleFileTypesOptions();
    auto* options = new HeaderLengthOptions();
    type->options = options;
    ZubGuid id;
    id.generate();
    app->config->shared_documents_options.file_types_options.set_member(ZubDescStr("0"), type, id);
    const std::string small = file("small", "abc");
    const std::string big = random_file("huge", 2000000, 9);
    struct SCase
    {
        std::string file;
        std::uint32_t header;
        std::size_t expected;
    } cases[] = {{small, 16, 3}, {small, 0, 0}, {big, 5, 5}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.header);
        options->length = c.header;
        ASSERT_EQ(c.header, app->get_binary_header_maximal_length());
        auto document = open(c.file);
        ZubSmartPtr<IZPDCFileStream> stream;
        ASSERT_EQ(0, document->get_content_stream(&ui, stream).code());
        ASSERT_TRUE(stream);
        EXPECT_EQ(read_file(c.file).substr(0, c.expected), stream_bytes(*stream));
        EXPECT_TRUE(document->is_loaded()) << "the header is read through a load";
    }
}

// What a content document answers: completeness, the one source cache, and the operations
// that would write it, refused with 1002 and no stale description.
TEST_F(BinaryDocuments, ConstantAnswersAndRefusedOperations)
{
    const ZPVindleDocumentType type(
        document_type_definition("binaries", "Binary comparison", nullptr, nullptr, false));
    ZPBinaryDocument::set_binary_document_type(&type);
    auto document = open(path("absent"));
    ZubDescriptiveError error(1234, ZubDescStr("kept"));
    EXPECT_FALSE(document->get_completeness_error(error, &ZPVDDocument::completeness_error_any));
    EXPECT_EQ(1234, error.code());
    EXPECT_EQ(1064, document->load(&ui).code());
    EXPECT_TRUE(document->get_completeness_error(error, [](std::int32_t) { return false; }));
    EXPECT_EQ(0, error.code());
    EXPECT_TRUE(document->get_completeness_error(error, &ZPVDDocument::completeness_error_any));
    EXPECT_EQ(1064, error.code());

    CZUBList<SSourceCachedInformation*> caches;
    caches.AddTail(nullptr);
    EXPECT_EQ(&type, document->resolve_document_type(nullptr, &ui, caches));
    ASSERT_EQ(1, caches.Count());
    EXPECT_EQ(&document->get_source_cache(), *caches.Begin());
    EXPECT_EQ(&type, document->get_document_type());
    EXPECT_FALSE(document->must_be_saved());
    document->set_modified_state(true, 1);
    document->mark_as_saved();
    EXPECT_FALSE(document->must_be_saved());
    EXPECT_EQ("", utf8_text(document->get_output_display_name(true, 0)));
    EXPECT_TRUE(document->is_mono_file());
    EXPECT_EQ(65568u, document->get_facade()->get_encoding());

    ZubSmartPtr<IZPDCFileStream> memory = fnNewMemoryStream();
    ZubByteStream sink(memory.pointer(), false);
    ZubByteStreamIter writer(&sink);
    CZUBList<STargetDescription> targets;
    std::int32_t format = 0;
    bool handled = false;
    ZubSmartPtr<ZPVDDocument> other;
    const std::function<ZubError()> refused[] = {
        [&] { return document->set_read_only_mode(true, &ui); },
        [&]
        {
            return document->serialize_output(writer, 0, STargetDescription(), -1, &ui, nullptr,
                                              nullptr, 0);
        },
        [&] { return document->get_output_targets(true, 0, targets, nullptr); },
        [&] {
            return document->prepare_load_or_save(true, 0, 0, nullptr, &ui, format, nullptr,
                                                  handled);
        },
        [&] { return document->find_document_for_format(true, 0, nullptr, &ui, nullptr, other); },
    };
    for (const auto& operation : refused)
    {
        ZubError::Description stale;
        stale.message = ZubDescStr("stale");
        ZubError::set_thread_description(stale);
        EXPECT_EQ(1002, operation().code());
        EXPECT_EQ("", pending_message());
    }
    EXPECT_FALSE(document->is_read_only());
    ZPBinaryDocument::set_binary_document_type(nullptr);
}

// Watchers of the document and of its facade hear its end; a facade held past its document
// reads as empty.
TEST_F(BinaryDocuments, DestructionOfDocumentAndFacade)
{
    const std::string file = this->file("d", "content");
    BinaryEventsRecorder recorder;
    {
        auto document = open(file);
        document->load(&ui);
        recorder.watch(*document);
    }
    EXPECT_THAT(recorder.take(), testing::ElementsAre("0", "0f"));

    ZubSmartPtr<ZPBinaryDocument::ProxyEditor> facade;
    {
        auto document = open(file);
        facade = document->get_editor(&ui);
        recorder.watch(*document);
    }
    EXPECT_THAT(recorder.take(), testing::ElementsAre("0"));
    EXPECT_EQ(0u, facade->get_length());
    EXPECT_EQ(4096u, facade->get_approximate_block_factor());
    EXPECT_EQ("", read_all(*facade));
    EXPECT_THROW(facade->splice({0, 0}, ZubDescStr("x", 1, ZubEnc::raw_bytes)), ZubError);
    facade.empty();
    EXPECT_THAT(recorder.take(), testing::ElementsAre("0f"));
}

// A file read from disk and then replaced by another one (saved beside it and renamed over
// it, as editors save) is read anew by the refresh, not through the old descriptor.
TEST_F(BinaryDocuments, ReplacedFileIsReadAnew)
{
    const std::string file = random_file("replaced", 1200000, 11);
    auto document = open(file);
    ASSERT_EQ(0, document->load(&ui).code());
    const std::string next = random_file("replaced.new", 1200000, 12);
    run("touch -d 2002-03-04 " + shell_quoted(next) + " && mv " + shell_quoted(next) + " " +
        shell_quoted(file));
    EXPECT_EQ(0, document->refresh(true, &ui).code());
    EXPECT_EQ("same", cmp_with(read_all(*document->get_facade()), file));
}
