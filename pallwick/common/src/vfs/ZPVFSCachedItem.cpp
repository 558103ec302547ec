// Items known through a metadata cache: kinds, facets, size and the local-copy stream.
#include "pallwick/common/src/vfs/ZPVFSCachedItem.h"

#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSLocalStream.h"

ZPVFSCachedItem::ZPVFSCachedItem(const ZPUrlPtr& url, const SFileMetaData& record, int kind,
                                 const char* empty_message)
    : m_item_url(url), m_metadata(record)
{
    if (!m_item_url)
        throw ZubError(1003, empty_message);
    m_metadata.path = m_item_url->get_path();
    m_metadata.is_folder = kind == 1;
    m_metadata.deleted = false;
    m_metadata.flags |= SFileMetaData::present_path | SFileMetaData::present_deleted;
    if (kind == 0 || kind == 1)
        m_metadata.flags |= SFileMetaData::present_folder;
    else
        m_metadata.flags &= ~std::uint32_t(SFileMetaData::present_folder);
}

void ZPVFSCachedItem::mark_folder()
{
    m_metadata.flags |= SFileMetaData::present_folder;
    m_metadata.is_folder = true;
    m_metadata.deleted = false;
}

int ZPVFSCachedItem::is_object_folder() const
{
    if (!m_metadata.has(SFileMetaData::present_folder))
        return 2;
    return m_metadata.is_folder ? 1 : 0;
}

bool ZPVFSCachedItem::answers_known_kind(bool check_again, bool& folder) const
{
    const int kind = is_object_folder();
    if (check_again || kind == 2)
        return false;
    folder = kind == 1;
    return true;
}

IZPDCFolder* ZPVFSCachedItem::get_folder_interface() const
{
    return is_object_folder() == 0 ? nullptr
                                   : static_cast<IZPDCFolder*>(const_cast<ZPVFSCachedItem*>(this));
}

IZPDCFile* ZPVFSCachedItem::get_file_interface() const
{
    return is_object_folder() == 1 ? nullptr
                                   : static_cast<IZPDCFile*>(const_cast<ZPVFSCachedItem*>(this));
}

double ZPVFSCachedItem::size()
{
    const SFileMetaData record = get_metadata(SFileMetaData::present_size, false, nullptr);
    return record.has(SFileMetaData::present_size) ? record.size : -1.0;
}

ZubSmartPtr<IZPDCFileStream> ZPVFSCachedItem::open(int mode, NQUserInterface* ui,
                                                   const IZPDCVFSUrl* attribute_template)
{
    (void)attribute_template;
    ZubSmartPtr<ZPVFSLocalStream> stream(new ZPVFSLocalStream());
    if (ui)
        stream->set_breaker(ui);
    const int code = stream->open(*m_item_url, ZubSmartPtr<IZPDCFileSystemItem>(this), mode, ui,
                                  !m_metadata.is_deleted());
    if (code >= 1000)
        throw ZubError(code);
    return ZubSmartPtr<IZPDCFileStream>(stream.pointer());
}
