// What the folder document's benchmarks and its whole-process driver share: the generated
// pair of trees (100 folders x 10 subfolders x 100 files of 0-8 KiB, sparse, on each side),
// one comparison set up, loaded and fully listed, headless, and a stand-in for the live item
// objects that records attach to.
#pragma once

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

namespace folders_bench
{
// A live item as the item tree sees it, without the comparison trees behind it.
class ItemObject : public ZubWatchableForwarder<ZubWatchable>, public IZPVDFolderItemObject
{
public:
    ItemObject(ItemObject* parent, ZubDescStr path) : m_parent(parent), m_path(std::move(path)) {}
    ~ItemObject() override { m_watch.detach(); }
    ZubWatchable* item_watchable() override { return this; }
    IZPVDFolderItemObject* get_parent_item_object() const override { return m_parent; }
    CZUBFileName get_relative_path() const override { return m_path; }
    ZubWatcherBase& item_status_watcher() override { return m_watch; }

private:
    ItemObject* m_parent;
    CZUBFileName m_path;
    ZubWatcherBase m_watch;
};

// `folder`, unless `made` (a path inside it) exists, written by the python3 `program`, which
// gets the folder as its argument. The program uses double quotes only: it travels inside
// single quotes.
inline std::string generated_folder(const std::string& folder, const std::string& made,
                                    const std::string& program)
{
    struct stat status;
    if (::stat((folder + "/" + made).c_str(), &status) != 0 &&
        std::system(("python3 -c '" + program + "' '" + folder + "'").c_str()) != 0)
        std::abort();
    return folder;
}

// The folder benchmarks' scratch folder: $TMPDIR/vindle-peers/<name>.
inline std::string scratch_folder(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/vindle-peers/" + name;
}

// The folder holding L and R, made once (python3 writes them; sizes and dates are seeded).
inline std::string trees_folder()
{
    const char* set = std::getenv("VINDLE_FOLDER_TREES");
    const std::string folder = set ? set : scratch_folder("folders");
    const std::string program =
        "import os, random, sys\n"
        "random.seed(7)\n"
        "for side in [\"L\", \"R\"]:\n"
        "    for d in range(100):\n"
        "        for s in range(10):\n"
        "            folder = os.path.join(sys.argv[1], side, \"d%03d\" % d, \"s%02d\" % s)\n"
        "            os.makedirs(folder, exist_ok=True)\n"
        "            for f in range(100):\n"
        "                path = os.path.join(folder, \"f%03d.dat\" % f)\n"
        "                with open(path, \"wb\") as out:\n"
        "                    out.truncate(random.randint(0, 8192))\n"
        "                t = 1600000000 + random.randint(0, 1000000)\n"
        "                os.utime(path, (t, t))\n";
    return generated_folder(folder, "R", program);
}

// Sets `document` up in `app` with `options` and `set` and loads it; with `compare`, then
// compares every item. The failed step's message, or null.
inline const char* set_up_and_load(ZPVindleFoldersDocument* document, ZPVindleApp* app,
                                   ZPVindleDocument::SOptions& options,
                                   SZPVindleAllDocumentsOptions& set, NQUserInterface& ui,
                                   bool compare)
{
    if (!document ||
        document->setup_document(app, options, nullptr, &set, SMergeDocumentActivity(), false, &ui)
                .code() >= 1000 ||
        document->load(&ui).code() >= 1000)
        return "set-up failed";
    if (!compare)
        return nullptr;
    const ZubSmartPtr<ZPVindleFoldersDocument::ItemCursor> walk =
        ZPVindleFoldersDocument::make_item_iterator(*document, ZPVindleFoldersDocument::scope_document);
    if (document->compare_items(*walk, false, &ui).code() >= 1000)
        return "compare_items failed";
    return nullptr;
}

// A diff2 of the two folders, set up, loaded and fully listed through `ui`.
inline ZubSmartPtr<ZPVindleFoldersDocument> listed_document(const std::string& left,
                                                           const std::string& right,
                                                           NQUserInterface& ui)
{
    wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
    ZubSmartPtr<ZPVindleFoldersDocument> document(dynamic_cast<ZPVindleFoldersDocument*>(made));
    if (!document)
        std::abort();
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(ZubDescStr(left.c_str(), ZUB_STR_END, ZubEnc::utf8));
    options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(ZubDescStr(right.c_str(), ZUB_STR_END, ZubEnc::utf8));
    SZPVindleAllDocumentsOptions set;
    document->setup_document(nullptr, options, nullptr, &set, SMergeDocumentActivity(), false, &ui);
    if (document->load(&ui).code() >= 1000)
        std::abort();
    ZPGuiTemplatedObjectManagement& management = document->object_management();
    ZubDescriptiveError error;
    if (management.feed_node(management.root(), 2, &ui, error, nullptr).code() >= 1000 ||
        management.apply_to_subtree(management.root(), 2, &ui, error, nullptr).code() >= 1000)
        std::abort();
    return document;
}

// Sets up, loads and lists a diff2 of the two folders; the number of records (the root
// left out).
inline int compare_and_list(const std::string& left, const std::string& right)
{
    NQNoUserInterface ui;
    return listed_document(left, right, ui)->item_tree().path_index().Count();
}
// An application object over a shell that runs nothing, with the local file system and the
// text and folder document types, for the scope. An event loop is active, as in the
// program's runs: without one every yield would make and drop a loop of its own.
struct SApplicationScope
{
    vindle_test::AppTestShell shell;
    std::unique_ptr<ZPVindleApp> app;
    std::unique_ptr<wxEventLoopBase> loop;
    std::unique_ptr<wxEventLoopActivator> active;

