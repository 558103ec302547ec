// A test default URL handler: absolute local paths and "file://" texts become local-path URLs
// (IZPFileSystemDCUrl); other texts are refused. `ZPTestPathPluginScope` registers it for the
// scope's life and uninstalls every plug-in at its end.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <string>

class ZPTestPathPlugin : public IZPDCFileSystemPlugin
{
public:
    bool default_url_handler() const override { return true; }
    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError&,
                     ZPUrlPtr* out, ZubScriptableObject*) override
    {
        const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
        std::string path(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
        if (path.rfind("file://", 0) == 0)
            path.erase(0, 7);
        if (path.empty() || path.front() != '/')
            return false;
        if (out)
            *out = ZPUrlPtr(new IZPFileSystemDCUrl(ZubDescStr(path.data(), path.size(), ZubEnc::utf8),
                                                   flags));
        return true;
    }
    void get_open_url_menu_item_info(const SOpenUrlConstraints&, CZUBList<SMenuItemInfo>&) override {}
    ZPUrlPtr open_url_selector(wxWindow*, const ZPUrlPtr&, const ZPUrlPtr&, bool, bool,
                               const wxString&, int*) override
    {
        return ZPUrlPtr();
    }

    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        instance() = new ZPTestPathPlugin();
        // This is the reference that destroy() gives back.
        instance()->add_ref();
        return instance();
    }
    static void destroy()
    {
        if (instance())
            instance()->release();
        instance() = nullptr;
    }
    static IZPDCFileSystemPlugin*& instance()
    {
        static IZPDCFileSystemPlugin* plugin = nullptr;
        return plugin;
    }
};

struct ZPTestPathPluginScope
{
    ZPTestPathPluginScope()
    {
        IZPDCFileSystemPlugin::register_plugin(&ZPTestPathPlugin::make, &ZPTestPathPlugin::destroy);
    }
    ~ZPTestPathPluginScope() { IZPDCFileSystemPlugin::uninstall_all(); }
    // A copy's destructor would uninstall the plug-ins while the other scope still relied on them.
    ZPTestPathPluginScope(const ZPTestPathPluginScope&) = delete;
    ZPTestPathPluginScope& operator=(const ZPTestPathPluginScope&) = delete;
};
