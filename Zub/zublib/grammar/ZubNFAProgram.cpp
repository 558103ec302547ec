// NFA programs: compilation from trees, placeholder expansion, the thread-list run, the
// dynamic-set test, the stored form and equality.
#include "Zub/zublib/grammar/ZubNFAProgram.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubRegExprCharSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Zub::Compiler::RegExpr::NFA
{
namespace
{
// Characters are signed 32-bit code points, so a range's exclusive end never needs more.
constexpr std::uint64_t k_character_limit = 0x80000000u;

template <class T>
void allocate_or_throw(FixedStorageS<T>& storage, std::uint64_t n, bool zero = false)
{
    if (n > 0xFFFFFFFFu || !(zero ? storage.allocate_zero(static_cast<std::uint32_t>(n))
                                  : storage.allocate(static_cast<std::uint32_t>(n))))
        throw ZubError(1024, "NFA program");
}

std::uint32_t character_count(const ZubDescStr& text)
{
    std::uint32_t n = 0;
    const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
    for (ZubDescStr::Iterator it(text); it.get_byte_position() < end; ++it)
        ++n;
    return n;
}

// Pre-order walk over a tree with an explicit stack.
template <class Visit>
void pre_order(const Node* root, Visit visit)
{
    std::vector<const Node*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty())
    {
        const Node* n = stack.back();
        stack.pop_back();
        visit(n);
        if (n->child(1))
            stack.push_back(n->child(1));
        if (n->child(0))
            stack.push_back(n->child(0));
    }
}

// Emits a canonical tree; each node is entered, then left once its children are emitted.
class Emitter
{
public:
    Emitter(SProgram& program, const SProgram::TCharSetPtrToCode& codes, SCodeRange dynamic)
        : m_program(program), m_codes(codes), m_dynamic(dynamic)
    {
    }

    std::uint32_t emit(const Node* root)
    {
        struct SFrame
        {
            const Node* node;
            int stage;
            std::uint32_t mark;
        };
        std::vector<SFrame> stack{{root, 0, 0}};
        while (!stack.empty())
        {
            SFrame& f = stack.back();
            const Node* n = f.node;
            switch (n->kind)
            {
            case nk_star:
                if (f.stage == 0)
                {
                    f.mark = put({ik_split, static_cast<std::uint8_t>(n->flag ? 1 : 0), 0, 0, 0});
                    f.stage = 1;
                    if (n->child(0))
                        stack.push_back({n->child(0), 0, 0});
                }
                else
                {
                    const std::uint32_t split = f.mark;
                    put({ik_jump, 0, 0, 0, static_cast<std::int32_t>(split)});
                    at(split).target = static_cast<std::int32_t>(m_next);
                    stack.pop_back();
                }
                break;
            case nk_concat:
            {
                stack.pop_back();
                const Node* left = n->child(0);
                const Node* right = n->child(1);
                if (right)
                    stack.push_back({right, 0, 0});
                if (left)
                    stack.push_back({left, 0, 0});
                break;
            }
            case nk_alternative:
                if (f.stage == 0)
                {
                    f.mark = put({ik_split, 0, 0, 0, 0});
                    f.stage = 1;
                    if (n->child(0))
                        stack.push_back({n->child(0), 0, 0});
                }
                else if (f.stage == 1)
                {
                    const std::uint32_t split = f.mark;
                    f.mark = put({ik_jump, 0, 0, 0, 0});
                    at(split).target = static_cast<std::int32_t>(m_next);
                    f.stage = 2;
                    if (n->child(1))
                        stack.push_back({n->child(1), 0, 0});
                }
                else
                {
                    at(f.mark).target = static_cast<std::int32_t>(m_next);
                    stack.pop_back();
                }
                break;
            case nk_empty:
                stack.pop_back();
                break;
            case nk_char:
            {
                const std::uint32_t c = static_cast<std::uint32_t>(n->character);
                put({m_dynamic.contains(c) ? ik_dynamic : ik_character, 0, 0, c, 0});
                stack.pop_back();
                break;
            }
            case nk_set:
            {
                const auto found = m_codes.find(n->set.pointer());
                if (found == m_codes.end())
                    throw ZubError(1003, "set node without a set in NFA compilation");
                put({ik_set, 0, 0, static_cast<std::uint32_t>(found->second), 0});
                stack.pop_back();
                break;
            }
            case nk_category:
                put({ik_class, 0, 0, static_cast<std::uint32_t>(n->category), 0});
                stack.pop_back();
                break;
            case nk_marked:
            {
                if (n->code < 0 || n->code > 0x7FFE)
                    throw ZubError(1003, "capture group number out of range");
                const std::uint16_t slot = static_cast<std::uint16_t>(2 * n->code);
                if (f.stage == 0)
                {
                    put({ik_save, 0, slot, 0, 0});
                    m_program.slot_count = std::max<std::uint16_t>(m_program.slot_count, slot + 2);
                    f.stage = 1;
                    if (n->child(0))
                        stack.push_back({n->child(0), 0, 0});
                }
                else
                {
                    put({ik_save, 0, static_cast<std::uint16_t>(slot + 1), 0, 0});
                    stack.pop_back();
                }
                break;
            }
            default:
                throw ZubError(1003, "unexpected RegExpr node type in NFA compilation");
            }
        }
        put({ik_match, 0, 0, 0, 0});
        return m_next;
    }

private:
    std::uint32_t put(const Instruction& instruction)
    {
        if (m_next >= m_program.instructions.nb_elem())
            throw ZubError(1003, "NFA program larger than its bound");
        m_program.instructions[m_next] = instruction;
        return m_next++;
    }
    Instruction& at(std::uint32_t index) { return m_program.instructions[index]; }

    SProgram& m_program;
    const SProgram::TCharSetPtrToCode& m_codes;
    SCodeRange m_dynamic;
    std::uint32_t m_next = 0;
};

// Upper bound of the instructions a tree emits (without the final match).
std::uint64_t instruction_bound(const Node* root)
{
    // Post-order with an explicit stack; the bound of each node is kept by address.
    std::unordered_map<const Node*, std::uint64_t> bound;
    std::vector<std::pair<const Node*, bool>> stack;
    if (root)
        stack.push_back({root, false});
    while (!stack.empty())
    {
        const Node* n = stack.back().first;
        const bool done = stack.back().second;
        stack.pop_back();
        if (!done)
        {
            stack.push_back({n, true});
            for (int i = 0; i < 2; ++i)
            {
                if (n->child(i))
                    stack.push_back({n->child(i), false});
            }
            continue;
        }
        auto of = [&](int i) { return n->child(i) ? bound[n->child(i)] : 0; };
        std::uint64_t b = 0;
        switch (n->kind)
        {
        case nk_group:
            b = of(0);
            break;
        case nk_star:
        case nk_marked:
            b = of(0) + 2;
            break;
        case nk_concat:
        case nk_alternative:
            b = of(0) + of(1) + 2;
            break;
        case nk_empty:
            b = 0;
            break;
        case nk_char:
        case nk_set:
        case nk_category:
        case nk_accept:
            b = 1;
            break;
        default:
            throw ZubError(1003, "unexpected RegExpr node type in NFA compilation");
        }
        bound[n] = b;
    }
    return root ? bound[root] : 0;
}

// Every instruction reads only inside the program: targets name instructions, set
// numbers name sets whose bounds lie in the bound table, the program ends in reach.
bool is_runnable(const SProgram& p)
{
    const std::uint32_t n = p.instructions.nb_elem();
    const std::uint32_t sets = p.set_ends.nb_elem();
    std::uint32_t previous = 0;
    for (std::uint32_t k = 0; k < sets; ++k)
    {
        const std::uint32_t end = p.set_ends[k];
        if (end < previous || end > p.bounds.nb_elem() || (end - previous) % 2 != 0)
            return false;
        previous = end;
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const Instruction& in = p.instructions[i];
        switch (in.kind)
        {
        case ik_jump:
        case ik_split:
            if (in.target < 0 || static_cast<std::uint32_t>(in.target) >= n)
                return false;
            break;
        case ik_set:
            if (in.value >= sets)
                return false;
            break;
        case ik_save:
            if (in.slot >= p.slot_count)
                return false;
            break;
        case ik_character:
        case ik_class:
        case ik_dynamic:
        case ik_match:
        case ik_any:
            break;
        default:
            return false;
        }
        // A successor past the last instruction would be read by the run.
        if (i + 1 == n && in.kind != ik_match && in.kind != ik_jump)
            return false;
    }
    return true;
}

template <class T>
void exchange_array(FixedStorageS<T>& array, ZubBinarySerializer& context, unsigned item_bytes)
{
    std::uint32_t count = array.nb_elem();
    context.exchange(count);
    if (!context.is_writing())
    {
        array.allocate(0);
        if (context.has_failed())
            return;
        std::uint64_t remaining = 0;
        if (context.get_remaining(remaining) && count > remaining / item_bytes)
            throw ZubError(1090, "NFA program: count beyond the data");
        allocate_or_throw(array, count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (context.has_failed())
            {
                array.allocate(0);
                return;
            }
            context.exchange(array[i]);
        }
        if (context.has_failed())
            array.allocate(0);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        context.exchange(array[i]);
}
} // namespace

bool in_bounds(const std::uint32_t* begin, const std::uint32_t* end, std::uint32_t character)
{
    return (std::upper_bound(begin, end, character) - begin) % 2 == 1;
}

void SProgram::build(const Node* root, SProgram& program, SCodeRange dynamic_codes)
{
    // Set codes in pre-order, then each set's bounds once, in code order.
    TCharSetPtrToCode codes;
    codes.reserve(80);
    std::vector<const CharSet*> sets;
    std::uint64_t bound_total = 0;
    pre_order(root,
              [&](const Node* n)
              {
                  if (n->kind != nk_set || !n->set)
                      return;
                  if (codes.emplace(n->set.pointer(), static_cast<std::int32_t>(sets.size())).second)
                  {
                      sets.push_back(n->set.pointer());
                      bound_total += 2 * static_cast<std::uint64_t>(n->set->values.GetIntervalCount());
                  }
              });
    SProgram built;
    allocate_or_throw(built.set_ends, sets.size());
    allocate_or_throw(built.bounds, bound_total);
    std::uint32_t bound_count = 0;
    for (std::size_t k = 0; k < sets.size(); ++k)
    {
        for (auto it = sets[k]->values.Begin(); !it.IsEnd(); ++it)
        {
            if (it.First() >= k_character_limit)
                break;
            built.bounds[bound_count++] = it.First();
            built.bounds[bound_count++] =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{it.Last()} + 1, k_character_limit));
        }
        built.set_ends[k] = bound_count;
    }
    if (bound_count != bound_total)
        built.bounds.allocate(bound_count);

    allocate_or_throw(built.instructions, instruction_bound(root) + 1, true);
    Emitter emitter(built, codes, dynamic_codes);
    const std::uint32_t used = root ? emitter.emit(root) : 0;
    if (!root)
    {
        built.instructions[0] = {ik_match, 0, 0, 0, 0};
        built.instructions.allocate(1);
    }
    else
        built.instructions.allocate(used);
    program.instructions.move_from(built.instructions);
    program.slot_count = built.slot_count;
    program.set_ends.move_from(built.set_ends);
    program.bounds.move_from(built.bounds);
}

