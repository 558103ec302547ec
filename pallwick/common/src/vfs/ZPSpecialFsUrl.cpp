// Special URLs: names, capabilities, comparison and saving.
#include "pallwick/common/src/vfs/ZPSpecialFsUrl.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"

// Describes a special object by its kind and, for memory files, a name, and answers what callers
// ask of a URL: capabilities, text form, equality and saving. Kind and name alone decide equality
// and hash; flags, plug-in and the drawn mark are carried along by `clone` without affecting
// either. The plug-in pointer leads back to the file system that opens the object.
wxIMPLEMENT_DYNAMIC_CLASS(ZPSpecialFsUrl, IZPDCVFSUrl);

namespace
{
struct SObjectNames
{
    const char* scheme;
    const char* label;
};

// Indexed by the object's number, so the order must follow `ESpecialFsObject`, with memory last.
constexpr SObjectNames object_names[] = {
    {"stdin", "Standard Input"}, {"stdout", "Standard Output"}, {"stderr", "Standard Error"},
    {"clipboard", "Clipboard"},  {"variant", "Variant"},        {"memory", "Memory"}};

const SObjectNames& names_of(int object)
{
    // A number outside the table falls back to the standard input entry instead of reading past
    // the array.
    return object >= 0 && object <= kSpecialMemory ? object_names[object] : object_names[0];
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

const char* fnSpecialFsObjectName(int object)
{
    return names_of(object).scheme;
}

const char* fnSpecialFsObjectLabel(int object)
{
    return names_of(object).label;
}

ZPSpecialFsUrl::ZPSpecialFsUrl() = default;

ZPSpecialFsUrl::ZPSpecialFsUrl(ZPSpecialFsPlugin* fs, ESpecialFsObject object,
                               const ZubDescStr& name, const SFlags& flags, bool drawn)
    : IZPDCVFSUrl(flags), m_fs(fs), m_object(object), m_name(name.converted(ZubEnc::utf8, false)),
      m_drawn(drawn)
{
}

bool ZPSpecialFsUrl::has_path() const
{
    return m_object == kSpecialMemory;
}

bool ZPSpecialFsUrl::points_to_well(bool* is_input, bool* is_output) const
{
    // Returns before the outputs are touched, so they mean something only after true. Clipboard
    // and variant return true with both set to false.
    if (m_object == kSpecialMemory)
        return false;
    if (is_input)
        *is_input = m_object == kSpecialStdin;
    if (is_output)
        *is_output = m_object == kSpecialStdout || m_object == kSpecialStderr;
    return true;
}

CZUBFileName ZPSpecialFsUrl::get_browser_path() const
{
    if (m_object != kSpecialMemory)
        return CZUBFileName();
    // `handles_url` accepts this text and gets the same name back from it.
    return CZUBFileName(ascii("memory://") + m_name);
}

ZubSmartPtr<IZPDCFileSystem> ZPSpecialFsUrl::get_file_system() const
{
    return ZubSmartPtr<IZPDCFileSystem>(m_fs ? static_cast<IZPDCFileSystem*>(m_fs) : nullptr);
}

std::uint32_t ZPSpecialFsUrl::get_capabilities() const
{
    std::uint32_t caps = 0x401;
    switch (m_object)
    {
    case kSpecialMemory:
        return 0x281; // read-only or not
    case kSpecialStdin:
        caps = 0x200;
        break;
    case kSpecialStdout:
    case kSpecialStderr:
        caps = 0x201;
        break;
    default:
        break;
    }
    // Clears the two lowest bits: 0x201 becomes 0x200 and 0x401 becomes 0x400, while standard
    // input's 0x200 has nothing to lose.
    if (m_flags & read_only)
        caps &= ~std::uint32_t(0x3);
    return caps;
}

bool ZPSpecialFsUrl::compare_values(const IZPDCVFSUrl& other) const
{
    const auto* special = dynamic_cast<const ZPSpecialFsUrl*>(&other);
    return special && special->m_object == m_object && special->m_name.is_same(m_name);
}

bool ZPSpecialFsUrl::contains(const IZPDCVFSUrl& other, bool or_equal) const
{
    // Special objects have no children, so a URL contains at most itself.
    return or_equal && compare_values(other);
}

unsigned ZPSpecialFsUrl::hash() const
{
    // Uses just the fields `compare_values` tests; adding another, such as the flags, would give
    // equal URLs different hashes.
    return unsigned(m_object) ^ m_name.hash();
}

ZPUrlPtr ZPSpecialFsUrl::clone() const
{
    SFlags flags(m_flags);
    // Passing `m_drawn` on keeps a copy of a drawn URL eligible for `mark_transient`.
    return ZPUrlPtr(new ZPSpecialFsUrl(m_fs, m_object, m_name, flags, m_drawn));
}

int ZPSpecialFsUrl::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                                int mode) const
{
    Element e = nullptr;
    int code = create_element_with_flags(serializer, parent, name, mode, e);
    // Codes from 1000 up are failures; lower ones let the saving go on.
    if (code >= 1000)
        return code;
    code = serializer.SetAttribute(e, ascii("object"), ascii(fnSpecialFsObjectName(m_object)));
    if (code >= 1000)
        return code;
    if (mode == 1)
    {
        code = serializer.SetAttribute(e, ascii("label"),
                                       zub_translate_str(ascii(fnSpecialFsObjectLabel(m_object))));
        if (code >= 1000)
            return code;
    }
    // Comes after the attributes, which belong inside the start tag; an earlier failure returns
    // without writing it.
    serializer.WriteElementStart(e);
    return 0;
}

int ZPSpecialFsUrl::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    (void)serializer;
    (void)name;
    (void)parent;
    ZubError::clear_thread_description();
    return 1091;
}
