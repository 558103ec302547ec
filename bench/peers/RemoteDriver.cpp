// Whole-process driver for bench/peers/remote.sh: downloads and folder listings from FTP,
// HTTP and SFTP sites through the remote-site plug-in's working thread, as documents and
// folder comparisons fetch files and list folders.
//
//   RemoteDriver get URL LOCAL [KEY MD5]     one whole-file download; for SFTP, the login's
//                                            private key file and the server key's MD5
//   RemoteDriver list URL COUNT              one listing of the folder URL (transfer,
//                                            parsing, private cache, merge), which must
//                                            hold COUNT items
//   RemoteDriver get-many URL LOCAL COUNT    the files URL/f0000 ... into the folder LOCAL,
//                                            all handed over at once (the site's two
//                                            connections serve them)
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <wx/init.h>

namespace
{
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

ZubSmartPtr<ZPFSCUrlUrl> remote(const std::string& text)
{
    ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(utf8(text));
    return ZubSmartPtr<ZPFSCUrlUrl>(dynamic_cast<ZPFSCUrlUrl*>(url.pointer()));
}

int fetch(const std::string& base, const std::string& local, int count)
{
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(base);
    if (!root)
        return 1;
    NQNoUserInterface ui;
    std::vector<ZubSmartPtr<ZubRunnable>> jobs;
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/f%04d", i);
        const ZubDescStr folder = root->path_text();
        std::string path(reinterpret_cast<const char*>(folder.get_data()), folder.get_byte_length());
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name + 1;
        ZubSmartPtr<ZPFSCUrlUrl> url(
            new ZPFSCUrlUrl(root->site(), utf8(path), ZubDescStr(), IZPDCVFSUrl::SFlags(0)));
        ZubSmartPtr<ZubRunnable> runnable;
        if (root->site()->get(*url, CZUBFileName(utf8(local + "/" + (name + 1))), &ui, runnable) >= 1000)
            return 1;
        jobs.push_back(runnable);
    }
    for (const auto& job : jobs)
        if (IZPDCFileSystem::wait_for_runnable(job, &ui, -1) >= 1000)
        {
            std::fprintf(stderr, "download failed: %d\n", job->get_completion_state().code());
            return 1;
        }
    return 0;
}
int list(const std::string& folder, long count)
{
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(folder);
    if (!url)
        return 1;
    NQNoUserInterface ui;
    ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
    ZubSmartPtr<ZubRunnable> runnable;
    int code = url->site()->list_folder(ZPUrlPtr(url.pointer()), ZubDate::now(), &ui, contents,
                                        false, runnable);
    if (code < 1000 && runnable)
        code = IZPDCFileSystem::wait_for_runnable(runnable, &ui, -1);
    if (code >= 1000)
    {
        std::fprintf(stderr, "listing failed: %d\n", code);
        return 1;
    }
    if (contents->count() != count)
    {
        std::fprintf(stderr, "listed %ld items, not %ld\n", contents->count(), count);
        return 1;
    }
    return 0;
}

// The site of `url` logs in with the private key `key` and checks the server key's `md5`.
void use_key(ZPFSCUrlUrl& url, const std::string& key, const std::string& md5)
{
    SRemoteSiteDefinition definition = url.site()->site_definition();
    definition.authentication_kind = ezpcurl_auth_private_key;
    definition.private_key_file_path = utf8(key);
    definition.ssh_verify_server_pubkey_md5 = true;
    definition.ssh_server_pubkey_md5 = utf8(md5);
    url.site()->set_site_definition(definition);
}
} // namespace

int main(int argc, char** argv)
{
    const bool many = argc == 5 && std::strcmp(argv[1], "get-many") == 0;
    const bool listing = argc == 4 && std::strcmp(argv[1], "list") == 0;
    const bool get = (argc == 4 || argc == 6) && std::strcmp(argv[1], "get") == 0;
    if (!many && !listing && !get)
    {
        std::fprintf(stderr, "usage: RemoteDriver get URL LOCAL [KEY MD5] | get-many URL LOCAL COUNT | list URL COUNT\n");
        return 2;
    }
    wxInitializer initializer;
    // The transfers linked in, as the tests have them.
    fnSetTransferLibraryProvider([](std::string&) { return fnLinkedTransferLibrary(); });
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    IZPDCFileSystemPlugin::register_plugin(&ZPFSCUrlFileSystemPlugin::get_instance,
                                           &ZPFSCUrlFileSystemPlugin::destroy_instance);
    int status = 0;
    if (many)
        status = fetch(argv[2], argv[3], std::atoi(argv[4]));
    else if (listing)
        status = list(argv[2], std::atol(argv[3]));
    else
    {
        ZubSmartPtr<ZPFSCUrlUrl> url = remote(argv[2]);
        if (url && argc == 6)
            use_key(*url, argv[4], argv[5]);
        NQNoUserInterface ui;
        ZubSmartPtr<ZubRunnable> runnable;
        status = !url || url->site()->get(*url, CZUBFileName(utf8(argv[3])), &ui, runnable) >= 1000
                         || IZPDCFileSystem::wait_for_runnable(runnable, &ui, -1) >= 1000;
    }
    IZPDCFileSystemPlugin::uninstall_all();
    return status;
}
