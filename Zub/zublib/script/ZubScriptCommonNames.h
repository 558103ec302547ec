// The member names and built-in class names that every script heap interns once, so that
// the object model recognises "__proto__", "length", "valueOf" and the like by identity.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/script/SZubSOI.h"

// Positions in `SZubScriptCommonNames::ids`, in the order of `zub_script_common_member_name`.
enum ECommonMemberId : int
{
    cmi_prototype,
    cmi_proto,
    cmi_this,
    cmi_null,
    cmi_length,
    cmi_arguments,
    cmi_callee,
    cmi_constructor,
    cmi_value_of,
    cmi_to_string,
    cmi_to_source,
    cmi_to_locale_string,
    cmi_source,
    cmi_multiline,
    cmi_ignore_case,
    cmi_global,
    cmi_last_index,
    cmi_index,
    cmi_end_index,
    cmi_input,
    cmi_name,
    cmi_message,
    cmi_stack_dump,
    cmi_count
};

// Positions in `SZubScriptCommonNames::class_names`.
enum EBuiltinClassName : int
{
    bcn_array,
    bcn_math,
    bcn_number,
    bcn_string,
    bcn_boolean,
    bcn_regexp,
    bcn_function,
    bcn_date,
    bcn_error,
    bcn_eval_error,
    bcn_range_error,
    bcn_reference_error,
    bcn_syntax_error,
    bcn_type_error,
    bcn_uri_error,
    bcn_object,
    bcn_count
};

// The text of common member name `id` (0 to cmi_count - 1), a zero-terminated ASCII literal.
const char* zub_script_common_member_name(int id);
// The text of built-in class name `id` (0 to bcn_count - 1), a zero-terminated ASCII literal.
const char* zub_script_builtin_class_name(int id);

// The interned common names of one heap: the member names as named ids (never indexes,
// whatever their text) and the class names as the interned texts themselves.
struct SZubScriptCommonNames
{
    SZubSOI ids[cmi_count];
    ZubDescStr class_names[bcn_count];

    // Interns every name (through `zub_script_intern_table`). Throws ZubError 1024 when
    // memory runs out.
    void intern();
};

// The common names interned once for the process (the same ids every heap holds): for code
// that needs "__proto__" or "length" without a heap at hand. Any thread.
const SZubScriptCommonNames& zub_script_common_names();
