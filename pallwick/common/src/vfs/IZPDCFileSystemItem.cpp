// Item defaults and the folder contents' class information.
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

// Supplies the fallback behaviour that concrete items inherit and the class information for items
// and folder contents. An item is classified by whether it has a folder facet, and questions about
// changeable rights travel from the item through its URL to the file system that owns it.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCUnknown, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCFileSystemItem, IZPDCUnknown);
wxIMPLEMENT_DYNAMIC_CLASS(IZPDCFolderContents, IZPDCUnknown);

int IZPDCFileSystemItem::is_object_folder() const
{
    return get_folder_interface() ? 1 : 0;
}

int IZPDCFileSystemItem::is_object_folder_safe(bool& folder, NQUserInterface*, bool)
{
    // Only 1 counts as a folder, so an override answering 2 (not known yet) gives false here.
    folder = is_object_folder() == 1;
    return 0;
}

IZPDCFolder* IZPDCFileSystemItem::get_folder_interface() const
{
    return nullptr;
}

IZPDCFile* IZPDCFileSystemItem::get_file_interface() const
{
    return nullptr;
}

int IZPDCFileSystemItem::get_changeable_access_rights(std::uint32_t& rights)
{
    const ZPUrlPtr url = get_url();
    const ZubSmartPtr<IZPDCFileSystem> fs = url ? url->get_file_system() : ZubSmartPtr<IZPDCFileSystem>();
    // A missing URL and a URL without a file system end alike: 1091, with `rights` left untouched.
    if (!fs)
    {
        ZubError::clear_thread_description();
        return 1091;
    }
    return fs->get_changeable_access_rights(*url, rights);
}

int IZPDCFileSystemItem::set_dates(NQUserInterface*, const ZubDate*, const ZubDate*, const ZubDate*)
{
    ZubError::clear_thread_description();
    return 1091;
}

bool IZPDCFileSystemItem::exists(IZPDCFileSystemItem& item, bool read_again)
{
    const SFileMetaData metadata = item.get_metadata(SFileMetaData::present_deleted, read_again,
                                                     nullptr);
    // A record returned without bit 0x100 counts as existing.
    return !metadata.is_deleted();
}
