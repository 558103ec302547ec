// The URL base: flags, their XML form, capabilities and the URL-level operations.
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"

// Implements what all URLs share: an atomic reference count, three flag bits with their XML form,
// and operations that are handed on to the URL's file system. Derived classes supply the paths,
// comparison and file system; the defaults here are built on those virtual calls. Binding runs
// through the static `bind`, which throws, and the folder tests turn its exceptions into codes.
// Throughout, an int result of 1000 or more is a failure, and anything lower counts as success.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCVFSUrl, IZPSerializableObject);

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

const char* const no_file_system = "URL with no file system associated in bind";
} // namespace

IZPDCVFSUrl::IZPDCVFSUrl() = default;

// Only the three known bits are kept, so other bits in `flags.bits` are dropped: 12 (binary 1100)
// is stored as 4, `read_only`.
IZPDCVFSUrl::IZPDCVFSUrl(const SFlags& flags)
    : m_flags(flags.bits & (auto_delete | no_mru | read_only)),
      m_keep_alive_urls(flags.keep_alive_urls)
{
}

IZPDCVFSUrl::IZPDCVFSUrl(const IZPDCVFSUrl& other)
    : IZPSerializableObject(other), m_flags(other.m_flags),
      m_keep_alive_urls(other.m_keep_alive_urls)
{
}

IZPDCVFSUrl::~IZPDCVFSUrl() = default;

ZubDescStr IZPDCVFSUrl::get_class() const
{
    return ascii("URL");
}

void IZPDCVFSUrl::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool IZPDCVFSUrl::release(int)
{
    // `fetch_sub` returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier work on the URL visible before it is
    // destroyed.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

std::int32_t IZPDCVFSUrl::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_acquire);
}

bool IZPDCVFSUrl::has_path() const
{
    return true;
}

bool IZPDCVFSUrl::points_to_well(bool*, bool*) const
{
    return false;
}

bool IZPDCVFSUrl::may_be_stored_in_mrus() const
{
    // Goes through the virtual tests, so a derived class that overrides
    // `is_inside_temporary_object` changes this answer too.
    return !is_temporary() && !is_inside_temporary_object() && (m_flags & no_mru) == 0;
}

bool IZPDCVFSUrl::is_temporary() const
{
    return (m_flags & auto_delete) != 0;
}

bool IZPDCVFSUrl::is_inside_temporary_object() const
{
    return false;
}

void IZPDCVFSUrl::make_read_only()
{
    // A URL with a count of 0, not yet held by a pointer, is refused as well: the count must be
    // exactly 1.
    if (get_ref_count() != 1)
        throw ZubError(1003, "calling IZPDCVFSUrl::make_read_only on URL already in use");
    m_flags |= read_only;
}

ZubDescStr IZPDCVFSUrl::get_identifying_path() const
{
    return get_long_path();
}

ZubDescStr IZPDCVFSUrl::get_editable_path() const
{
    return get_path();
}

int IZPDCVFSUrl::modify_url(const ZPUrlPtr&, ZPUrlPtr&) const
{
    ZubError::clear_thread_description();
    return 1002;
}

void IZPDCVFSUrl::get_properties(ZubInterpretStack&, ZubScriptableObject&) const
{
}

std::uint32_t IZPDCVFSUrl::get_capabilities() const
{
    const ZubSmartPtr<IZPDCFileSystem> fs = get_file_system();
    std::uint32_t capabilities = fs ? fs->get_capabilities() : 0;
    // The mask only removes bits: file system flags 0x7 become 0x4 on a read-only URL, and 0 stays
    // 0.
    if (m_flags & read_only)
        capabilities &= ~(IZPDCFileSystem::cap_write | IZPDCFileSystem::cap_write_more);
    return capabilities;
}