void SProgram::expand_placeholders(const SProgram& source, SLiteralPlaceholder* placeholders, int count,
                                   FixedStorageS<Instruction>& destination, std::uint16_t& slot_count)
{
    const std::uint32_t n = source.instructions.nb_elem();
    auto placeholder_of = [&](const Instruction& in) -> SLiteralPlaceholder*
    {
        if (in.kind != ik_character)
            return nullptr;
        for (int k = 0; k < count; ++k)
        {
            if (placeholders[k].code == in.value)
                return &placeholders[k];
        }
        return nullptr;
    };
    // New index of every source instruction (and of the end).
    std::vector<std::uint32_t> new_index(std::size_t{n} + 1);
    std::uint64_t next = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        new_index[i] = static_cast<std::uint32_t>(next);
        SLiteralPlaceholder* p = placeholder_of(source.instructions[i]);
        if (p && p->length < 0)
            p->length = static_cast<std::int32_t>(character_count(p->text));
        next += p ? static_cast<std::uint32_t>(p->length) : 1;
        if (next > 0x7FFFFFFF)
            throw ZubError(1024, "NFA program");
    }
    new_index[n] = static_cast<std::uint32_t>(next);
    FixedStorageS<Instruction> out;
    allocate_or_throw(out, next, true);
    std::uint32_t o = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const Instruction& in = source.instructions[i];
        if (SLiteralPlaceholder* p = placeholder_of(in))
        {
            const std::uint32_t end = static_cast<std::uint32_t>(p->text.get_byte_length());
            for (ZubDescStr::Iterator it(p->text); it.get_byte_position() < end; ++it)
                out[o++] = {ik_character, 0, 0, static_cast<std::uint32_t>(*it), 0};
            continue;
        }
        Instruction copy = in;
        if ((in.kind == ik_jump || in.kind == ik_split) && in.target >= 0 &&
            static_cast<std::uint32_t>(in.target) <= n)
            copy.target = static_cast<std::int32_t>(new_index[static_cast<std::uint32_t>(in.target)]);
        out[o++] = copy;
    }
    destination.move_from(out);
    slot_count = source.slot_count;
}

