// The compiled script: emission, labels and the fix-up.
#include "Zub/zublib/script/ZubInterpretText.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/text/ZubInternTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

ZubInterpretText::ZubInterpretText(ZubInterpretHeap* owner) : m_owner(owner) {}

ZubInterpretText::~ZubInterpretText() = default;

void ZubInterpretText::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubInterpretText::release(int)
{
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

bool ZubInterpretText::names_arguments()
{
    if (m_names_arguments == 0)
    {
        const ZubDescStr name("arguments", ZUB_STR_END, ZubEnc::us_ascii);
        m_names_arguments = 1;
        for (std::uint32_t i = 0; i < m_strings.nb_elem() && m_names_arguments == 1; ++i)
        {
            if (m_strings[i] == name)
                m_names_arguments = 2;
        }
    }
    return m_names_arguments == 2;
}

const ZubInterpretText::SLocalSlots* ZubInterpretText::find_local_slots(std::uint32_t function)
{
    const std::uint32_t count = m_code.nb_elem();
    if (function != none && function >= m_functions.nb_elem())
        return nullptr;
    const std::uint32_t* code = code_words();
    if (code == nullptr)
        return nullptr;
    try
    {
        if (m_slot_at.size() != count)
        {
            m_slot_at.assign(count, -1);
            m_sites.clear();
            m_top_slots.slot_at = nullptr;
            for (SLocalSlots& other : m_local_slots)
                other.slot_at = nullptr;
        }
        if (m_local_slots.size() < m_functions.nb_elem())
            m_local_slots.resize(m_functions.nb_elem());
        SLocalSlots& slots = function == none ? m_top_slots : m_local_slots[function];
        slots.names.clear();
        slots.parameter_slots.clear();
        slots.hoists = false;
        const SFunctionDesc& description = function == none ? m_top_level : m_functions[function];
        // Slot of each declared name, by its interning sequence.
        std::unordered_map<std::uint64_t, std::int32_t> slot_of;
        for (std::uint32_t d = description.first_declaration; d != none && function != none;
             d = m_declarations[d].next)
        {
            if (m_declarations[d].kind != decl_parameter)
                slots.hoists = true;
            const SZubSOI id = get_name_id(m_declarations[d].name);
            if (id.sequence == 0 || id.is_index())
                continue;
            auto [place, added] = slot_of.emplace(id.sequence, std::int32_t(slots.names.size()));
            if (added)
                slots.names.push_back(id);
            if (m_declarations[d].kind == decl_parameter)
                slots.parameter_slots.push_back(std::uint32_t(place->second));
        }
        // The names whose look-up does more than find a member: never a site.
        const SZubScriptCommonNames& common = zub_script_common_names();
        auto special = [&](const SZubSOI& id)
        {
            return id == common.ids[cmi_proto] || id == common.ids[cmi_this] ||
                   id == common.ids[cmi_null] || id == common.ids[cmi_arguments];
        };
        // The nested bodies, by start, which the sweep of this body steps over.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> nested;
        for (std::uint32_t f = 0; f < m_functions.nb_elem(); ++f)
        {
            const SFunctionDesc& other = m_functions[f];
            if (f != function && other.start > description.start && other.end <= description.end)
                nested.emplace_back(other.start, other.end);
        }
        std::sort(nested.begin(), nested.end());
        std::size_t next_nested = 0;
        for (std::uint32_t position = description.start;
             position < description.end && position < count;)
        {
            while (next_nested < nested.size() && nested[next_nested].first < position)
                ++next_nested;
            if (next_nested < nested.size() && nested[next_nested].first == position)
            {
                position = std::max(position, nested[next_nested++].second);
                continue;
            }
            const std::uint32_t word = code[position];
            const std::uint32_t operands = operand_count_of(word);
            if (opcode_of(word) == op_push_name && operands >= 1 && position + 1 < count &&
                code[position + 1] < m_strings.nb_elem() && m_slot_at[position] == -1)
            {
                const SZubSOI& id = get_name_id(code[position + 1]);
                const auto found = slot_of.find(id.sequence);
                if (found != slot_of.end())
                    m_slot_at[position] = found->second;
                else if (!special(id) && !id.is_index() && id.sequence != 0)
                {
                    m_sites.emplace_back();
                    m_slot_at[position] = -std::int32_t(m_sites.size()) - 1;
                }
            }
            position += 1 + operands;
        }
        slots.slot_at = m_slot_at.data();
        return &slots;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (const ZubError&)
    {
        // A name that cannot be interned: the body runs without slots.
        return nullptr;
    }
}

const SZubSOI& ZubInterpretText::intern_name_id(std::uint32_t index)
{
    if (m_name_ids.size() < m_strings.nb_elem())
        m_name_ids.resize(m_strings.nb_elem());
    SZubSOI& id = m_name_ids.at(index);
    id.assign_name(m_strings[index]);
    return id;
}

ZubSmartPtr<ZubInterpretText, 0> ZubInterpretText::get_function_range(std::uint32_t function,
                                                                      std::uint32_t& start,
                                                                      std::uint32_t& end)
{
    if (function == none)
    {
        start = 0;
        end = m_code.nb_elem();
    }
    else if (function < m_functions.nb_elem())
    {
        start = m_functions[function].start;
        end = m_functions[function].end;
    }
    else
    {
        return {};
    }
    return ZubSmartPtr<ZubInterpretText, 0>(this);
}

// ---- Emission ------------------------------------------------------------------------

void ZubInterpretText::push_code(std::uint32_t word)
{
    m_flat.clear();
    if (m_code.push(word) < 0)
        m_error = true;
}

const std::uint32_t* ZubInterpretText::make_flat_code()
{
    // An empty script has no word to read, yet its array is not missing.
    static const std::uint32_t no_code = 0;
    const std::uint32_t count = m_code.nb_elem();
    if (count == 0)
        return &no_code;
    try
    {
        m_flat.resize(count);
    }
    catch (const std::bad_alloc&)
    {
        m_flat.clear();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        m_flat[i] = m_code[i];
    return m_flat.data();
}

void ZubInterpretText::append_instruction(std::uint32_t opcode, std::uint32_t operand_count)
{
    push_code((opcode & 0xFFFFFFu) | (operand_count << 24));
    m_last_was_line = opcode == op_line;
}

void ZubInterpretText::append_operand(std::uint32_t word)
{
    push_code(word);
}

void ZubInterpretText::append_byte_operand(std::uint32_t value)
{
    push_code(value & 0xFFu);
}

void ZubInterpretText::append_double_operand(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    push_code(std::uint32_t(bits));
    push_code(std::uint32_t(bits >> 32));
}

std::uint32_t ZubInterpretText::add_string(const ZubDescStr& text, bool intern)
{
    try
    {
        long index = -1;
        if (intern)
        {
            const ZubDescStr utf8 = text.converted(ZubEnc::utf8, true);
            index = m_strings.push(*zub_script_intern_table().intern(utf8));
        }
        else
        {
            index = m_strings.push(text);
        }
        if (index >= 0)
            return std::uint32_t(index);
    }
    catch (const ZubError&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    m_error = true;
    return none;
}

void ZubInterpretText::append_string_operand(const ZubDescStr& text, bool intern)
{
    push_code(add_string(text, intern));
}

std::uint32_t ZubInterpretText::new_label()
{
    const long label = m_labels.push(none);
    if (label < 0)
    {
        m_error = true;
        return none;
    }
    return std::uint32_t(label);
}

void ZubInterpretText::bind_label(std::uint32_t label)
{
    if (label >= m_labels.nb_elem())
    {
        m_error = true;
        return;
    }
    const std::uint32_t count = m_code.nb_elem();
    m_labels[label] = m_last_was_line && count >= 2 ? count - 2 : count;
}

std::uint32_t ZubInterpretText::new_bound_label()
{
    const std::uint32_t label = new_label();
    if (label != none)
        bind_label(label);
    return label;
}

// ---- Functions and declarations -------------------------------------------------------

ZubInterpretText::SFunctionDesc& ZubInterpretText::innermost()
{
    const std::uint32_t depth = m_nesting.nb_elem();
    return depth == 0 ? m_top_level : m_functions[m_nesting[depth - 1]];
}

std::uint32_t ZubInterpretText::begin_function()
{
    const SFunctionDesc desc = {m_code.nb_elem(), 0, 0, none, none};
    const long index = m_functions.push(desc);
    if (index < 0 || m_nesting.push(std::uint32_t(index)) < 0)
    {
        m_error = true;
        return none;
    }
    return std::uint32_t(index);
}

void ZubInterpretText::set_function_start()
{
    innermost().start = m_code.nb_elem();
}

void ZubInterpretText::end_function()
{
    innermost().end = m_code.nb_elem();
    const std::uint32_t depth = m_nesting.nb_elem();
    if (depth != 0)
        m_nesting.set_nb_elem(depth - 1);
}

std::uint32_t ZubInterpretText::add_declaration(std::uint32_t kind, std::uint32_t name,
                                                std::uint32_t function)
{
    // The owner is chosen before a kind-2 declaration opens its own function.
    const std::uint32_t depth = m_nesting.nb_elem();
    const std::uint32_t owner = depth == 0 ? none : m_nesting[depth - 1];
    if (kind == decl_function)
    {
        function = begin_function();
        if (function == none)
            return none;
    }
    const SDeclaration declaration = {kind, name, function, none};
    const long index = m_declarations.push(declaration);
    if (index < 0)
    {
        m_error = true;
        return none;
    }
    SFunctionDesc& desc = owner == none ? m_top_level : m_functions[owner];
    if (kind == decl_parameter)
        ++desc.parameter_count;
    if (desc.last_declaration != none)
        m_declarations[desc.last_declaration].next = std::uint32_t(index);
    else
        desc.first_declaration = std::uint32_t(index);
    desc.last_declaration = std::uint32_t(index);
    return std::uint32_t(index);
}

// ---- Fix-up --------------------------------------------------------------------------

bool ZubInterpretText::resolve_operand(std::uint32_t position, bool required)
{
    m_flat.clear();
    const std::uint32_t label = m_code[position];
    if (label >= m_labels.nb_elem())
        return false;
    const std::uint32_t target = m_labels[label];
    if (target == none && !required)
    {
        m_code[position] = none;
        return true;
    }
    if (target > m_code.nb_elem())
        return false;
    m_code[position] = target;
    return true;
}

void ZubInterpretText::resolve_labels()
{
    if (m_error)
        return;
    const std::uint32_t count = m_code.nb_elem();
    for (std::uint32_t position = 0; position < count;)
    {
        const std::uint32_t word = m_code[position];
        const std::uint32_t operands = operand_count_of(word);
        // Only a fault of the code generator leaves an instruction cut by the end.
        if (operands != 0 && std::uint64_t(position) + operands >= count)
        {
            m_error = true;
            break;
        }
        bool ok = true;
        switch (opcode_of(word))
        {
        case op_enter_with:
        case op_enter_block:
        case op_jump:
        case op_jump_other:
        case op_jump_if_false:
        case op_jump_if_true:
            ok = operands >= 1 && resolve_operand(position + 1, true);
            break;
        case op_try:
            ok = operands >= 4 && resolve_operand(position + 1, false) &&
                 resolve_operand(position + 2, false) && resolve_operand(position + 3, true) &&
                 resolve_operand(position + 4, true);
            break;
        default:
            break;
        }
        if (!ok)
            m_error = true;
        position += 1 + operands;
    }
    m_labels.empty();
    m_top_level.end = count;
    m_top_level.parameter_count = 0;
}
