// File-system tree objects: names, sizes, dates, folder state and posted metadata changes.
#include "pallwick/common/src/trees/ZPFspTreeObject.h"

#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

#include <atomic>

// Answers a tree's questions about a file-system item from the copy of the metadata kept in the
// object, without going back to the file system. A new copy arrives through update_metadata, which
// posts the change to the watchers by way of one process-wide handler. Whether the object can be
// listed, and under which URL, is worked out on demand and remembered; new metadata discards the
// first answer, another folder or path the second.
wxIMPLEMENT_DYNAMIC_CLASS(ZPFspTreeObject, wxObject);

namespace
{
std::atomic<ZubRunnableHandler*> g_runnable_handler{nullptr};

using Metadata = IZPDCFileSystemItem::SFileMetaData;

// An unknown kind counts as a possible folder: only a deleted item, or one whose presence bit is
// set with `is_folder` false, gives false.
bool may_be_a_folder(const Metadata& metadata)
{
    return !metadata.is_deleted() && !(metadata.has(Metadata::present_folder) && !metadata.is_folder);
}
} // namespace

ZPFspTreeObject::~ZPFspTreeObject()
{
    kill_watchable();
}

bool ZPFspTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&,
                                      EInformation information, ZubDescStr& out) const
{
    if (information != ei_title && information != ei_name)
        return false;
    // For a listed item `url` is the folder it was found in, so its name would be the folder's;
    // the item's own name comes from the metadata path.
    if (root)
        out = url ? url->get_path().GetName(true) : ZubDescStr();
    else
        out = metadata.path.GetName(true);
    return true;
}

bool ZPFspTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&,
                                      EInformation information, double& out) const
{
    if (information != ei_size || !metadata.has(Metadata::present_size))
        return false;
    out = metadata.size;
    return true;
}

bool ZPFspTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&,
                                      EInformation, ZubGuid&) const
{
    return false;
}

bool ZPFspTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&,
                                      EInformation information, ZubDate& out) const
{
    if (information != ei_modification_date ||
        !metadata.has(Metadata::present_modification_date))
        return false;
    out = metadata.modification_date;
    return true;
}

void ZPFspTreeObject::set_freshness_date(const ZubDate&, NQUserInterface*, ZPObject*) {}

int ZPFspTreeObject::is_folder() const
{
    if (!metadata.has(Metadata::present_folder))
        return 2;
    return metadata.is_folder ? 1 : 0;
}

ZubError ZPFspTreeObject::get_error() const
{
    return metadata.in_error.as_error();
}

void ZPFspTreeObject::update_metadata(const Metadata& new_metadata, bool check_existence)
{
    if (new_metadata == metadata)
        return;
    EFOPropertyClass property_class = fopc_object_changed;
    // Compared before the assignment below, which overwrites the old state.
    if (check_existence && may_be_a_folder(metadata) != may_be_a_folder(new_metadata))
        property_class = fopc_existence_changed;
    metadata = new_metadata;
    m_listable = -1;
    // Without a handler the new metadata is kept all the same; only the notification is left out.
    if (ZubRunnableHandler* handler = get_runnable_handler())
        notify_watchers_async(handler, ZPObjectPropertyChangedEvent(property_class));
}

void ZPFspTreeObject::set_runnable_handler(ZubRunnableHandler* handler)
{
    // The release here pairs with the acquire in get_runnable_handler, so a thread that reads the
    // pointer also sees the handler fully set up.
    g_runnable_handler.store(handler, std::memory_order_release);
}

ZubRunnableHandler* ZPFspTreeObject::get_runnable_handler()
{
    return g_runnable_handler.load(std::memory_order_acquire);
}

ZPUrlPtr ZPFspTreeObject::get_listing_url() const
{
    if (root || !url)
        return url;
    // The folder is compared by address, the path by content. A new size or date therefore keeps
    // the URL, while a renamed item gets a new one.
    if (!m_listing_url || m_listing_folder.pointer() != url.pointer() ||
        !m_listing_path.is_same(metadata.path))
    {
        m_listing_url = IZPDCFileSystem::get_item_url(*url, metadata);
        m_listing_folder = url;
        m_listing_path = metadata.path;
    }
    return m_listing_url;
}

bool ZPFspTreeObject::lies_inside_its_folder() const
{
    if (root || !url)
        return true;
    const ZPUrlPtr item = get_listing_url();
    return item && url->contains(*item, false);
}

bool ZPFspTreeObject::may_be_listed() const
{
    if (m_listable < 0)
    {
        const ZPUrlPtr item = root || !url ? ZPUrlPtr() : get_listing_url();
        // A root or an object without URL has a null `item` here and passes both tests, so it may
        // always be listed. A listed item whose URL cannot be made fails the first.
        m_listable = lies_inside_its_folder() && !(item && item->leads_to_enclosing_folder());
    }
    return m_listable != 0;
}

IZPDCFolder* fnBindFolder(const ZPUrlPtr& url, ZubSmartPtr<IZPDCFileSystemItem>& item)
{
    // Emptied first, so that a null URL or a failing bind does not leave the caller with the item
    // of an earlier call.
    item.empty();
    if (!url)
        return nullptr;
    item = IZPDCVFSUrl::bind(*url);
    // The facet is a bare pointer obtained from the bound item, so the caller has to keep `item`
    // for as long as it uses the facet.
    return item ? item->get_folder_interface() : nullptr;
}

ZPFspTreeObject* fnAsFspTreeObject(ZPObject* object)
{
    wxObject* wx_object = object ? object->as_wx_object() : nullptr;
    // The class is checked first because the static_cast below checks nothing.
    if (!wx_object || !wx_object->IsKindOf(wxCLASSINFO(ZPFspTreeObject)))
        return nullptr;
    return static_cast<ZPFspTreeObject*>(wx_object);
}
