// Compiled scripts: emission, the label fix-up, the ".nqit" bytes, a round trip, the
// verifier's rejections of hostile files, and python3 decoding a saved file.
#include "Zub/zublib/script/ZubInterpretText.h"

#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/text/ZubInternTable.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Text = ZubInterpretText;
using Bytes = std::vector<std::uint8_t>;
// All bits set, the same word that reads as -1 in an operand or an index; it marks an absent
// declaration, label or function.
constexpr std::uint32_t none = Text::none;

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string str(const ZubDescStr& text)
{
    // An empty text returns early, so its data pointer is never used.
    return text.is_empty() ? std::string()
                           : std::string(reinterpret_cast<const char*>(text.get_data()),
                                         text.get_byte_length());
}

// The status is checked in here against `expected`, and the bytes written so far are returned even
// after a failure. A caller expecting an error can therefore check that nothing was written.
Bytes save(const Text& script, int expected = 0, EEncoding encoding = ZubEnc::utf8)
{
    ZubByteStream stream;
    ZubByteStreamIter out = stream.begin_write();
    EXPECT_EQ(script.save(out, encoding), expected);
    Bytes bytes(out.get_position());
    // The vector has no storage to read into when nothing was written.
    if (!bytes.empty())
    {
        ZubByteStreamConstIter in = stream.begin_read();
        in.read(bytes.data(), bytes.size());
    }
    return bytes;
}

// Unlike `save`, this returns the status unchecked, because most callers expect a refusal and
// compare it themselves.
int load(Text& script, const Bytes& bytes)
{
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubByteStreamConstIter in = stream.begin_read();
    return script.load(in);
}

// function f(a, b) { var c; function g(d) { return "lit"; } x = x; }  (shape only)
void build_nested(Text& t)
{
    // Positions count 32-bit words, operands included: Line takes 0 and 1, Jump 2 and 3, g's code
    // 4 to 7, the rest of f 8 to 21. The script ends at 22, which is where `skip` resolves.
    t.append_instruction(Text::op_line, 1);
    t.append_operand(2);
    const std::uint32_t skip = t.new_label();
    t.append_instruction(Text::op_jump, 1);
    t.append_operand(skip);
    // Declaring a function opens it: declarations and code that follow belong to it until
    // end_function. The order of these calls thus decides which chain a name joins, and "top" must
    // wait until f is closed.
    const std::uint32_t f_decl =
        t.add_declaration(Text::decl_function, t.add_string(u8("f"), true));
    // A declaration's index and its function's index are different numbers; MakeFunction below
    // needs the latter.
    const std::uint32_t f = t.get_declaration(f_decl).function;
    t.add_declaration(Text::decl_parameter, t.add_string(u8("a"), true));
    t.add_declaration(Text::decl_parameter, t.add_string(u8("b"), true));
    t.add_declaration(Text::decl_variable, t.add_string(u8("c"), true));
    t.add_declaration(Text::decl_function, t.add_string(u8("g"), true));
    t.add_declaration(Text::decl_parameter, t.add_string(u8("d"), true));
    t.append_instruction(Text::op_push_string, 1);
    // `false` keeps a literal out of the intern table, while names pass `true`. The round trip
    // checks that this difference survives.
    t.append_string_operand(u8("lit"), false);
    t.append_instruction(Text::op_return, 1);
    t.append_operand(1);
    t.end_function(); // g
    t.append_instruction(Text::op_push_name, 1);
    t.append_string_operand(u8("x"), true);
    t.append_instruction(Text::op_push_name, 1);
    t.append_string_operand(u8("x"), true);
    t.append_instruction(Text::op_operator, 1);
    t.append_operand(30);
    // A double fills two words, hence two operands for one number.
    t.append_instruction(Text::op_push_number, 2);
    t.append_double_operand(0.5);
    t.append_instruction(Text::op_make_function, 2);
    t.append_operand(f);
    t.append_string_operand(u8(""), true);
    t.append_instruction(Text::op_return, 1);
    t.append_operand(0);
    t.end_function(); // f
    t.bind_label(skip);
    t.add_declaration(Text::decl_variable, t.add_string(u8("top"), true));
    // Until this call the jump operands hold label numbers rather than positions.
    t.resolve_labels();
}

