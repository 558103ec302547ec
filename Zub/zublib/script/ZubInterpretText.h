// ZubInterpretText: the compiled form of one script (flat bytecode with the bodies of all
// its functions, strings, function descriptions and declarations), its emission API for
// the code generator, the label fix-up, and its ".nqit" file form (save and a verifying
// load).
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrPool.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/text/EEncoding.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ZubInterpretHeap;
class ZubVariant;

// Code words: an instruction is one word (bits 0-23 opcode, bits 24-31 operand count)
// followed by its operand words; the next instruction starts at position + 1 + count. All
// indexes (code positions, string, function and declaration indexes) are 0-based 32-bit
// values; -1 (0xFFFFFFFF) means none. Code ranges are half-open [start, end).
//
// Ownership and threads: reference-counted (atomically; holders use
// `ZubSmartPtr<ZubInterpretText, 0>`); everything else is used by the thread of the
// environment that compiles or loads the script. Immutable once fixed up or loaded.
class ZubInterpretText
{
public:
    enum EOpcode : std::uint32_t
    {
        op_return = 1,
        op_throw = 2,
        op_operator = 3,
        op_resolve = 4,
        op_read_value = 5,
        op_pop = 6,
        op_clear_completion = 7,
        op_push_boolean = 8,
        op_push_number = 9,
        op_push_integer = 10,
        op_push_string = 11,
        op_push_name = 12,
        op_push = 13,
        op_duplicate = 14,
        op_make_function = 15,
        op_swap = 16,
        op_try = 17,
        op_end_try = 18,
        op_enter_catch = 19,
        op_end_catch = 20,
        op_no_operation = 21,
        op_end_finally = 22,
        op_enter_with = 23,
        op_enter_block = 24,
        op_for_in_start = 25,
        op_for_in_next = 26,
        op_jump = 27,
        op_jump_other = 28,
        op_jump_if_false = 29,
        op_jump_if_true = 30,
        op_line = 31,
        op_count = 32
    };

    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    // A function body: code range [start, end), its parameter count and its declaration
    // list from `first_declaration` to `last_declaration` (both -1 when empty).
    struct SFunctionDesc
    {
        std::uint32_t start;
        std::uint32_t end;
        std::uint32_t parameter_count;
        std::uint32_t first_declaration;
        std::uint32_t last_declaration;
    };

    enum EDeclarationKind : std::uint32_t
    {
        decl_parameter = 0,
        decl_variable = 1,
        decl_function = 2
    };

    // One declaration of a function: kind, name (string index of an interned name), the
    // declared function's index for kind 2 (-1 otherwise), the next declaration of the
    // same function (-1 for the last).
    struct SDeclaration
    {
        std::uint32_t kind;
        std::uint32_t name;
        std::uint32_t function;
        std::uint32_t next;
    };

    // An empty script owned by `owner` (the heap that compiles or loads it; may be null):
    // no code, strings, functions or declarations; top-level description {0, 0, 0, -1, -1};
    // reference count 0.
    explicit ZubInterpretText(ZubInterpretHeap* owner = nullptr);
    ZubInterpretText(const ZubInterpretText&) = delete;
    ZubInterpretText& operator=(const ZubInterpretText&) = delete;
    virtual ~ZubInterpretText();

    // Atomic holder count; `release` deletes the script at 0 and then answers true.
    virtual void add_ref(int n = 0);
    virtual bool release(int n = 0);

    // The code range of function `function` (-1: the whole code array, in which function
    // bodies are jumped over) and a reference on this script; null and nothing set for an
    // index not below the function count.
    ZubSmartPtr<ZubInterpretText, 0> get_function_range(std::uint32_t function,
                                                        std::uint32_t& start, std::uint32_t& end);

    // ---- Emission (code generator). A failure sets the error flag. --------------------

    // Appends the instruction word; remembers whether it is `Line`.
    void append_instruction(std::uint32_t opcode, std::uint32_t operand_count);
    void append_operand(std::uint32_t word);
    // `value` masked to 8 bits.
    void append_byte_operand(std::uint32_t value);
    // Two words: the low 32 bits of the IEEE double first.
    void append_double_operand(double value);
    // Appends a string (names with `intern`: converted to UTF-8 and replaced by the
    // process-wide interned copy; literal strings as they are) and returns its index; -1
    // and the error flag on failure. Equal texts are not merged.
    std::uint32_t add_string(const ZubDescStr& text, bool intern);
    void append_string_operand(const ZubDescStr& text, bool intern);

