// The "Document" script module: Document.Parameters, the Document constructor object with
// its nested functions, the document's script members and methods, and the per-role
// content and information collections.
#include "pallwick/vindle/src/document/ZPVindleDocumentScript.h"

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <iterator>
#include <utility>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Absent, undefined or null.
bool is_absent(const ZubVariant& value)
{
    // A false, a zero or an empty text does not count as absent here, so callers still convert and
    // check such values. Optional arguments of the functions below are tested with this before
    // anything else is done with them.
    return value.get_type() == zvt_undefined || value.get_type() == zvt_none;
}

// ---- Member tables --------------------------------------------------------------------------

enum EDocumentMember : std::int32_t
{
    // These uids are what find_uid gives back for a name, and the switches in get_local_state and
    // set_state choose by them. The first three belong to document_table, while member_file_type
    // belongs to source_info_table.
    member_parameters = 17,
    member_content = 18,
    member_information = 19,
    member_file_type = 20
};

// The two flags after the uid are enumerable and writable, which has_local_property of the
// document copies out of the entry it finds.
const SZubSOITable::SEntry document_entries[] = {
    {zub_static_str("content"), member_content, true, true},
    {zub_static_str("parameters"), member_parameters, true, true},
    {zub_static_str("information"), member_information, true, false},
};
// The entry count is written by hand, so a new entry in the array above needs this number raised
// with it.
SZubSOIClassTable document_table(document_entries, 3, "Document");

// Role members; their uids are the roles.
const SZubSOITable::SEntry role_entries[] = {
    {zub_static_str("left"), 0, true, false},
    {zub_static_str("right"), 1, true, false},
    {zub_static_str("ancestor"), 2, true, false},
    {zub_static_str("result"), 3, true, false},
};
// Because the uid is the role itself, a lookup needs no further mapping: "ancestor" gives 2, and
// get_local_state of the role collection passes that 2 straight to its reader. The same numbers
// are used as array indexes in source_offset, so the two must stay in step.
SZubSOIClassTable role_table(role_entries, 4, "Document roles");

const SZubSOITable::SEntry source_info_entries[] = {
    {zub_static_str("file_type"), member_file_type, true, false},
};
SZubSOIClassTable source_info_table(source_info_entries, 1, "Document source information");

// ---- Document.Parameters ------------------------------------------------------------------

using Full = ZPVindleDocument::SFullDocOptions;

// "gui_type": its name; a text: empty sets none, an unknown name raises 224.
RuntimeError set_gui_type(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                          const ZubDescStr&)
{
    // The text goes through a local first and the field is written last, so a failed conversion or
    // an unknown name leaves the previous GUI type in place. An empty text skips the name lookup
    // and stores the initial gui_type_none.
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    std::int32_t gui_type = gui_type_none;
    if (!text.is_empty() && !fnFindGuiTypeByName(text, gui_type))
        return stack.throw_parameterized_error(sec_error, ascii("invalid GUI type '$0'"), text);
    *static_cast<std::int32_t*>(field) = gui_type;
    return 0;
}

RuntimeError get_gui_type(ZubInterpretStack&, const void* field, ZubVariant& value,
                          EZubVariantType, void*, const ZubDescStr&)
{
    // Scripts see the name and never the number, so what is read here can be handed to
    // set_gui_type again.
    return ZubInterpreter::set_utf8_string(
        ascii(fnGetGuiTypeName(*static_cast<const std::int32_t*>(field))), value);
}

const SNativeTypeDesc gui_type_description = {set_gui_type, get_gui_type, nullptr, nullptr, 0,
                                              false};

// The role descriptions sit in the SOptions' array: their offsets from the full options.
std::uint32_t source_offset(std::int32_t role)
{
    // Three distances are added: the options inside the full options, the sources array inside
    // those options, and the slot of the role. For "result", role 3, the last part is three times
    // the size of one ZubSmartValue. The element type in the sizeof has to match that of the
    // array, or the left, right, ancestor and result members would point into the wrong slot.
    return ZubInterpreter::native_offset(&Full::options) +
           ZubInterpreter::native_offset(&ZPVindleDocument::SOptions::sources) +
           std::uint32_t(role * sizeof(ZubSmartValue<SSourceDescription>));
}

// Shared by the members whose value is itself a configuration object: the four role descriptions
// and "settings".
const SNativeTypeDesc* const object_type = &ZPConfigurationScript::native_type_configuration_object;

// Sorted by name.
const SNativeMemberDesc parameters_members[] = {
    ZPVindleConfigurationScript::member(zub_static_str("ancestor"), source_offset(2), object_type,
                                        false, true),
    ZPVindleConfigurationScript::member(
        zub_static_str("document_type"),
        ZubInterpreter::native_offset(&Full::options) +
            ZubInterpreter::native_offset(&ZPVindleDocument::SOptions::document_type),
        &ZPVindleDocumentType::native_type_description()),
    ZPVindleConfigurationScript::member(
        zub_static_str("gui_type"),
        ZubInterpreter::native_offset(&Full::options) +
            ZubInterpreter::native_offset(&ZPVindleDocument::SOptions::gui_type),
        &gui_type_description),
    ZPVindleConfigurationScript::member(zub_static_str("left"), source_offset(0), object_type,
                                        false, true),
    ZPVindleConfigurationScript::member(zub_static_str("result"), source_offset(3), object_type,
                                        false, true),
    ZPVindleConfigurationScript::member(zub_static_str("right"), source_offset(1), object_type,
                                        false, true),
    ZPVindleConfigurationScript::member(zub_static_str("settings"),
                                        ZubInterpreter::native_offset(&Full::alldocs_options),
                                        object_type, false, true),
};
// SFullDocOptions::get_native_type_description returns the address of this constant, which
// therefore has to live as long as the program uses such objects.
const SNativeTypeDesc parameters_description =
    ZPVindleConfigurationScript::class_description(parameters_members);

