// ZubInterpretHeap: the per-thread heap of script objects with its mark-and-sweep
// collector, the interned common names, and the conversions between script values.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>

class ZubScriptableObject;
class ZubInterpretStack;

// Every script object made on a thread is added to that thread's heap, which alone releases
// it: a collection (only when asked) releases the registered objects that no registered
// root reaches. Marking is iterative (a grey list), so deep graphs use no machine stack.
// Objects reachable but never added (built without a heap) are scanned at every collection
// and never released. One thread; nothing is locked.
//
// Native code that keeps a script value across a call that may run script code (any
// conversion of an object may run valueOf or toString) keeps it in a `ZubIGCVariant`
// linked to the stack. In stress mode every `add_object` collects first, which finds values
// left unrooted: build with ZUB_SCRIPT_GC_STRESS defined, or run with the environment
// variable ZUB_SCRIPT_GC_STRESS=1.
class ZubInterpretHeap
{
public:
    // Interns the common names and registers the interpreter's messages (once per process;
    // wxWidgets base must be initialised for that).
    ZubInterpretHeap();
    ZubInterpretHeap(const ZubInterpretHeap&) = delete;
    ZubInterpretHeap& operator=(const ZubInterpretHeap&) = delete;
    // Runs one collection, then drops the lists: objects still reachable from a root
    // registered at that moment are not released.
    ~ZubInterpretHeap();

    // Registers an object (nothing for null or an object already registered): flag 1, its
    // `heap_action` (added), then the objects list. An object the list cannot take for
    // lack of memory stays unregistered (scanned when reached, never released). A registered
    // object stays listed until a collection releases it, so it must not be destroyed by
    // anyone else while the heap lives (objects on the machine stack are never added).
    void add_object(ZubScriptableObject* object);
    // Appends a root (`add`), or removes its first entry (nothing when it is not listed).
    void register_root(ZubInterpretGarbageCollectable* root, bool add);
    // Marks an object as reached in this collection (null: nothing).
    void mark_used(const ZubScriptableObject* object);
    // One full collection; nothing when one is running already (asked from a release).
    void collect_garbage();

    // ---- Conversions (ZubInterpretHeapConversions.cpp) ---------------------------------
    // Each returns 0, or an error: 2017 when a script exception is now pending (converting
    // an object runs its valueOf or toString), 2014 for a kind the conversion does not
    // take, 1024 when memory runs out.

    // The text of a value, replacing `text`, in UTF-8: "null", "undefined" (also for none),
    // numbers by the number formatter, objects through their primitive (hint string); with
    // `quote` a string value becomes a quoted literal ('it\'s').
    RuntimeError to_string(ZubInterpretStack& stack, const ZubVariant& value, ZubDescStr& text,
                           bool quote = false);
    RuntimeError to_number(ZubInterpretStack& stack, const ZubVariant& value, double& number);
    // Truncated toward zero, modulo 2^32 (0 for NaN, the infinities and magnitudes from
    // 2^63; to_uint32 also 0 from 2^64). The integer kind is taken as it is by to_int32.
    RuntimeError to_int32(ZubInterpretStack& stack, const ZubVariant& value, std::int32_t& number);
    RuntimeError to_uint32(ZubInterpretStack& stack, const ZubVariant& value,
                           std::uint32_t& number);
    // A reference without base is false without error; none and the spare kinds give 2014.
    RuntimeError to_boolean(ZubInterpretStack& stack, const ZubVariant& value, bool& result);
    // To kind 3, 5, 7 or 9 (a value of that kind is copied); any other kind gives 2014 and
    // leaves `result` unchanged. `result` takes the new kind even when the conversion fails.
    RuntimeError convert(ZubInterpretStack& stack, const ZubVariant& value, EZubVariantType type,
                         ZubVariant& result);
    // `convert` into a temporary, moved into `value` only on success.
    RuntimeError convert_in_place(ZubInterpretStack& stack, ZubVariant& value,
                                  EZubVariantType type);
    // A reference becomes the member's value (undefined when absent); a reference without
    // base raises ReferenceError "unknown variable: $0". Other values stay.
    RuntimeError dereference(ZubInterpretStack& stack, ZubVariant& value);
    // Dereferences `input` and, unless `no_conversion`, turns an object into its primitive
    // (`default_value` with the hint: 3 number, 9 string, 0 none). `output` gets what was
    // reached, also after an error.
    RuntimeError to_primitive(ZubInterpretStack& stack, const ZubVariant& input, ZubVariant& output,
                              int hint, bool no_conversion);
    // In place: dereferenced; an object stays; a number, integer, boolean or string becomes
    // a new Number, Boolean or String object holding it, whose prototype is the one the
    // environment registered for that class (none without environment), added to this
    // heap; anything else raises TypeError. 1024 when the object cannot be made.
    RuntimeError to_object(ZubInterpretStack& stack, ZubVariant& value);
    // The this value of a call of `value`: the base of a reference whose base is not an
    // activation object (added to this heap); otherwise the environment's global object
    // (undefined without environment).
    void get_this(ZubInterpretStack& stack, ZubVariant& value);
    // `to_primitive` of a value to itself without conversion.
    RuntimeError get_value(ZubInterpretStack& stack, ZubVariant& value)
    {
        return value.get_type() == zvt_reference ? dereference(stack, value) : 0;
    }
    // Kind 6: the object (null for a null pointer); any other kind: a reference to the
    // object with the empty id. The object is added to this heap.
    void create_object_value(ZubScriptableObject* object, ZubVariant& value, EZubVariantType type);
    // A new empty plain object owned by this heap, as an object value; 1024 when it cannot
    // be made.
    RuntimeError create_object(ZubVariant& value);

    // The text of a number in `radix` (2 to 36), replacing `text`: "NaN", "Infinity",
    // "-Infinity", "0" for both zeros, else the general number formatter.
    static bool number_to_text(double number, ZubDescStr& text, int radix = 10);
    // NaN gives "NaN" (finished). Otherwise `text` is emptied (UTF-8); a negative number
    // writes "-" and `number` becomes its magnitude (-0 is not negative here); with `zero`
    // a zero gives "0", and an infinity "Infinity" (finished). False: the caller writes the
    // digits of `number`.
    static bool format_special_number(double& number, ZubDescStr& text, bool zero);
    // Script text to number: blanks trimmed, one sign taken, empty is 0 (NaN after a sign),
    // "Infinity", "," read as ".", then the decimal reader, else the integer reader with its
    // "0x" and octal prefixes, else NaN. Never fails.
    static double text_to_number(const ZubDescStr& text);

    const SZubSOI& common_id(ECommonMemberId id) const { return m_names.ids[id]; }
    const ZubDescStr& class_name(EBuiltinClassName id) const { return m_names.class_names[id]; }
    // Registered objects.
    std::uint32_t object_count() const { return m_objects.nb_elem(); }
    std::uint32_t root_count() const { return m_roots.nb_elem(); }
    bool is_stress_mode() const { return m_stress; }

private:
    // `text_to_number` over a UTF-8 or ASCII copy, which it changes.
    static double utf8_text_to_number(ZubDescStr& text);

    SZubScriptCommonNames m_names;
    CombStorage<ZubInterpretGarbageCollectable*> m_roots;
    CombStorage<const ZubScriptableObject*> m_grey;
    CombStorage<ZubScriptableObject*> m_objects;
    std::uint8_t m_parity = 0;
    bool m_collecting = false;
    // Set when the grey list could not grow: the collection releases nothing.
    bool m_grey_overflow = false;
    bool m_stress = false;
};