namespace
{
void clear(SProgram& program)
{
    program.instructions.allocate(0);
    program.set_ends.allocate(0);
    program.bounds.allocate(0);
    program.slot_count = 0;
}

void exchange_program(SProgram& program, ZubBinarySerializer& context)
{
    std::uint32_t count = program.instructions.nb_elem();
    context.exchange(count);
    if (!context.is_writing())
        clear(program);
    const bool previous = context.set_packed(true);
    if (context.is_writing())
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            Instruction& in = program.instructions[i];
            context.exchange(in.kind).exchange(in.flag).exchange(in.slot).exchange(in.value).exchange(in.target);
        }
    }
    else if (!context.has_failed())
    {
        std::uint64_t remaining = 0;
        // An instruction takes at least five bytes in the compact form.
        if (context.get_remaining(remaining) && count > remaining / 5)
        {
            context.set_packed(previous);
            throw ZubError(1090, "NFA program: count beyond the data");
        }
        allocate_or_throw(program.instructions, count);
        for (std::uint32_t i = 0; i < count && !context.has_failed(); ++i)
        {
            Instruction& in = program.instructions[i];
            context.exchange(in.kind).exchange(in.flag).exchange(in.slot).exchange(in.value).exchange(in.target);
        }
        if (context.has_failed())
            program.instructions.allocate(0);
    }
    context.set_packed(previous);
    context.exchange(program.slot_count);
    const unsigned item = context.is_packed() ? 1 : 4;
    exchange_array(program.set_ends, context, item);
    exchange_array(program.bounds, context, item);
    if (!context.is_writing() && !context.has_failed() && !is_runnable(program))
        throw ZubError(1090, "NFA program: an instruction reads outside the program");
}
} // namespace