// A new Document.Parameters: an options set named "script" with a fresh GUID, isolated
// from the shared file types and filters.
Full* new_parameters()
{
    auto* set = new SZPVindleAllDocumentsOptions;
    set->preferred_name = ascii("script");
    // The GUID is generated for each new set, so two sets made by scripts stay distinct although
    // both carry the preferred name "script".
    set->unique_id.generate();
    set->shared_options_isolation.file_types_options = true;
    set->shared_options_isolation.filters = true;
    auto* full = new Full;
    full->options.gui_type = gui_type_edit;
    // From here on the parameters hold the set through their smart pointer; before this line it is
    // a plain pointer.
    full->alldocs_options = set;
    return full;
}

// ---- Collections ----------------------------------------------------------------------------

// The document's "content": its per-role content objects.
class ContentCollection : public ZPVindleRoleCollectionScripter
{
    wxDECLARE_ABSTRACT_CLASS(ContentCollection);

public:
    // The base class does the work; this class just supplies the function that fetches the object
    // for one role. ZPVindleRuntimeInfoScripter is built the same way with a different function.
    ContentCollection(ZPVindleDocument& document, ZubInterpretStack& stack)
        : ZPVindleRoleCollectionScripter(document, read, stack)
    {
    }

private:
    static ZubScriptableObject* read(ZPVindleDocument& document, std::int32_t role)
    {
        // A null from the document is allowed, since the caller passes it through make_value,
        // which turns it into a script null.
        return document.get_content_scripter(role);
    }
};

VINDLE_SCRIPT_CLASS(ContentCollection, ZPVindleRoleCollectionScripter,
                    "ZPVindleDocument::ContentCollectionScripter")

// ---- The Document object and its methods ----------------------------------------------------

enum EOpen : std::uint32_t
{
    // The object tables below carry these values, and they tell the shared function open which of
    // its three jobs to do. Counting starts at 1, so load is 2 and load_conflict is 3.
    open_parameters = 1,
    open_load,
    open_load_conflict
};

// The activity argument: absent or undefined gives {view, none, not a sub-document}.
RuntimeError activity_argument(ZubInterpretStack& stack, const ZubVariant& value,
                               SMergeDocumentActivity& activity)
{
    // The default is assigned before the argument is looked at, so an early return for an absent
    // value already leaves a usable activity. An empty text is not absent and goes to
    // fnParseActivity like other texts.
    activity = SMergeDocumentActivity(SMergeDocumentActivity::kind_view, merge_format_none, false);
    if (is_absent(value))
        return 0;
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    if (!fnParseActivity(text, activity))
        return stack.throw_parameterized_error(sec_error, ascii("invalid activity string '$0'"),
                                               text);
    return 0;
}

// Document (parameters, activity) as a call or with new; load (url, activity) and
// load_conflict (url, activity).
RuntimeError open(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                  ZubVariant& result, std::uint32_t selector, bool)
{
    // Null is set ahead of everything else, so a script that gets no document and no error
    // receives null and not a leftover value.
    result.set_null();
    ZPVindleApp* app = ZPVindleApp::get();
    // This may be null when the script runs without a user interface, and it is passed on in that
    // state.
    NQUserInterface* ui = ZPVindleDocumentScript::user_interface(stack);
    SMergeDocumentActivity activity;
    // Holds the document while it loads and until make_value has handed it to the script side.
    ZubSmartPtr<ZPVindleDocument> document;
    try
    {
        if (selector == open_parameters)
        {
            Full* parameters = nullptr;
            // Both the type and the pointer are tested, because a conversion that succeeds may
            // still yield null. Argument errors are raised before the application is looked for,
            // so a wrong argument is reported as such even when no application exists.
            if (!stack.get_parameter(0, argc).as_object(parameters) || !parameters)
                return stack.raise_error(sec_type_error,
                                         ascii("expected Document.Parameters object"));
            if (const RuntimeError error =
                    activity_argument(stack, stack.get_parameter(1, argc), activity))
                return error;
            // 1091 is not below 1000, so raise_code turns it into a script error and does not pass
            // it off as success.
            if (!app)
                return ZPVindleDocumentScript::raise_code(stack, 1091);
            bool found = false;
            // The options and the options set travel as separate arguments, although the script
            // handed them over as one Document.Parameters object.
            document = app->open_document(parameters->options, activity, false, found, ui, true,
                                          parameters->alldocs_options);
        }
        else if (selector == open_load || selector == open_load_conflict)
        {
            ZPUrlPtr url;
            if (const RuntimeError error =
                    IZPDCVFSUrl::from_variant(stack, stack.get_parameter(0, argc), url))
                return error;
            // The conversion can report no error and still leave the URL null, so this case gets
            // its own type error before the URL is used.
            if (!url)
                return stack.raise_error(sec_type_error, ascii("expected a URL for parameter 0"));
            if (const RuntimeError error =
                    activity_argument(stack, stack.get_parameter(1, argc), activity))
                return error;
            if (!app)
                return ZPVindleDocumentScript::raise_code(stack, 1091);
            // The two calls report differently: load_document returns the document, while
            // open_conflict_file fills it in through a reference and returns a code that has to be
            // checked here.
            if (selector == open_load)
                document = app->load_document(url, activity, 9, ui, false);
            else if (const ZubError code = app->open_conflict_file(url, document, ui, activity))
                return ZPVindleDocumentScript::raise_code(stack, code);
        }
        else
            return 2015;
        // No document and no error code is a valid outcome, and the script then sees the null set
        // at the start.
        if (!document)
            return 0;
        // The three ways of opening meet here, so the document has gone through load before a
        // script can touch it.
        if (const ZubError code = document->load(ui))
            return ZPVindleDocumentScript::raise_code(stack, code);
    }
    catch (const ZubError& error)
    {
        // Turns a ZubError thrown during opening or loading into a script error, which a script
        // can catch. Other exception types are not handled here.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
    // The local smart pointer gives up its hold on return. What keeps the document alive for the
    // script is the reference that its heap_action takes when the heap reports it as added.
    ZPVindleDocumentScript::make_value(stack, document.pointer(), result);
    return 0;
}

// Document.Parameters (), as a call or with new.
RuntimeError make_parameters(ZubScriptableObject*, std::uint32_t, ZubInterpretStack& stack,
                             ZubVariant& result, std::uint32_t, bool)
{
    // The receiver, the arguments and the selector are ignored, so a call and a construction give
    // the same result: a new object on each use.
    ZPConfigurationScript::make_value(stack, new_parameters(), result);
    return 0;
}

// "Statistics": a counted copy of a comparison summary whose script members are those of
// its profile (numbers; texts for text members; undefined when a member holds no value),
// read-only; serialised like a configuration object, each present member at its path.
class ZPVindleScriptStatistics : public ZPCounted<IZPConfigurationObject>
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleScriptStatistics);

