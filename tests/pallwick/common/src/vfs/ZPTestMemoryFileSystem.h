// A test-only in-memory file system (capabilities 0x2A83) and its plug-in, taking
// "memory://" texts: a tree of folders, files and links to folders, with rights, dates and
// streams that commit on Validate. One thread. The one source of a program that includes
// it registers the URL class: wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl).
#pragma once

#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vindle_test
{

// Keeps a whole file tree in one flat map from absolute path to node, and offers it through the
// program's file system interfaces. A plug-in turns a text into a URL, the URL leads to the file
// system, and binding it gives an item that opens streams or lists children. URLs, items and
// streams hold a path rather than a node, so they look the node up again when used and see later
// changes. Written bytes wait in the stream until Validate copies them into the node. Plug-in and
// file system hold counted references to each other, a cycle that clean_plugin_up must break.
class MemoryFileSystem;

inline ZubDescStr u8s(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}
// Map keys are UTF-8 bytes, so text is converted first and measured in bytes, not characters: "é"
// gives a string of length 2.
inline std::string str8(const ZubDescStr& text)
{
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// A link is a node with both `folder` set and `link` filled; a plain folder leaves `link` empty.
struct MemoryNode
{
    bool folder = false;
    std::string data;
    bool writable = true;
    std::string link; // a link to this folder path
    // A fixed start value rather than the clock, so new nodes have the same date in every run.
    // Validate does not change it; set_dates does.
    ZubDate modification = ZubDate(45000.0);
};

class MemoryUrl : public IZPDCVFSUrl
{
public:
    // The wxWidgets dynamic class macros need a default constructor; load_from_xml can then fill
    // in the path and flags.
    MemoryUrl() = default;
    MemoryUrl(MemoryFileSystem* fs, const std::string& path, const SFlags& flags = SFlags());
    ZubDescStr get_long_path() const override { return u8s("memory://" + path); }
    CZUBFileName get_path() const override { return u8s(path); }
    CZUBFileName get_browser_path() const override { return get_long_path(); }
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // Equality rests on the path alone; flags and file system are not compared. Another URL class
    // makes the cast null and the answer false.
    bool compare_values(const IZPDCVFSUrl& other) const override
    {
        const auto* m = dynamic_cast<const MemoryUrl*>(&other);
        return m && m->path == path;
    }
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override
    {
        const auto* m = dynamic_cast<const MemoryUrl*>(&other);
        // The added slash keeps siblings apart: "/a" contains "/a/b" but not "/ab".
        return m && (m->path == path ? or_equal : m->path.rfind(path + "/", 0) == 0);
    }
    // Must depend on nothing that compare_values ignores, or equal URLs could get different
    // hashes.
    unsigned hash() const override { return unsigned(std::hash<std::string>()(path)); }
    ZPUrlPtr clone() const override { return ZPUrlPtr(new MemoryUrl(*this)); }
    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        Element e = nullptr;
        // Codes from 1000 up are failures: the first one skips the remaining steps and is
        // returned.
        int code = s.CreateElement(parent, name, e);
        if (code < 1000)
            code = s.WriteString(e, u8s("path"), u8s(path), mode);
        if (code < 1000)
            code = save_flags_to_xml(s, e, u8s("flags"), mode);
        return code;
    }
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        Element e = nullptr;
        int code = s.GetElement(parent, name, e);
        ZubDescStr text;
        if (code < 1000)
            code = s.ReadString(e, u8s("path"), text);
        if (code < 1000)
        {
            // Assigned only after a successful read, so a missing element or text leaves the old
            // path. If the flags then fail to load, the new path stays.
            path = str8(text);
            code = load_flags_from_xml(s, e, u8s("flags"));
        }
        return code;
    }

    std::string path;
    ZubSmartPtr<IZPDCFileSystem> fs;

    wxDECLARE_DYNAMIC_CLASS(MemoryUrl);
};

class MemoryFileSystem : public IZPDCFileSystem
{
public:
    // The root needs a node of its own, since bind_url finds nothing for a path that is not in the
    // map.
    MemoryFileSystem() { nodes["/"].folder = true; }