TEST(ZubInterpretTextTest, EmptyScriptIsTwentyFiveBytes)
{
    Text t;
    t.resolve_labels();
    EXPECT_EQ(t.get_code_count(), 0u);
    const Text::SFunctionDesc& top = t.get_top_level();
    EXPECT_EQ(top.start, 0u);
    EXPECT_EQ(top.end, 0u);
    EXPECT_EQ(top.parameter_count, 0u);
    EXPECT_EQ(top.first_declaration, none);
    EXPECT_EQ(top.last_declaration, none);
    // Tag and big-endian version take 8 bytes. Six varints follow: four zero counts, the encoding
    // 65001 as E9 FB 03, and a zero byte total. The top level's description is three zeros, -1 in
    // five bytes and a final zero: 8 + 4 + 3 + 1 + 3 + 5 + 1 = 25.
    const Bytes expected = {0x4E, 0x51, 0x49, 0x54, 0, 0, 0,    1,    0,    0,    0,    0, 0xE9,
                            0xFB, 0x03, 0,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0};
    EXPECT_EQ(save(t), expected);
    Text back;
    EXPECT_EQ(load(back, expected), 0);
}

TEST(ZubInterpretTextTest, JumpWordIsFourVarintBytes)
{
    Text t;
    const std::uint32_t label = t.new_bound_label();
    t.append_instruction(Text::op_jump, 1);
    t.append_operand(label);
    t.resolve_labels();
    // The low byte is the opcode, 0x1B, and the high byte the number of operands, 1.
    EXPECT_EQ(t.get_code(0), 0x0100001Bu);
    const Bytes bytes = save(t);
    // Seven bits to a byte, lowest first: 0x1B with the continuation bit is 9B, the next two
    // groups are zero and give 80 80, and 0x01000000 shifted right by 21 leaves 08.
    const Bytes word = {0x9B, 0x80, 0x80, 0x08};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), word.begin(), word.end()), bytes.end());
}

