// The XML reformatting filter: options, the filter of one application and its side effects.
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"

#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <iterator>
#include <utility>

// Creation by name needs the dynamic macro and a default constructor; the two abstract entries
// below provide wx class information without a creator. remembered_tags uses that information to
// pick the XML side effects out of the role lists.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleXmlFilterOptions, ZPVindleFilterOptions);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleXmlFilter, ZPVindleTextFilter);
wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleXmlFilterSideEffects, ZPVindleFilterSideEffects);

using ZPXmlItem::chain;
using ZPXmlItem::utf8;

namespace
{
ZPVindleXmlFilterOptions::Dialog& dialog_hook()
{
    // Constructed on first use, so set_dialog also works while other static objects are still
    // being initialised. It stays an empty function until a dialog is installed, which
    // show_options_box tests for.
    static ZPVindleXmlFilterOptions::Dialog dialog;
    return dialog;
}

// The name a type gives; empty for an invalid type.
const char* type_name(std::int32_t type)
{
    switch (type)
    {
    case ZPVindleXmlFilterOptions::type_pretty_print:
        return "pretty-print-xml";
    case ZPVindleXmlFilterOptions::type_compact:
        return "compact-xml";
    default:
        return nullptr;
    }
}

ZubDescStr stored_name(std::int32_t type)
{
    const char* name = type_name(type);
    // A null name from an invalid type becomes an empty text here, so constructors and loading can
    // store a name without throwing, unlike get_name.
    return utf8(name ? name : "");
}

} // namespace

void ZPVindleXmlFilterOptions::set_dialog(Dialog dialog)
{
    // One hook serves all options objects. Passing an empty function removes the dialog again.
    dialog_hook() = std::move(dialog);
}

// The type comes from its member initialiser in the header, so the name given here has to be
// changed together with that default.
ZPVindleXmlFilterOptions::ZPVindleXmlFilterOptions() : m_name(stored_name(type_pretty_print)) {}

// The type is not checked: any value other than 0 or 1 is kept with an empty stored name, and
// get_name throws for it later.
ZPVindleXmlFilterOptions::ZPVindleXmlFilterOptions(std::int32_t filter_type,
                                                   const ZubDescStr& tags_not_to_reformat,
                                                   bool reformat_all_tags, bool do_not_indent,
                                                   bool remember_untouched_tags)
    : m_filter_type(filter_type), m_tags_not_to_reformat(tags_not_to_reformat),
      m_reformat_all_tags(reformat_all_tags), m_do_not_indent(do_not_indent),
      m_remember_untouched_tags(remember_untouched_tags), m_name(stored_name(filter_type))
{
}

bool ZPVindleXmlFilterOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVindleXmlFilterOptions& other = of_class<ZPVindleXmlFilterOptions>(object);
    // The stored name is left out, so two options that differ just in a name set by a script
    // compare equal.
    return get_active() == other.get_active() && m_filter_type == other.m_filter_type &&
           m_tags_not_to_reformat.compare(other.m_tags_not_to_reformat) == 0 &&
           m_reformat_all_tags == other.m_reformat_all_tags &&
           m_do_not_indent == other.m_do_not_indent &&
           m_remember_untouched_tags == other.m_remember_untouched_tags;
}

IZPConfigurationObject& ZPVindleXmlFilterOptions::operator=(const IZPConfigurationObject& object)
{
    copy_fields(of_class<ZPVindleXmlFilterOptions>(object));
    return IZPConfigurationObject::operator=(object);
}

void ZPVindleXmlFilterOptions::copy_fields(const ZPVindleXmlFilterOptions& other)
{
    if (&other == this)
        return;
    assign_base(other);
    m_filter_type = other.m_filter_type;
    m_tags_not_to_reformat = other.m_tags_not_to_reformat;
    m_reformat_all_tags = other.m_reformat_all_tags;
    m_do_not_indent = other.m_do_not_indent;
    m_remember_untouched_tags = other.m_remember_untouched_tags;
    // Copied rather than derived from the type, so a name changed by a script travels with the
    // copy.
    m_name = other.m_name;
}