    // Not 0: listings end their runnable with this code and list nothing.
    int listing_failure = 0;
    // Listing records also say whether each entry is a folder, as local listings do.
    bool list_kinds = false;
    // Transfers that may run at once.
    int parallel_connections = 0;

    // Test set-up.
    void add_folder(const std::string& path) { nodes[path].folder = true; }
    void add_file(const std::string& path, const std::string& data, bool writable = true)
    {
        // Parents are neither created nor checked. An existing node is reused and keeps its date,
        // folder mark and link.
        MemoryNode& node = nodes[path];
        node.data = data;
        node.writable = writable;
    }
    void add_link(const std::string& path, const std::string& target)
    {
        MemoryNode& node = nodes[path];
        // Marked as a folder so that the item offers its folder interface, through which
        // get_contents lists the target. Paths are not rewritten: with "/l" linked to "/d", "/d/x"
        // cannot be bound as "/l/x".
        node.folder = true;
        node.link = target;
    }
    bool has(const std::string& path) const { return nodes.count(path) != 0; }
    ZPUrlPtr url(const std::string& path) { return ZPUrlPtr(new MemoryUrl(this, path)); }

    static std::string parent_of(const std::string& path)
    {
        // "/a/b" gives "/a"; for "/a" the slash is at 0 and the root must be returned instead of
        // an empty text. The root is its own parent, which get_contents has to allow for.
        const auto slash = path.rfind('/');
        return slash == 0 ? "/" : path.substr(0, slash);
    }
    static std::string join(const std::string& folder, const std::string& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }
    // Steps from `path`; 1042 above the root.
    static int resolve(std::string path, const std::string& steps, std::string& out)
    {
        // From "/a/b", the steps "../c//./d" go to "/a", then "/a/c", skip the empty step and the
        // dot, and end at "/a/c/d". Empty `steps` give one empty step and leave the path as it
        // was. The map is not consulted, so the result may name something that does not exist yet.
        std::size_t start = 0;
        while (start <= steps.size())
        {
            std::size_t end = steps.find('/', start);
            if (end == std::string::npos)
                end = steps.size();
            const std::string step = steps.substr(start, end - start);
            if (step == "..")
            {
                if (path == "/")
                    return 1042;
                path = parent_of(path);
            }
            else if (!step.empty() && step != ".")
                path = join(path, step);
            start = end + 1;
        }
        // Written on success alone; after 1042 the caller's value is untouched.
        out = path;
        return 0;
    }

    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override
    {
        std::string path;
        const int code = resolve(str8(url.get_path()), str8(steps), path);
        if (code >= 1000)
        {
            // The code is a bare number, so a description left on the thread by an earlier error
            // must not be taken for its text.
            ZubError::clear_thread_description();
            return code;
        }
        // The new URL gets default flags, not those of `url`.
        out = new MemoryUrl(this, path);
        return 0;
    }
    ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) override;
    ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode, bool,
                                                 NQUserInterface*,
                                                 ZubSmartPtr<IZPDCFileStream>& stream,
                                                 const IZPDCVFSUrl*) override;
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int, bool,
                                                   NQUserInterface*) override
    {
        const std::string path = str8(url.get_path());
        // A file of that name blocks the folder too. The parent is not required to exist.
        if (has(path))
            throw ZubError(1049);
        add_folder(path);
        return bind_url(url);
    }
    using IZPDCFileSystem::create_folder;
    ZubSmartPtr<IZPDCFileSystemPlugin> plugin() override;
    // Includes 0x800, which FailingMemoryFileSystem leaves out (0x2283) so as not to count as
    // local.
    std::uint32_t get_capabilities() const override { return 0x2A83; }
    int get_parallel_connections_count() const override { return parallel_connections; }
    int get_changeable_access_rights(const IZPDCVFSUrl&, std::uint32_t& rights) const override
    {
        // Matches change_access_rights, which can change nothing but the node's single `writable`
        // mark.
        rights = kFileAttrReadWrite;
        return 0;
    }

    // Absolute paths without a trailing slash, except the root. Indexing with [] adds a missing
    // node, so a lookup that must not create one has to use find or has.
    std::map<std::string, MemoryNode> nodes;
    // Counted reference back to the plug-in; see clean_plugin_up for its release.
    ZubSmartPtr<IZPDCFileSystemPlugin> owner;
    // Mode of the last create_file that passed its checks; a refused call leaves it unchanged, and
    // -1 means none yet.
    int last_create_mode = -1;
};