// Only `bind` is inside the try block; an exception from `is_object_folder_safe` itself would
// still reach the caller.
int IZPDCVFSUrl::is_folder_safe(bool& folder, NQUserInterface* ui, bool check_again) const
{
    ZubSmartPtr<IZPDCFileSystemItem> item;
    try
    {
        item = bind(*this);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    if (!item)
    {
        ZubError::clear_thread_description();
        return 1064;
    }
    return item->is_object_folder_safe(folder, ui, check_again);
}

int IZPDCVFSUrl::create_element_with_flags(XmlSerializer& serializer, Element parent,
                                           const ZubDescStr& name, int mode, Element& element) const
{
    // On success `element` is not closed here, so the caller can add its own content after the
    // flags and must close it.
    element = nullptr;
    const int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    return save_flags_to_xml(serializer, element,
                             ZubDescStr("flags", ZUB_STR_END, ZubEnc::us_ascii), mode);
}

int IZPDCVFSUrl::save_flags_to_xml(XmlSerializer& serializer, Element parent,
                                   const ZubDescStr& name, int mode) const
{
    Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // The default passed to each `WriteBool`; `load_flags_from_xml` reads with the same default,
    // and the two must stay equal for flags to survive a round trip.
    static const bool no = false;
    const struct
    {
        const char* name;
        std::uint32_t bit;
    } attributes[] = {{"auto_delete", auto_delete}, {"no_mru", no_mru}, {"read_only", read_only}};
    for (const auto& attribute : attributes)
    {
        code = serializer.WriteBool(e, ascii(attribute.name), (m_flags & attribute.bit) != 0, mode,
                                    &no);
        if (code >= 1000)
            return code;
    }
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int IZPDCVFSUrl::load_flags_from_xml(XmlSerializer& serializer, Element parent,
                                     const ZubDescStr& name)
{
    m_flags = 0;
    m_keep_alive_urls.Empty();
    Element e = nullptr;
    int code = serializer.GetElement(parent, name, e);
    // 1116 is the code for an absent element. It is taken as "no flags", and the pending
    // description is cleared because nothing is reported.
    if (code == 1116)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    if (code >= 1000)
        return code;
    static const bool no = false;
    bool value = false;
    code = serializer.ReadBool(e, ascii("no_mru"), value, &no);
    if (code >= 1000)
        return code;
    if (value)
        m_flags |= no_mru;
    code = serializer.ReadBool(e, ascii("read_only"), value, &no);
    if (code >= 1000)
        return code;
    if (value)
        m_flags |= read_only;
    return 0;
}

void IZPDCVFSUrl::notify_new_user_volunteer_action() const
{
    const ZubSmartPtr<IZPDCFileSystem> fs = get_file_system();
    if (fs)
        fs->notify_new_user_volunteer_action();
}

ZubSmartPtr<IZPDCFileSystemItem> IZPDCVFSUrl::bind(const IZPDCVFSUrl& url)
{
    // The smart pointer holds the file system for the length of the call.
    const ZubSmartPtr<IZPDCFileSystem> fs = url.get_file_system();
    if (!fs)
        throw ZubError(1003, no_file_system);
    return fs->bind_url(url);
}

int IZPDCVFSUrl::get_parent_url(const IZPDCVFSUrl& url, ZPUrlPtr& out)
{
    const ZubSmartPtr<IZPDCFileSystem> fs = url.get_file_system();
    if (!fs)
        return ZubError(1003, no_file_system);
    return fs->append_path(url, ascii(".."), out);
}

int IZPDCVFSUrl::find_nearest_existing_url(const IZPDCVFSUrl& url, ZPUrlPtr& out,
                                           bool include_self)
{
    const ZubSmartPtr<IZPDCFileSystem> fs = url.get_file_system();
    if (!fs)
        return ZubError(1003, no_file_system);
    return fs->find_nearest_existing_url(url, out, include_self);
}

int IZPDCVFSUrl::is_folder(const IZPDCVFSUrl& url)
{
    ZubSmartPtr<IZPDCFileSystemItem> item;
    try
    {
        item = bind(url);
    }
    catch (const ZubError&)
    {
        // The code of the failure is lost here; callers that need it use `is_folder_safe`.
        return 2;
    }
    return item ? item->is_object_folder() : 0;
}