public:
    // The summary is moved in, so the caller's data set must not be relied on afterwards.
    explicit ZPVindleScriptStatistics(ZubDataSet&& summary) : m_summary(std::move(summary)) {}

    ZubDescStr get_class() const override { return ascii("Statistics"); }
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        return serializer.SaveToXML(parent, name, &m_summary, mode);
    }
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override
    {
        return serializer.LoadFromXML(parent, name, &m_summary);
    }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        const auto& same = of_class<ZPVindleScriptStatistics>(other);
        // Profiles are compared by address and not by content. Two summaries with separately
        // created profiles are unequal even if their members agree, and two summaries without a
        // profile are equal. Sharing one profile is also what allows the loop below to use a
        // single member description on both data sets.
        const ZubSmartPtr<ZubDataSetProfile>& profile = m_summary.get_profile();
        if (profile.pointer() != same.m_summary.get_profile().pointer())
            return false;
        if (!profile)
            return true;
        for (std::uint32_t i = 0; i < profile->get_member_count(); ++i)
        {
            const ZubDataSetProfile::SDataDescription& member = profile->get_member(i);
            // Presence is compared before the value. A member held by one side makes the two
            // unequal, a member missing on both sides is skipped, and same_value is reached just
            // for members that both sides hold.
            const bool present = m_summary.is_present(member);
            if (present != same.m_summary.is_present(member))
                return false;
            if (present && !same_value(member, same.m_summary))
                return false;
        }
        return true;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const auto& same = of_class<ZPVindleScriptStatistics>(other);
        IZPConfigurationObject::operator=(other);
        // Guards the copy of the data set against assignment to itself; the base part has been
        // assigned by then.
        if (&same != this)
            m_summary = same.m_summary;
        return *this;
    }

    bool has_local_property(const SZubSOI& id, ZubInterpretStack&, bool& enumerable,
                            bool& writable) override
    {
        // A member is reported as soon as the profile knows its name, whether or not it holds a
        // value. Reading one without a value then gives undefined, so the set of property names
        // depends on the profile and not on the results.
        if (!find(id))
            return false;
        enumerable = true;
        writable = false;
        return true;
    }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>& list,
                                        bool) override
    {
        const ZubSmartPtr<ZubDataSetProfile>& profile = m_summary.get_profile();
        // A summary without a profile has no members to list, which is not an error.
        if (!profile)
            return 0;
        for (std::uint32_t i = 0; i < profile->get_member_count(); ++i)
        {
            const ZubDescStr& name = profile->get_member(i).name;
            // A member without a name could not be addressed by a script, so it is left out of the
            // listing.
            if (name.is_empty())
                continue;
            SZubSOI id;
            id.assign_name(name);
            // A negative result from push means the name was not stored; the listing then stops
            // with an error code and does not return a shortened list as complete.
            if (list.push(id) < 0)
                return 1024;
        }
        return 0;
    }
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        // Names outside the profile go to the base class, so inherited configuration object
        // members stay reachable.
        const ZubDataSetProfile::SDataDescription* member = find(id);
        if (!member)
            return IZPConfigurationObject::get_local_state(id, stack, value);
        // Undefined is the answer for a member that holds no value and for a type the switch does
        // not know; both count as success.
        value.set_undefined();
        if (!m_summary.is_present(*member))
            return 0;
        switch (member->type)
        {
        case ZubDataSetProfile::TYPE_INT32:
            value.set_number(double(m_summary.get_int32(*member)));
            return 0;
        case ZubDataSetProfile::TYPE_INT64:
            // Script numbers are doubles, which hold whole numbers exactly up to 2^53. Beyond that
            // the value is rounded: 9007199254740993 reaches the script as 9007199254740992.
            value.set_number(double(m_summary.get_int64(*member)));
            return 0;
        case ZubDataSetProfile::TYPE_DOUBLE:
            value.set_number(m_summary.get_double(*member));
            return 0;
        case ZubDataSetProfile::TYPE_BYTE:
            value.set_number(double(m_summary.get_byte(*member)));
            return 0;
        case ZubDataSetProfile::TYPE_STRING:
            return ZubInterpreter::set_utf8_string(m_summary.get_string(*member), value);
        default:
            return 0;
        }
    }
    // The summary's members are not written by scripts.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override
    {
        // A write to a summary member is dropped and reported as success, so the script goes on
        // and later reads still give the original value. Other names are handled by the base
        // class.
        if (find(id))
            return 0;
        return IZPConfigurationObject::set_state(id, stack, value);
    }

private:
    const ZubDataSetProfile::SDataDescription* find(const SZubSOI& id) const
    {
        // Looking up, reading and writing go through this one test, so they agree on what a member
        // is. Without a profile, or for an id that is not a name, there is no match and the base
        // class gets its turn.
        const ZubSmartPtr<ZubDataSetProfile>& profile = m_summary.get_profile();
        if (!profile || !id.is_named())
            return nullptr;
        return profile->find_member(id.get_name());
    }
    bool same_value(const ZubDataSetProfile::SDataDescription& member,
                    const ZubDataSet& other) const
    {
        // Both data sets must hold the member, which operator== has checked before calling.
        // Doubles are compared with ==, so a NaN makes two summaries unequal even when it stands
        // in both. A type not listed here never makes a difference.
        switch (member.type)
        {
        case ZubDataSetProfile::TYPE_INT32:
            return m_summary.get_int32(member) == other.get_int32(member);
        case ZubDataSetProfile::TYPE_INT64:
            return m_summary.get_int64(member) == other.get_int64(member);
        case ZubDataSetProfile::TYPE_DOUBLE:
            return m_summary.get_double(member) == other.get_double(member);
        case ZubDataSetProfile::TYPE_BYTE:
            return m_summary.get_byte(member) == other.get_byte(member);
        case ZubDataSetProfile::TYPE_STRING:
            return m_summary.get_string(member).compare(other.get_string(member)) == 0;
        default:
            return true;
        }
    }

    ZubDataSet m_summary;
};