// A reader copies the file's bytes when opened and does not see later changes. A writer starts
// empty, so validating it replaces the whole file rather than adding to it.
class MemoryStream : public IZPDCFileStream
{
public:
    MemoryStream(MemoryFileSystem* fs, const std::string& path, bool writing)
        : m_fs(fs), m_path(path), m_writing(writing)
    {
        if (!writing)
            m_data = fs->nodes[path].data;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        // Cut to what is left: with 10 bytes, position 8 and a count of 4, n is 2. At the end n is
        // 0 and the call still succeeds, so callers detect the end by `read`. The position never
        // passes the size, which keeps the subtraction from wrapping.
        const std::uint64_t n = std::min<std::uint64_t>(count, m_data.size() - m_position);
        std::copy_n(m_data.data() + m_position, n, static_cast<char*>(buffer));
        m_position += n;
        if (m_breaker)
            m_breaker->viod_report_progress(std::int64_t(m_position));
        if (read)
            *read = n;
        return 0;
    }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override
    {
        // Asked before anything is appended, so a stop adds no bytes and leaves `written` unset.
        if (m_breaker && !m_breaker->viod_yield())
            return 1004;
        // Reports the total including this block: 10 bytes held and 5 coming give 15.
        if (m_breaker)
            m_breaker->viod_report_progress(std::int64_t(m_data.size() + count));
        m_data.append(static_cast<const char*>(buffer), count);
        if (written)
            *written = count;
        return 0;
    }
    ZubError Flush() override { return 0; }
    ZubError Close() override { return close_result; }
    ZubError Validate() override
    {
        // The has check keeps [] from bringing back a file removed while the stream was open; that
        // case still returns 0. Bytes written after this call need another Validate.
        if (m_writing && m_fs->has(m_path))
            m_fs->nodes[m_path].data = m_data;
        return 0;
    }
    ZubError set_breaker(Breaker* breaker) override
    {
        // Not owned: it must outlive its use here or be replaced by null, which turns off progress
        // and stopping.
        m_breaker = breaker;
        return 0;
    }
    Breaker* get_breaker() const override { return m_breaker; }

    // Returned by Close, so a test can make closing report an error. It has no effect on Validate.
    ZubError close_result = 0;

private:
    // Plain pointer: the file system must outlive the stream.
    MemoryFileSystem* m_fs;
    std::string m_path;
    bool m_writing;
    std::string m_data;
    std::uint64_t m_position = 0;
    Breaker* m_breaker = nullptr;
};

// One object plays item, file and folder; the node's current kind decides which interface it hands
// out.
class MemoryItem : public IZPDCFileSystemItem, public IZPDCFile, public IZPDCFolder
{
public:
    MemoryItem(MemoryFileSystem* fs, const std::string& path) : m_fs(fs), m_path(path) {}

