// The choice of a document type over real source caches on the local file system: a small
// corpus compared loosely with `file --mime-type`, each stream opened once through its cache,
// missing sides, named types.
#include "pallwick/vindle/src/document/SCachedSourcesForDetection.h"

#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTypeFakes.h"
#include "tests/support/TempFile.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace vindle_test;

namespace
{
std::string file_mime_type(const std::string& path)
{
    const std::string command = "file -b --mime-type '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "";
    std::string out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The start of a small ELF executable.
std::string elf_bytes()
{
    std::string elf("\x7f"
                    "ELF\x02\x01\x01",
                    7);
    elf.append(9, '\0');
    elf += std::string("\x02\x00\x3e\x00\x01\x00\x00\x00", 8);
    elf.append(40, '\0');
    return elf;
}

// Four caches over role descriptions pointing at local paths (empty: no URL).
struct Sources
{
    ZPVindleDocument::SOptions options{gui_type_diff2};
    ZPSourcesCache caches;
    SSourcesCachePointersProxy proxy{&caches};

    explicit Sources(const std::vector<std::string>& paths)
    {
        caches.allocate(std::uint32_t(paths.size()));
        for (std::uint32_t i = 0; i < paths.size(); ++i)
        {
            SSourceDescription& description = options.get_source_w(std::int32_t(i));
            if (!paths[i].empty())
                description.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(paths[i])));
            caches[i].description = &description;
        }
    }
};

struct RealSources : DocumentTypeRegistry
{
    FiveTypes types;
    TempDir dir;
    SZPVindleAllDocumentsOptions options_set;
    const SMergeDocumentActivity view{0, merge_format_none, false};

    std::string make(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.path + "/" + name;
        write_file(path, bytes);
        return path;
    }
    std::string detect(Sources& sources)
    {
        SCachedSourcesForDetection detection(sources.proxy, nullptr, nullptr);
        CZUBList<const ZPVindleDocumentType*> refused;
        const ZPVindleDocumentType* type =
            ZPVindleDocumentType::detect_document_type(detection, &options_set, view, refused);
        return type ? str(type->get_name()) : "null";
    }
};

TEST_F(RealSources, CorpusAgreesWithFile)
{
    ASSERT_FALSE(dir.path.empty());
    const std::string elf = elf_bytes();
    const std::string png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(17, '\0');
    ASSERT_EQ(0, mkdir((dir.path + "/folder").c_str(), 0700));
    struct Row
    {
        std::string path;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {make("plain.txt", "one line\nanother line\n"), "texts"},
        {make("data.xml", "<?xml version=\"1.0\"?>\n<root><a/></root>\n"), "texts"},
        {make("page.html", "<html><body><p>hi</p></body></html>\n"), "texts"},
        {make("run.sh", "#!/bin/sh\necho hello\n"), "texts"},
        {make("picture.png", png), "images"},
        {make("program", elf), "binaries"},
        {dir.path + "/folder", "folders"},
    };
    for (const Row& row : rows)
    {
        Sources sources({row.path});
        const std::string chosen = detect(sources);
        EXPECT_EQ(row.expected, chosen) << row.path;
        // The peer: what it calls text goes to texts, the rest elsewhere.
        const std::string peer = file_mime_type(row.path);
        if (peer.empty())
            continue;
        const bool peer_text = peer.rfind("text/", 0) == 0;
        EXPECT_EQ(peer_text, chosen == "texts") << row.path << " is " << peer;
    }
}

TEST_F(RealSources, StreamsOpenedOnceThroughTheCaches)
{
    ASSERT_FALSE(dir.path.empty());
    const std::string left = make("left.bin", elf_bytes());
    const std::string right = make("right.txt", "text\n");
    Sources sources({left, right, dir.path + "/missing.txt", ""});
    // Binary on the left: texts refuses, binaries take both; the missing side is neutral.
    EXPECT_EQ("binaries", detect(sources));
    ASSERT_TRUE(sources.caches[0].stream);
    ASSERT_TRUE(sources.caches[1].stream);
    EXPECT_FALSE(sources.caches[2].stream);
    const IZPDCFileStream* opened = sources.caches[0].stream.pointer();
    EXPECT_EQ("binaries", detect(sources));
    EXPECT_EQ(opened, sources.caches[0].stream.pointer()); // reused, not reopened

    Sources all_missing({dir.path + "/a", dir.path + "/b"});
    EXPECT_EQ("null", detect(all_missing));
}

