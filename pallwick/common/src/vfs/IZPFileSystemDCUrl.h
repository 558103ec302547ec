// IZPFileSystemDCUrl: the URL of a local path. Until the local file system lands this holds
// what configuration records need of it: its path, saved as the attribute "path" (UTF-8); it
// belongs to no file system, so binding it throws 1003.
#pragma once

#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class IZPFileSystemDCUrl : public IZPDCVFSUrl
{
public:
    IZPFileSystemDCUrl() = default;
    explicit IZPFileSystemDCUrl(const ZubDescStr& path) : m_path(path) {}
    IZPFileSystemDCUrl(const ZubDescStr& path, const SFlags& flags)
        : IZPDCVFSUrl(flags), m_path(path)
    {
    }

    ZubDescStr get_long_path() const override { return m_path; }
    CZUBFileName get_path() const override { return m_path; }
    // "file://" and the path.
    CZUBFileName get_browser_path() const override;
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // Same path, compared exactly.
    bool compare_values(const IZPDCVFSUrl& other) const override;
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override;
    unsigned hash() const override;
    ZPUrlPtr clone() const override;

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // "path" is required: 1090 without it.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

private:
    ZubDescStr m_path;

    wxDECLARE_DYNAMIC_CLASS(IZPFileSystemDCUrl);
};
