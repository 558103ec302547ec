// The Error family of script objects (Error, EvalError, RangeError, ReferenceError,
// SyntaxError, TypeError, URIError): their classes, construction, the Error prototype's
// toString and toSource, and the descriptions that install them.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

// An error object: its class is its only mark (the class number is not stored); "name",
// "message" and "stack_dump" are ordinary members. `get_class` is "Error" for all seven.
class ZubJavaScriptError : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptError);

public:
    ZubDescStr get_class() const override;

    // The call and construct function of Error (this object, selector and flag ignored).
    static RuntimeError error(ZubScriptableObject* this_object, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                              bool as_constructor);
    // A new object of class `info` on the stack's heap with the prototype registered under
    // `name` and the members name := `name`, message and stack_dump := the first two
    // arguments as text (empty when undefined or missing). The object is stored in `result`
    // in every case; the status is the first failure of the two conversions and the writes.
    static RuntimeError construct(wxClassInfo* info, const char* name, std::uint32_t argc,
                                  ZubInterpretStack& stack, ZubVariant& result);
    // toString (any selector but 100): "name: message\nstack_dump"; toSource (100):
    // "new name('message','stack_dump')" with quoted literals. Works on any object; a
    // missing member reads "undefined".
    static RuntimeError to_text(ZubScriptableObject* this_object, std::uint32_t argc,
                                ZubInterpretStack& stack, ZubVariant& result,
                                std::uint32_t selector, bool as_constructor);

    // The seven class descriptions (Error first, under Object; the others under Error) and
    // the seven constructor descriptions (selectors 224 to 230), for the built-in tables.
    static const ZubInterpreter::SClassDesc* class_descriptions();
    static const ZubInterpreter::SObjectDesc* constructor_descriptions();
    static constexpr std::uint32_t description_count = 7;
};

#define ZUB_DECLARE_SCRIPT_ERROR_CLASS(Name)                                                       \
    class Name : public ZubJavaScriptError                                                         \
    {                                                                                              \
        wxDECLARE_DYNAMIC_CLASS(Name);                                                             \
                                                                                                   \
    public:                                                                                        \
        static RuntimeError error(ZubScriptableObject* this_object, std::uint32_t argc,            \
                                  ZubInterpretStack& stack, ZubVariant& result,                    \
                                  std::uint32_t selector, bool as_constructor);                    \
    }

ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptEvalError);
ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptRangeError);
ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptReferenceError);
ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptSyntaxError);
ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptTypeError);
ZUB_DECLARE_SCRIPT_ERROR_CLASS(ZubJavaScriptURIError);

#undef ZUB_DECLARE_SCRIPT_ERROR_CLASS
