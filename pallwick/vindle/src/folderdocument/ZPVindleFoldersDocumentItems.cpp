// The folder comparison document's items as URLs and comparison sources, and the look-ups
// of items by URL, key and path. Every URL made for an item is confined to its role's base.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

namespace
{
// Shared by the two URL builders below. Being noreturn, it lets them go on after the containment
// test as if the URL were valid, without a return of their own.
[[noreturn]] void throw_outside_base(const ZubDescStr& path)
{
    throw ZubError(1023,
                   ZubDescStr("item path '$0' is not under the base folder of its role",
                              ZUB_STR_END, ZubEnc::utf8),
                   path);
}

// The number of leading components of a base folder's path (a trailing separator dropped;
// the file system's root keeps its empty first component).
std::uint64_t base_components(const IZPDCVFSUrl& base)
{
    // The root path has a length of at most 1 whether or not its separator was dropped, and counts
    // as one component. find_item_by_url skips this many components to make a path relative, so
    // the count must include the empty first one.
    const CZUBFileName path = CZUBFileName(base.get_path()).WithoutTrailingSeparator();
    return path.get_length() <= 1 ? 1 : path.GetComponentCount();
}
} // namespace

ZPUrlPtr ZPVindleFoldersDocument::get_role_base_url(std::int32_t role) const
{
    // An unknown role gives a null URL rather than an error. For a known role the cached effective
    // URL wins over the one in the document options, and that one may be null too, so callers test
    // the result.
    if (role < 0 || role >= kRoleCount)
        return ZPUrlPtr();
    if (ZPUrlPtr url = m_source_caches[role].get_effective_url())
        return url;
    return get_document_options().get_source(role).url;
}

ZPUrlPtr ZPVindleFoldersDocument::get_path_url(std::int32_t role, const ZubDescStr& path) const
{
    const ZPUrlPtr base = get_role_base_url(role);
    if (!base)
        throw ZubError(1003, "in get_item_url (root)");
    if (path.is_empty())
        return base;
    const ZubSmartPtr<IZPDCFileSystem> fs = base->get_file_system();
    if (!fs)
        throw ZubError(1003, "in get_item_url (root)");
    ZPUrlPtr url;
    if (const int code = fs->append_path(*base, path, url); code >= 1000)
    {
        // Steps that climb above the file system's root leave it as surely as any other.
        if (code == 1042)
            throw_outside_base(path);
        throw ZubError(code);
    }
    // Containment is tested on the finished URL, because the steps inside the path decide where it
    // ends. With base /a/b, a path ../c that resolves to /a/c lies outside and throws 1023.
    if (!url || !base->contains(*url, false))
        throw_outside_base(path);
    return url;
}

ZPUrlPtr ZPVindleFoldersDocument::get_item_url(std::int32_t role,
                                               const ZPFolderDiffTreeObject& item) const
{
    const ZPUrlPtr base = get_role_base_url(role);
    if (!base)
        throw ZubError(1003, "in get_item_url (root)");
    // A role with a file system object uses the URL that object was listed under; a role without
    // one gets a URL built from the item's path, with the same containment test inside
    // get_path_url.
    const ZPFspTreeObject* fsp = item.get_fsp_role_item(role);
    if (!fsp)
        return get_path_url(role, item.get_path());
    ZPUrlPtr url = fsp->get_listing_url();
    // The root object is exempt from the containment test and falls back to the base when it has
    // no listing URL. For other objects a missing URL is treated like one outside the base.
    if (fsp->root)
        return url ? url : base;
    if (!url || !base->contains(*url, false))
        throw_outside_base(item.get_path());
    return url;
}

bool ZPVindleFoldersDocument::fill_item_sources(const ZPFolderDiffTreeObject& item,
                                                SOptions& options, const RoleMap& role_map,
                                                bool folders_allowed, int edit_mode) const
{
    const std::int32_t gui = get_gui_type_value();
    // Mode 2 means that the mode follows the document: it becomes 1 when the document's own type
    // is merge2 or merge3, and 0 otherwise.
    if (edit_mode == 2)
        edit_mode = gui == gui_type_merge2 || gui == gui_type_merge3 ? 1 : 0;
    int shown = 0;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const std::int32_t k = role_map[role];
        if (k < 0 || k >= kRoleCount)
            continue;
        // Counted before the has_role test, so a mapped role that the document lacks still adds to
        // the number of sides and passes on its encodings, but gets no URL.
        ++shown;
        const SSourceDescription& mine = get_document_options().get_source(role);
        SSourceDescription& source = options.get_source_w(k);
        *source.loading_encoding = *mine.loading_encoding;
        *source.saving_encoding = *mine.saving_encoding;
        if (!has_role(role))
            continue;
        source.url = get_item_url(role, item);
        source.output = mine.output;
        // When folders are not allowed, one side known to be a folder rejects the item. A side
        // whose type cannot be determined is let through. On this return options is already partly
        // filled, so the caller must not use it.
        if (!folders_allowed && source.url)
        {
            bool folder = false;
            if (source.url->is_folder_safe(folder, nullptr, false) < 1000 && folder)
                return false;
        }
    }
    const std::int32_t sides = shown == 1 ? 1 : (is_three_way() ? 3 : 2);
    options.gui_type = fnGuiTypeFor(sides, edit_mode != 1);
    bool any = false;
    for (std::int32_t k = 0; k < 3; ++k)
        any = any || bool(options.get_source(k).url);
    if (!any)
        return false;
    if (shown == 1)
        options.get_source_w(0).output = true;
    return true;
}

