// The ".nqit" form of a compiled script: the writer, and the reader with its verifier.
//
// Layout: "NQIT" (u32be), version 1 (u32be), then unsigned LEB128: declaration count D,
// function count F, code count C, string count S, encoding E, total string length (code
// units of E); D declarations (kind, name, function, next); the top-level and F function
// descriptions (start, length, parameter count, first declaration, declaration count);
// C code words; S strings (length in code units of E, then the bytes).
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/text/ZubInternTable.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr std::uint32_t k_tag = 0x4E514954; // "NQIT"
constexpr std::uint32_t k_version = 1;
constexpr int k_unreadable = 1090;
constexpr int k_no_memory = 1024;
constexpr std::uint32_t k_none = ZubInterpretText::none;

// Operand count of each opcode; -1 for unknown opcodes, -2 for `Operator` (1, or 2 for the
// call and construction codes; a call may have a third, 0 or 1: its function value was read
// before the arguments).
constexpr int k_arity[ZubInterpretText::op_count] = {
    -1, 1, 0, -2, 0, 0, 1, 0, 1, 2, 1, 1, 1, 1, 1, 2,
    2,  4, 0, 1,  0, 0, 0, 1, 2, 0, 0, 1, 1, 1, 1, 1,
};
constexpr std::uint32_t k_operator_call = 28;
constexpr std::uint32_t k_operator_new = 71;
constexpr std::uint32_t k_first_operator = 19;
constexpr std::uint32_t k_last_operator = 83;

void write_description(ZubByteStreamIter& out, const ZubInterpretText::SFunctionDesc& desc)
{
    out.write_uleb128(desc.start);
    out.write_uleb128(desc.end - desc.start);
    out.write_uleb128(desc.parameter_count);
    out.write_uleb128(desc.first_declaration);
    out.write_uleb128(
        desc.first_declaration == k_none ? 0 : desc.last_declaration - desc.first_declaration);
}
} // namespace