bool ZPVindleXmlFilterOptions::should_apply(ZPVindleApp* app, const SSourceDescription& source,
                                            ZubByteStream* content, const ZubMime::SHints& hints,
                                            const SApplicationCtxt& context,
                                            E3WayDifferentiationRole role,
                                            SFiltersSideEffectsByRole& side_effects)
{
    (void)app;
    (void)source;
    (void)context;
    (void)role;
    (void)side_effects;
    // Tested before the recognizer runs, because the content is dereferenced below.
    if (get_active() == active_off || !content)
        return false;
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
    ZubDescStr mime;
    try
    {
        const ZubMime::SimpleTextRecognizer recognizer;
        // Codes from 1000 up count as failure, lower ones let the MIME type be used. Both failure
        // paths, this one and the exception below, clear the thread's error description, so that
        // text nobody could recognise does not leave an error behind for an unrelated later call.
        if (recognizer.recognize_content(*content, hints, confidence, mime) >= 1000)
        {
            ZubError::clear_thread_description();
            return false;
        }
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return false;
    }
    const std::string type = ZPLaunch::utf8_bytes(mime);
    // The search is limited to position 0, which makes it a prefix test: "text/plain" and
    // "text/xml" pass, "application/zip" does not. An empty MIME type fails here and in the
    // stricter comparison below.
    if (get_active() == active_on)
        return type.rfind("text/", 0) == 0;
    return type == "text/xml";
}

ZubDescStr ZPVindleXmlFilterOptions::remembered_tags(const SFiltersSideEffectsByRole& side_effects)
{
    CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>> found;
    // The class information restricts the list to XML side effects, which is what makes the
    // static_cast in the loop valid.
    fnCollectSideEffects(side_effects, found, wxCLASSINFO(ZPVindleXmlFilterSideEffects));
    ZubDescStr joined(ZubEnc::utf8);
    bool first = true;
    for (auto it = found.Begin(); it != found.End(); ++it)
    {
        const auto* xml = static_cast<const ZPVindleXmlFilterSideEffects*>(it->pointer());
        // Skipping empty texts before the separator is added avoids doubled commas: "b", "" and
        // "i,tt" give "b,i,tt". Repeated tags are not merged, so "b" from two roles gives "b,b".
        if (xml->untouched_tags.is_empty())
            continue;
        if (!first)
            joined += utf8(",");
        joined += xml->untouched_tags;
        first = false;
    }
    return joined;
}

ZubSmartPtr<ZPVindleFilter> ZPVindleXmlFilterOptions::create_filter(
    E3WayDifferentiationRole role, SFiltersSideEffectsByRole& side_effects)
{
    (void)role;
    ZubDescStr remembered;
    // Pretty printing starts with no remembered tags, since it is the step that produces them.
    // Compaction takes them over just when the option is set; otherwise the filter works with the
    // configured list alone.
    if (m_filter_type == type_compact && m_remember_untouched_tags)
        remembered = remembered_tags(side_effects);
    // The filter keeps a counted reference to these options, so they outlive the caller's own
    // reference while the filter exists.
    return ZubSmartPtr<ZPVindleFilter>(new ZPVindleXmlFilter(this, remembered));
}

int ZPVindleXmlFilterOptions::show_options_box(ZPVindleApp* app, wxWindow* parent,
                                               SFiltersSideEffectsByRole& side_effects)
{
    (void)app;
    if (!dialog_hook())
        return 1091;
    // The dialog edits this copy, so cancelling leaves the members as they were. The type and the
    // remembered tags are passed for the dialog's use and are not read back.
    SDialogValues values;
    values.filter_type = m_filter_type;
    values.remembered_tags = remembered_tags(side_effects);
    values.tags_not_to_reformat = m_tags_not_to_reformat;
    values.reformat_all_tags = m_reformat_all_tags;
    values.do_not_indent = m_do_not_indent;
    values.remember_untouched_tags = m_remember_untouched_tags;
    if (!dialog_hook()(parent, values))
        return 1004;
    m_tags_not_to_reformat = values.tags_not_to_reformat;
    m_reformat_all_tags = values.reformat_all_tags;
    m_do_not_indent = values.do_not_indent;
    m_remember_untouched_tags = values.remember_untouched_tags;
    return 0;
}

ZubDescStr ZPVindleXmlFilterOptions::get_name() const
{
    const char* name = type_name(m_filter_type);
    if (!name)
        throw ZubError(1003, utf8("Bad filter type for XML filter options"));
    return utf8(name);
}

int ZPVindleXmlFilterOptions::save_specific(XmlSerializer& s, Element e, int mode) const
{
    // The stored name is not written; load_specific derives it again from the type. Element names
    // must match those read there.
    return chain([&] { return s.WriteInt(e, utf8("filter_type"), m_filter_type, mode); },
                 [&] { return s.WriteString(e, utf8("tags_not_to_reformat"), m_tags_not_to_reformat, mode); },
                 [&] { return s.WriteBool(e, utf8("reformat_all_tags"), m_reformat_all_tags, mode); },
                 [&] { return s.WriteBool(e, utf8("do_not_indent"), m_do_not_indent, mode); },
                 [&] { return s.WriteBool(e, utf8("remember_untouched_tags"), m_remember_untouched_tags, mode); });
}