TEST_F(RealSources, NamedTypeFirstThenDetection)
{
    ASSERT_FALSE(dir.path.empty());
    Sources sources({make("a.txt", "a\n"), make("b.txt", "b\n")});
    SCachedSourcesForDetection detection(sources.proxy, nullptr, nullptr);
    sources.options.document_type = &types.binaries;
    EXPECT_EQ(&types.binaries, sources.options.find_document_type(detection, &options_set, view));

    // A named type that refuses for good is not proposed again by the detection.
    RefusingType picky(fake_definition("picky", 10, &make_any_file));
    sources.options.document_type = &picky;
    EXPECT_EQ(&types.texts, sources.options.find_document_type(detection, &options_set, view));
    EXPECT_EQ(1, picky.asked);

    // Converters run first; their failure is thrown.
    int runs = 0;
    SCachedSourcesForDetection failing(
        sources.proxy, nullptr, nullptr,
        [&runs](ISourcesCachePointersProxy&, const SMergeDocumentActivity& activity)
        {
            ++runs;
            return ZubError(activity.as_sub_doc ? 1001 : 1002);
        });
    sources.options.document_type = nullptr;
    int thrown = 0;
    try
    {
        sources.options.find_document_type(failing, &options_set, view);
    }
    catch (const ZubError& error)
    {
        thrown = error.code();
    }
    EXPECT_EQ(1002, thrown);
    EXPECT_EQ(1, runs);
}
// A document's own type is tried first only while it serves a view; the detection works on
// copies of its caches, over its own descriptions, and leaves its caches alone.
TEST_F(RealSources, TypeForUsageWorksOnCopiesOfTheCaches)
{
    ASSERT_FALSE(dir.path.empty());
    doc_test::TestDocument document;
    document.full->options.get_source_w(0).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(make("a.txt", "a\n"))));
    document.full->options.get_source_w(1).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(make("b.txt", "b\n"))));
    document.full->options.document_type = &types.binaries;
    document.caches[1].mime_type = u8("text/x-kept");

    ZPSourcesCache storage(1);
    const SMergeDocumentActivity export_xml{2, merge_format_xml, false};
    EXPECT_EQ(&types.texts, document.find_document_type_for_usage(export_xml, nullptr, storage));
    ASSERT_EQ(4u, storage.nb_elem());
    for (std::int32_t role = 0; role < 4; ++role)
        EXPECT_EQ(&document.full->options.get_source(role), storage[role].description) << role;
    EXPECT_EQ("text/x-kept", str(storage[1].mime_type));
    EXPECT_TRUE(storage[0].stream);
    EXPECT_FALSE(document.caches[0].stream);

    document.setup_document(nullptr, view, false);
    EXPECT_EQ(&types.binaries, document.find_document_type_for_usage(view, nullptr, storage));
}
} // namespace

namespace
{
// A test document answering the type it is given.
struct TypedDocument : doc_test::TestDocument
{
    const ZPVindleDocumentType* type = nullptr;
    const ZPVindleDocumentType* get_document_type() const override { return type; }
};

// An export the document's own type performs needs no secondary document; without a type able
// to export from the sources it fails with 1007.
TEST_F(RealSources, ExportDocumentChosenFromTheSources)
{
    ASSERT_FALSE(dir.path.empty());
    TypedDocument document;
    document.full->options.get_source_w(0).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(make("a.txt", "a\n"))));
    document.full->options.get_source_w(1).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(make("b.txt", "b\n"))));
    document.full->options.document_type = &types.texts;
    document.type = &types.texts;
    document.setup_document(nullptr, view, false);
    ZPVindleDocumentStatusExportOptions export_options;
    ZubSmartPtr<ZPVDDocument> target;
    EXPECT_EQ(0, document.prepare_import_export_document(true, merge_format_xml, nullptr, nullptr,
                                                          &export_options, target)
                     .code());
    EXPECT_FALSE(target);

    doc_test::TestDocument empty;
    empty.setup_document(nullptr, view, false);
    const ZubError refused = empty.prepare_import_export_document(true, merge_format_xml, nullptr,
                                                                  nullptr, &export_options, target);
    EXPECT_EQ(1007, refused.code());
    EXPECT_FALSE(target);
}
} // namespace
