// IZPDCVFSUrl: the URL of a file or folder in the virtual file system, saved with its class
// name; and IZPFileSystemDCUrl, the URL of a local path. Until the file-system plug-ins land
// these hold what configuration records need of a URL: its path, its text, its order, and
// whether it may be remembered.
#pragma once

#include "Zub/zublib/core/ZubSerializableSmartPtr.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"

class IZPDCVFSUrl : public IZPSerializableObject
{
public:
    // The path inside the URL's file system.
    virtual ZubDescStr get_path() const = 0;
    // The whole URL as text ("file:///a/b" for a local path).
    virtual ZubDescStr get_url_text() const = 0;
    // Three-way order of two URLs (0: the same place).
    virtual int compare_values(const IZPDCVFSUrl& other) const = 0;
    // Temporary URLs (and URLs inside temporary objects) vanish with the run.
    virtual bool is_temporary() const { return false; }
    virtual bool is_inside_temporary_object() const { return false; }
    // Whether recently-used lists may keep the URL: not when it is or lies in something
    // temporary.
    virtual bool may_be_stored_in_mrus() const
    {
        return !is_temporary() && !is_inside_temporary_object();
    }

    wxDECLARE_ABSTRACT_CLASS(IZPDCVFSUrl);
};

using ZPUrlPtr = ZubSerializableSmartPtr<IZPDCVFSUrl>;

// A local path, saved as the attribute "path" (UTF-8).
class IZPFileSystemDCUrl : public ZPCounted<IZPDCVFSUrl>
{
public:
    IZPFileSystemDCUrl() = default;
    explicit IZPFileSystemDCUrl(const ZubDescStr& path) : m_path(path) {}

    ZubDescStr get_path() const override { return m_path; }
    ZubDescStr get_url_text() const override;
    int compare_values(const IZPDCVFSUrl& other) const override;

    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // "path" is required: 1090 without it.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

private:
    ZubDescStr m_path;

    wxDECLARE_DYNAMIC_CLASS(IZPFileSystemDCUrl);
};
