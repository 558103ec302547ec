// What the remote-site tests share: UTF-8 texts, and the plug-in registry as the
// application fills it (local files, remote sites, an empty source-control slot, the
// special file systems).
#pragma once

#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <string>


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
} // namespace vindle_test
