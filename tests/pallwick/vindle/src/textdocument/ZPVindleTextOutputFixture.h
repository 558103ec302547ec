// Shared fixture of the text result output and patch export tests: text documents over
// temporary files, the output of `serialize_output` as bytes, and a fake coordinator that
// offers result views.
#pragma once

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/textdocument/IZPTextResultView.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace text_output_test
{
using vindle_test::str;
using vindle_test::u8;

// A coordinator whose viewers hold fixed line lists and whose conflict groups are given.
class FakeResultCoordinator : public ZPDiffCoordinator, public IZPTextResultView
{
public:
    // Keyed by role. A role without an entry has no viewer, while an entry with an empty list is a
    // viewer of zero lines. Each string must carry its own line end, since the lines are joined as
    // they stand.
    std::map<std::int32_t, std::vector<std::string>> viewers;
    // A group's position in this list is its conflict index.
    std::vector<SConflictGroup> groups;

    // Hooks with nothing to do here: the fake has no frame and keeps no visual state.
    void before_load(ZPVDDocument&) override {}
    void after_load() override {}
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return ZubSmartPtr<ZPVisualState>(); }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override {}
    void document_notification(std::int32_t, bool) override {}

    bool has_viewer(std::int32_t role) const override { return viewers.count(role) != 0; }
    std::int32_t get_viewer_line_count(std::int32_t role) const override
    {
        // The check comes first because `at` throws for a role without an entry.
        return has_viewer(role) ? std::int32_t(viewers.at(role).size()) : 0;
    }
    ZubDescStr get_viewer_lines(std::int32_t role, std::int32_t first,
                                std::int32_t end) const override
    {
        std::string text;
        for (std::int32_t i = first; i < end && i < get_viewer_line_count(role); ++i)
            text += viewers.at(role)[std::size_t(i)];
        return u8(text);
    }
    bool get_conflict_group(std::uint32_t index, SConflictGroup& group) const override
    {
        // An index equal to the size is refused too, and `group` is then left untouched.
        if (index >= groups.size())
            return false;
        group = groups[index];
        return true;
    }
};

// GoogleTest builds a new fixture for each test, so the folder, the options set and the file
// counter start afresh.
struct TextOutput : testing::Test
{
    vindle_test::TempDir dir;
    // Handed to each document that open_paths initializes; a test that needs other options edits
    // it before opening, as PatchRolesAndCouples does.
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
    NQNoUserInterface ui;
    int files = 0;

    TextOutput()
    {
        // Undone by uninstall_all in the destructor, so each test makes its own registration.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
    }
    // Runs before the members are destroyed, so `set`, `ui` and `dir` still exist during the
    // uninstall.
    ~TextOutput() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // The counter moves only for unnamed files: an unnamed, a named and another unnamed file
    // become f0.txt, the given name and f1.txt.
    std::string file(const std::string& content, const std::string& name = "")
    {
        const std::string path =
            dir.path + "/" + (name.empty() ? "f" + std::to_string(files++) + ".txt" : name);
        vindle_test::write_file(path, content);
        return path;
    }
    // A document over files (roles 0, 1, 2 in that order), opened for `activity` (viewing
    // by default); an empty path: no source.
    ZubSmartPtr<ZPVindleTextDocument> open_paths(
        std::int32_t gui, const std::vector<std::string>& paths, bool load = true,
        const SMergeDocumentActivity& activity = SMergeDocumentActivity(0, 9, false))
    {
        ZPVindleDocument::SOptions options(gui);
        // The position in `paths` is the role, so an empty path keeps its place: {"", p} gives
        // role 1 a source and role 0 none.
        for (std::size_t role = 0; role < paths.size(); ++role)
        {
            if (!paths[role].empty())
                options.get_source_w(std::int32_t(role)).url =
                    IZPDCFileSystemPlugin::make_url(u8(paths[role]));
        }
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        // EXPECT, as ASSERT cannot be used in a function that returns a value; after a failure the
        // test goes on with this document.
        EXPECT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   activity, false, false, nullptr));
        // Without loading, the document stays uncompared, and build_patch for a couple then gives
        // 1003.
        if (load)
        {
            // Codes below 1000 pass, not just 0.
            EXPECT_LT(document->load(&ui).code(), 1000);
        }
        return document;
    }
    // Texts in the order left, right[, ancestor].
    ZubSmartPtr<ZPVindleTextDocument> open(
        std::int32_t gui, const std::vector<std::string>& texts, bool load = true,
        const SMergeDocumentActivity& activity = SMergeDocumentActivity(0, 9, false))
    {
        // An empty text still becomes a file of zero bytes, unlike an empty path, which means no
        // source.
        std::vector<std::string> paths;
        for (const std::string& text : texts)
            paths.push_back(file(text));
        return open_paths(gui, paths, load, activity);
    }

    struct SOutput
    {
        int code = 0;
        std::string message;
        std::string bytes;
    };
    // serialize_output into a memory stream.
    SOutput output(ZPVindleTextDocument& document, std::int32_t format,
                   const STargetDescription& target = STargetDescription(),
                   SNQUserSettings* settings = nullptr,
                   ZPVindleDocumentExportOptions* options = nullptr)
    {
        ZubByteStream memory;
        ZubByteStreamIter out = memory.begin_write();
        // Stands in for null settings, so serialize_output gets a settings object either way.
        SNQUserSettings empty;
        // The description belongs to the thread and outlives a call; without clearing, the message
        // read below could come from an earlier one.
        ZubError::clear_thread_description();
        const ZubError code = document.serialize_output(out, format, target, 0, &ui, options,
                                                        settings ? settings : &empty, 0);
        SOutput result;
        result.code = code.code();
        result.message = str(ZubError::get_thread_description().message);
        std::uint64_t length = 0;
        memory.get_length(length);
        result.bytes.resize(std::size_t(length));
        // An empty output skips the read and leaves `bytes` empty.
        if (length)
            memory.read(0, result.bytes.data(), length);
        return result;
    }
    // A target with a fixed saving encoding.
    static STargetDescription encoded(EEncoding encoding, bool signature = false,
                                      std::int32_t delimiter = 100)
    {
        // Fields not set below keep their defaults. `encoding` is a code page number, such as
        // 28591 for Latin-1 or 65001 for UTF-8.
        STargetDescription target;
        target.saving_encoding->encoding = encoding;
        target.saving_encoding->use_signature = signature;
        target.saving_encoding->keep_coherent_signatures = false;
        target.saving_encoding->line_delimiter = delimiter;
        return target;
    }
    // `source` and `target` are roles; swapping them reverses the patch.
    static ZubSmartPtr<ZPVindleDocumentUnixPatchExportOptions> patch_options(
        std::int32_t source, std::int32_t target, std::int32_t format, std::int32_t context)
    {
        ZubSmartPtr<ZPVindleDocumentUnixPatchExportOptions> options(
            new ZPVindleDocumentUnixPatchExportOptions());
        options->last_source = source;
        options->last_target = target;
        options->output_format = {format, context};
        return options;
    }
};
} // namespace text_output_test
