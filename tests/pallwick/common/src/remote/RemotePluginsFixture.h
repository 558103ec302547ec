// What the remote-site tests share: UTF-8 texts, and the plug-in registry as the
// application fills it (local files, remote sites, an empty source-control slot, the
// special file systems).
#pragma once

#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>


namespace vindle_test
{
inline ZubDescStr u8s(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

inline std::string str8(const ZubDescStr& text)
{
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// The remote URL of `text`; null when the text makes none.
inline ZubSmartPtr<ZPFSCUrlUrl> remote_url(const std::string& text)
{
    ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(u8s(text));
    return ZubSmartPtr<ZPFSCUrlUrl>(dynamic_cast<ZPFSCUrlUrl*>(url.pointer()));
}

// `path` (decoded) on the site of `root`.
inline ZubSmartPtr<ZPFSCUrlUrl> url_on_site(const ZPFSCUrlUrl& root, const std::string& path)
{
    return ZubSmartPtr<ZPFSCUrlUrl>(
        new ZPFSCUrlUrl(root.site(), u8s(path), ZubDescStr(), IZPDCVFSUrl::SFlags(0)));
}

// The source-control slot, empty here: takes no text.
class EmptySlotPlugin : public IZPDCFileSystemPlugin
{
public:
    bool handles_url(const ZubDescStr&, const IZPDCVFSUrl::SFlags&, ZubError&, ZPUrlPtr*,
                     ZubScriptableObject*) override
    {
        return false;
    }
    void get_open_url_menu_item_info(const SOpenUrlConstraints&, CZUBList<SMenuItemInfo>&) override {}
    ZPUrlPtr open_url_selector(wxWindow*, const ZPUrlPtr&, const ZPUrlPtr&, bool, bool,
                               const wxString&, int*) override
    {
        return ZPUrlPtr();
    }
    static IZPDCFileSystemPlugin* create(ZPVindleApp*)
    {
        if (!the_instance)
            (the_instance = new EmptySlotPlugin())->add_ref();
        return the_instance;
    }
    static void destroy()
    {
        if (the_instance)
            the_instance->release();
        the_instance = nullptr;
    }
    static inline EmptySlotPlugin* the_instance = nullptr;
};

// The four plug-ins in the application's order; `IZPDCFileSystemPlugin::uninstall_all`
// removes them (and destroys the remote-site plug-in with its working thread). The remote
// jobs are served by the linked transfer library.
inline void register_remote_test_plugins()
{
    fnSetTransferLibraryProvider([](std::string&) { return fnLinkedTransferLibrary(); });
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    IZPDCFileSystemPlugin::register_plugin(&ZPFSCUrlFileSystemPlugin::get_instance,
                                           &ZPFSCUrlFileSystemPlugin::destroy_instance);
    IZPDCFileSystemPlugin::register_plugin(&EmptySlotPlugin::create, &EmptySlotPlugin::destroy);
    IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory, &fnDestroySpecialFsPlugin);
}

// What a listing says of one item: "d" for a folder, else the size.
using Listing = std::map<std::string, std::string>;

// A served folder as `ls -A` and stat see it.
inline Listing served(const std::string& folder)
{
    Listing out;
    std::istringstream names(run_command("ls -A " + shell_quoted(folder)));
    std::string name;
    while (std::getline(names, name))
    {
        struct stat st;
        if (stat((folder + "/" + name).c_str(), &st) == 0)
            out[name] = S_ISDIR(st.st_mode) ? "d" : std::to_string(st.st_size);
    }
    return out;
}

// A command-line interface whose log keeps its entries for the test.
class KeptLogInterface : public NQCmdLineUserInterface
{
public:
    void flush_logs() override {}
};

// The messages of a log's pending entries, one a line.
inline std::string logged_text(const ZubSmartPtr<NQUILog>& log)
{
    CombStorage<NQUILog::SLogEntry> entries;
    if (log)
        log->copy_pending(entries);
    std::string out;
    for (unsigned long i = 0; i < entries.nb_elem(); ++i)
        out += entries[i].message.utf8_string() + "\n";
    return out;
}

// The plug-in's options changed by `change`, through an apply_options job; its code.
inline int apply_remote_options(NQUserInterface& ui,
                                const std::function<void(ZPFSCUrlRemoteSiteOptions&)>& change)
{
    ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();
    ZubSmartPtr<ZPFSCUrlFileSystemPlugin::Job> job(new ZPFSCUrlFileSystemPlugin::Job(job_apply_options, &ui));
    ZPFSCUrlRemoteSiteOptions options = plugin.options_copy();
    change(options);
    job->new_options = new ZPFSCUrlRemoteSiteOptions(options);
    return plugin.submit_job_and_wait(job, &ui);
}

// A test on remote sites: the registry filled, jobs served by the working thread, and the
// console user interface that the waits use.
class RemoteSitesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        register_remote_test_plugins();
        ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(false);
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }

    static ZPFSCUrlFileSystemPlugin& plugin() { return *ZPFSCUrlFileSystemPlugin::get_instance(); }
    static ZubSmartPtr<ZPFSCUrlUrl> remote(const std::string& text)
    {
        ZubSmartPtr<ZPFSCUrlUrl> url = remote_url(text);
        EXPECT_TRUE(url) << text;
        return url;
    }
    int wait(const ZubSmartPtr<ZubRunnable>& runnable)
    {
        return IZPDCFileSystem::wait_for_runnable(runnable, &cli, -1);
    }
    static std::string message() { return str8(ZubError::get_thread_description().message); }
    int run(EJobKind kind, const ZPFSCUrlUrl& url)
    {
        return plugin().submit_job_and_wait(url.site()->make_job(kind, url, &cli), &cli);
    }
    // "0" and the bytes fetched, or the code and its text.
    std::string get(const ZPFSCUrlUrl& url, const std::string& local)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        int code = url.site()->get(url, CZUBFileName(u8s(local)), &cli, runnable);
        if (code < 1000 && runnable)
            code = wait(runnable);
        return code >= 1000 ? std::to_string(code) + " " + message() : "0 " + read_file(local);
    }
    int put(const std::string& local, const ZPFSCUrlUrl& url)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        const int code = url.site()->put(CZUBFileName(u8s(local)), url, &cli, runnable);
        return code >= 1000 || !runnable ? code : wait(runnable);
    }
    // The folder test: "d", "f <size>" or the error code.
    std::string query(const ZPFSCUrlUrl& url)
    {
        using Record = IZPDCFileSystemItem::SFileMetaData;
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(url);
        if (!item)
            return "unbound";
        bool folder = false;
        const int code = item->is_object_folder_safe(folder, &cli, true);
        if (code >= 1000)
            return std::to_string(code);
        if (folder)
            return "d";
        const Record record = item->get_metadata(Record::present_size, false, &cli);
        return "f " + (record.has(Record::present_size) ? std::to_string(long(record.size)) : "?");
    }

    NQCmdLineUserInterface cli;
};
} // namespace vindle_test