    // A new unbound label's number.
    std::uint32_t new_label();
    // Binds `label` to the code count, or to the `Line` instruction just appended (code
    // count - 2) so that a jump lands on the line marker. A number not below the label
    // count sets the error flag.
    void bind_label(std::uint32_t label);
    std::uint32_t new_bound_label();

    // Opens a function description starting at the code count, pushes it on the nesting
    // stack and returns its index (-1 on failure).
    std::uint32_t begin_function();
    // Sets the start of the innermost function being compiled (of the top level when none)
    // to the code count.
    void set_function_start();
    // Sets its end to the code count and pops it (top level: sets the top-level end).
    void end_function();
    // Appends a declaration to the innermost function being compiled (the top level when
    // none) and returns the declaration's index (-1 on failure). Kind 2 first opens the
    // declared function (`begin_function`, which the caller closes with `end_function`)
    // and stores its index; `function` is used for the other kinds only. Kind 0 counts a
    // parameter.
    std::uint32_t add_declaration(std::uint32_t kind, std::uint32_t name,
                                  std::uint32_t function = none);

    // The fix-up after a successful parse: label numbers become code indexes (optional
    // catch and finally of `Try` stay -1 when unbound; any other unbound, out-of-range or
    // unknown label sets the error flag), the label table is freed and the top-level
    // description ends at the code count. Nothing when the error flag is already set.
    void resolve_labels();

    // ---- File form ---------------------------------------------------------------------

    // Writes the ".nqit" form at the iterator (advancing it), strings converted to
    // `encoding` (strictly). 0 on success; nothing is written and 1003 is returned for a
    // script with its error flag set; a conversion failure returns its code (≥ 1000), after
    // which nothing has been written either.
    int save(ZubByteStreamIter& out, EEncoding encoding) const;
    // Fills this empty (just constructed) script from the iterator. 0 on success; 1090 for
    // data that is not a well-formed compiled script this interpreter can run within its
    // tables (the verifier: opcodes and arities, operands inside the code, jump targets on
    // instruction starts in their function, indexes below their table counts, declaration
    // chains, nesting of function ranges); 1024 when memory runs out; the code of a string
    // that cannot be converted to UTF-8. Counts are checked against the bytes remaining
    // before anything is reserved. On failure the script is partly filled and must be
    // discarded.
    int load(ZubByteStreamConstIter& in);

    // ---- Read access -------------------------------------------------------------------

