// A folder comparison document over real folders (made by python3) or the in-memory file
// system: created by class name, set up, loaded and listed through its object management;
// its item tree read back as paths with their presence and kinds per role.
#pragma once

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace folders_test
{
using namespace vindle_test;
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;

// Presence and kind per role, as "L R A T" letters: '-' absent, 'f' file, 'd' folder.
using Roles = std::string;

inline std::set<std::string> lines_of(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

struct SDocumentSpec
{
    std::int32_t gui = gui_type_diff2;
    ZPUrlPtr urls[4];
    bool sensitive = true;
    std::string include, exclude;
    bool enter_orphaned_folders = false;
};

// Counts the events a watchable sends.
class EventCounter : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        events.push_back(event.get_id());
    }
    int count(int id) const { return int(std::count(events.begin(), events.end(), id)); }
    std::vector<int> events;
    ZubWatcherBase link{this};
};

class FoldersDocument : public ::testing::Test
{
public:
    void SetUp() override
    {
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // Runs a python3 program in the fixture's folder (`os`, `unicodedata` imported).
    void python(const std::string& program)
    {
        run("cd " + shell_quoted(root) + " && python3 -c " +
            shell_quoted("import os, unicodedata\n" + program));
    }
    ZPUrlPtr local(const std::string& relative)
    {
        return IZPDCFileSystemPlugin::make_url(u8s(root + "/" + relative));
    }

    static void set_folder_options(SZPVindleAllDocumentsOptions& set, const SDocumentSpec& spec)
    {
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        folders->comparison.case_sensitive_names = spec.sensitive;
        folders->comparison.filters_options.names_include = u8s(spec.include);
        folders->comparison.filters_options.names_exclude = u8s(spec.exclude);
        folders->display.enter_orphaned_folders = spec.enter_orphaned_folders;
    }

    // Created by class name and set up; not loaded.
    DocumentPtr make(const SDocumentSpec& spec)
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        auto* document = dynamic_cast<Document*>(made);
        EXPECT_NE(nullptr, document);
        DocumentPtr held(document);
        ZPVindleDocument::SOptions options(spec.gui);
        for (int role = 0; role < 4; ++role)
            options.get_source_w(role).url = spec.urls[role];
        SZPVindleAllDocumentsOptions set;
        set_folder_options(set, spec);
        EXPECT_EQ(0, document->setup_document(nullptr, options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &ui)
                         .code());
        return held;
    }
    DocumentPtr load(const SDocumentSpec& spec)
    {
        DocumentPtr document = make(spec);
        EXPECT_EQ(0, document->load(&ui).code());
        return document;
    }
    // Every node filled through the object management.
    void list_all(Document& document)
    {
        ZPGuiTemplatedObjectManagement& management = document.object_management();
        ZubDescriptiveError listing_error;
        ASSERT_EQ(0, management.feed_node(management.root(), 2, &ui, listing_error, nullptr).code());
        ASSERT_EQ(0, management.apply_to_subtree(management.root(), 2, &ui, listing_error, nullptr)
                         .code());
    }
    // The records of the item tree (the root left out), each with its roles.
    static std::map<std::string, Roles> records(Document& document)
    {
        std::map<std::string, Roles> out;
        ZPVDFolderItemTree::Position p = document.item_tree().root();
        const ZPVDFolderItemTree::Position limit = p;
        while (p.DepthMove(true, &limit))
        {
            Roles roles = "----";
            for (int role = 0; role < 4; ++role)
                if (p->identities.present[role])
                    roles[role] = p->identities.kinds[role] ? 'd' : 'f';
            EXPECT_TRUE(out.emplace(str8(p->path), roles).second) << "two records of " << str8(p->path);
        }
        return out;
    }
    // The presented node of a relative path (5: any role), listed on the way.
    ZPFolderDiffTreeObject* object_at(Document& document, const std::string& path)
    {
        ZPVindleFoldersDocument::ItemIterator node;
        if (document.find_item_by_path(u8s(path), &ui, kRoleUndefined, node).code() >= 1000 ||
            node.IsEnd())
            return nullptr;
        return fnAsFolderDiffTreeObject(node->object.pointer());
    }

    TempDir dir;
    std::string root;
    NQNoUserInterface ui;
};
} // namespace folders_test