ZubSmartPtr<ZPFolderDiffTreeObject> ZPVindleFoldersDocument::get_item_tree_object(_CZUBTreeID_tag* key)
{
    if (!key)
        return {};
    return ZubSmartPtr<ZPFolderDiffTreeObject>(
        fnAsFolderDiffTreeObject(m_management.get_object(key).pointer()));
}

ZPFolderDiffTreeObject& ZPVindleFoldersDocument::get_diff_object(ZPTreeObject* object)
{
    ZPFolderDiffTreeObject* item = fnAsFolderDiffTreeObject(object);
    if (!item)
        throw ZubError(1003, "wrong type of object in ZPFolderDiffCoordinator::get_diff_object");
    return *item;
}

bool ZPVindleFoldersDocument::find_item_by_url(const ZPUrlPtr& url, std::int32_t& role,
                                               bool create, NQUserInterface* ui, ItemIterator& out)
{
    out = ItemIterator();
    if (!url)
        return false;
    auto contains = [&](std::int32_t r) {
        const ZPUrlPtr base = get_role_base_url(r);
        return base && base->contains(*url, true);
    };
    // The role passed in is tried first, then the others in ascending order, which decides the
    // match when the bases of several roles contain the URL.
    std::int32_t found = -1;
    if (role >= 0 && role < kRoleCount && contains(role))
        found = role;
    for (std::int32_t r = 0; r < kRoleCount && found < 0; ++r)
        if (r != role && contains(r))
            found = r;
    if (found < 0)
        return false;
    // role is written as soon as a base matches, so it can change even when the look-up below
    // returns false.
    role = found;
    const ZPUrlPtr base = get_role_base_url(found);
    // Cuts the base off the URL's path. Base /a/b has three components, counting the empty first
    // one, so /a/b/c/d.txt becomes c/d.txt.
    const CZUBFileName relative = CZUBFileName(url->get_path()).GetComponents(base_components(*base), 0);
    if (!create)
    {
        const ItemPosition record = m_items.find_or_add_item_by_path(relative, true, true, false);
        if (record.IsEnd())
            return false;
        auto* object = static_cast<ZPObject*>(record->object_link.get_watchable());
        if (!object)
            return false;
        // Down the presented nodes along the path, none fed (mode 0): one look-up costs its
        // depth, not the tree.
        const ZubSmartPtr<ZPDiffRequestContext> context(new ZPDiffRequestContext(found));
        _CZUBTreeID_tag* key = nullptr;
        if (m_management.find_by_path(relative, ui, 0, static_cast<ZPObject*>(context.pointer()),
                                      key, found)
                    .code() >= 1000 ||
            !key)
            return false;
        const ItemIterator node = m_management.make_iterator(key);
        // The record and the presented node were found by separate routes. Just a node that
        // carries the very object the record links to is accepted; otherwise the item counts as
        // not found.
        if (node.IsEnd() || node->object.pointer() != object)
            return false;
        out = node;
        return true;
    }
    // With create, the search goes through find_item_by_path, which uses mode 2 instead of 0. A
    // success code alone does not prove that a node was found, hence the second test.
    return find_item_by_path(relative, ui, found, out).code() < 1000 && !out.IsEnd();
}

ZPVindleFoldersDocument::ItemIterator ZPVindleFoldersDocument::find_item_by_key(_CZUBTreeID_tag* key)
{
    return key ? m_management.make_iterator(key) : ItemIterator();
}

ZubError ZPVindleFoldersDocument::find_item_by_path(const ZubDescStr& path, NQUserInterface* ui,
                                                    std::int32_t role, ItemIterator& out)
{
    out = ItemIterator();
    // The context takes -1 for an undefined role, while find_by_path below receives role
    // unchanged.
    const ZubSmartPtr<ZPDiffRequestContext> context(
        new ZPDiffRequestContext(role == kRoleUndefined ? -1 : role));
    _CZUBTreeID_tag* node = nullptr;
    const ZubError code = m_management.find_by_path(
        path, ui, 2, static_cast<ZPObject*>(context.pointer()), node, role);
    if (code.code() < 1000 && node)
        out = m_management.make_iterator(node);
    return code;
}

ZubError ZPVindleFoldersDocument::refresh_objects(const CZUBList<SObjectListSelectionItem>* subtrees,
                                                  std::int32_t role, NQUserInterface* ui)
{
    const ZubSmartPtr<ZPDiffRequestContext> context(
        new ZPDiffRequestContext(role == kRoleUndefined ? -1 : role));
    m_management.broadcast_to_objects(ui, ZubDate::now(), context.pointer(), subtrees);
    return ZubError();
}