TEST(ZubInterpretTextTest, RoundTripKeepsEverythingAndInternsNames)
{
    Text t;
    build_nested(t);
    ASSERT_FALSE(t.has_error());
    ASSERT_EQ(t.get_function_count(), 2u);
    // f holds a, b, c, g in that order; g holds d; the top level holds f and top.
    const Text::SFunctionDesc& f = t.get_function(0);
    EXPECT_EQ(f.parameter_count, 2u);
    EXPECT_EQ(str(t.get_string(t.get_declaration(f.first_declaration).name)), "a");
    EXPECT_EQ(str(t.get_string(t.get_declaration(f.last_declaration).name)), "g");
    // Declaration 3 is c and its `next` is 4, g. After g comes d as number 5, which belongs to g's
    // own chain, so neighbours in the table need not be neighbours in a chain.
    EXPECT_EQ(t.get_declaration(t.get_declaration(3).next).kind, Text::decl_function);
    EXPECT_EQ(t.get_function(1).parameter_count, 1u);
    EXPECT_EQ(str(t.get_string(t.get_declaration(t.get_top_level().last_declaration).name)), "top");
    // Two PushName of "x": two entries, one buffer.
    std::vector<std::uint32_t> x_entries;
    for (std::uint32_t i = 0; i < t.get_string_count(); ++i)
        if (str(t.get_string(i)) == "x")
            x_entries.push_back(i);
    ASSERT_EQ(x_entries.size(), 2u);
    // Comparing addresses, not characters, is what proves that the name was interned.
    EXPECT_EQ(t.get_string(x_entries[0]).get_data(), t.get_string(x_entries[1]).get_data());

    const Bytes bytes = save(t);
    // Held as scripts are, since get_function_range takes references.
    const ZubSmartPtr<Text, 0> owner(new Text);
    Text& back = *owner;
    ASSERT_EQ(load(back, bytes), 0);
    ASSERT_EQ(back.get_code_count(), t.get_code_count());
    for (std::uint32_t i = 0; i < t.get_code_count(); ++i)
        EXPECT_EQ(back.get_code(i), t.get_code(i)) << i;
    ASSERT_EQ(back.get_function_count(), t.get_function_count());
    auto same_desc = [](const Text::SFunctionDesc& a, const Text::SFunctionDesc& b)
    {
        return a.start == b.start && a.end == b.end && a.parameter_count == b.parameter_count &&
               a.first_declaration == b.first_declaration &&
               a.last_declaration == b.last_declaration;
    };
    EXPECT_TRUE(same_desc(back.get_top_level(), t.get_top_level()));
    for (std::uint32_t i = 0; i < t.get_function_count(); ++i)
        EXPECT_TRUE(same_desc(back.get_function(i), t.get_function(i))) << i;
    ASSERT_EQ(back.get_declaration_count(), t.get_declaration_count());
    for (std::uint32_t i = 0; i < t.get_declaration_count(); ++i)
    {
        const Text::SDeclaration& a = back.get_declaration(i);
        const Text::SDeclaration& b = t.get_declaration(i);
        EXPECT_TRUE(a.kind == b.kind && a.name == b.name && a.function == b.function &&
                    a.next == b.next)
            << i;
    }
    ASSERT_EQ(back.get_string_count(), t.get_string_count());
    ZubInternTable& names = zub_script_intern_table();
    for (std::uint32_t i = 0; i < t.get_string_count(); ++i)
    {
        EXPECT_EQ(str(back.get_string(i)), str(t.get_string(i))) << i;
        const bool literal = str(t.get_string(i)) == "lit";
        // Interning the literal's text here creates a table entry to compare with, so the check
        // below shows that the loaded literal has a buffer of its own although an equal name
        // exists.
        const ZubDescStr* interned = names.intern(u8(str(t.get_string(i))));
        if (literal)
        {
            EXPECT_NE(back.get_string(i).get_data(), interned->get_data());
        }
        else if (!interned->is_empty())
        {
            EXPECT_EQ(back.get_string(i).get_data(), interned->get_data()) << i;
        }
    }
    // Saved again, the loaded script gives the same bytes.
    EXPECT_EQ(save(back), bytes);

    std::uint32_t start = 0, end = 0;
    // Function 1 is g. The call returns a counted reference to the script itself, not a copy,
    // together with the word range of the body.
    ZubSmartPtr<Text, 0> held = back.get_function_range(1, start, end);
    EXPECT_EQ(held.pointer(), &back);
    EXPECT_EQ(start, back.get_function(1).start);
    EXPECT_EQ(end, back.get_function(1).end);
    held.empty();
    // `none` asks for the top level, whose range ends with the code.
    EXPECT_TRUE(back.get_function_range(none, start, end));
    EXPECT_EQ(end, back.get_code_count());
    // The script has functions 0 and 1, so 2 is the first index out of range and yields a null
    // pointer.
    EXPECT_FALSE(back.get_function_range(2, start, end));
}

TEST(ZubInterpretTextTest, SharedScriptIsReleasedByItsLastHolder)
{
    // Two holders share one script. If emptying the first destroyed it, the call through `b` would
    // read released memory.
    ZubSmartPtr<Text, 0> a(new Text);
    ZubSmartPtr<Text, 0> b = a;
    a.empty();
    EXPECT_FALSE(b->has_error());
}