void SProgram::serialize(SProgram& program, ZubBinarySerializer& context)
{
    if (context.is_writing())
    {
        exchange_program(program, context);
        return;
    }
    const bool packed = context.is_packed();
    try
    {
        exchange_program(program, context);
    }
    catch (const ZubError&)
    {
        // Nothing half read stays behind.
        clear(program);
        context.set_packed(packed);
        throw;
    }
}

SProgramView SProgram::view() const
{
    SProgramView v;
    v.instructions = instructions.data();
    v.instruction_count = instructions.nb_elem();
    v.slot_count = slot_count;
    v.set_ends = set_ends.data();
    v.set_end_count = set_ends.nb_elem();
    v.bounds = bounds.data();
    v.bound_count = bounds.nb_elem();
    return v;
}

bool SProgram::operator==(const SProgram& other) const
{
    const std::uint32_t n = instructions.nb_elem();
    if (n != other.instructions.nb_elem())
        return false;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const Instruction& a = instructions[i];
        const Instruction& b = other.instructions[i];
        const std::uint32_t head_a = a.kind | std::uint32_t{a.flag} << 8 | std::uint32_t{a.slot} << 16;
        const std::uint32_t head_b = b.kind | std::uint32_t{b.flag} << 8 | std::uint32_t{b.slot} << 16;
        if (head_a != head_b || a.value != b.value || a.target != b.target)
            return false;
    }
    auto same = [](const FixedStorageS<unsigned int>& x, const FixedStorageS<unsigned int>& y)
    {
        return x.nb_elem() == y.nb_elem() &&
               (x.nb_elem() == 0 || std::memcmp(x.data(), y.data(), x.nb_elem() * sizeof(unsigned int)) == 0);
    };
    return slot_count == other.slot_count && same(set_ends, other.set_ends) && same(bounds, other.bounds);
}

// ---- Runner ----------------------------------------------------------------------------

void Parser::setup(const SProgramView& view, DynamicCharSetTest* test)
{
    m_view = view;
    m_instructions = view.instructions;
    m_count = view.instruction_count;
    m_test = test;
}

