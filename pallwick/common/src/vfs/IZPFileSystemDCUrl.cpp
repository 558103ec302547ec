// The local URL: text forms, comparison, composition, XML and the deletion of temporary items.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <cstring>
#include <string>
#include <vector>

// Gives wxWidgets the runtime information to create the class by name; such an object starts
// through the default constructor and gets its flags and path from load_from_xml.
wxIMPLEMENT_DYNAMIC_CLASS(IZPFileSystemDCUrl, IZPDCVFSUrl);

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Applies "/"-separated `steps` to `path` (bytes): empty and "." steps dropped, ".." removes
// the step before; false above the root. Only "/" separates: a "\" is part of a name, so a
// listed name such as "..\x" never leads out of its folder.
bool resolve_steps(const std::string& path, const std::string& steps, std::string& out)
{
    // The kept steps are views into `path` and `steps`, so both strings must stay unchanged until
    // the result is built. With "/a/b" and "../c" the first call keeps a and b, then ".." drops b
    // and c is added, which gives "/a/c". Three ".." steps on the same path climb above the root
    // and give false.
    std::vector<std::string_view> kept;
    if (!ZubFileSystem::apply_path_steps(kept, path) ||
        !ZubFileSystem::apply_path_steps(kept, steps))
        return false;
    // The output must not be the same string as `path` or `steps`, because clearing it would cut
    // the ground from under the views in `kept`.
    out.clear();
    // The views hold bare step names, so the leading separator has to be put back here. "/a" with
    // ".." keeps no step at all and still gives "/", while a relative path stays relative.
    if (!path.empty() && path[0] == '/')
        out.push_back('/');
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        if (i != 0)
            out += '/';
        out += kept[i];
    }
    return true;
}

// Removes a temporary item; a link is removed as a link, a folder with its content, never
// walking through a link.
void delete_item(const ZubDescStr& path)
{
    ALFindFileData data;
    // An item whose metadata cannot be read, for instance because it is already gone, is left
    // alone; the destructor that calls this has nobody to report to.
    if (ZubFileSystem::get_item_metadata(path, data, true).is_failure())
        return;
    const bool link = (data.attributes & ZubFileSystem::attribute_dangling_link) != 0;
    const bool folder = !link && (data.attributes & ZubFileSystem::attribute_folder) != 0;
    (void)ZubFileSystem::remove(path, folder, folder);
}
} // namespace

IZPFileSystemDCUrl::IZPFileSystemDCUrl(const ZubDescStr& path) : m_path(path)
{
}

IZPFileSystemDCUrl::IZPFileSystemDCUrl(const ZubDescStr& path, const SFlags& flags)
    : IZPDCVFSUrl(flags), m_path(path)
{
}

IZPFileSystemDCUrl::~IZPFileSystemDCUrl()
{
    if (!(m_flags & auto_delete) || m_path.is_empty())
        return;
    // The file calls in delete_item may replace the thread's error description. A URL is often
    // dropped while an earlier error is still being handed up, so that error's text is put back at
    // the end.
    const ZubError::Description pending = ZubError::get_thread_description();
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try
    {
        delete_item(m_path);
    }
    catch (...)
    {
    }
    ZubError::set_thread_description(pending);
}

CZUBFileName IZPFileSystemDCUrl::get_browser_path() const
{
    return utf8("file://") + m_path;
}

int IZPFileSystemDCUrl::modify_url(const ZPUrlPtr& other, ZPUrlPtr& out) const
{
    out = other;
    return 0;
}

ZubSmartPtr<IZPDCFileSystem> IZPFileSystemDCUrl::get_file_system() const
{
    return fnGetLocalFileSystem();
}