wxIMPLEMENT_ABSTRACT_CLASS(ZPVindleScriptStatistics, IZPConfigurationObject);

// The user question whose preset answer `synchronize_options` gives: whether the
// application's options set takes the document's.
constexpr std::int32_t question_replace_with_app_settings = 6;

enum EMethod : std::uint32_t
{
    // These selectors tie the rows of document_methods to the cases of document_method. A new
    // method needs a value here, a row and a case; a selector without a case ends in the default
    // branch with error 1091.
    method_get_statistics = 1,
    method_reload,
    method_synchronize_options,
    method_set_parameters,
    method_do_import,
    method_do_export,
    method_is_in_fully_solved_state
};

// An optional boolean argument: absent, undefined or null leave `value` and `given` alone.
RuntimeError optional_boolean(ZubInterpretStack& stack, const ZubVariant& argument, bool& value,
                              bool* given = nullptr)
{
    // The caller's initial value acts as the default: reload starts from true and set_parameters
    // from false. Because the argument may also be an explicit false, `given` is the way to tell
    // false from nothing.
    if (is_absent(argument))
        return 0;
    if (given)
        *given = true;
    return stack.get_heap()->to_boolean(stack, argument, value);
}

// do_import and do_export (format, flag, answers, options set): the flag asks for a
// location (true), never (false) or when it is not defined (absent).
RuntimeError transfer(ZPVindleDocument& document, bool saving, std::uint32_t argc,
                      ZubInterpretStack& stack, NQUserInterface* ui)
{
    ZubDescStr name;
    // The first argument is the format name. It is checked against the known formats before the
    // other arguments are read, so a wrong format is the first thing reported.
    if (const RuntimeError error = ZubInterpreter::value_text(stack, stack.get_parameter(0, argc), name))
        return error;
    std::int32_t format = merge_format_none;
    if (!fnFindActivityFormat(name, format))
        return ZubInterpreter::raise_invalid_value(stack, name);
    bool ask = false;
    bool given = false;
    if (const RuntimeError error =
            optional_boolean(stack, stack.get_parameter(1, argc), ask, &given))
        return error;
    // An absent flag gives 2, true gives 1 and false gives 0. Without `given`, an absent flag
    // would look the same as false and suppress the question in the undefined case too.
    const int flags = !given ? 2 : ask ? 1 : 0;
    SNQUserSettings settings;
    // When no answers are passed, the settings stay as constructed and are still handed to the
    // transfer.
    if (const RuntimeError error =
            ZPVindleDocumentScript::read_answers(stack, stack.get_parameter(2, argc), settings))
        return error;
    ZubSmartPtr<ZPVindleDocumentExportOptions> options;
    const ZubVariant& set_value = stack.get_parameter(3, argc);
    // Leaving out the set is fine: `options` then stays null and load_or_save receives a null
    // pointer. A value that is present but is not an options set is a type error and is not
    // ignored.
    if (!is_absent(set_value))
    {
        SZPVindleAllDocumentsOptions* set = nullptr;
        if (!set_value.as_object(set) || !set)
            return stack.raise_error(sec_type_error,
                                     ascii("parameter 3 must be an OptionsSet object when provided"));
        // The direction and the format take part in the lookup, so one set can serve imports and
        // exports in several formats.
        if (const ZubError code = ZPVindleDocumentExportOptions::find_or_create_options(
                set->export_options, saving, format, options, true))
            return ZPVindleDocumentScript::raise_code(stack, code);
    }
    // The smart pointer above keeps the export options alive until the call returns. Codes below
    // 1000 count as success, and the script result stays the undefined that document_method has
    // set.
    return ZPVindleDocumentScript::raise_code(
        stack, document.load_or_save(saving, flags, format, &settings, ui, options.pointer()));
}

