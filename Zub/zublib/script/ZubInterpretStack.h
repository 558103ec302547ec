// ZubInterpretStack: the evaluation stack of script runs: values, the pending exception,
// and the raising of script errors.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/script/ZubInterpretFrames.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubScriptableObject.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ZubDescriptiveError;
class ZubInterpretHeap;
class ZubInterpretStack;

// A natively implemented function: the this object (may be null), the number of arguments
// on top of the stack (first argument deepest), the stack, the result it writes, the
// selector that tells the functions sharing one implementation apart, and whether it runs
// as a constructor.
using ZubNativeImplementation = RuntimeError (*)(ZubScriptableObject* this_object,
                                                 std::uint32_t argc, ZubInterpretStack& stack,
                                                 ZubVariant& result, std::uint32_t selector,
                                                 bool as_constructor);

// What the evaluation stack needs of the scripting environment it is bound to; the
// environment implements it.
class IZubScriptEnvironmentLink
{
public:
    virtual ~IZubScriptEnvironmentLink() = default;
    // The prototype registered for a built-in class name ("Number", "Boolean", "String"...),
    // null when there is none.
    virtual ZubScriptableObject* get_class_prototype(const ZubDescStr& class_name) = 0;
    // The value of the global object (the this value of calls without a base).
    virtual const ZubVariant& get_global_value() = 0;
};

// The values of a run: the top is the last element; a call's arguments lie on top, first
// argument deepest. Elements above the count are dead: neither read nor marked. As a root
// registered with its heap it marks its holder chain, every live value and the pending
// exception. One thread.
class ZubInterpretStack : public ZubInterpretGarbageCollectorRoot
{
public:
    // Makes the script exception of a built-in error class (224 to 230) with a message and
    // leaves it pending on the stack; returns 2017 (or its own failure). Installed by the
    // scripting environment; without one the pending value is the message as a string.
    using ErrorRaiser = RuntimeError (*)(ZubInterpretStack& stack, int error_class,
                                         const ZubDescStr& message);

    ZubInterpretStack();
    ~ZubInterpretStack() override;

    // Leaves the roots of the current heap (when bound) and joins those of `heap` (none
    // for null). The scripting environment binds its stack this way.
    void set_heap(ZubInterpretHeap* heap);
    ZubInterpretHeap* get_heap() const { return m_heap; }
    // The environment's side (null while unbound); not owned.
    void set_environment_link(IZubScriptEnvironmentLink* link) { m_environment = link; }
    IZubScriptEnvironmentLink* get_environment_link() const { return m_environment; }

    // ---- Values -------------------------------------------------------------------------

    // Appends a copy; 1024 (nothing pushed) when the storage cannot grow.
    RuntimeError push(const ZubVariant& value)
    {
        ZubVariant* slot = new_value_slot();
        if (!slot)
            return 1024;
        *slot = value;
        return 0;
    }
    // Appends the value and leaves `value` with kind none, also when the push fails.
    RuntimeError push_moved(ZubVariant& value)
    {
        ZubVariant* slot = new_value_slot();
        if (!slot)
        {
            value.set_none();
            return 1024;
        }
        slot->take(value);
        return 0;
    }
    RuntimeError push_string(const ZubDescStr& text);
    RuntimeError push_number(double number);
    // Removes `count` values (the caller guarantees they are there). With `holders` (an
    // array of `count`), the top value goes to the last holder, the next to the one before,
    // each holder relinked as first holder of this stack's chain before it gets its value.
    void pop(std::uint32_t count, ZubIGCVariant* holders = nullptr);
    // The i-th (from 0) of the `n` arguments on top, or the undefined value for i >= n;
    // valid until the stack changes.
    const ZubVariant& get_parameter(std::uint32_t i, std::uint32_t n) const;
    // The value at `depth` from the top (0 the top); the stack must hold depth + 1 values.
    // (Read through the storage's constant form, which leaves its count alone.)
    ZubVariant& peek(std::uint32_t depth = 0)
    {
        return const_cast<ZubVariant&>(std::as_const(m_values)[m_values.nb_elem() - 1 - depth]);
    }
    // Removes the top value (the stack must hold one).
    void pop_one()
    {
        const std::uint32_t top = m_values.nb_elem() - 1;
        peek(0).set_none();
        m_values.set_nb_elem(top);
    }
    std::uint32_t get_count() const { return m_values.nb_elem(); }
    // True when at least `n` values are there; otherwise false and `error` becomes 2010
    // unless it already holds an error.
    bool check_depth(std::uint32_t n, RuntimeError& error) const
    {
        if (m_values.nb_elem() >= n)
            return true;
        if (error == 0)
            error = sst_stack_underflow;
        return false;
    }
    // Exchanges the values at depths a and b; 2010 (nothing exchanged) when the stack holds
    // fewer than max (a, b) + 1 values.
    RuntimeError swap(std::uint32_t a, std::uint32_t b);
    // Replaces each of the n top values, top first, by `ZubInterpretHeap::dereference`; 2010
    // when fewer than n; all n are processed and the first error returned.
    RuntimeError dereference_top(std::uint32_t n);
    // Removes every value.
    void clear();

