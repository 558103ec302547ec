// ZPFspTreeObject: the tree object of one file-system item (its URL and a copy of its
// metadata), with the hook through which its property changes are posted.
#pragma once

#include "pallwick/common/src/trees/ZPTreeObject.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <wx/object.h>

class ZubRunnableHandler;

// A root (made from a URL, which it keeps) or a listed item (keeping the URL of the folder
// it was listed in and the item's metadata). Main thread, counts atomic. Every test whether
// an object is a file-system object goes through the class information (IsKindOf).
class ZPFspTreeObject : public ZPTreeObject, public wxObject
{
public:
    // Not a root, no URL, default metadata.
    ZPFspTreeObject() = default;
    ZPFspTreeObject(bool root, const ZPUrlPtr& url,
                    const IZPDCFileSystemItem::SFileMetaData& metadata)
        : root(root), url(url), metadata(metadata)
    {
    }
    ~ZPFspTreeObject() override;
    wxObject* as_wx_object() noexcept override { return this; }

    using ZPTreeObject::get_information;
    // 0 and 1: the name (of the URL's path for a root, of the metadata path otherwise).
    bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                         EInformation information, ZubDescStr& out) const override;
    // 4: the size, when its presence bit is set.
    bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                         EInformation information, double& out) const override;
    // Always false.
    bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                         EInformation information, ZubGuid& out) const override;
    // 5: the modification date, when its presence bit is set.
    bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                         EInformation information, ZubDate& out) const override;
    // Does nothing: the folder's request carries the freshness.
    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override;
    bool is_structure_node() const override { return false; }

    // 1 folder, 0 not, 2 undetermined (folder presence bit clear).
    int is_folder() const;
    // False only when the deleted flag is set (its presence bit is not looked at).
    bool is_present() const { return !metadata.deleted; }
    // The metadata's error code, its description made the thread's pending one.
    ZubError get_error() const;
    // Takes `new_metadata` when it differs; then posts a property change (class 2, or 8 when
    // `check_existence` and the may-be-a-folder state changed) to the watchers through the
    // runnable handler, when one is installed. Equal metadata: nothing.
    void update_metadata(const IZPDCFileSystemItem::SFileMetaData& new_metadata,
                         bool check_existence);

    // The URL that lists this object as a folder: its own for a root or an object without
    // URL, else the item's URL in the folder it was listed in (null when it cannot be made).
    // Made once for the folder URL and metadata path it was made from.
    ZPUrlPtr get_listing_url() const;
    // A root, or a listed item whose URL lies strictly inside the folder it was listed in.
    // A listed name such as ".." (remote sites send them) leads elsewhere: such an item is
    // never listed as a folder, or the tree would climb out of the compared folder and
    // grow without end.
    bool lies_inside_its_folder() const;
    // A folder whose listing stays inside the compared tree and ends: it lies inside its
    // folder and does not lead back to a folder it lies in (a link to "." or ".." would
    // repeat the tree above it without end). Answered once per metadata.
    bool may_be_listed() const;

    // The handler through which property changes reach the main thread (the application's,
    // set at start-up); none: changes are not posted. Any thread may read it.
    static void set_runnable_handler(ZubRunnableHandler* handler);
    static ZubRunnableHandler* get_runnable_handler();

    bool root = false;
    // A root's own URL; for a listed item the URL of its folder.
    ZPUrlPtr url;
    IZPDCFileSystemItem::SFileMetaData metadata;

private:
    // `may_be_listed`'s answer: -1 not yet asked.
    mutable signed char m_listable = -1;
    // The listed item's URL, and the folder URL (held, so that its address stays its own)
    // and path it was made from.
    mutable ZPUrlPtr m_listing_url;
    mutable ZPUrlPtr m_listing_folder;
    mutable ZubDescStr m_listing_path;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZPFspTreeObject);
};

using ZPFspTreeObjectPtr = ZubSmartPtr<ZPFspTreeObject>;

// The object as a file-system object, null when it is none (or null).
ZPFspTreeObject* fnAsFspTreeObject(ZPObject* object);
// Binds `url` (may be null: null) into `item` and gives its folder facet, null when the URL
// binds to nothing or to an item that is no folder. A bind failure raises.
IZPDCFolder* fnBindFolder(const ZPUrlPtr& url, ZubSmartPtr<IZPDCFileSystemItem>& item);
