// ZPVindlePlaceholderPlugin: stands in the plug-in registry for a file system whose plug-in
// has not been built yet, so that the registration order stays that of the finished program.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

// Takes no URL and offers nothing. One instance per registry slot, made on first use and
// released by `destroy<Slot>`.
class ZPVindlePlaceholderPlugin : public IZPDCFileSystemPlugin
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

    template <int Slot>
    static IZPDCFileSystemPlugin* create(ZPVindleApp*)
    {
        instance<Slot>() = new ZPVindlePlaceholderPlugin();
        instance<Slot>()->add_ref();
        return instance<Slot>();
    }
    template <int Slot>
    static void destroy()
    {
        if (instance<Slot>() != nullptr)
            instance<Slot>()->release();
        instance<Slot>() = nullptr;
    }

private:
    template <int Slot>
    static IZPDCFileSystemPlugin*& instance()
    {
        static IZPDCFileSystemPlugin* plugin = nullptr;
        return plugin;
    }
};