    ZubInterpretHeap* get_owner() const { return m_owner; }
    std::uint32_t get_code_count() const { return m_code.nb_elem(); }
    std::uint32_t get_code(std::uint32_t position) const { return m_code[position]; }
    // The code as one array (copied once, on first use after the last change), which the
    // evaluator's loop reads; null when memory runs out.
    const std::uint32_t* code_words()
    {
        return m_flat.size() == m_code.nb_elem() && !m_flat.empty() ? m_flat.data()
                                                                    : make_flat_code();
    }
    std::uint32_t get_string_count() const { return m_strings.nb_elem(); }
    const ZubDescStr& get_string(std::uint32_t index) const { return m_strings[index]; }
    // True when one of the strings is "arguments" (found once, then kept).
    bool names_arguments();
    // The names a function body declares (parameters, variables, functions), each once in
    // the order of its first declaration, with the slot of each parameter position; and for
    // each code position of a `PushName` in the body itself (not in a nested body) its
    // slot: >= 0 one of those names, <= -2 a name site (`name_site`) of another name, -1
    // elsewhere. `function` none gives the top level, which has no declared names there.
    // Worked out on first use, then kept (the code no longer changes then); null when memory
    // runs out or the index is not a function's.
    struct SLocalSlots
    {
        std::vector<SZubSOI> names;
        std::vector<std::uint32_t> parameter_slots;
        // Whether the body declares more than its parameters.
        bool hoists = false;
        // Indexed by code position (the whole script's table).
        const std::int32_t* slot_at = nullptr;
    };
    const SLocalSlots* local_slots(std::uint32_t function)
    {
        SLocalSlots* slots = function == none                  ? &m_top_slots
                             : function < m_local_slots.size() ? &m_local_slots[function]
                                                               : nullptr;
        if (slots != nullptr && slots->slot_at != nullptr)
            return slots;
        return find_local_slots(function);
    }
    // What the evaluator remembers of a name read at one code position outside the
    // function's own names: the member of the outermost scope it was found in, valid while
    // that object keeps the layout stamp (`ZubInterpretObject::layout`, unique per object
    // and removal).
    struct SNameSite
    {
        const void* holder = nullptr;
        std::uint64_t layout = 0;
        ZubVariant* value = nullptr;
    };
    // The site of a slot number <= -2 of `local_slots`.
    SNameSite& name_site(std::int32_t slot) { return m_sites[std::size_t(-slot - 2)]; }
    // String `index` as a named member id, interned when first asked for (so names are
    // interned in the order the code reaches them, as when the evaluator interns the pushed
    // text) and then kept. Throws as `SZubSOI::assign_name`.
    const SZubSOI& get_name_id(std::uint32_t index)
    {
        if (index < m_name_ids.size() && m_name_ids[index].sequence != 0)
            return m_name_ids[index];
        return intern_name_id(index);
    }
    std::uint32_t get_function_count() const { return m_functions.nb_elem(); }
    const SFunctionDesc& get_function(std::uint32_t index) const { return m_functions[index]; }
    const SFunctionDesc& get_top_level() const { return m_top_level; }
    std::uint32_t get_declaration_count() const { return m_declarations.nb_elem(); }
    const SDeclaration& get_declaration(std::uint32_t index) const { return m_declarations[index]; }
    std::uint32_t get_label_count() const { return m_labels.nb_elem(); }
    bool has_error() const { return m_error; }
    void set_error() { m_error = true; }
    bool last_was_line() const { return m_last_was_line; }
    const ZubDescStr& get_source_name() const { return m_source_name; }
    void set_source_name(const ZubDescStr& name) { m_source_name = name; }

    static std::uint32_t opcode_of(std::uint32_t word) { return word & 0xFFFFFFu; }
    static std::uint32_t operand_count_of(std::uint32_t word) { return word >> 24; }

private:
    SFunctionDesc& innermost();
    void push_code(std::uint32_t word);
    bool resolve_operand(std::uint32_t position, bool required);
    const SZubSOI& intern_name_id(std::uint32_t index);
    const SLocalSlots* find_local_slots(std::uint32_t function);
    const std::uint32_t* make_flat_code();

    CombStorage<unsigned> m_labels;
    ZubInterpretHeap* m_owner;
    SFunctionDesc m_top_level = {0, 0, 0, none, none};
    CombStorageS<unsigned> m_nesting;
    CombStorageS<SFunctionDesc> m_functions;
    CombStorageS<SDeclaration> m_declarations;
    CombStorage<unsigned> m_code{12, 0, 0};
    // `code_words`: a copy of the code, emptied when the code changes.
    std::vector<std::uint32_t> m_flat;
    CombStorage<ZubDescStr> m_strings;
    ZubDescStrPool m_pool{512, false};
    // The member ids of the strings named so far (`get_name_id`); empty ids elsewhere.
    std::vector<SZubSOI> m_name_ids;
    // `local_slots`: per function and for the top level, the slot of each code position
    // (-1 elsewhere) and the name sites.
    std::vector<SLocalSlots> m_local_slots;
    SLocalSlots m_top_slots;
    std::vector<std::int32_t> m_slot_at;
    std::vector<SNameSite> m_sites;
    // `names_arguments`: 0 not looked at yet, 1 no, 2 yes.
    std::uint8_t m_names_arguments = 0;
    bool m_error = false;
    bool m_last_was_line = false;
    ZubDescStr m_source_name;
    std::atomic<std::uint32_t> m_ref_count{0};

    friend class ZubInterpretTextLoader;
};
