// What the source-control URL, file-system and options tests share: a description folder
// declaring "svn" and "git+file", local files and the plug-in registered and keeping its jobs pending, and
// the helpers that make URLs, read the queued jobs back and cache listings.
#pragma once

#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vindle_test
{
// The description folder, the registered plug-in with pending jobs; all undone at the end.
class SccSites
{
public:
    explicit SccSites(const std::string& description = site_document())
    {
        app.resources = dir.path;
        std::filesystem::create_directories(dir.file("scc"));
        write_file(description_file(), description);
        fnReleaseCliSccFamilies();
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        IZPDCFileSystemPlugin::register_plugin(&ZPFSCliSccFileSystemPlugin::get_instance,
                                               &ZPFSCliSccFileSystemPlugin::destroy_instance);
        ZPFSCliSccFileSystemPlugin::set_keep_jobs_pending(true);
    }
    ~SccSites()
    {
        ZPFSCliSccFileSystemPlugin::set_keep_jobs_pending(false);
        IZPDCFileSystemPlugin::uninstall_all();
        fnReleaseCliSccFamilies();
    }
    SccSites(const SccSites&) = delete;
    SccSites& operator=(const SccSites&) = delete;

    std::string description_file() const { return dir.file("scc/tools.xml"); }

    static ZPFSCliSccFileSystemPlugin& plugin() { return *ZPFSCliSccFileSystemPlugin::get_instance(); }
    // The two tools active with a program, as the user's options make them.
    static void activate_tools()
    {
        ZPFSCliSccGlobalOptions options;
        for (const char* id : {"svn", "git"})
            if (ZubSmartPtr<ZPFSCliSccGlobalOptions::STool> tool = options.get_tool(u8(id)))
                tool->app_path = u8(id);
        plugin().apply_options(options);
    }
    static ZubSmartPtr<ZPFSCliSccUrl> url(const std::string& text)
    {
        return ZubSmartPtr<ZPFSCliSccUrl>(
            new ZPFSCliSccUrl(u8(text), IZPDCVFSUrl::SFlags(), nullptr));
    }
    static ZubSmartPtr<ZPFSCliSccUrl> child(const ZPFSCliSccUrl& url, const char* steps)
    {
        ZPUrlPtr out;
        EXPECT_EQ(0, url.site()->append_path(url, u8(steps), out)) << steps;
        return ZubSmartPtr<ZPFSCliSccUrl>(dynamic_cast<ZPFSCliSccUrl*>(out.pointer()));
    }
    using Job = ZPFSCliSccFileSystemPlugin::Job;
    static std::vector<ZubSmartPtr<Job>> jobs()
    {
        std::vector<ZubSmartPtr<Job>> out;
        CZUBList<ZubSmartPtr<Job>> pending = plugin().pending_jobs();
        for (auto it = pending.Begin(); it != pending.End(); ++it)
            out.push_back(*it);
        return out;
    }
    // Caches the listing of `folder`: a name ending in "/" is a folder, one starting with
    // "-" is marked deleted.
    static void cache_listing(const ZPFSCliSccUrl& folder, const std::vector<std::string>& names)
    {
        using Record = IZPDCFileSystemItem::SFileMetaData;
        ZPFSCache::RecordTree tree(ZPFSCache::MetadataComparator{0});
        for (std::string name : names)
        {
            Record record;
            record.deleted = !name.empty() && name.front() == '-';
            if (record.deleted)
                name.erase(0, 1);
            record.is_folder = !name.empty() && name.back() == '/';
            if (record.is_folder)
                name.pop_back();
            record.path = u8(name);
            record.flags = Record::present_path | Record::present_folder | Record::present_deleted;
            tree.insert(record);
        }
        ZPFSCache::SFolderAccess access =
            folder.site()->cache().get_folder(ZPUrlPtr(const_cast<ZPFSCliSccUrl*>(&folder)), false, true);
        access.folder->merge_listing(ZubDate::now(), tree);
    }
    // The code thrown by `action`, 0 when nothing is thrown; its message into `text`.
    static int thrown(const std::function<void()>& action, std::string* text = nullptr)
    {
        ZubError::clear_thread_description();
        try
        {
            action();
        }
        catch (const ZubError& error)
        {
            if (text)
                *text = str(ZubError::get_thread_description().message);
            return error.code();
        }
        return 0;
    }
    static std::string message() { return str(ZubError::get_thread_description().message); }

    TempDir dir;
    FakeApp app;
};

// A user interface that stops every wait at once (1004), so a synchronous operation ends as
// soon as its job is queued; it has no window unless one is given.
class StoppingUserInterface : public FakeUserInterface
{
public:
    bool vrb_yield() override { return false; }
    wxWindow* ui_get_scope() const override { return window; }
    bool prompt_text(const ZubDescStr& message, ZubDescStr& value, const ZubDescStr& caption,
                     const ZubDescStr& default_value) override
    {
        prompts.push_back(str(caption));
        (void)message;
        (void)default_value;
        if (answer.empty())
            return false;
        value = u8(answer);
        return true;
    }

    wxWindow* window = nullptr;
    std::string answer;
    std::vector<std::string> prompts;
};
} // namespace vindle_test
