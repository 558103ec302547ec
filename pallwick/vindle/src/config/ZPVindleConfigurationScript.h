// The application's configuration types as scripts see them: the member tables of encoding
// properties, source descriptions, file types, shared documents options and options sets
// (defined with their classes' get_native_type_description), the enumerations exchanged by
// name, and the constructor module ("EncodingProperties", "SourceDescription", "OptionsSet",
// "UserFileType", "UserProcessFilter").
#pragma once

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SZubJavaScriptEnvironment;
namespace ZubInterpreter
{
struct SModuleDesc;
}

namespace ZPVindleConfigurationScript
{
// ---- Building member tables -----------------------------------------------------------
// Static tables are sorted by name (the tests walk the registrations to check it).

constexpr ZubInterpreter::SNativeMemberDesc member(const ZubStaticStrS& name,
                                                   std::uint32_t offset,
                                                   const ZubInterpreter::SNativeTypeDesc* type,
                                                   bool opaque = false, bool indirect = false)
{
    return {name, offset, type, opaque, indirect};
}

// A class's own description: the object itself as a value, its members in the table.
using ZPConfigurationScript::class_description;
// A record embedded in its owner: reached only through paths; reading it gives undefined.
template <std::size_t n>
ZubInterpreter::SNativeTypeDesc record_description(const ZubInterpreter::SNativeMemberDesc (&members)[n])
{
    return {nullptr, nullptr, nullptr, members, std::uint32_t(n), false};
}

// An std::int32_t field holding a position in `names` (UTF-8 literals): a script value is
// stored by its text, matched exactly (an unknown text raises 224 "invalid value '$0'" and
// leaves the field); a stored value outside the table reads as the first name.
template <const char* const* names, int count>
RuntimeError set_named(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                       const ZubDescStr&)
{
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    for (int i = 0; i < count; ++i)
        if (text.compare(names[i], std::strlen(names[i]), ZubEnc::utf8, 0) == 0)
        {
            *static_cast<std::int32_t*>(field) = i;
            return 0;
        }
    return ZubInterpreter::raise_invalid_value(stack, text);
}

template <const char* const* names, int count>
RuntimeError get_named(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                       void*, const ZubDescStr&)
{
    const std::int32_t stored = *static_cast<const std::int32_t*>(field);
    const int i = stored >= 0 && stored < count ? stored : 0;
    return ZubInterpreter::set_utf8_string(ZubDescStr(names[i], ZUB_STR_END, ZubEnc::utf8), value);
}

// The value description of such a field.
template <const char* const* names, int count>
constexpr ZubInterpreter::SNativeTypeDesc named_type()
{
    return {set_named<names, count>, get_named<names, count>, nullptr, nullptr, 0, false};
}

// The constructors; each hands its new object to the script heap and returns it (null when
// it could not be made).
const ZubInterpreter::SModuleDesc& constructor_module();
// Registers the constructor module, with the global object as parent when it is a
// ZubInterpretObject.
RuntimeError install(SZubJavaScriptEnvironment& environment);

// Style-sheet source ("internal-coloured", "internal-monochrome", "external"), report subset
// ("all", "bookmarks", "selection") and output access ("url", "clipboard", "preview-url"):
// a name gives its position from 0 (an unknown name: script error 224 "invalid value '$0'");
// a stored value outside the table reads as the first name. Fields are std::int32_t.
extern const ZubInterpreter::SNativeTypeDesc native_type_style_sheet_source;
extern const ZubInterpreter::SNativeTypeDesc native_type_report_subset;
extern const ZubInterpreter::SNativeTypeDesc native_type_output_access;

// Role keys ("left", "right", "ancestor", "result", "undefined"; "-unused-" is refused), couple
// keys ("ancestor-left", "ancestor-right", "left-right") and document-format names ("result",
// "status", "template", "unixpatch", "xml", "html" for 0 to 5): a name gives its value, an
// unknown name script error 224 "invalid value '$0'" with the field left. Reading follows the
// types' own names: a role outside 0 to 5 and a couple outside 0 to 2 read as "", a format
// outside 0 to 5 as "unknown". Fields are std::int32_t.
extern const ZubInterpreter::SNativeTypeDesc native_type_role;
extern const ZubInterpreter::SNativeTypeDesc native_type_couple;
extern const ZubInterpreter::SNativeTypeDesc native_type_sub_report_format;

// The record of loading and saving filter configurations ("loading", "saving"), for the
// classes that embed one.
extern const ZubInterpreter::SNativeTypeDesc native_type_filters;

// The editing record (SZPVindleEditionOptions) of the text options' "edition":
// "default_encoding", "default_saving_encoding" (the live encoding properties),
// "tab_inserts_spaces", "tabs_into_spaces".
extern const ZubInterpreter::SNativeTypeDesc native_type_editing;
// The point record (a wxSize) of the image options' "limit_inside" and
// "limit_miniatures_inside": "x" the width, "y" the height, signed 32-bit.
extern const ZubInterpreter::SNativeTypeDesc native_type_point;

// A ZPUrlPtr field: reads give the live URL object (null without one); writes take a URL
// object, undefined or null (no URL), or anything the "URL" constructor accepts (its
// refusal is returned, the field left).
inline const ZubInterpreter::SNativeTypeDesc& native_type_url = native_type_vfs_url;
} // namespace ZPVindleConfigurationScript

// The output-location record (SInOutLocation) of the export and patch options' "to" and
// "from" members: "access_mode" (output access by name) and "location" (the live source
// description).
extern const ZubInterpreter::SNativeTypeDesc native_type_in_out_location;
