// IZPDCVFSUrl: the URL of a file or folder in the virtual file system: a script object saved
// with its class name, with its flags (temporary, kept out of recently-used lists,
// read-only), the URLs it keeps alive, and the URL-level operations (binding, parents, the
// nearest existing item, the folder test).
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubSerializableSmartPtr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"

#include <atomic>
#include <cstdint>

class IZPDCFileSystem;
class IZPDCFileSystemItem;
class IZPDCVFSUrl;
class NQUserInterface;
class ZubInterpretStack;
class ZubScriptableObject;

using ZPUrlPtr = ZubSerializableSmartPtr<IZPDCVFSUrl>;

// Threads: the reference count is atomic; a URL does not change after construction except
// through `make_read_only` (while unshared) and `load_flags_from_xml` (while it is re-created
// from a document), so a URL may be read on any thread.
class IZPDCVFSUrl : public IZPSerializableObject
{
public:
    // Flag bits.
    static constexpr std::uint32_t auto_delete = 1; // names a temporary item deleted with the URL
    static constexpr std::uint32_t no_mru = 2;      // kept out of recently-used lists
    static constexpr std::uint32_t read_only = 4;   // never written: capabilities lose 0x1 | 0x2

    // What a URL is made with: its flag bits and the URLs it keeps alive while it exists.
    struct SFlags
    {
        SFlags() : bits(0) {}
        explicit SFlags(std::uint32_t flag_bits) : bits(flag_bits) {}

        std::uint32_t bits;
        CZUBList<ZPUrlPtr> keep_alive_urls;
    };

    IZPDCVFSUrl();
    explicit IZPDCVFSUrl(const SFlags& flags);
    // A copy has the same flags and keep-alive URLs, a count of 0 and no script view.
    IZPDCVFSUrl(const IZPDCVFSUrl& other);
    IZPDCVFSUrl& operator=(const IZPDCVFSUrl&) = delete;
    ~IZPDCVFSUrl() override;

    // "URL".
    ZubDescStr get_class() const override;

    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    std::int32_t get_ref_count(int n = 0) const override;
    // The URL itself, for the scripting bridge.
    void* get_native_type_ptr() const override { return const_cast<IZPDCVFSUrl*>(this); }

    // ---- The URL's own operations, in slot order ---------------------------------------
    // The URL has a path meaningful for `get_path`. Default true.
    virtual bool has_path() const;
    // True for a fixed object (standard streams and the like) rather than a stored item; the
    // outputs then say whether it is an input and an output. Default false, outputs untouched.
    virtual bool points_to_well(bool* is_input, bool* is_output) const;
    // False for a temporary URL, one inside a temporary item, or one flagged `no_mru`.
    virtual bool may_be_stored_in_mrus() const;
    // The `auto_delete` flag.
    virtual bool is_temporary() const;
    // The item lies inside a temporary item. Default false.
    virtual bool is_inside_temporary_object() const;
    // Sets `read_only` when the caller holds the only reference; otherwise throws ZubError
    // 1003 "calling IZPDCVFSUrl::make_read_only on URL already in use" (flags unchanged).
    virtual void make_read_only();
    // The full form of the URL.
    virtual ZubDescStr get_long_path() const = 0;
    // The text that identifies the item for users and logs. Default `get_long_path`.
    virtual ZubDescStr get_identifying_path() const;
    // The item's path in its file system.
    virtual CZUBFileName get_path() const = 0;
    // The whole URL as one text ("file://" and the path for a local file).
    virtual CZUBFileName get_browser_path() const = 0;
    // The text a user would type to name this URL. Default `get_path`.
    virtual ZubDescStr get_editable_path() const;
    // The URL naming what `other` names, rebuilt on this URL's own settings (both from the
    // same plug-in). Default 1002 (pending description cleared).
    virtual int modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const;
    // The file system the URL belongs to; null for a URL without one.
    virtual ZubSmartPtr<IZPDCFileSystem> get_file_system() const = 0;
    // Adds the URL's own script properties to `target`. Default nothing.
    virtual void get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const;
    // The file system's capability flags, without 0x1 and 0x2 when `read_only` is set (0
    // without a file system).
    virtual std::uint32_t get_capabilities() const;
    // A folder that lists folders it lies in (a link to itself or to a folder above it), so
    // that listing it would repeat them without end. False unless the file system can tell.
    virtual bool leads_to_enclosing_folder() const { return false; }
    // Binds the URL: a thrown code is returned, nothing bound gives 1064 (`folder`
    // untouched), else the item's `is_object_folder_safe`.
    virtual int is_folder_safe(bool& folder, NQUserInterface* ui, bool check_again) const;
    // Both URLs name the same item.
    virtual bool compare_values(const IZPDCVFSUrl& other) const = 0;
    // `other` lies inside this URL's item (or is it, with `or_equal`).
    virtual bool contains(const IZPDCVFSUrl& other, bool or_equal) const = 0;
    // Equal for URLs that `compare_values` finds the same.
    virtual unsigned hash() const = 0;
    // A new URL of the same class and content.
    virtual ZPUrlPtr clone() const = 0;