    SFileMetaData get_metadata(std::uint32_t, bool, NQUserInterface*) override
    {
        SFileMetaData meta;
        meta.path = u8s(m_path);
        meta.flags = SFileMetaData::present_path | SFileMetaData::present_deleted |
                     SFileMetaData::present_folder | SFileMetaData::present_access_rights;
        // Uses find, since [] would recreate a removed path and report it as present. The mask of
        // wanted fields is ignored.
        const auto it = m_fs->nodes.find(m_path);
        meta.deleted = it == m_fs->nodes.end();
        if (meta.deleted)
            return meta;
        const MemoryNode& node = it->second;
        meta.is_folder = node.folder;
        meta.access_rights = (node.writable ? std::uint32_t(kFileAttrReadWrite) : 0u) |
                             (node.link.empty() ? 0u : std::uint32_t(kFileAttrSymLink));
        meta.modification_date = node.modification;
        meta.size = double(node.data.size());
        meta.flags |= SFileMetaData::present_modification_date | SFileMetaData::present_size;
        return meta;
    }
    ZPUrlPtr get_url() const override { return m_fs->url(m_path); }
    IZPDCFolder* get_folder_interface() const override
    {
        const auto it = m_fs->nodes.find(m_path);
        // The pointer is this item itself, not a new reference, so it is valid no longer than the
        // item. A missing node gives null here and in get_file_interface.
        return it != m_fs->nodes.end() && it->second.folder ? const_cast<MemoryItem*>(this) : nullptr;
    }
    IZPDCFile* get_file_interface() const override
    {
        const auto it = m_fs->nodes.find(m_path);
        return it != m_fs->nodes.end() && !it->second.folder ? const_cast<MemoryItem*>(this)
                                                             : nullptr;
    }
    int change_access_rights(std::uint32_t mask, std::uint32_t values,
                             CZUBIODesc::Breaker*) override
    {
        // Rights outside this mask are ignored and still return 0. With the mask set and `values`
        // 0 the node becomes read-only.
        if (mask & kFileAttrReadWrite)
            m_fs->nodes[m_path].writable = (values & kFileAttrReadWrite) != 0;
        return 0;
    }
    int set_dates(NQUserInterface*, const ZubDate*, const ZubDate* modification,
                  const ZubDate*) override
    {
        if (modification)
            m_fs->nodes[m_path].modification = *modification;
        return 0;
    }
    int remove(bool recursive, SNQUserSettings& answers, int question,
               NQUserInterface* ui) override
    {
        // The base class walks the tree. Without `recursive` just this node is erased, and any
        // children stay in the map under their own paths.
        if (recursive)
            return remove_recursively(*this, answers, question, ui, true);
        removed.push_back(m_path);
        m_fs->nodes.erase(m_path);
        return 0;
    }
    double size() override { return double(m_fs->nodes[m_path].data.size()); }
    ZubSmartPtr<IZPDCFileStream> open(int, NQUserInterface*, const IZPDCVFSUrl*) override
    {
        // Opens for reading whatever the mode; streams that can change the file come from
        // create_file.
        return ZubSmartPtr<IZPDCFileStream>(new MemoryStream(m_fs, m_path, false));
    }
    ZubSmartPtr<IZPDCFolderContents> get_contents(const ZubDate&, NQUserInterface*,
                                                  ZubSmartPtr<ZubRunnable>& runnable,
                                                  bool) override
    {
        runnable.empty();
        ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
        if (m_fs->listing_failure != 0)
        {
            // The failure travels in the runnable while the returned list is empty, so a caller
            // has to check the runnable to tell this from an empty folder.
            runnable = new ZubDummyRunnable(
                ZubDescriptiveError(m_fs->listing_failure, u8s("memory listing failed")));
            return contents;
        }
        // A link lists its target's children: "/l" linked to "/d" compares parents with "/d".
        const std::string folder = m_fs->nodes[m_path].link.empty() ? m_path
                                                                    : m_fs->nodes[m_path].link;
        // Scans every node and keeps direct children: for "/a", "/a/b" matches, while "/a/b/c" has
        // parent "/a/b" and is skipped. The root is excluded because it is its own parent. Map
        // order makes the listing sorted by path bytes.
        for (const auto& [path, node] : m_fs->nodes)
            if (path != "/" && path != folder && MemoryFileSystem::parent_of(path) == folder)
            {
                SFileMetaData record;
                // Records hold the bare name, "b" for "/a/b", not the full path.
                record.path = u8s(path.substr(path.rfind('/') + 1));
                record.flags = SFileMetaData::present_path;
                if (m_fs->list_kinds)
                {
                    record.flags |= SFileMetaData::present_folder;
                    record.is_folder = node.folder;
                }
                contents->records.push(record);
            }
        return contents;
    }
    void refresh_contents(const ZubDate&, NQUserInterface*, ZubSmartPtr<ZubRunnable>& runnable,
                          bool) override
    {
        // Nothing to refresh, as get_contents reads the map on each call; the empty runnable
        // leaves no work to wait for.
        runnable.empty();
    }

    // Paths in order of removal, shared by all items of all file systems in the program, so a test
    // that counts them must clear it first.
    static inline std::vector<std::string> removed;

private:
    MemoryFileSystem* m_fs;
    std::string m_path;
};

