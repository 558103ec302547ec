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
#include "tests/pallwick/common/src/vfs/VfsTestHelpers.h"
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
    // Caches the listing of `folder` (names as `cache_names` reads them).
    static void cache_listing(const ZPFSCliSccUrl& folder, const std::vector<std::string>& names)
    {
        cache_names(folder.site()->cache(), ZPUrlPtr(const_cast<ZPFSCliSccUrl*>(&folder)), names);
    }
    static int thrown(const std::function<void()>& action, std::string* text = nullptr)
    {
        return thrown_code(action, text);
    }
    static std::string message() { return pending_message(); }

    TempDir dir;
    FakeApp app;
};

// The object saved as the element "r" of a fresh document, which xmllint accepts.
inline std::string saved_checked_text(const IZPSerializableObject& object, int mode)
{
    XmlSerializer xml;
    EXPECT_EQ(0, object.save_to_xml(xml, u8("r"), nullptr, mode));
    const std::string text = str(xml.GetXML());
    TempFile file(text);
    int status = -1;
    const std::string complaints = run_command("xmllint --noout " + file.path + " 2>&1", &status);
    EXPECT_EQ(0, status) << complaints << text;
    return text;
}

// The code of loading the element "r" of `text` into the object.
inline int loaded_text(IZPSerializableObject& object, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return object.load_from_xml(xml, u8("r"), nullptr);
}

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