void IZPFileSystemDCUrl::get_properties(ZubInterpretStack& stack, ZubScriptableObject& target) const
{
    (void)fnPutUriComponents(stack, NQUri(), target);
    const struct
    {
        const char* name;
        ZubDescStr text;
    } members[] = {{"path", m_path}, {"scheme", utf8("file")}};
    for (const auto& member : members)
    {
        ZubVariant value;
        // A member whose text cannot be turned into a script string is left out, and the loop goes
        // on with the next one.
        if (ZubInterpreter::set_utf8_string(member.text, value) == 0)
            (void)ZubScriptableObject::put_member(&target, vfs_script::id(member.name), stack,
                                                  value);
    }
}

bool IZPFileSystemDCUrl::leads_to_enclosing_folder() const
{
    return ZubFileSystem::is_link_to_enclosing_folder(m_path);
}

bool IZPFileSystemDCUrl::compare_values(const IZPDCVFSUrl& other) const
{
    // The cast gives null for a URL of another class, which then compares as different whatever
    // its path text is.
    const auto* local = dynamic_cast<const IZPFileSystemDCUrl*>(&other);
    return local && m_path.compare(local->m_path, 0, false) == 0;
}

bool IZPFileSystemDCUrl::contains(const IZPDCVFSUrl& other, bool or_equal) const
{
    const auto* local = dynamic_cast<const IZPFileSystemDCUrl*>(&other);
    // The test for an empty path must come before the byte comparison below, which reads
    // `mine[length - 1]`.
    if (!local || m_path.is_empty())
        return false;
    // The common case, a UTF-8 path below a folder that does not end on a separator, by
    // its bytes: each item's URL is checked against its compared folder.
    const std::uint32_t length = m_path.get_byte_length();
    const std::uint8_t* mine = m_path.get_data();
    const std::uint8_t* theirs = local->m_path.get_data();
    // The length test stands before `theirs[length]` so that this byte exists. For "/a/b" (4
    // bytes) and "/a/b/c", byte 4 is "/" and the answer is true; for "/a/bc" it is "c" and the
    // slower comparison decides. `or_equal` does not matter here, since the other path is longer.
    if (m_path.get_encoding() == ZubEnc::utf8 && local->m_path.get_encoding() == ZubEnc::utf8 &&
        mine[length - 1] != '/' && local->m_path.get_byte_length() > length &&
        theirs[length] == '/' && std::memcmp(mine, theirs, length) == 0)
    {
        return true;
    }
    // Holds how much of this path the other one shares, in the units of get_length. "/" has an
    // empty last step and "/a" begins with it, so the result is 1, the full length of "/"; as "/a"
    // is longer than that, it counts as contained even without `or_equal`.
    std::uint64_t common = 0;
    try
    {
        // The root ends on its separator: everything below it begins with it.
        if (name_of(m_path).is_empty())
            common = local->m_path.compare(m_path, 0, true) == 0
                         ? m_path.get_length()
                         : 0;
        else
            common = m_path.CommonPart(local->m_path, 0);
    }
    catch (const ZubError&)
    {
        // Paths that cannot be compared count as not contained, so callers get an answer rather
        // than an exception.
        return false;
    }
    if (common != m_path.get_length())
        return false;
    return or_equal || local->m_path.get_length() > common;
}

unsigned IZPFileSystemDCUrl::hash() const
{
    // URLs that compare_values calls equal must hash alike, so a change to how either one treats
    // the path has to be made in both.
    return m_path.hash();
}

ZPUrlPtr IZPFileSystemDCUrl::self() const
{
    // A counted pointer made for an object without references would delete it on release, which
    // must not happen to one on the stack.
    if (const_cast<IZPFileSystemDCUrl*>(this)->get_ref_count() <= 0)
        return ZPUrlPtr();
    return ZPUrlPtr(const_cast<IZPFileSystemDCUrl*>(this));
}