RuntimeError document_method(ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                             bool)
{
    // Methods that produce no value simply return, and the script then sees undefined. The cases
    // for statistics and for the solved state overwrite this.
    result.set_undefined();
    // A script can call one of these functions with a different receiver, and the cast also yields
    // null for a null receiver. Both end in a type error before a method touches the document.
    auto* document = dynamic_cast<ZPVindleDocument*>(this_object);
    if (!document)
        return stack.raise_error(sec_type_error, ascii("expected a Document"));
    NQUserInterface* ui = ZPVindleDocumentScript::user_interface(stack);
    try
    {
        switch (selector)
        {
        case method_get_statistics:
        {
            ZubDataSet summary;
            // Codes below 1000 do not stop the call, and the summary as filled so far is handed
            // over. From 1000 on, the script gets an error and no statistics object.
            if (const ZubError code = document->get_comparison_summary(summary, ui);
                code.code() >= 1000)
                return ZPVindleDocumentScript::raise_code(stack, code.code());
            // The summary is moved into the new object, so it must not be used after this
            // statement.
            ZPConfigurationScript::make_value(
                stack, new ZPVindleScriptStatistics(std::move(summary)), result);
            return 0;
        }
        case method_synchronize_options:
        {
            // Yes, no, or unknown (absent, undefined or null: the question is asked).
            bool yes = false;
            bool given = false;
            if (const RuntimeError error =
                    optional_boolean(stack, stack.get_parameter(0, argc), yes, &given))
                return error;
            // The same encoding as in transfer: 2 leaves the question open, 1 is yes and 0 is no.
            // synchronize_options () thus gives 2, while synchronize_options (false) gives 0.
            const ZubTriState answer = !given ? 2 : yes ? 1 : 0;
            SNQUserSettings settings(SNQUserSettingsPromptRegistration::global_list());
            // Set after the settings have been built from the registered list, so that the
            // script's answer to this question replaces the one the list may bring.
            settings.set_answer(question_replace_with_app_settings, answer);
            // Without an application there is nothing to save into, and the method returns
            // undefined without an error. This differs from opening a document, where a missing
            // application raises 1091.
            if (ZPVindleApp* app = ZPVindleApp::get())
                app->save_document_options_set(*document, &settings);
            return 0;
        }
        case method_reload:
        {
            // Calling reload () without arguments therefore refreshes with only_modified true and
            // an undefined role; an explicit false is needed to change the former.
            bool only_modified = true;
            if (const RuntimeError error =
                    optional_boolean(stack, stack.get_parameter(0, argc), only_modified))
                return error;
            E3WayDifferentiationRole role = E3WayDifferentiationRole(kRoleUndefined);
            const ZubVariant& role_value = stack.get_parameter(1, argc);
            // The role stays undefined unless a name is given. A name that is given must be known,
            // and an unknown one raises an error before refresh has started.
            if (!is_absent(role_value))
            {
                ZubDescStr text;
                if (const RuntimeError error = ZubInterpreter::value_text(stack, role_value, text))
                    return error;
                if (!fnE3WayDifferentiationRole_from_name(text, role))
                    return ZubInterpreter::raise_invalid_value(stack, text);
            }
            return ZPVindleDocumentScript::raise_code(stack,
                                                      document->refresh(only_modified, role, ui));
        }
        case method_set_parameters:
        {
            Full* parameters = nullptr;
            if (!stack.get_parameter(0, argc).as_object(parameters) || !parameters)
                return stack.raise_error(sec_type_error,
                                         ascii("expected Document.Parameters for parameter 0"));
            // Stays false unless the script asks for it, which matches the value used when a
            // script assigns to the parameters member.
            bool pass_on = false;
            if (const RuntimeError error =
                    optional_boolean(stack, stack.get_parameter(1, argc), pass_on))
                return error;
            // The answers are checked only: the reopening asks nothing.
            SNQUserSettings settings;
            // Answers that cannot be read raise an error here, before change_options has altered
            // the document.
            if (const RuntimeError error = ZPVindleDocumentScript::read_answers(
                    stack, stack.get_parameter(3, argc), settings))
                return error;
            // With the second argument left out, this is the same call that set_state makes, so
            // set_parameters (p) and assigning p to the parameters member change the document
            // alike.
            return ZPVindleDocumentScript::raise_code(
                stack, document->change_options(*parameters, ui, pass_on, true));
        }
        case method_do_import:
        case method_do_export:
            // Import and export differ in the direction alone, which is derived from the selector.
            return transfer(*document, selector == method_do_export, argc, stack, ui);
        case method_is_in_fully_solved_state:
        {
            SNQUserSettings settings;
            if (const RuntimeError error = ZPVindleDocumentScript::read_answers(
                    stack, stack.get_parameter(0, argc), settings))
                return error;
            result.set_boolean(document->is_in_fully_solved_state(&settings, ui));
            return 0;
        }
        default:
            return ZPVindleDocumentScript::raise_code(stack, 1091);
        }
    }
    catch (const ZubError& error)
    {
        // Covers the calls into the document made by the cases above, so a ZubError thrown there
        // reaches the script as an error it can catch.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity)
{
    // The null after document_method is the slot that Document and Parameters fill for use with
    // new, so these methods can be called but offer no function for construction.
    return {name,    selector, 0, document_method, nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0, nullptr,         0,       nullptr};
}

// The last number is the declared argument count. Scripts may pass fewer: document_method reads
// missing optional arguments as absent and falls back to its defaults.
const SObjectDesc document_methods[] = {
    method(zub_static_str("get_statistics"), method_get_statistics, 0),
    method(zub_static_str("reload"), method_reload, 2),
    method(zub_static_str("synchronize_options"), method_synchronize_options, 1),
    method(zub_static_str("set_parameters"), method_set_parameters, 4),
    method(zub_static_str("do_import"), method_do_import, 4),
    method(zub_static_str("do_export"), method_do_export, 4),
    method(zub_static_str("is_in_fully_solved_state"), method_is_in_fully_solved_state, 1),
};

// load and load_conflict share the function open and are told apart by their selectors. View
// carries no function at all and is present by name.
const SObjectDesc nested_objects[] = {
    {zub_static_str("load"), open_load, 0, open, nullptr, 2, zub_static_str(""), nullptr, nullptr,
     0, nullptr, 0, nullptr},
    {zub_static_str("load_conflict"), open_load_conflict, 0, open, nullptr, 2, zub_static_str(""),
     nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("Parameters"), 0, 0, make_parameters, make_parameters, 0,
     zub_static_str("Document.Parameters"), nullptr, nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("View"), 0, 0, nullptr, nullptr, 0, zub_static_str("View"), nullptr, nullptr,
     0, nullptr, 0, nullptr},
};

// The same function and selector are given twice, once for a plain call and once for new, so both
// forms open a document from parameters.
const SObjectDesc objects[] = {
    {zub_static_str("Document"), open_parameters, open_parameters, open, open, 2,
     zub_static_str("Document"), nullptr, nested_objects, std::uint32_t(std::size(nested_objects)),
     nullptr, 0, nullptr},
};

// Document is the one class here with methods; the others pass null with a count of zero.
// Document.Parameters and Statistics are also the texts returned by get_class of SFullDocOptions
// and ZPVindleScriptStatistics, so renaming one here means changing it there as well.
const SClassDesc classes[] = {
    {zub_static_str("Document"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
     document_methods, std::uint32_t(std::size(document_methods))},
    {zub_static_str("View"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject), nullptr, 0},
    {zub_static_str("Coordinator"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
     nullptr, 0},
    {zub_static_str("DocumentFrame"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject),
     nullptr, 0},
    {zub_static_str("Document.Parameters"), zub_static_str("ConfigurationObject"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
    {zub_static_str("Document.Selection"), zub_static_str("Object"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
    {zub_static_str("Statistics"), zub_static_str("SerializableObject"),
     wxCLASSINFO(ZubInterpretObject), nullptr, 0},
};

const ZubInterpreter::SModuleDesc the_module = {objects, std::uint32_t(std::size(objects)), classes,
                                                std::uint32_t(std::size(classes))};
} // namespace

// ---- Helpers --------------------------------------------------------------------------------

namespace ZPVindleDocumentScript
{
const ZubInterpreter::SModuleDesc& module_description()
{
    return the_module;
}

NQUserInterface* user_interface(ZubInterpretStack& stack)
{
    // Null comes back if there is no environment link, if the link is of another kind, or if its
    // user interface is not an NQUserInterface. Callers have to be ready for that.
    auto* link = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    return link ? dynamic_cast<NQUserInterface*>(link->get_user_interface()) : nullptr;
}

RuntimeError raise_document_gone(ZubInterpretStack& stack)
{
    return stack.raise_error(sec_error, ascii("document does not exist any more"));
}

RuntimeError raise_code(ZubInterpretStack& stack, int code)
{
    // The border between outcome and error is 1000: 999 returns 0 and the script carries on, while
    // 1000 is thrown as an error. Callers can therefore pass on a result code without testing it
    // first.
    if (code < 1000)
        return 0;
    return stack.throw_error_from(ZubDescriptiveError(ZubError(code)));
}

ZPVindleDocument* document_of(const ZubVariant& value)
{
    // A value that holds no document gives null and raises nothing, so the caller decides whether
    // that is an error.
    ZPVindleDocument* document = nullptr;
    return value.as_object(document) ? document : nullptr;
}

void make_value(ZubInterpretStack& stack, ZubScriptableObject* object, ZubVariant& value)
{
    // Handled before the heap is asked, so a getter may pass on a null pointer and the script
    // receives null and no object.
    if (!object)
    {
        value.set_null();
        return;
    }
    // With a heap, the object is entered there as an object value; without one, the value just
    // refers to the object.
    if (ZubInterpretHeap* heap = stack.get_heap())
        heap->create_object_value(object, value, zvt_object);
    else
        value.set_object(object);
}

void take_class_prototype(ZubPrototypedScriptableObject& object, ZubInterpretStack& stack,
                          const char* class_name)
{
    if (IZubScriptEnvironmentLink* link = stack.get_environment_link())
    {
        ZubVariant prototype;
        // The prototype is looked up by class name in the running environment, and with no
        // environment the object keeps the one it has. The result of set_prototype is discarded,
        // as the constructors that call this have no way to return an error.
        prototype.set_object(link->get_class_prototype(ascii(class_name)));
        (void)object.set_prototype(stack, prototype);
    }
}
} // namespace ZPVindleDocumentScript

namespace ZPVindleDocumentScript
{
RuntimeError read_answers(ZubInterpretStack& stack, const ZubVariant& value,
                          SNQUserSettings& settings)
{
    // Absent answers are no error and leave the settings as the caller built them.
    if (is_absent(value))
        return 0;
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    // Codes below 1000 are accepted here as in raise_code. From 1000 on, the code is thrown as a
    // script error and the callers give up before acting on the document.
    const ZubError code = settings.set_answers_from_string(text);
    if (code.code() < 1000)
        return 0;
    return stack.throw_error_from(ZubDescriptiveError(code));
}

// The statistics class lives in the unnamed namespace, so code elsewhere cannot create one itself
// and comes through here. The summary is moved out of the caller's data set.
void make_statistics_value(ZubInterpretStack& stack, ZubDataSet&& summary, ZubVariant& value)
{
    ZPConfigurationScript::make_value(stack, new ZPVindleScriptStatistics(std::move(summary)),
                                      value);
}
} // namespace ZPVindleDocumentScript

// ---- Role collections -----------------------------------------------------------------------

ZPVindleRoleCollectionScripter::ZPVindleRoleCollectionScripter(ZPVindleDocument& document,
                                                               Reader read,
                                                               ZubInterpretStack& stack)
    : m_document(nullptr, &document), m_read(read)
{
    // The collection has no class of its own on the script side and behaves as a plain Object with
    // four role members.
    ZPVindleDocumentScript::take_class_prototype(*this, stack, "Object");
}

ZubDescStr ZPVindleRoleCollectionScripter::get_class() const
{
    return ascii("Object");
}

bool ZPVindleRoleCollectionScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                        bool& enumerable, bool& writable)
{
    // The role names come from a fixed table and do not need the document. They can still be
    // listed after it has gone; reading one of them then raises an error.
    return role_table.get().has_local_property(id, enumerable, writable);
}

RuntimeError ZPVindleRoleCollectionScripter::fill_local_members_map(ZubInterpretStack&,
                                                                    CombStorage<SZubSOI>& list,
                                                                    bool all)
{
    return role_table.get().fill_members_map(list, all);
}

RuntimeError ZPVindleRoleCollectionScripter::get_local_state(const SZubSOI& id,
                                                             ZubInterpretStack& stack,
                                                             ZubVariant& value)
{
    // The name is checked before the document, so an unknown name gives no value even when the
    // document is gone, and does not raise the error below.
    const std::int32_t role = role_table.get().find_uid(id);
    if (role < 0)
        return sst_no_value;
    // A script can keep the collection longer than the document exists, so the document is asked
    // for anew on each read and may be null.
    ZPVindleDocument* owner = document();
    if (!owner)
        return ZPVindleDocumentScript::raise_document_gone(stack);
    // m_read is the function given at construction, which makes the result a content object or an
    // information object. If it returns null, the script gets null.
    ZPVindleDocumentScript::make_value(stack, m_read(*owner, role), value);
    return 0;
}

VINDLE_SCRIPT_CLASS(ZPVindleRuntimeInfoScripter, ZPVindleRoleCollectionScripter,
                    "ZPVindleDocument::RuntimeInfoScripter")

ZPVindleRuntimeInfoScripter::ZPVindleRuntimeInfoScripter(ZPVindleDocument& document,
                                                         ZubInterpretStack& stack)
    : ZPVindleRoleCollectionScripter(document, read, stack)
{
}

ZubScriptableObject* ZPVindleRuntimeInfoScripter::read(ZPVindleDocument& document,
                                                       std::int32_t role)
{
    return document.get_info_scripter(role);
}

// ---- SFullDocOptions ------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocument::SFullDocOptions, IZPConfigurationObject);

ZPVindleDocument::SFullDocOptions::SFullDocOptions() = default;

// The options are copied, but the set is taken over by pointer, so the new object and the given
// one refer to the same options set. Assignment through operator= behaves differently and copies
// the set.
ZPVindleDocument::SFullDocOptions::SFullDocOptions(
    const SOptions& given, const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set)
    : options(given), alldocs_options(set)
{
}

// Shares the options set with the other object, like the constructor above.
ZPVindleDocument::SFullDocOptions::SFullDocOptions(const SFullDocOptions& other)
    : ZPCounted<IZPConfigurationObject>(other), options(other.options),
      alldocs_options(other.alldocs_options)
{
}

ZPVindleDocument::SFullDocOptions::~SFullDocOptions() = default;

ZubDescStr ZPVindleDocument::SFullDocOptions::get_class() const
{
    return ascii("Document.Parameters");
}

int ZPVindleDocument::SFullDocOptions::save_to_xml(XmlSerializer& serializer,
                                                   const ZubDescStr& name, Element parent,
                                                   int mode) const
{
    Element element = nullptr;
    if (const int code = serializer.CreateElement(parent, name, element); code >= 1000)
        return code;
    if (const int code = options.save_to_xml(serializer, ascii("options"), element, mode, nullptr))
        return code;
    // The settings element is left out when there is no set, and the saved parameters are still
    // complete without it.
    if (!alldocs_options)
        return 0;
    return alldocs_options->save_to_xml(serializer, ascii("settings"), element, mode);
}

int ZPVindleDocument::SFullDocOptions::load_from_xml(XmlSerializer& serializer,
                                                     const ZubDescStr& name, Element parent)
{
    Element element = nullptr;
    if (const int code = serializer.GetElement(parent, name, element); code >= 1000)
        return code;
    if (const int code = options.load_from_xml(serializer, ascii("options"), element, nullptr))
        return code;
    // A set is created if there is none, so that the settings have somewhere to go. An existing
    // set is loaded in place, and other parameters that share it see the loaded values too.
    if (!alldocs_options)
        alldocs_options = new SZPVindleAllDocumentsOptions;
    return alldocs_options->load_from_xml(serializer, ascii("settings"), element);
}

bool ZPVindleDocument::SFullDocOptions::operator==(const IZPConfigurationObject& other) const
{
    const auto& same = of_class<SFullDocOptions>(other);
    if (!options.equals(same.options))
        return false;
    // Past this point both sets exist and can be compared by content. Two missing sets count as
    // equal, and one missing set makes the parameters unequal.
    if (!alldocs_options || !same.alldocs_options)
        return !alldocs_options && !same.alldocs_options;
    return *alldocs_options == *same.alldocs_options;
}

IZPConfigurationObject& ZPVindleDocument::SFullDocOptions::operator=(
    const IZPConfigurationObject& other)
{
    const auto& same = of_class<SFullDocOptions>(other);
    // Returning early also avoids replacing the set with a copy of itself, which would detach this
    // object from others that share the set.
    if (&same == this)
        return *this;
    IZPConfigurationObject::operator=(other);
    options = same.options;
    // The set is copied, not shared, so later changes to one side do not show on the other. A
    // source without a set clears this one.
    alldocs_options =
        same.alldocs_options ? new SZPVindleAllDocumentsOptions(*same.alldocs_options) : nullptr;
    return *this;
}

const SNativeTypeDesc* ZPVindleDocument::SFullDocOptions::get_native_type_description() const
{
    return &parameters_description;
}

// ---- The document's members -----------------------------------------------------------------

bool ZPVindleDocument::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                          bool& enumerable, bool& writable)
{
    // The document's own table is asked first, so content, parameters and information take
    // precedence over base class members of the same name.
    if (const SZubSOITable::SEntry* entry = document_table.get().find_entry(id))
    {
        enumerable = entry->enumerable;
        writable = entry->writable;
        return true;
    }
    return ZPVDDocument::has_local_property(id, stack, enumerable, writable);
}

RuntimeError ZPVindleDocument::fill_local_members_map(ZubInterpretStack& stack,
                                                      CombStorage<SZubSOI>& list, bool all)
{
    // Adds the three names of the document and then lets the base class append its own; an error
    // in the first step ends the listing.
    if (const RuntimeError error = document_table.get().fill_members_map(list, all))
        return error;
    return ZPVDDocument::fill_local_members_map(stack, list, all);
}

RuntimeError ZPVindleDocument::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                               ZubVariant& value)
{
    switch (document_table.get().find_uid(id))
    {
    case member_content:
        // Created at the first read and kept, so repeated reads of content give the script the
        // same object until forget_script_objects drops it.
        if (!content_collection_scripter)
            content_collection_scripter = new ContentCollection(*this, stack);
        ZPVindleDocumentScript::make_value(stack, content_collection_scripter, value);
        return 0;
    case member_information:
        // Kept after the first read in the same way as the content collection.
        if (!info_collection_scripter)
            info_collection_scripter = new ZPVindleRuntimeInfoScripter(*this, stack);
        ZPVindleDocumentScript::make_value(stack, info_collection_scripter, value);
        return 0;
    case member_parameters:
    {
        const ZubSmartPtr<SFullDocOptions>& full = get_full_document_options();
        // Without options there is nothing to copy, and the script reads null.
        if (!full)
        {
            value.set_null();
            return 0;
        }
        // Each read builds a new object. Setting gui_type on it leaves the document as it is until
        // the object is assigned back or passed to set_parameters, both of which go through
        // change_options. The options set, in contrast, is shared by pointer with the document's
        // full options.
        ZPConfigurationScript::make_value(stack, new SFullDocOptions(full->options,
                                                                     full->alldocs_options),
                                          value);
        return 0;
    }
    default:
        return ZPVDDocument::get_local_state(id, stack, value);
    }
}

RuntimeError ZPVindleDocument::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                         const ZubVariant& value)
{
    switch (document_table.get().find_uid(id))
    {
    case member_content:
    case member_information:
        // Assigning to either collection is ignored and reported as success, so neither can be
        // replaced by a script.
        return 0;
    case member_parameters:
    {
        SFullDocOptions* parameters = nullptr;
        // The value must be a Document.Parameters object; null or a plain object raises a type
        // error and the document is not touched.
        if (!value.as_object(parameters) || !parameters)
            return stack.raise_error(sec_type_error, ascii("expected Document.Parameters"));
        try
        {
            // An assignment can reopen the document, so its error codes and exceptions are turned
            // into script errors here as in document_method.
            return ZPVindleDocumentScript::raise_code(
                stack,
                change_options(*parameters, ZPVindleDocumentScript::user_interface(stack), false,
                               true));
        }
        catch (const ZubError& error)
        {
            return stack.throw_error_from(ZubDescriptiveError(error));
        }
    }
    default:
        return ZPVDDocument::set_state(id, stack, value);
    }
}

bool ZPVindleDocument::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    // The document's own members cannot be deleted, and false tells the script so. Other names are
    // left to the base class.
    if (document_table.get().find_entry(id))
        return false;
    return ZPVDDocument::delete_member(id, heap);
}

void ZPVindleDocument::heap_action(EHeapAction action, ZubInterpretHeap& heap)
{
    // While scripts can reach the document, it holds one reference on their behalf. The flag keeps
    // this to one, so a repeated heap_added does not add a second reference that nobody would
    // release.
    if (action == heap_added && !m_script_counted)
    {
        m_script_counted = true;
        add_ref();
        if (!m_prototype)
            if (SZubJavaScriptEnvironment* environment =
                    IZPSerializableObject::get_scripting_environment())
            {
                ZubScriptableObject* prototype = nullptr;
                // Finds the global object named after the class and uses it as prototype, unless
                // one was set earlier. The comparison with `this` prevents the document from
                // becoming its own prototype, which would make a member lookup go round in
                // circles.
                if (environment->get_global(get_class()).as_object(prototype) && prototype != this)
                    m_prototype = prototype;
            }
    }
    ZPVDDocument::heap_action(action, heap);
    // Comes after the base class call because release may destroy the document. For the same
    // reason release stands last: no member may be used after it, so the flag and the script
    // objects are dealt with first.
    if (action == heap_released && m_script_counted)
    {
        m_script_counted = false;
        forget_script_objects();
        release();
    }
}

void ZPVindleDocument::forget_script_objects()
{
    // Drops the cached collections and the objects of each role, so that nothing made for one stay
    // on the heap is carried over. The next read of content or information creates new
    // collections.
    content_collection_scripter = nullptr;
    info_collection_scripter = nullptr;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        m_content_scripters[role] = m_info_scripters[role] = nullptr;
}

// ---- Per-role information -------------------------------------------------------------------

ZubScriptableObject* ZPVindleDocument::get_new_info_scripter(std::int32_t role)
{
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    // The new object needs the environment's stack to find its prototype, so without an
    // environment none is made and the script ends up with null.
    if (!environment)
        return nullptr;
    return new ZPVindleRuntimeSourceInfoScripter(*this, role, environment->stack);
}

VINDLE_SCRIPT_CLASS(ZPVindleRuntimeSourceInfoScripter, ZubPrototypedScriptableObject,
                    "ZPVindleDocument::RuntimeSourceInfoScripter")

ZPVindleRuntimeSourceInfoScripter::ZPVindleRuntimeSourceInfoScripter(ZPVindleDocument& document,
                                                                     std::int32_t role,
                                                                     ZubInterpretStack& stack)
    : m_document(nullptr, &document), m_role(role)
{
    ZPVindleDocumentScript::take_class_prototype(*this, stack, "Object");
}

ZubDescStr ZPVindleRuntimeSourceInfoScripter::get_class() const
{
    return ascii("Object");
}

bool ZPVindleRuntimeSourceInfoScripter::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                           bool& enumerable, bool& writable)
{
    const ZPVindleDocument* owner = document();
    // For a document that is a collection, file_type is hidden as if it did not exist. With the
    // document gone the name is still reported, and reading it raises the error that says so.
    if (!source_info_table.get().find_entry(id) || (owner && owner->is_collection()))
        return false;
    enumerable = true;
    writable = false;
    return true;
}

RuntimeError ZPVindleRuntimeSourceInfoScripter::fill_local_members_map(ZubInterpretStack&,
                                                                       CombStorage<SZubSOI>& list,
                                                                       bool all)
{
    const ZPVindleDocument* owner = document();
    // Repeats the rule of has_local_property, so that listing the members and asking for one by
    // name agree.
    if (owner && owner->is_collection())
        return 0;
    return source_info_table.get().fill_members_map(list, all);
}

RuntimeError ZPVindleRuntimeSourceInfoScripter::get_local_state(const SZubSOI& id,
                                                                ZubInterpretStack& stack,
                                                                ZubVariant& value)
{
    if (source_info_table.get().find_uid(id) != member_file_type)
        return sst_no_value;
    ZPVindleDocument* owner = document();
    if (!owner)
        return ZPVindleDocumentScript::raise_document_gone(stack);
    // Reading follows the same rule as listing: a collection has no value for file_type, which is
    // not an error.
    if (owner->is_collection())
        return sst_no_value;
    try
    {
        // Null is the answer when the document has no options set.
        value.set_null();
        const SZPVindleAllDocumentsOptions* set = owner->get_document_alldocs_options_ro();
        if (!set)
            return 0;
        // The file type is found through the GUID that the document gives for this side, so the
        // result follows the document's present state at each read.
        const auto found = set->shared_options_cache.file_types_options.get_member_by_guid(
            owner->get_side_file_type_id(m_role));
        ZPConfigurationScript::make_value(stack, found.pointer(), value);
    }
    catch (const ZubError&)
    {
        // A ZubError during the lookup does not reach the script as an error; the member reads as
        // undefined. This lets a script tell a failed lookup from the null given when there is no
        // options set.
        value.set_undefined();
    }
    return 0;
}