class MemoryPlugin : public IZPDCFileSystemPlugin
{
public:
    MemoryPlugin() : fs(new MemoryFileSystem()) { fs->owner = this; }
    ~MemoryPlugin() override = default;
    bool handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags, ZubError&,
                     ZPUrlPtr* out, ZubScriptableObject*) override
    {
        const std::string t = str8(text);
        if (t.rfind("memory://", 0) != 0)
            return false;
        // `out` may be null when the caller just wants to know whether the text is accepted. The
        // path is not checked for existence.
        if (out)
            *out = new MemoryUrl(fs.pointer(), t.substr(9), flags);
        return true;
    }
    void get_open_url_menu_item_info(const SOpenUrlConstraints&, CZUBList<SMenuItemInfo>&) override {}
    ZPUrlPtr open_url_selector(wxWindow*, const ZPUrlPtr&, const ZPUrlPtr&, bool, bool,
                               const wxString&, int*) override
    {
        return ZPUrlPtr();
    }
    // Breaks the reference cycle made in the constructor. Call it while another reference, such as
    // the one taken by make, still holds the plug-in, since dropping the last one here could
    // delete it during the call.
    void clean_plugin_up() override { fs->owner.empty(); }

    ZubSmartPtr<MemoryFileSystem> fs;
};

// The memory plug-in as a registry entry: `register_plugin(&MemoryRegistration::make,
// &MemoryRegistration::destroy)`; `plugin()` is the one made (null before and after).
struct MemoryRegistration
{
    static MemoryPlugin*& plugin()
    {
        // Returned by reference so that make and destroy can replace the pointer itself.
        static MemoryPlugin* instance = nullptr;
        return instance;
    }
    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        plugin() = new MemoryPlugin();
        // This reference belongs to the registration and is given back by destroy.
        plugin()->add_ref();
        return plugin();
    }
    static void destroy()
    {
        // Allows destroy without a prior make, or twice, since the pointer is cleared afterwards.
        if (plugin())
            plugin()->release();
        plugin() = nullptr;
    }
};

// Defined down here because turning the pointer into its base class needs the complete
// MemoryFileSystem type.
inline MemoryUrl::MemoryUrl(MemoryFileSystem* file_system, const std::string& item_path,
                            const SFlags& flags)
    : IZPDCVFSUrl(flags), path(item_path), fs(file_system)
{
}

inline ZubSmartPtr<IZPDCFileSystem> MemoryUrl::get_file_system() const
{
    return fs;
}

inline ZubSmartPtr<IZPDCFileSystemItem> MemoryFileSystem::bind_url(const IZPDCVFSUrl& url)
{
    const std::string path = str8(url.get_path());
    // A missing path gives a null item, not an error, so callers must test the result.
    if (!has(path))
        return ZubSmartPtr<IZPDCFileSystemItem>();
    return ZubSmartPtr<IZPDCFileSystemItem>(new MemoryItem(this, path));
}

inline ZubSmartPtr<IZPDCFileSystemItem> MemoryFileSystem::create_file(
    const IZPDCVFSUrl& url, int mode, bool, NQUserInterface*, ZubSmartPtr<IZPDCFileStream>& stream,
    const IZPDCVFSUrl*)
{
    const std::string path = str8(url.get_path());
    const bool exists = has(path);
    // All checks come before the first change, so a refused call leaves the tree as it was. With
    // neither mode bit set, the file is created or overwritten as needed.
    if ((mode & kCreateNew) && exists)
        throw ZubError(1049, "exists");
    if ((mode & kTruncateExisting) && !exists)
        throw ZubError(1064, "missing");
    if (exists && nodes[path].folder)
        throw ZubError(1040, "folder");
    // Adds the node if missing. An existing file loses its bytes here, before any Validate, which
    // is why FailingMemoryFileSystem saves them and puts them back.
    nodes[path].data.clear();
    last_create_mode = mode;
    stream = new MemoryStream(this, path, true);
    // A virtual call, so a derived file system gets its own item type, as FailingMemoryFileSystem
    // does with FailingItem.
    return bind_url(url);
}

inline ZubSmartPtr<IZPDCFileSystemPlugin> MemoryFileSystem::plugin()
{
    return owner;
}

} // namespace vindle_test