    // ---- Script object (class "URL"; IZPDCVFSUrlScript.cpp) ----------------------------
    // Members "path", "editable_path", "browser_path", "title" and "properties": neither
    // enumerable, writable nor deletable. Other members as for any structured object.
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    // Released: forgets the properties object first (it is collected with the URL).
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    // Marks the properties object while the URL is reachable.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // The URL a script value names: a URL object itself, null for undefined, otherwise
    // what the script constructor `URL` makes of the value (objects included). 0, or the
    // constructor's failure (2017 with the exception pending).
    static RuntimeError from_variant(ZubInterpretStack& stack, const ZubVariant& value,
                                     ZPUrlPtr& out);
    // `from_variant` into `target`, which is set only on success.
    static RuntimeError assign_from_variant(ZubInterpretStack& stack, ZPUrlPtr& target,
                                            const ZubVariant& value);

    // ---- Non-virtual operations -------------------------------------------------------
    std::uint32_t get_flags() const { return m_flags; }
    const CZUBList<ZPUrlPtr>& get_keep_alive_urls() const { return m_keep_alive_urls; }
    // The script view of `properties`, built on first read; null until then. Not owned.
    ZubScriptableObject* properties_object = nullptr;

    // The flags as the child element `name` of parent: boolean attributes "auto_delete",
    // "no_mru", "read_only" in that order, default false. The first failure is returned.
    int save_flags_to_xml(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                          int mode) const;
    // The URL's element `name` under parent with its "flags" child first (the beginning of
    // every URL's saved form); the first failure is returned.
    int create_element_with_flags(XmlSerializer& serializer, Element parent,
                                  const ZubDescStr& name, int mode, Element& element) const;
    // Clears the flags and the keep-alive URLs, then reads "no_mru" and "read_only" from the
    // child `name` ("auto_delete" is never read: a loaded URL is never temporary). An absent
    // child gives 0 with no flag; the first other failure is returned.
    int load_flags_from_xml(XmlSerializer& serializer, Element parent, const ZubDescStr& name);
    // Forwards to the URL's file system, when it has one.
    void notify_new_user_volunteer_action() const;

    // The item the URL names (null when it does not exist): the file system's `bind_url`.
    // Throws 1003 "URL with no file system associated in bind" without a file system, and
    // whatever the file system throws.
    static ZubSmartPtr<IZPDCFileSystemItem> bind(const IZPDCVFSUrl& url);
    // The parent URL: the file system's `append_path` with "..". 1042 at the root; 1003
    // (returned) without a file system.
    static int get_parent_url(const IZPDCVFSUrl& url, ZPUrlPtr& out);
    // The file system's `find_nearest_existing_url`; 1003 without a file system.
    static int find_nearest_existing_url(const IZPDCVFSUrl& url, ZPUrlPtr& out,
                                         bool include_self);
    // 1 folder, 0 not a folder or nothing bound, 2 binding failed.
    static int is_folder(const IZPDCVFSUrl& url);

    // Hash and equality of `ZPUrlPtr` keys (null keys hash to 0 and equal only each other).
    struct Hash
    {
        unsigned operator()(const ZPUrlPtr& url) const { return url ? url->hash() : 0; }
    };
    struct Equal
    {
        bool operator()(const ZPUrlPtr& a, const ZPUrlPtr& b) const
        {
            if (!a || !b)
                return !a && !b;
            return a->compare_values(*b);
        }
    };

protected:
    std::uint32_t m_flags = 0;
    CZUBList<ZPUrlPtr> m_keep_alive_urls;

private:
    std::atomic<std::int32_t> m_ref_count{0};

    wxDECLARE_ABSTRACT_CLASS(IZPDCVFSUrl);
};