ZPUrlPtr IZPFileSystemDCUrl::clone() const
{
    SFlags flags(m_flags);
    flags.keep_alive_urls = m_keep_alive_urls;
    if (m_flags & auto_delete)
    {
        // The copy holds the original: the item lives until both are gone.
        const ZPUrlPtr original = self();
        if (original)
        {
            // With the bit left on, the copy and the original would both delete the same item, and
            // the first to go would take it away from the other.
            flags.bits &= ~auto_delete;
            flags.keep_alive_urls.AddTail(original);
        }
    }
    auto* copy = new IZPFileSystemDCUrl(m_path, flags);
    // The counted pointer takes over the new object at once, so it is freed if a later step
    // throws.
    const ZPUrlPtr result(copy);
    // A copy of a URL inside a temporary folder keeps that folder too.
    copy->m_enclosing_temporary = m_enclosing_temporary;
    return result;
}

int IZPFileSystemDCUrl::compose(const ZubDescStr& steps, ZPUrlPtr& out) const
{
    CZUBFileName resolved;
    if (!compose_path(m_path, steps, resolved))
        return ZubError(1042, utf8("could not compose steps $1 to path $0, leading to wrong path."),
                        m_path, steps);
    // A composed URL names something the original may not own, so it does not inherit the duty to
    // delete.
    SFlags flags(m_flags & ~auto_delete);
    flags.keep_alive_urls = m_keep_alive_urls;
    auto* url = new IZPFileSystemDCUrl(resolved, flags);
    out = ZPUrlPtr(url);
    url->m_enclosing_temporary = m_enclosing_temporary;
    // Replaces the inherited reference when the new path lies strictly inside this temporary item.
    // From a temporary "/t/x", the step "a" gives "/t/x/a", which holds this URL; "../y" gives
    // "/t/y", which does not. Nothing inherited is lost, as this URL holds its own enclosing one.
    if ((m_flags & auto_delete) && contains(*url, false))
        url->m_enclosing_temporary = self();
    return 0;
}

int IZPFileSystemDCUrl::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                    Element parent, int mode) const
{
    Element e = nullptr;
    int code = create_element_with_flags(serializer, parent, name, mode, e);
    // Codes from 1000 up are failures; lower ones let the work go on.
    if (code >= 1000)
        return code;
    return serializer.WriteString(e, utf8("url"), m_path, mode);
}

int IZPFileSystemDCUrl::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                      Element parent)
{
    Element e = nullptr;
    int code = serializer.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = load_flags_from_xml(serializer, e, utf8("flags"));
    if (code >= 1000)
        return code;
    ZubDescStr path;
    code = ZPXmlItem::required(serializer.ReadString(e, utf8("url"), path));
    if (code >= 1000)
        return code;
    // A failure before this point leaves the old path in place, though the flags may already have
    // been replaced.
    m_path = path;
    m_path.ConvertToSystem();
    // The loaded path has no tie to the place the old one came from, so the folder held for the
    // old path is let go.
    m_enclosing_temporary.empty();
    return 0;
}

bool IZPFileSystemDCUrl::compose_path(const ZubDescStr& path, const ZubDescStr& steps,
                                      CZUBFileName& out)
{
    // The result is built in a local string, so `out` keeps its value when the steps fail.
    std::string bytes;
    if (!resolve_steps(bytes_of(path), bytes_of(steps), bytes))
        return false;
    out = ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
    return true;
}

ZubDescStr IZPFileSystemDCUrl::name_of(const ZubDescStr& path)
{
    // "/a/b" gives "b", while "/" and "/a/" give an empty text; `contains` relies on this to
    // recognise a path that ends on its separator.
    const std::string bytes = bytes_of(path);
    const std::string::size_type slash = bytes.rfind('/');
    const std::string name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    return ZubDescStr(name.data(), name.size(), ZubEnc::utf8);
}

std::string IZPFileSystemDCUrl::bytes_of(const ZubDescStr& text)
{
    // The converted text must stay in a local variable, because the pointer from get_data is read
    // from it. The length is passed along, so the copy does not stop at a zero byte.
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}