int ZubInterpretText::save(ZubByteStreamIter& out, EEncoding encoding) const
{
    if (m_error)
        return 1003;
    // Converted first, so that a failing string leaves nothing written.
    std::vector<ZubDescStr> converted;
    std::uint64_t total = 0;
    try
    {
        converted.reserve(m_strings.nb_elem());
        for (std::uint32_t i = 0; i < m_strings.nb_elem(); ++i)
        {
            converted.push_back(m_strings[i].converted(encoding, true));
            if (!converted.back().is_empty())
                total += converted.back().get_length();
        }
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    catch (const std::bad_alloc&)
    {
        return k_no_memory;
    }

    out.write_be_u32(k_tag);
    out.write_be_u32(k_version);
    out.write_uleb128(m_declarations.nb_elem());
    out.write_uleb128(m_functions.nb_elem());
    out.write_uleb128(m_code.nb_elem());
    out.write_uleb128(m_strings.nb_elem());
    out.write_uleb128(encoding);
    out.write_uleb128(total);
    for (std::uint32_t i = 0; i < m_declarations.nb_elem(); ++i)
    {
        const SDeclaration& d = m_declarations[i];
        out.write_uleb128(d.kind);
        out.write_uleb128(d.name);
        out.write_uleb128(d.function);
        out.write_uleb128(d.next);
    }
    write_description(out, m_top_level);
    for (std::uint32_t i = 0; i < m_functions.nb_elem(); ++i)
        write_description(out, m_functions[i]);
    for (std::uint32_t i = 0; i < m_code.nb_elem(); ++i)
        out.write_uleb128(m_code[i]);
    for (const ZubDescStr& text : converted)
    {
        const std::uint64_t length = text.is_empty() ? 0 : text.get_length();
        out.write_uleb128(length);
        if (length != 0)
            out.write(text.get_data(), text.get_byte_length());
    }
    if (!out.is_ok())
        return out.get_stream()->get_error().code();
    return 0;
}

// ---- Loading -------------------------------------------------------------------------

class ZubInterpretTextLoader
{
public:
    ZubInterpretTextLoader(ZubInterpretText& script, ZubByteStreamConstIter& in)
        : m_script(script), m_in(in)
    {
    }

    int run()
    {
        try
        {
            return load();
        }
        catch (const std::bad_alloc&)
        {
            return k_no_memory;
        }
    }

private:
    using SFunctionDesc = ZubInterpretText::SFunctionDesc;
    using SDeclaration = ZubInterpretText::SDeclaration;

    bool read(std::uint32_t& value) { return m_in.read_uleb128_u32(value); }

    int load();
    bool read_description(SFunctionDesc& desc, std::uint32_t code_count,
                          std::uint32_t declaration_count);
    bool check_function_nesting();
    bool check_declaration_chains();
    bool check_code();
    bool check_instruction(std::uint32_t position, std::uint32_t operands);
    bool check_labels(std::uint32_t position, std::uint32_t low, std::uint32_t high);
    int read_strings(std::uint32_t count, EEncoding encoding);

    ZubInterpretText& m_script;
    ZubByteStreamConstIter& m_in;
    // One flag per string: used as a name, so stored as the interned copy.
    std::vector<std::uint8_t> m_intern;
    // One flag per code position and one for the end: an instruction starts there.
    std::vector<std::uint8_t> m_starts;
    // Function indexes by start, the enclosing range before the ranges it holds.
    std::vector<std::uint32_t> m_order;
};

int ZubInterpretTextLoader::load()
{
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    if (!m_in.read_be_u32(tag) || !m_in.read_be_u32(version) || tag != k_tag ||
        version != k_version)
        return k_unreadable;
    std::uint32_t d = 0, f = 0, c = 0, s = 0, encoding = 0, total = 0;
    if (!read(d) || !read(f) || !read(c) || !read(s) || !read(encoding) || !read(total))
        return k_unreadable;
    // Encoding words at or above the limit are table addresses, never numbers.
    if (encoding >= ZUB_ENCODING_WORD_LIMIT || encoding == ZubEnc::unknown)
        return k_unreadable;
    const std::uint64_t unit = std::uint64_t(ZubMbcsTool::get_code_unit_size(encoding));

    // Every varint takes at least a byte: counts the remaining bytes cannot hold are
    // refused before anything is reserved. A stream that cannot tell its length grows the
    // tables as the data arrives instead.
    std::uint64_t remaining = 0;
    const bool bounded = m_in.get_remaining(remaining);
    const std::uint64_t least =
        4 * std::uint64_t(d) + 5 * (std::uint64_t(f) + 1) + c + s + std::uint64_t(total) * unit;
    if (bounded && least > remaining)
        return k_unreadable;
    if (bounded && (!m_script.m_declarations.extends_to(d) || !m_script.m_functions.extends_to(f) ||
                    !m_script.m_code.extends_to(c) || !m_script.m_strings.extends_to(s)))
        return k_no_memory;

    for (std::uint32_t i = 0; i < d; ++i)
    {
        SDeclaration declaration;
        if (!read(declaration.kind) || !read(declaration.name) || !read(declaration.function) ||
            !read(declaration.next))
            return k_unreadable;
        if (declaration.kind > ZubInterpretText::decl_function || declaration.name >= s ||
            (declaration.kind == ZubInterpretText::decl_function && declaration.function >= f) ||
            (declaration.next != k_none && declaration.next >= d))
            return k_unreadable;
        if (m_script.m_declarations.push(declaration) < 0)
            return k_no_memory;
    }
    if (!read_description(m_script.m_top_level, c, d))
        return k_unreadable;
    for (std::uint32_t i = 0; i < f; ++i)
    {
        SFunctionDesc desc;
        if (!read_description(desc, c, d))
            return k_unreadable;
        if (m_script.m_functions.push(desc) < 0)
            return k_no_memory;
    }
    for (std::uint32_t i = 0; i < c; ++i)
    {
        std::uint32_t word = 0;
        if (!read(word))
            return k_unreadable;
        if (m_script.m_code.push(word) < 0)
            return k_no_memory;
    }
    m_intern.assign(s, 0);
    if (!check_code() || !check_declaration_chains())
        return k_unreadable;
    for (std::uint32_t i = 0; i < d; ++i)
        m_intern[m_script.m_declarations[i].name] = 1;
    return read_strings(s, encoding);
}

bool ZubInterpretTextLoader::read_description(SFunctionDesc& desc, std::uint32_t code_count,
                                              std::uint32_t declaration_count)
{
    std::uint32_t length = 0;
    std::uint32_t count = 0;
    if (!read(desc.start) || !read(length) || !read(desc.parameter_count) ||
        !read(desc.first_declaration) || !read(count))
        return false;
    if (std::uint64_t(desc.start) + length > code_count)
        return false;
    desc.end = desc.start + length;
    if (desc.first_declaration == k_none)
    {
        desc.last_declaration = k_none;
        return count == 0;
    }
    // The last declaration must be a declaration: first + count below D.
    if (std::uint64_t(desc.first_declaration) + count >= declaration_count)
        return false;
    desc.last_declaration = desc.first_declaration + count;
    return true;
}

// Function bodies are nested or disjoint and begin and end on instruction starts, so that
// every instruction has one innermost body.
bool ZubInterpretTextLoader::check_function_nesting()
{
    const auto& functions = m_script.m_functions;
    const std::uint32_t f = functions.nb_elem();
    const SFunctionDesc& top = m_script.m_top_level;
    if (!m_starts[top.start] || !m_starts[top.end])
        return false;
    m_order.resize(f);
    for (std::uint32_t i = 0; i < f; ++i)
    {
        if (!m_starts[functions[i].start] || !m_starts[functions[i].end])
            return false;
        m_order[i] = i;
    }
    std::sort(m_order.begin(), m_order.end(),
              [&](std::uint32_t a, std::uint32_t b)
              {
                  const SFunctionDesc& x = functions[a];
                  const SFunctionDesc& y = functions[b];
                  return x.start != y.start ? x.start < y.start : x.end > y.end;
              });
    std::vector<std::uint32_t> open;
    for (std::uint32_t index : m_order)
    {
        const SFunctionDesc& desc = functions[index];
        while (!open.empty() && functions[open.back()].end <= desc.start)
            open.pop_back();
        if (!open.empty() && desc.end > functions[open.back()].end)
            return false;
        open.push_back(index);
    }
    return true;
}

// Each description's list runs from its first to its last declaration without a loop, and
// no declaration is in two lists. Marks make the walk linear.
bool ZubInterpretTextLoader::check_declaration_chains()
{
    std::vector<std::uint8_t> seen(m_script.m_declarations.nb_elem(), 0);
    auto walk = [&](const SFunctionDesc& desc)
    {
        std::uint32_t at = desc.first_declaration;
        if (at == k_none)
            return true;
        while (true)
        {
            if (seen[at])
                return false;
            seen[at] = 1;
            const std::uint32_t next = m_script.m_declarations[at].next;
            if (next == k_none)
                return at == desc.last_declaration;
            at = next;
        }
    };
    if (!walk(m_script.m_top_level))
        return false;
    for (std::uint32_t i = 0; i < m_script.m_functions.nb_elem(); ++i)
        if (!walk(m_script.m_functions[i]))
            return false;
    return true;
}

// Two passes: the walk marks instruction starts and checks opcodes, arities and operand
// values; the second pass checks the jump targets against the innermost function range.
bool ZubInterpretTextLoader::check_code()
{
    const std::uint32_t count = m_script.m_code.nb_elem();
    m_starts.assign(std::size_t(count) + 1, 0);
    m_starts[count] = 1;
    for (std::uint32_t position = 0; position < count;)
    {
        const std::uint32_t word = m_script.m_code[position];
        const std::uint32_t operands = ZubInterpretText::operand_count_of(word);
        if (std::uint64_t(position) + operands >= count)
            return false;
        if (!check_instruction(position, operands))
            return false;
        m_starts[position] = 1;
        position += 1 + operands;
    }
    if (!check_function_nesting())
        return false;

    // Sweep the instructions with the stack of function ranges that hold them.
    const auto& functions = m_script.m_functions;
    std::vector<std::uint32_t> open;
    std::size_t next = 0;
    for (std::uint32_t position = 0; position < count;)
    {
        while (next < m_order.size() && functions[m_order[next]].start <= position)
            open.push_back(m_order[next++]);
        while (!open.empty() && functions[open.back()].end <= position)
            open.pop_back();
        std::uint32_t low = 0;
        std::uint32_t high = count;
        if (!open.empty())
        {
            low = functions[open.back()].start;
            high = functions[open.back()].end;
        }
        if (!check_labels(position, low, high))
            return false;
        position += 1 + ZubInterpretText::operand_count_of(m_script.m_code[position]);
    }
    return true;
}

bool ZubInterpretTextLoader::check_instruction(std::uint32_t position, std::uint32_t operands)
{
    const auto& code = m_script.m_code;
    const std::uint32_t opcode = ZubInterpretText::opcode_of(code[position]);
    if (opcode >= ZubInterpretText::op_count)
        return false;
    const int arity = k_arity[opcode];
    if (arity == -1)
        return false;
    if (arity == -2)
    {
        if (operands == 0)
            return false;
        const std::uint32_t op = code[position + 1];
        if (op < k_first_operator || op > k_last_operator)
            return false;
        if (op == k_operator_call && operands == 3)
            return code[position + 3] <= 1;
        return operands == ((op == k_operator_call || op == k_operator_new) ? 2u : 1u);
    }
    if (operands != std::uint32_t(arity))
        return false;
    const std::uint32_t strings = std::uint32_t(m_intern.size());
    switch (opcode)
    {
    case ZubInterpretText::op_push_string:
        return code[position + 1] < strings;
    case ZubInterpretText::op_push_name:
    case ZubInterpretText::op_enter_catch:
        if (code[position + 1] >= strings)
            return false;
        m_intern[code[position + 1]] = 1;
        return true;
    case ZubInterpretText::op_make_function:
        if (code[position + 1] >= m_script.m_functions.nb_elem() || code[position + 2] >= strings)
            return false;
        m_intern[code[position + 2]] = 1;
        return true;
    default:
        return true;
    }
}

bool ZubInterpretTextLoader::check_labels(std::uint32_t position, std::uint32_t low,
                                          std::uint32_t high)
{
    const auto& code = m_script.m_code;
    auto target_ok = [&](std::uint32_t target, bool optional)
    {
        if (target == k_none)
            return optional;
        return target >= low && target <= high && m_starts[target] != 0;
    };
    switch (ZubInterpretText::opcode_of(code[position]))
    {
    case ZubInterpretText::op_enter_with:
    case ZubInterpretText::op_enter_block:
    case ZubInterpretText::op_jump:
    case ZubInterpretText::op_jump_other:
    case ZubInterpretText::op_jump_if_false:
    case ZubInterpretText::op_jump_if_true:
        return target_ok(code[position + 1], false);
    case ZubInterpretText::op_try:
        return target_ok(code[position + 1], true) && target_ok(code[position + 2], true) &&
               target_ok(code[position + 3], false) && target_ok(code[position + 4], false);
    default:
        return true;
    }
}

int ZubInterpretTextLoader::read_strings(std::uint32_t count, EEncoding encoding)
{
    const std::uint64_t unit = std::uint64_t(ZubMbcsTool::get_code_unit_size(encoding));
    std::vector<std::uint8_t> bytes;
    ZubInternTable& names = zub_script_intern_table();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t length = 0;
        if (!read(length))
            return k_unreadable;
        std::uint64_t remaining = 0;
        const std::uint64_t size = length * unit;
        if (m_in.get_remaining(remaining) && size > remaining)
            return k_unreadable;
        bytes.resize(size);
        if (size != 0 && !m_in.read(bytes.data(), size))
            return k_unreadable;
        try
        {
            ZubDescStr text =
                ZubDescStr(bytes.data(), size, encoding).converted(ZubEnc::utf8, true);
            text.set_encoding(ZubEnc::utf8);
            if (m_intern[i])
                text = *names.intern(text);
            else
                m_script.m_pool.store(text);
            if (m_script.m_strings.push(text) < 0)
                return k_no_memory;
        }
        catch (const ZubError& error)
        {
            return error.code() >= 1000 ? error.code() : k_unreadable;
        }
    }
    return 0;
}

int ZubInterpretText::load(ZubByteStreamConstIter& in)
{
    return ZubInterpretTextLoader(*this, in).run();
}
