// The texts of the common member names and built-in class names, and their interning.
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include "Zub/zublib/text/ZubInternTable.h"

#include <cstring>

namespace
{
// Each text stands at the position its id has in ECommonMemberId, so cmi_proto (1) gives
// "__proto__", and a new name goes into both lists at the same place. A list that is too short
// would still compile and leave null pointers at its end, which strlen in literal() cannot take.
const char* const kMemberNames[cmi_count] = {
    "prototype",  "__proto__", "this",      "null",           "length",   "arguments",
    "callee",     "constructor", "valueOf", "toString",       "toSource", "toLocaleString",
    "source",     "multiline", "ignoreCase", "global",        "lastIndex", "index",
    "endIndex",   "input",     "name",      "message",        "stack_dump"};

const char* const kClassNames[bcn_count] = {
    "Array",      "Math",       "Number",         "String",      "Boolean",   "RegExp",
    "Function",   "Date",       "Error",          "EvalError",   "RangeError", "ReferenceError",
    "SyntaxError", "TypeError", "URIError",       "Object"};

ZubDescStr literal(const char* text)
{
    ZubDescStr str;
    str.set_static(text, std::strlen(text), ZubEnc::utf8);
    return str;
}
} // namespace

const char* zub_script_common_member_name(int id)
{
    return kMemberNames[id];
}

const char* zub_script_builtin_class_name(int id)
{
    return kClassNames[id];
}

void SZubScriptCommonNames::intern()
{
    for (int i = 0; i < cmi_count; ++i)
        ids[i].assign_name(literal(kMemberNames[i]));
    for (int i = 0; i < bcn_count; ++i)
        class_names[i] = *zub_script_intern_table().intern(literal(kClassNames[i]));
}

const SZubScriptCommonNames& zub_script_common_names()
{
    // The first caller builds the object while other threads wait for it. If intern() throws, the
    // static stays unbuilt and the next call tries again.
    static const SZubScriptCommonNames names = [] {
        SZubScriptCommonNames made;
        made.intern();
        return made;
    }();
    return names;
}