    // ---- Script errors --------------------------------------------------------------------

    // Raises a script exception of the built-in error class `error_class` (224 to 230; the
    // constructor classes 216 to 231 are accepted) with `message`: through the installed
    // raiser (the environment builds an Error object carrying the message and the frames
    // dump; 2015 for a class it has no constructor of, the building failure's code; nothing
    // pending then); without one the pending value is the message as a string. 2017 once
    // it is pending.
    RuntimeError throw_error(int error_class, const ZubDescStr& message = ZubDescStr());
    // The same; the name the value operations use.
    RuntimeError raise_error(int error_class, const ZubDescStr& message = ZubDescStr())
    {
        return throw_error(error_class, message);
    }
    // `throw_error` with `format`'s "$0" to "$3" replaced by the four texts.
    RuntimeError throw_parameterized_error(int error_class, const ZubDescStr& format,
                                           const ZubDescStr& p0,
                                           const ZubDescStr& p1 = ZubDescStr(),
                                           const ZubDescStr& p2 = ZubDescStr(),
                                           const ZubDescStr& p3 = ZubDescStr());
    // A program error as a script exception: nothing (0) below 1000; else TypeError (229)
    // for 1029 and Error (224) for any other code, the message being the error's full text.
    RuntimeError throw_error_from(const ZubDescriptiveError& error);
    void set_error_raiser(ErrorRaiser raiser) { m_raiser = raiser; }
    // The value being thrown (kind none when nothing is pending) and, for an exception
    // raised by class without an installed raiser, that class (0 otherwise).
    const ZubVariant& get_pending_exception() const { return m_pending; }
    int get_pending_error_class() const { return m_pending_class; }
    // Stores the value as the pending exception and answers 2017; while the frames are
    // being dumped nothing is stored (the exception being raised stays pending).
    RuntimeError set_pending_exception(const ZubVariant& value, int error_class = 0)
    {
        if (!m_dumping)
        {
            m_pending = value;
            m_pending_class = error_class;
        }
        return sst_exception_pending;
    }
    void clear_pending_exception()
    {
        m_pending = ZubVariant();
        m_pending_class = 0;
    }
    // Appends to `text` the report of the running frames, outer to inner (see the .cpp);
    // nothing while a dump is already being made (argument conversions may run scripts).
    void dump_frames(ZubDescStr& text);
    // Appends what a frames dump shows of an argument: a text cut to 80 characters (quoted
    // at `depth` 0), an Array as its first 16 elements (one at depth 2 as "..."), any
    // other value's text cut to 80 characters; "..." marks what is left out.
    void describe_argument(const ZubVariant& value, ZubDescStr& text, int depth);
    bool is_dumping() const { return m_dumping; }
    // The report of a failed run: 0 for code 0; otherwise a ZubError of `code` whose
    // description is "In JavaScript: " with the code's message, a line feed and the text of
    // the pending exception ("undefined" when none), which is cleared.
    ZubError take_error(RuntimeError code);