TEST(ZubInterpretTextTest, FixUp)
{
    // A label bound after `Line` lands on the `Line`.
    {
        Text t;
        t.append_instruction(Text::op_push_boolean, 1);
        t.append_operand(1);
        t.append_instruction(Text::op_line, 1);
        t.append_operand(2);
        // The label is bound at word 4, right behind the Line at words 2 and 3. The fix-up moves
        // it back to 2, so a jump there passes the Line again and the line number is kept up to
        // date.
        const std::uint32_t label = t.new_bound_label();
        t.append_instruction(Text::op_jump, 1);
        t.append_operand(label);
        t.resolve_labels();
        EXPECT_FALSE(t.has_error());
        EXPECT_EQ(t.get_code(5), 2u);
        // Labels exist only while code is being emitted; resolving uses them up.
        EXPECT_EQ(t.get_label_count(), 0u);
        EXPECT_EQ(t.get_top_level().end, 6u);
    }
    // Try: unbound catch stays -1; opcode 28 resolves like Jump.
    {
        Text t;
        const std::uint32_t catch_label = t.new_label();
        const std::uint32_t finally_label = t.new_label();
        const std::uint32_t start = t.new_bound_label();
        t.append_instruction(Text::op_try, 4);
        // The operands are catch, finally, start and end, in that order. The catch label is
        // deliberately never bound.
        for (std::uint32_t label : {catch_label, finally_label, start, start})
            t.append_operand(label);
        t.bind_label(finally_label);
        t.append_instruction(Text::op_jump_other, 1);
        t.append_operand(start);
        t.resolve_labels();
        EXPECT_FALSE(t.has_error());
        EXPECT_EQ(t.get_code(1), none);
        // Try fills words 0 to 4, so the finally label bound behind it is 5, and the second jump
        // has its operand at word 6.
        EXPECT_EQ(t.get_code(2), 5u);
        EXPECT_EQ(t.get_code(3), 0u);
        EXPECT_EQ(t.get_code(6), 0u);
    }
    // Faults: a required label unbound, a label number out of range, a bad bind.
    const std::vector<std::function<void(Text&)>> faults = {
        [](Text& t)
        {
            // A jump has no way to do without its target, so an unbound label is an error here,
            // unlike the catch operand of Try.
            const std::uint32_t label = t.new_label();
            t.append_instruction(Text::op_jump_if_false, 1);
            t.append_operand(label);
        },
        [](Text& t)
        {
            // One label exists, number 0, so operand 1 is the first number out of range.
            t.new_bound_label();
            t.append_instruction(Text::op_jump_other, 1);
            t.append_operand(1);
        },
        [](Text& t)
        {
            const std::uint32_t label = t.new_bound_label();
            t.append_instruction(Text::op_try, 4);
            // Only the fourth operand, the end of the statement, is unbound; it is required,
            // unlike the catch label.
            for (std::uint32_t operand : {label, label, label, t.new_label()})
                t.append_operand(operand);
        },
        [](Text& t) { t.bind_label(0); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i)
    {
        Text t;
        faults[i](t);
        t.resolve_labels();
        EXPECT_TRUE(t.has_error()) << i;
        // A script with an error is refused with 1003 before the first byte is written.
        EXPECT_TRUE(save(t, 1003).empty()) << i;
    }
}

// ---- Hostile files ---------------------------------------------------------------------

void leb(Bytes& out, std::uint64_t value)
{
    // The body runs before the test, so 0 still gives one byte. The high bit says that more bytes
    // follow: 65001 becomes E9 FB 03. Values are 64 bits wide so that a case can write a number no
    // 32-bit field can hold.
    do
    {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(byte | (value ? 0x80 : 0));
    } while (value);
}

// A file described field by field, so that each case changes one thing.
struct FileModel
{
    std::uint32_t version = 1;
    // Four fields each: kind, index of the name, index of the function or -1, index of the next
    // declaration or -1.
    std::vector<std::array<std::uint64_t, 4>> declarations;
    // Five fields each: start, length, parameter count, first declaration or -1, and the distance
    // from the first to the last declaration. The file keeps lengths and distances where the
    // loaded script keeps ends and last indexes.
    std::vector<std::array<std::uint64_t, 5>> descriptions; // [0] is the top level
    std::vector<std::uint64_t> code;
    std::vector<std::string> strings;
    std::uint64_t encoding = 65001;

    Bytes bytes() const
    {
        // Only the lowest byte of the big-endian version is filled, which is enough for the
        // versions tried here.
        Bytes out = {'N', 'Q', 'I', 'T', 0, 0, 0, std::uint8_t(version)};
        std::uint64_t total = 0;
        for (const std::string& s : strings)
            total += s.size();
        // The top level's description is not counted as a function, hence the minus one; at least
        // that one description must be present or the count would wrap.
        for (std::uint64_t v :
             {std::uint64_t(declarations.size()), std::uint64_t(descriptions.size() - 1),
              std::uint64_t(code.size()), std::uint64_t(strings.size()), encoding, total})
            leb(out, v);
        for (const auto& d : declarations)
            for (std::uint64_t v : d)
                leb(out, v);
        for (const auto& d : descriptions)
            for (std::uint64_t v : d)
                leb(out, v);
        for (std::uint64_t v : code)
            leb(out, v);
        for (const std::string& s : strings)
        {
            leb(out, s.size());
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
};

// Held in 64 bits without sign extension, so it is written as a valid 32-bit -1 in five bytes.
constexpr std::uint64_t NONE = 0xFFFFFFFF;

// Top level [0, 13) declares f (function 0, body [4, 13)) with parameter "a":
//   0 Line 1 / 2 Jump 13 / 4 PushName "a" / 6 Try -1 -1 4 11 / 11 Return 0 / 13 end.
FileModel valid_model()
{
    FileModel m;
    m.declarations = {{2, 0, 0, NONE}, {0, 1, NONE, NONE}};
    // The body of f starts at 4 with length 9 and so ends at 13, together with the code. Its chain
    // is declaration 1 alone, distance 0.
    m.descriptions = {{0, 13, 0, 0, 0}, {4, 9, 1, 1, 0}};
    m.code = {0x0100001F, 1,    0x0100001B, 13, 0x0100000C, 1, 0x04000011,
              NONE,       NONE, 4,          11, 0x01000001, 0};
    m.strings = {"f", "a"};
    return m;
}

TEST(ZubInterpretTextTest, LoadRejectsHostileFiles)
{
    {
        Text t;
        ASSERT_EQ(load(t, valid_model().bytes()), 0);
        EXPECT_EQ(str(t.get_string(1)), "a");
    }
    struct Case
    {
        const char* what;
        std::function<void(FileModel&)> change;
    };
    // Each change should break one rule only. A case that alters the layout also adjusts the
    // lengths and targets around it; otherwise the file would be refused for another reason and
    // the case would prove nothing.
    const std::vector<Case> cases = {
        {"version 0", [](FileModel& m) { m.version = 0; }},
        {"version 2", [](FileModel& m) { m.version = 2; }},
        {"declaration kind 3", [](FileModel& m) { m.declarations[1][0] = 3; }},
        {"name index = S", [](FileModel& m) { m.declarations[1][1] = 2; }},
        {"kind-2 function = F", [](FileModel& m) { m.declarations[0][2] = 1; }},
        {"next = D", [](FileModel& m) { m.declarations[1][3] = 2; }},
        {"description beyond C", [](FileModel& m) { m.descriptions[1][1] = 10; }},
        {"first + count = D", [](FileModel& m) { m.descriptions[1][4] = 1; }},
        {"first -1 with a count",
         [](FileModel& m) {
             // Without a first declaration there is nothing to count from, so the distance has to
             // be 0.
             m.descriptions[1] = {4, 9, 0, NONE, 1};
         }},
        {"chain loops",
         [](FileModel& m)
         {
             // Declaration 2 names itself as its successor. A walk that follows `next` until -1
             // would never finish.
             m.declarations.push_back({1, 1, NONE, 2});
             m.descriptions[1] = {4, 9, 1, 1, 1};
             m.declarations[1][3] = 2;
         }},
        {"chain misses its last", [](FileModel& m) { m.declarations[0][3] = 1; }},
        {"declaration in two chains",
         [](FileModel& m)
         {
             // The top level's chain now runs 0, 1 while f still claims declaration 1.
             m.descriptions[0] = {0, 13, 0, 0, 1};
             m.declarations[0][3] = 1;
         }},
        {"opcode 0", [](FileModel& m) { m.code[11] = 0x01000000; }},
        {"opcode 32", [](FileModel& m) { m.code[11] = 0x01000020; }},
        {"wrong arity",
         [](FileModel& m)
         {
             // Without its operand the Return takes one word, so word 12 is read as an instruction
             // too and is given a header with no operands.
             m.code[11] = 0x00000001;
             m.code[12] = 0x00000002;
         }},
        {"operands past the code", [](FileModel& m) { m.code[11] = 0x02000001; }},
        {"jump into an operand", [](FileModel& m) { m.code[3] = 12; }},
        {"jump past the code", [](FileModel& m) { m.code[3] = 14; }},
        {"try target outside its function", [](FileModel& m) { m.code[9] = 2; }},
        {"catch -1 in Jump", [](FileModel& m) { m.code[3] = NONE; }},
        {"try start -1", [](FileModel& m) { m.code[9] = NONE; }},
        {"MakeFunction index = F",
         [](FileModel& m)
         {
             // MakeFunction takes two operands, which lengthens the code to 14 words. Both
             // descriptions and the jump move along, leaving index 1, with only function 0
             // present, as the fault.
             m.code[11] = 0x0200000F;
             m.code[12] = 1;
             m.code.push_back(0);
             m.descriptions[0][1] = 14;
             m.descriptions[1][1] = 10;
             m.code[3] = 14;
         }},
        {"string operand = S", [](FileModel& m) { m.code[5] = 2; }},
        {"operator code 18",
         [](FileModel& m)
         {
             m.code[11] = 0x01000003;
             m.code[12] = 18;
         }},
        {"operator code 84",
         [](FileModel& m)
         {
             m.code[11] = 0x01000003;
             m.code[12] = 84;
         }},
        {"call operator with one operand",
         [](FileModel& m)
         {
             m.code[11] = 0x01000003;
             m.code[12] = 28;
         }},
        {"varint above 32 bits", [](FileModel& m) { m.code[1] = 0x100000000ull; }},
        {"function crossing another",
         [](FileModel& m) {
             // The new function covers [2, 6) and f covers [4, 13): they overlap, but neither
             // contains the other.
             m.descriptions.push_back({2, 4, 0, NONE, 0});
         }},
        {"encoding that is a table address", [](FileModel& m) { m.encoding = 0x20000; }},
    };
    for (const Case& c : cases)
    {
        FileModel m = valid_model();
        c.change(m);
        Text t;
        EXPECT_EQ(load(t, m.bytes()), 1090) << c.what;
    }
    // Accepted edge: a Try whose catch and finally are -1, a jump to the end of its range.
    {
        FileModel m = valid_model();
        // The Try's end operand becomes 13, the exclusive end of both the function and the code,
        // which is a valid position to continue at.
        m.code[10] = 13;
        Text t;
        EXPECT_EQ(load(t, m.bytes()), 0);
    }
    // Cut at every byte; a wrong tag.
    const Bytes whole = valid_model().bytes();
    // The last byte of the file belongs to a string, so even the prefix that lacks one byte is
    // incomplete.
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        Text t;
        EXPECT_EQ(load(t, Bytes(whole.begin(), whole.begin() + long(size))), 1090) << size;
    }
    Bytes tag = whole;
    tag[3] = 'X';
    Text t;
    EXPECT_EQ(load(t, tag), 1090);
}

TEST(ZubInterpretTextTest, HugeCountsAllocateNothing)
{
    Bytes bytes = {'N', 'Q', 'I', 'T', 0, 0, 0, 1, 0, 0};
    // The header claims over four billion code words while the whole file has 30 bytes. As a word
    // takes at least one byte, the claim can be refused before memory is reserved for it.
    leb(bytes, 0xFFFFFFFF); // code count
    leb(bytes, 0);
    leb(bytes, 65001);
    leb(bytes, 0);
    bytes.resize(30, 0);
    Text t;
    EXPECT_EQ(load(t, bytes), 1090);
    EXPECT_EQ(t.get_code_count(), 0u);
    // A string length the bytes cannot hold.
    FileModel m = valid_model();
    Bytes cut = m.bytes();
    // The file ends with the length 1 and the byte of "a"; the length now claims 127 bytes with
    // one left.
    cut[cut.size() - 2] = 0x7F;
    Text u;
    EXPECT_EQ(load(u, cut), 1090);
}

TEST(ZubInterpretTextTest, StringThatCannotBeConverted)
{
    // US-ASCII holds no byte above 7F: the strict conversion's code comes back.
    FileModel m = valid_model();
    m.encoding = ZubEnc::us_ascii;
    // Still one byte long, so lengths and total agree and the structure passes. Only the
    // conversion fails, which is why the status is 1098 and not 1090.
    m.strings[1] = "\xC3";
    Text t;
    EXPECT_EQ(load(t, m.bytes()), 1098);
}

TEST(ZubInterpretTextTest, RoundTripThroughUtf16)
{
    Text t;
    t.append_instruction(Text::op_push_string, 1);
    t.append_string_operand(u8("h\xC3\xA9 \xE4\xB8\x80"), false);
    t.resolve_labels();
    // The file holds UTF-16, yet the loaded text is UTF-8 again: the encoding in the header
    // describes the file, not the strings in memory.
    const Bytes bytes = save(t, 0, ZubEnc::utf16_le);
    Text back;
    ASSERT_EQ(load(back, bytes), 0);
    EXPECT_EQ(str(back.get_string(0)), "h\xC3\xA9 \xE4\xB8\x80");
    EXPECT_EQ(back.get_string(0).get_encoding(), ZubEnc::utf8);
}

TEST(ZubInterpretTextTest, Python3DecodesASavedFile)
{
    if (!script_test::have("python3"))
        GTEST_SKIP() << "python3 missing";
    Text t;
    build_nested(t);
    const Bytes bytes = save(t);
    const std::string path = ::testing::TempDir() + "nested.nqit";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    // A decoder written apart from the C++ code checks the format itself; a round trip alone would
    // not notice a mistake that `save` and `load` share. It prints five lines, compared one by one
    // below.
    const std::string program = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 8
def leb():
    global pos
    value = shift = 0
    while True:
        b = data[pos]; pos += 1
        value |= (b & 0x7F) << shift; shift += 7
        if b < 0x80: return value
tag, version = struct.unpack('>4sI', data[:8])
D, F, C, S, E, T = [leb() for _ in range(6)]
decls = [[leb() for _ in range(4)] for _ in range(D)]
descs = [[leb() for _ in range(5)] for _ in range(F + 1)]
code = [leb() for _ in range(C)]
strings = []
for _ in range(S):
    n = leb(); strings.append(data[pos:pos + n].decode()); pos += n
print(tag.decode(), version, D, F, C, S, E, T, pos == len(data))
print(' '.join(strings))
print(' '.join('%d,%d' % (d[0], d[1]) for d in decls))
print(' '.join('%d:%d' % (d[0], d[1]) for d in descs))
print(' '.join('%x' % w for w in code))
)";
    const std::vector<std::string> lines = script_test::lines_of(
        vindle_test::run_command("python3 -c " + vindle_test::shell_quoted(program) + " " +
                                 vindle_test::shell_quoted(path)));
    // Removed before the first assertion that can leave the test, so a failure leaves no file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 5u);
    std::uint64_t total = 0;
    std::string strings;
    for (std::uint32_t i = 0; i < t.get_string_count(); ++i)
    {
        // The texts are plain ASCII here, so their lengths add up to the byte total in the header.
        total += t.get_string(i).is_empty() ? 0 : t.get_string(i).get_length();
        strings += (i ? " " : "") + str(t.get_string(i));
    }
    // The final True is Python's check that decoding ended exactly at the end of the file.
    EXPECT_EQ(lines[0], "NQIT 1 " + std::to_string(t.get_declaration_count()) + " 2 " +
                            std::to_string(t.get_code_count()) + " " +
                            std::to_string(t.get_string_count()) + " 65001 " +
                            std::to_string(total) + " True");
    EXPECT_EQ(lines[1], strings);
    std::string decls, descs, code;
    for (std::uint32_t i = 0; i < t.get_declaration_count(); ++i)
        decls += (i ? " " : "") + std::to_string(t.get_declaration(i).kind) + "," +
                 std::to_string(t.get_declaration(i).name);
    EXPECT_EQ(lines[2], decls);
    for (std::uint32_t i = 0; i <= t.get_function_count(); ++i)
    {
        // The file lists the top level first, so entry i describes function i - 1.
        const Text::SFunctionDesc& d = i == 0 ? t.get_top_level() : t.get_function(i - 1);
        // Stored as start and length, hence the subtraction.
        descs += (i ? " " : "") + std::to_string(d.start) + ":" + std::to_string(d.end - d.start);
    }
    EXPECT_EQ(lines[3], descs);
    char word[16];
    for (std::uint32_t i = 0; i < t.get_code_count(); ++i)
    {
        std::snprintf(word, sizeof word, "%x", t.get_code(i));
        code += (i ? " " : "") + std::string(word);
    }
    EXPECT_EQ(lines[4], code);
}
} // namespace
