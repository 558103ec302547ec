// IZPFileSystemDCUrl: the URL of an item on the local disk, made by the local file system
// (`FileSystemDataCollector`) from path texts and by composing steps; a temporary
// (`auto_delete`) URL owns what it names and deletes it, folder and content, with its last
// reference.
#pragma once

#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <string>

// Paths: absolute, UTF-8 bytes passed to the system unchanged ("%XX" is never decoded).
// Saved as "flags" and "url" (the path only, never "file://"). A URL does not change after
// construction and may be read on any thread; a temporary item is deleted on the thread
// that drops the last reference.
class IZPFileSystemDCUrl : public IZPDCVFSUrl
{
public:
    // By class name: no flags, empty path, until loaded from XML.
    IZPFileSystemDCUrl() = default;
    // `path` is taken as given (callers give absolute paths).
    explicit IZPFileSystemDCUrl(const ZubDescStr& path);
    IZPFileSystemDCUrl(const ZubDescStr& path, const SFlags& flags);
    // Deletes the item when `auto_delete` is set (failures dropped, the thread's pending
    // error description kept).
    ~IZPFileSystemDCUrl() override;

    bool is_inside_temporary_object() const override { return bool(m_enclosing_temporary); }
    // The URL text ("file://" and the path).
    ZubDescStr get_long_path() const override { return get_browser_path(); }
    CZUBFileName get_path() const override { return m_path; }
    // "file://" followed by the path: "/" gives "file:///".
    CZUBFileName get_browser_path() const override;
    ZubDescStr get_editable_path() const override { return m_path; }
    // `out` is `other`, unchanged; 0.
    int modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const override;
    // The local file system (created when needed).
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // The members of an empty URI, then "path" (the path text) and "scheme" ("file").
    void get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const override;
    // The path is a symbolic link to its own folder or to one above it.
    bool leads_to_enclosing_folder() const override;
    // Same class and the same path, exact comparison.
    bool compare_values(const IZPDCVFSUrl& other) const override;
    // This path is a leading part of the other's ending on a step boundary, and shorter
    // unless `or_equal`.
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override;
    unsigned hash() const override;
    // Same flags, path and enclosing temporary URL. A copy of a temporary URL is not
    // temporary itself: it keeps the original alive, so the item goes with the last holder.
    ZPUrlPtr clone() const override;

    // "flags" then "url" (the path).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // A loaded URL is never temporary and keeps the path exactly as stored.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Applies the "/"-separated `steps` ("." dropped, ".." the parent) to the path. 1042
    // described "could not compose steps $1 to path $0, leading to wrong path." above the
    // root. The new URL keeps the flags but `auto_delete`; inside a temporary URL it keeps
    // that URL alive (`is_inside_temporary_object`).
    int compose(const ZubDescStr& steps, ZPUrlPtr& out) const;

    // Local paths split at "/" only: a "\\" belongs to the name, so that a name read from
    // a folder ("..\\x") always stays an item of that folder.
    // `path` with `steps` applied as `compose` does; false above the root.
    static bool compose_path(const ZubDescStr& path, const ZubDescStr& steps, CZUBFileName& out);
    // The UTF-8 bytes of a text (one tagged 65001 unchanged, even when not valid UTF-8).
    static std::string bytes_of(const ZubDescStr& text);
    // The last step of `path` (the whole path when it has no "/").
    static ZubDescStr name_of(const ZubDescStr& path);

private:
    // This URL as a counted reference; null for a URL nobody counts (on the stack).
    ZPUrlPtr self() const;

    CZUBFileName m_path;
    ZPUrlPtr m_enclosing_temporary;

    wxDECLARE_DYNAMIC_CLASS(IZPFileSystemDCUrl);
};