    SApplicationScope()
        : app(std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>()))
    {
        if (wxTheApp && !wxEventLoopBase::GetActive())
        {
            loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
            active = std::make_unique<wxEventLoopActivator>(loop.get());
        }
        IZPDCFileSystemPlugin::uninstall_all();
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        ZPVindleFoldersDocumentType::instance();
    }
    ~SApplicationScope()
    {
        active.reset();
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
    }
    SApplicationScope(const SApplicationScope&) = delete;
    SApplicationScope& operator=(const SApplicationScope&) = delete;
};

// Mirrors `left` onto `right` with a generic copy of kind Mirror (removals answered yes) in a
// diff2 of the two set up and loaded under `app`: sizes and dates decide which files differ,
// or, `by_content`, their contents. The copy's code; `files` and `bytes` get what it created
// and overwrote.
inline int mirror_trees(ZPVindleApp* app, const std::string& left, const std::string& right,
                        bool by_content, NQUserInterface& ui, std::int64_t& files,
                        std::int64_t& bytes)
{
    wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
    ZubSmartPtr<ZPVindleFoldersDocument> document(dynamic_cast<ZPVindleFoldersDocument*>(made));
    if (!document)
        return 1003;
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(ZubDescStr(left.c_str(), ZUB_STR_END, ZubEnc::utf8));
    options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(ZubDescStr(right.c_str(), ZUB_STR_END, ZubEnc::utf8));
    SZPVindleAllDocumentsOptions set;
    SZPVindleFolderComparisonOptions& criteria = fnGetFoldersDiffOptions(set)->comparison;
    criteria.use_crc32 = criteria.use_md5 = false;
    criteria.use_size = !by_content;
    criteria.equal_size_mean_equal_files = criteria.equal_date_mean_equal_files = false;
    criteria.different_date_mean_different_files = !by_content;
    criteria.equal_date_and_size_mean_equal_files = !by_content;
    if (const int code = document->setup_document(app, options, nullptr, &set, SMergeDocumentActivity(),
                                                  false, &ui)
                             .code();
        code >= 1000)
        return code;
    if (const int code = document->load(&ui).code(); code >= 1000)
        return code;
    using Document = ZPVindleFoldersDocument;
    Document::SMultiPassJobCtxt context(Document::copy_kind_mirror);
    context.first_role = 0;
    context.second_role = 1;
    SNQUserSettings answers;
    for (const int removal : {18, 20, 22})
        answers.set_answer(removal, 1);
    const ZubSmartPtr<Document::ItemCursor> items =
        Document::make_item_iterator(*document, Document::scope_document);
    const int code = document->run_generic_copy(*items, false, &ui, context, &answers).code();
    files = bytes = 0;
    for (int statistic = 1; statistic <= 5; ++statistic)
    {
        files += context.statistics.counts[statistic];
        bytes += std::int64_t(context.statistics.sums[statistic]);
    }
    return code;
}
} // namespace folders_bench