    // As `ZubVariant::as_object` on the value (or the i-th of n arguments); on failure raises
    // TypeError with `message` (2017).
    template <class T>
    RuntimeError check_object(const ZubVariant& value, T*& object, const ZubDescStr& message)
    {
        return value.as_object(object) ? 0 : raise_error(sec_type_error, message);
    }
    template <class T>
    RuntimeError check_parameter_object(std::uint32_t i, std::uint32_t n, T*& object,
                                        const ZubDescStr& message)
    {
        return check_object(get_parameter(i, n), object, message);
    }

    // Pushes each of the `count` values whose kind is not none (absent values are skipped),
    // then runs `call` with the number pushed and pops them again; a failed push pops what
    // was pushed and returns its error.
    template <class Call>
    RuntimeError call_with_values(const ZubVariant* const* values, std::uint32_t count, Call call)
    {
        std::uint32_t pushed = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (values[i]->get_type() == zvt_none)
                continue;
            const RuntimeError error = push(*values[i]);
            if (error != 0)
            {
                pop(pushed);
                return error;
            }
            ++pushed;
        }
        const RuntimeError result = call(pushed);
        pop(pushed);
        return result;
    }
    // A bare native function called with up to three or six optional values, as the
    // optional-value `ZubScriptableObject::execute`.
    static RuntimeError call_native(ZubNativeImplementation function, std::uint32_t data,
                                    ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                    ZubVariant& result, bool as_constructor, const ZubVariant& v1,
                                    const ZubVariant& v2, const ZubVariant& v3);
    static RuntimeError call_native(ZubNativeImplementation function, std::uint32_t data,
                                    ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                    ZubVariant& result, bool as_constructor, const ZubVariant& v1,
                                    const ZubVariant& v2, const ZubVariant& v3,
                                    const ZubVariant& v4, const ZubVariant& v5,
                                    const ZubVariant& v6);

    // Reads "length" of `object` and clamps its number to 0..4294967295 (NaN gives 0,
    // fractions are truncated); the first error of the read and the conversion is returned.
    static RuntimeError get_length_property(ZubInterpretStack& stack, ZubScriptableObject* object,
                                            std::uint32_t& length);
    // Writes "length" of `object` as the number `count` through `put_member` (an array
    // truncates or grows); returns the write's status.
    static RuntimeError set_length_property(ZubInterpretStack& stack, ZubScriptableObject* object,
                                            double count);

    // ---- Frames, blocks and handlers ------------------------------------------------------
    // Code positions are 0-based code-word indexes of the top frame's script, compared
    // unsigned; counts are element counts.

    static constexpr std::uint32_t max_states = 4096;
    static constexpr std::uint32_t max_native_depth = 512;

    // Prepares a new top frame (the caller fills script, position, end, reference, argument
    // count, this value, scope chain, name and flags) with the three counts at entry. 2007
    // when 4096 frames are open, 1024 when no slot can be made; nothing pushed then.
    RuntimeError push_state(SZubInterpretES*& state);
    // A native frame: 2007 when 512 are open, else `push_state` with native set, the name,
    // the owner text (borrowed, may be null) and the argument count.
    RuntimeError enter_native(const ZubStaticStrS* description, const ZubDescStr& name,
                              std::int32_t argument_count);
    // Clears and removes the top (native) frame; the values are not touched.
    void leave_native();
    // Leaves the top frame `state`: restores the value, block and handler counts at its
    // entry; for a frame other than an entry frame also removes its arguments and the
    // function value below them and pushes `result` (moved). `state` becomes the new top
    // frame, or null after an entry frame or the last frame. False when no frame is open.
    bool pop_state(SZubInterpretES*& state, ZubVariant& result);
    // Pops frames until `state` is null (the entry frame has been left).
    void pop_states(SZubInterpretES*& state);
    // The top frame, or null.
    SZubInterpretES* top_state() const
    {
        return m_state_count == 0 ? nullptr : m_states[m_state_count - 1].get();
    }
    std::uint32_t get_state_count() const { return m_state_count; }
    SZubInterpretES* get_state(std::uint32_t i) const { return m_states[i].get(); }
    std::uint32_t get_native_depth() const { return m_native_depth; }

    // A block over [start, end) whose exit restores the value count minus `kept_values`
    // and, with `with_object`, pops the frame's innermost scope. 1024 when it cannot grow.
    RuntimeError push_block(std::uint32_t start, std::uint32_t end, bool with_object,
                            std::uint32_t kept_values);
    // 2010 when there is no block.
    RuntimeError pop_block();
    std::uint32_t get_block_count() const { return m_blocks.nb_elem(); }
    const SZubInterpretScope& get_block(std::uint32_t i) const { return m_blocks[i]; }
    // Control moves to `position` in the top frame: removes the frame's blocks, then its
    // handlers, from the top down to the first whose range holds the position.
    void leave_blocks(std::uint32_t position);
    // True when `leave_blocks(position)` would remove nothing from `frame` (the top frame).
    bool blocks_hold(const SZubInterpretES& frame, std::uint32_t position) const
    {
        const std::uint32_t blocks = m_blocks.nb_elem();
        if (blocks > frame.blocks_at_entry)
        {
            const SZubInterpretScope& block = m_blocks[blocks - 1];
            if (!(block.start <= position && position - block.start < block.length))
                return false;
        }
        if (m_handler_count > frame.handlers_at_entry)
        {
            const SZubInterpretExceptionHS& handler = *m_handlers[m_handler_count - 1];
            if (!(handler.try_start <= position && position < handler.end))
                return false;
        }
        return true;
    }

    // Pushes a copy of `handler` with the current value count as its depth (its saved
    // completion linked beside the source's, or to this stack when the source is
    // unlinked). 1024 when no slot can be made.
    RuntimeError push_handler(const SZubInterpretExceptionHS& handler);
    // Empties the top handler's saved completion and removes it; 2010 when none.
    RuntimeError pop_handler();
    std::uint32_t get_handler_count() const { return m_handler_count; }
    SZubInterpretExceptionHS& get_handler(std::uint32_t i) const { return *m_handlers[i]; }
    // Where `completion` (kind 1 to 3) continues within the top frame, whose position the
    // caller stored: true, the frame goes on at its (possibly changed) position; false, a
    // throw leaves the frame with the exception still pending.
    bool find_handler(ZubESVariant& completion);
    // Moves the pending exception into `value`; none stays pending.
    void take_pending_exception(ZubVariant& value);
    // Removes values down to `count` (nothing when there are not more).
    void set_value_count(std::uint32_t count);

    void gc_mark_used(ZubInterpretHeap& heap) const override;

private:
    // The slot above the top, now part of the stack; null when the storage cannot grow.
    // Within the capacity no call is made (pushes are the loop's most frequent step).
    ZubVariant* new_value_slot()
    {
        const std::uint32_t count = m_values.nb_elem();
        return count < m_values.capacity() ? &m_values[count] : grow_value_slot();
    }
    // `new_value_slot` when the storage must grow.
    ZubVariant* grow_value_slot();

    CombStorage<ZubVariant> m_values;
    ZubVariant m_undefined;
    ZubVariant m_pending;
    int m_pending_class = 0;
    ZubInterpretHeap* m_heap = nullptr;
    IZubScriptEnvironmentLink* m_environment = nullptr;
    ErrorRaiser m_raiser = nullptr;
    // Slots are never moved nor destroyed before the stack: counts say which are in use.
    std::vector<std::unique_ptr<SZubInterpretES>> m_states;
    std::uint32_t m_state_count = 0;
    std::uint32_t m_native_depth = 0;
    CombStorageS<SZubInterpretScope> m_blocks;
    std::vector<std::unique_ptr<SZubInterpretExceptionHS>> m_handlers;
    std::uint32_t m_handler_count = 0;
    bool m_dumping = false;
};
