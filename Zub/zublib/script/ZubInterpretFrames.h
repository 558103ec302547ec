// The records of the evaluation stack's three further stacks: execution states (frames),
// block records and exception handlers.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretScopeChain.h"
#include "Zub/zublib/script/ZubInterpretText.h"

#include <cstdint>
#include <vector>

class ZubInterpretHeap;
class ZubInterpretObject;

// Completion kinds of a `ZubESVariant`; its target is a code index, -1 for none.
enum EScriptCompletion : std::int32_t
{
    completion_normal = 0,
    completion_jump = 1,
    completion_return = 2,
    completion_throw = 3
};

// One running function call, eval, top-level run or native call. Code positions are
// 0-based code-word indexes of `script`. A slot is reused: it keeps its this-value holder
// link and its scope chain's root registration (`registered_heap`) until it is destroyed.
struct SZubInterpretES
{
    SZubInterpretES() = default;
    SZubInterpretES(const SZubInterpretES&) = delete;
    SZubInterpretES& operator=(const SZubInterpretES&) = delete;
    // Leaves the heap's root list, deletes a frame-owned activation and releases the script.
    ~SZubInterpretES();

    // Resets the fields 1 to 11, the line and the native description, empties the scope
    // chain and the name; the script reference and the this value stay. A frame-owned
    // activation ends its call; one handed to the heap is forgotten.
    void clear();

    // The compiled script run (null for a native frame); kept alive by `script_reference`.
    ZubInterpretText* script = nullptr;
    // Where the frame continues.
    std::uint32_t position = 0;
    // Where its code ends.
    std::uint32_t end = 0;
    std::int32_t argument_count = 0;
    bool eval_frame = false;
    bool construct = false;
    // Leaving it ends the current evaluation run.
    bool entry_frame = false;
    bool native = false;
    std::uint32_t handlers_at_entry = 0;
    std::uint32_t blocks_at_entry = 0;
    std::uint32_t values_at_entry = 0;
    ZubIGCVariant this_value;
    ZubInterpretScopeChain scope_chain;
    // The source line reached (1-based; 0 at push).
    std::uint32_t line = 0;
    // The function's name; "__eval_text" for eval code, empty for top-level code. A script
    // call borrows its function's name instead (the function value lies on the stack under
    // the arguments for as long as the call runs): `frame_name` gives either.
    ZubDescStr name;
    const ZubDescStr* borrowed_name = nullptr;
    const ZubDescStr& frame_name() const
    {
        return borrowed_name != nullptr ? *borrowed_name : name;
    }
    // The owner text of a native function (printed before its name), borrowed; or null.
    const ZubStaticStrS* native_description = nullptr;
    ZubSmartPtr<ZubInterpretText, 0> script_reference;
    // The heap the scope chain is registered with; null before the slot's first use.
    ZubInterpretHeap* registered_heap = nullptr;
    // The activation that calls in this slot reuse while it stays frame-owned (see
    // `ZubInterpretObject::new_frame_activation`), and the function whose members it holds
    // (script and index; null when none).
    ZubInterpretObject* activation = nullptr;
    ZubSmartPtr<ZubInterpretText, 0> activation_script;
    std::int32_t activation_function = -1;
    // The activation of the script function call running in this frame, whose declared
    // names its code reads through slots instead of the scope chain while that activation
    // is the chain's innermost scope (no `with` or `catch` scope above it); null for other
    // frames. `slot_at` is the script's table of the slot read at each code position (see
    // `ZubInterpretText::local_slots`), also for top-level and eval code (null when none).
    ZubInterpretObject* locals = nullptr;
    const std::int32_t* slot_at = nullptr;
    // The values of the declared names' members in `slots_of`, found while its layout was
    // `slots_layout`; kept from call to call of the same function in this record.
    std::vector<ZubVariant*> slots;
    ZubInterpretObject* slots_of = nullptr;
    std::uint64_t slots_layout = 0;
};

// A with body, catch block, switch body or for-in loop being run: code [start, start +
// length); `exit_state` is the value depth to restore times 2, plus 1 when a with-object
// was pushed on the frame's scope chain.
struct SZubInterpretScope
{
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t exit_state;
};

// A try statement being run. The try block is [try_start, catch_start) (up to
// finally_start without catch), the catch block [catch_start, finally_start), the finally
// block [finally_start, end); catch_start is -1 without catch, finally_start equals end
// without finally. `saved` holds the completion suspended while the finally (or catch)
// block runs; `entry` the completion value when the try statement began, which a catch or
// finally block entered by an abrupt completion starts from.
struct SZubInterpretExceptionHS
{
    ZubESVariant saved;
    ZubIGCVariant entry;
    std::uint32_t catch_start = 0xFFFFFFFFu;
    std::uint32_t finally_start = 0;
    std::uint32_t try_start = 0;
    std::uint32_t end = 0;
    std::uint32_t value_depth = 0;

    bool has_catch() const { return catch_start != 0xFFFFFFFFu; }
    // Where the try block ends.
    std::uint32_t try_end() const { return has_catch() ? catch_start : finally_start; }
};
