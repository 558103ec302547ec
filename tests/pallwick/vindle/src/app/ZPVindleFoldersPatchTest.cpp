// The patch of a folder comparison written by the document on real folders with the
// application's comparison pool: the encoding's signature once before every file patch, the
// marked-items scope, the export's roles, and the refusal of formats the framework refuses.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <string>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;

class FolderPatches : public FolderPairFixture
{
protected:
    // The patch of `format` written to `name` (`encoding` 65535: none asked for); its code.
    int write(Document& document, const std::string& name, ZPVindleDocumentExportOptions& options,
              std::int32_t format = merge_format_unixpatch, EEncoding encoding = 65535)
    {
        CZUBList<STargetDescription> targets;
        SEncodingProperties saving;
        saving.encoding = encoding;
        saving.use_signature = true;
        const SEncodingProperties defaults;
        targets.AddTail(STargetDescription(SSourceDescription(url(path(name)), false, defaults, saving)));
        bool skipped = false;
        last = ZPVDDocument::write_targets(document, targets, format, false, skipped, nullptr,
                                           &quiet, &options);
        return last.code();
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    ZubError last;
};
} // namespace

TEST_F(FolderPatches, SignatureOnceMarkedScopeAndRoles)
{
    tree();
    DocumentPtr document = open();
    ZPVindleDocumentUnixPatchExportOptions options;

    // UTF-8 with a signature: the signature once, then the three file patches in item order.
    ASSERT_EQ(0, write(*document, "all.patch", options, merge_format_unixpatch, 65001)) << pending_message();
    const std::string all = read_file(path("all.patch"));
    EXPECT_EQ(0u, all.find("\xEF\xBB\xBF--- "));
    EXPECT_EQ(1u, count(all, "\xEF\xBB\xBF"));
    EXPECT_EQ(3u, count(all, "\n+++ "));
    EXPECT_EQ(0u, count(all, "/same"));
    EXPECT_LT(all.find("/d/inner"), all.find("/d/only"));
    EXPECT_NE(std::string::npos, all.find("+++ " + path("R/d/only") + "\t1970-01-01"));

    // Only the marked folder "d": its two file patches.
    const ZubSmartPtr<ZPFolderDiffTreeObject> folder = folder_item_at(*document, "d", &quiet);
    ASSERT_TRUE(folder);
    folder->get_item_status()->marked = true;
    options.tree_subset_scope = Document::scope_marked;
    ASSERT_EQ(0, write(*document, "marked.patch", options)) << pending_message();
    const std::string marked = read_file(path("marked.patch"));
    EXPECT_EQ(2u, count(marked, "\n+++ "));
    EXPECT_EQ(0u, count(marked, "/diff\t"));

    // From a role to itself nothing differs.
    options.tree_subset_scope = Document::scope_document;
    options.last_source = 1;
    options.last_target = 1;
    ASSERT_EQ(0, write(*document, "none.patch", options)) << pending_message();
    EXPECT_EQ("", read_file(path("none.patch")));
}

TEST_F(FolderPatches, FormatsTheFrameworkRefuses)
{
    tree();
    DocumentPtr document = open();
    ZPVindleDocumentUnixPatchExportOptions options;
    ZubByteStream memory;
    ZubByteStreamIter out = memory.begin_write();
    const ZubError refused = document->serialize_output(out, merge_format_none, STargetDescription(),
                                                        -1, &quiet, &options, nullptr, 0);
    EXPECT_EQ(1091, refused.code());
    EXPECT_EQ("format not supported for this type of documents", pending_message());
}

// A pair whose document writes no patch (two images) fails its item: question 9, and "skip"
// leaves it out while the other pairs are written.
TEST_F(FolderPatches, PairWithoutPatchAsksAndIsSkipped)
{
    if (run_command("command -v convert").empty())
        GTEST_SKIP() << "ImageMagick is not installed";
    ZPVindleImageDocumentType::instance();
    file("L/diff", "left\n");
    file("R/diff", "right\n");
    std::filesystem::create_directories(path("L"));
    std::filesystem::create_directories(path("R"));
    ASSERT_EQ("", run_command("convert -size 4x4 xc:red " + shell_quoted(path("L/pic.png")) +
                              " && convert -size 4x4 xc:blue " + shell_quoted(path("R/pic.png")) +
                              " 2>&1"));
    DocumentPtr document = open();
    ZPVindleDocumentUnixPatchExportOptions options;
    CZUBList<STargetDescription> targets;
    const SEncodingProperties defaults;
    targets.AddTail(STargetDescription(SSourceDescription(url(path("p.patch")), false, defaults, defaults)));
    bool skipped = false;
    ui.script = {{0, 0}};
    const ZubError code = ZPVDDocument::write_targets(*document, targets, merge_format_unixpatch,
                                                      false, skipped, nullptr, &ui, &options);
    ASSERT_EQ(0, code.code()) << pending_message();
    ASSERT_EQ(1u, ui.questions.size()) << ::testing::PrintToString(ui.questions);
    EXPECT_NE(std::string::npos, ui.questions[0].find("pic.png")) << ui.questions[0];
    const std::string patch = read_file(path("p.patch"));
    EXPECT_NE(std::string::npos, patch.find("/diff\t")) << patch;
    EXPECT_EQ(std::string::npos, patch.find("pic.png")) << patch;
}