int ZPVindleXmlFilterOptions::load_specific(XmlSerializer& s, Element e)
{
    const int code =
        chain([&] { return (s.ReadInt(e, utf8("filter_type"), m_filter_type)); },
              [&] { return (s.ReadString(e, utf8("tags_not_to_reformat"), m_tags_not_to_reformat)); },
              [&] { return (s.ReadBool(e, utf8("reformat_all_tags"), m_reformat_all_tags)); },
              [&] { return (s.ReadBool(e, utf8("do_not_indent"), m_do_not_indent)); },
              [&] { return (s.ReadBool(e, utf8("remember_untouched_tags"), m_remember_untouched_tags)); });
    // Follows the type just read, which also discards a name a script had set before the load.
    // When reading fails the old name stays, although fields read before the failure may already
    // have changed.
    if (code == 0)
        m_name = stored_name(m_filter_type);
    return code;
}

// ---- The filter ----------------------------------------------------------------------------

namespace
{
ZubDescStr printer_tag_list(const ZPVindleXmlFilterOptions& options, const ZubDescStr& remembered)
{
    ZubDescStr list = options.get_tags_not_to_reformat();
    if (!remembered.is_empty())
    {
        // An empty configured list is replaced by an empty UTF-8 text before appending. The comma
        // is added in either case: "a,b" with "c" gives "a,b,c", and an empty list with "c" gives
        // ",c".
        if (list.is_empty())
            list = ZubDescStr(ZubEnc::utf8);
        list += utf8(",");
        list += remembered;
    }
    return list;
}
} // namespace

// Initialisation follows the declaration order in the header: the untouched tags and the tag list
// must exist before the printer, which receives both. Moving the printer above them would hand it
// members not yet constructed. The second printer argument is false just for pretty printing with
// reformat all set; for compaction it is true whatever that flag says. A null last argument turns
// off the recording of untouched tags.
ZPVindleXmlFilter::ZPVindleXmlFilter(ZPVindleXmlFilterOptions* options, const ZubDescStr& remembered)
    : m_options(options), m_tag_list(printer_tag_list(*options, remembered)),
      m_printer(options->get_filter_type() == ZPVindleXmlFilterOptions::type_pretty_print,
                options->get_filter_type() != ZPVindleXmlFilterOptions::type_pretty_print ||
                    !options->get_reformat_all_tags(),
                options->get_do_not_indent(), m_tag_list,
                options->get_remember_untouched_tags() ? &m_untouched : nullptr)
{
}

ZubSmartPtr<ZPVindleFilterSideEffects> ZPVindleXmlFilter::get_side_effects() const
{
    // The tags are filled while the printer runs, so ask after the text has been filtered; before
    // that the answer is null. The side effect is built from the tags present at this moment.
    if (m_untouched.is_empty())
        return {};
    return ZubSmartPtr<ZPVindleFilterSideEffects>(new ZPVindleXmlFilterSideEffects(m_untouched));
}

// ---- Script members ----------------------------------------------------------------------

struct ZPVindleXmlFilterOptionsScript
{
    using Options = ZPVindleXmlFilterOptions;
    // Sorted by name.
    static inline const ZubInterpreter::SNativeMemberDesc members[] = {
        {zub_static_str("active"), Options::active_offset<Options>(),
         &ZubInterpreter::native_type_tri_state, false, false},
        {zub_static_str("do_not_indent"), ZubInterpreter::native_offset(&Options::m_do_not_indent),
         &ZubInterpreter::native_type_bool, false, false},
        {zub_static_str("name"), ZubInterpreter::native_offset(&Options::m_name),
         &ZubInterpreter::native_type_text, false, false},
        {zub_static_str("reformat_all_tags"), ZubInterpreter::native_offset(&Options::m_reformat_all_tags),
         &ZubInterpreter::native_type_bool, false, false},
        {zub_static_str("remember_untouched_tags"),
         ZubInterpreter::native_offset(&Options::m_remember_untouched_tags),
         &ZubInterpreter::native_type_bool, false, false},
        {zub_static_str("tags_not_to_reformat"),
         ZubInterpreter::native_offset(&Options::m_tags_not_to_reformat),
         &ZubInterpreter::native_type_text, false, false},
    };
    // Has to follow the member table it is built from, as static members of one file are
    // initialised in order.
    static inline const ZubInterpreter::SNativeTypeDesc description =
        ZPVindleConfigurationScript::class_description(members);
};

namespace
{
// Registers the type during static initialisation, and therefore stands after the description it
// refers to.
const ZubInterpreter::SNativeTypeRegistration xml_filter_registration(
    "ZPVindleXmlFilterOptions", ZPVindleXmlFilterOptionsScript::description);
} // namespace

const ZubInterpreter::SNativeTypeDesc* ZPVindleXmlFilterOptions::get_native_type_description() const
{
    return &ZPVindleXmlFilterOptionsScript::description;
}