void Parser::start(SThreadLists& lists, std::uint64_t position)
{
    for (SThreadList* list : {&lists.current, &lists.next})
    {
        list->count = 0;
        if (list->threads.size() < m_count)
            list->threads.resize(m_count);
    }
    allocate_or_throw(lists.markers, m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        lists.markers[i] = ~0ull;
    lists.position = position;
    lists.match_end = ~0ull;
    if (m_count == 0)
        return;
    Thread first;
    if (!first.captures.allocate(m_view.slot_count))
        throw ZubError(1024, "NFA captures");
    unsigned long long* slots = first.captures.writable_data();
    for (std::uint32_t i = 0; i < m_view.slot_count; ++i)
        slots[i] = 0;
    add_thread(lists.current, std::move(first), position, lists);
}

void Parser::add_thread(SThreadList& list, Thread&& thread, std::uint64_t position, SThreadLists& lists)
{
    // Depth first in priority order: the later alternative of a split waits on the stack.
    std::vector<Thread>& stack = lists.pending;
    Thread t = std::move(thread);
    while (true)
    {
        bool follow = t.instruction < m_count;
        while (follow)
        {
            unsigned long long& marker = lists.markers[t.instruction];
            if (marker == position)
                break;
            marker = position;
            const Instruction& in = m_instructions[t.instruction];
            switch (in.kind)
            {
            case ik_split:
            {
                const std::uint32_t target = static_cast<std::uint32_t>(in.target);
                stack.push_back({t.captures, in.flag ? t.instruction + 1 : target});
                t.instruction = in.flag ? target : t.instruction + 1;
                break;
            }
            case ik_jump:
                t.instruction = static_cast<std::uint32_t>(in.target);
                break;
            case ik_save:
            {
                unsigned long long* slots = t.captures.writable_data();
                if (!slots)
                    throw ZubError(1024, "NFA captures");
                if (in.slot < t.captures.nb_elem())
                    slots[in.slot] = position;
                ++t.instruction;
                break;
            }
            default:
                list.threads[list.count++] = std::move(t);
                follow = false;
                continue;
            }
            follow = t.instruction < m_count;
        }
        if (stack.empty())
            return;
        t = std::move(stack.back());
        stack.pop_back();
    }
}

bool Parser::accepts(const Instruction& in, std::int32_t c)
{
    if (c < 0)
        return false;
    const std::uint32_t character = static_cast<std::uint32_t>(c);
    switch (in.kind)
    {
    case ik_character:
        return character == in.value;
    case ik_set:
    {
        if (in.value >= m_view.set_end_count)
            return false;
        const std::uint32_t from = in.value == 0 ? 0 : m_view.set_ends[in.value - 1];
        const std::uint32_t to = m_view.set_ends[in.value];
        // A program read only in part may have set ends without their bounds.
        if (from > to || to > m_view.bound_count)
            return false;
        return in_bounds(m_view.bounds + from, m_view.bounds + to, character);
    }
    case ik_class:
    {
        const CharSet* set = category_charset(static_cast<int>(in.value));
        return set && set->values.Contain(character);
    }
    case ik_dynamic:
        if (!m_test)
            throw ZubError(1003, "program uses dynamic charset but no test function is provided");
        return m_test->test(in.value, character);
    case ik_any:
        return true;
    default:
        return false;
    }
}

bool Parser::step(std::uint64_t position, std::int32_t character, CaptureArray& match, SThreadLists& lists)
{
    if (lists.current.count == 0)
        return true;
    const std::uint64_t reached = lists.position;
    lists.position = position;
    SThreadList& current = lists.current;
    for (std::uint32_t i = 0; i < current.count; ++i)
    {
        Thread& t = current.threads[i];
        const Instruction& in = m_instructions[t.instruction];
        if (in.kind == ik_match)
        {
            // Lower-priority threads are dropped.
            match = t.captures;
            lists.match_end = reached;
            break;
        }
        if (accepts(in, character))
            add_thread(lists.next, Thread{t.captures, t.instruction + 1}, position, lists);
    }
    for (std::uint32_t i = 0; i < current.count; ++i)
        current.threads[i].captures = CaptureArray();
    current.count = 0;
    std::swap(lists.current, lists.next);
    return lists.current.count == 0;
}

// ---- Dynamic sets ----------------------------------------------------------------------

void TrivialDynamicCharSetTest::setup(const ZubDescStr* texts, std::uint32_t count, std::uint32_t first_code,
                                      std::uint32_t first_negated_code)
{
    m_texts = texts;
    m_count = count;
    m_first = first_code;
    m_first_negated = first_negated_code;
}

bool TrivialDynamicCharSetTest::test(std::uint32_t code, std::uint32_t character)
{
    const bool negated = code >= m_first_negated;
    const std::uint32_t base = negated ? m_first_negated : m_first;
    if (code >= base && code - base < m_count)
    {
        const ZubDescStr& text = m_texts[code - base];
        const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
        bool found = false;
        for (ZubDescStr::Iterator it(text); !found && it.get_byte_position() < end; ++it)
            found = static_cast<std::uint32_t>(*it) == character;
        return found != negated;
    }
    char message[64];
    std::snprintf(message, sizeof message, "dynamic character set with code 0x%X does not exist", code);
    throw ZubError(1003, message);
}
} // namespace Zub::Compiler::RegExpr::NFA
