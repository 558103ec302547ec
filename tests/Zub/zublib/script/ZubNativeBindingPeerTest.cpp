// Random nested descriptions from a python3 generator, which also computes the leaf order by
// its own walk of the tree (a model of the walk, not of the code): the enumeration, forward
// and backward stepping, exact look-ups of unlisted finder entries, and distinct fields for
// every leaf are replayed here.
#include "Zub/zublib/script/ZubNativeBinding.h"

#include "Zub/zublib/script/ZubStructuredObject.h"
#include "tests/Zub/zublib/script/NativeBindingTestSupport.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ZubInterpreter;
using script_test::have;
using script_test::lines_of;
using script_test::TestStructure;
using script_test::walk;
using script_test::u8;
using vindle_test::run;
using vindle_test::shell_quoted;

namespace
{
// Trees of types: each type has sorted static members (leaves, or children embedded or
// reached through a pointer, some opaque) and maybe a finder whose entries are listed or
// unlisted leaves. Paths of the model's depth-first walk follow each case.
const char* const generator = R"(
import random, sys
random.seed(int(sys.argv[1]))
letters = 'abcdefgh'
def names(n, taken):
    out = set()
    while len(out) < n:
        s = ''.join(random.choice(letters) for _ in range(random.randint(1, 3)))
        if s not in taken:
            out.add(s)
    return sorted(out)
for case in range(int(sys.argv[2])):
    types = []
    def make(depth):
        tid = len(types)
        t = {'id': tid, 'static': [], 'finder': None, 'static_first': random.random() < 0.5}
        types.append(t)
        n = random.randint(0, 4) if depth < 3 else random.randint(0, 2)
        for name in names(n, set()):
            child = make(depth + 1) if depth < 3 and random.random() < 0.4 else -1
            t['static'].append((name, child, int(random.random() < 0.2), int(random.random() < 0.3)))
        if random.random() < 0.4:
            taken = set(m[0] for m in t['static'])
            t['finder'] = [(name, int(random.random() < 0.75)) for name in names(random.randint(0, 3), taken)]
        return tid
    root = make(0)
    def member_list(t):
        st = [(m[0], m[1], m[2]) for m in t['static']]
        fd = [(f[0], -1, 0) for f in (t['finder'] or []) if f[1]]
        return st + fd if t['static_first'] or not fd or not st else fd + st
    def walk(tid, prefix, out, unlisted):
        t = types[tid]
        for name, child, opaque in member_list(t):
            path = prefix + name
            if child >= 0 and not opaque and member_list(types[child]):
                walk(child, path + '.', out, unlisted)
            else:
                out.append(path)
        for f in (t['finder'] or []):
            if not f[1]:
                unlisted.append(prefix + f[0])
    leaves, unlisted = [], []
    walk(root, '', leaves, unlisted)
    print('case')
    for t in types:
        print('type', t['id'], int(t['static_first']), int(t['finder'] is not None))
        for m in t['static']:
            print('static', t['id'], *m)
        for f in (t['finder'] or []):
            print('finder', t['id'], *f)
    print('leaves', *leaves)
    print('unlisted', *unlisted)
)";

// One generated type with its description and everything the description points to. It must stay
// at one address, as other types keep pointers to `desc`; the replay therefore holds each one
// through a `unique_ptr`.
struct SRuntimeType
{
    SNativeTypeDesc desc{};
    std::vector<SNativeMemberDesc> members;
    // Owns the characters that the member names refer to, so it must not change once `describe`
    // has set those names.
    std::vector<std::string> names;
    // Child type per static member (-1 for a leaf), flags as generated.
    std::vector<int> children;
    // Entry name and whether it is listed. An unlisted entry is found by its exact name but
    // skipped when stepping.
    std::vector<std::pair<std::string, bool>> finder;
    bool has_finder = false;
    bool static_first = false;
    // Zero means not computed yet. A computed size is at least 8 because of the header.
    std::uint32_t size = 0;
    std::uint32_t finder_offset = 0;
};

// Blocks start with a pointer to their runtime type, which the finder reads.
const SRuntimeType* type_of_block(void* block)
{
    // Copied out with `memcpy` because the block is a raw byte array, not an object of a known
    // type.
    const SRuntimeType* type = nullptr;
    std::memcpy(&type, block, sizeof type);
    return type;
}

// The finder behind the generated types. Mode -2 asks for the first listed entry and 2 for the
// last, 0 for exactly `name`, and 1 or -1 for the listed neighbour after or before it.
bool find_entry(void* native_object, const ZubDescStr& name, void*& field,
                const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out, int mode,
                bool& found)
{
    const SRuntimeType& runtime = *type_of_block(native_object);
    const int count = int(runtime.finder.size());
    int index = -1;
    int direction = 0;
    if (mode == -2 || mode == 2)
    {
        index = mode == -2 ? 0 : count - 1;
        direction = mode == -2 ? 1 : -1;
    }
    else
    {
        // Compares bytes, so the name has to arrive in the encoding of the generated names, which
        // are plain lower-case letters.
        const std::string text(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
        for (int i = 0; i < count; ++i)
        {
            if (runtime.finder[i].first == text)
                index = i;
        }
        // Says whether the name belongs to this finder, separately from the return value. Stepping
        // forward from the last entry gives `found` true and returns false: the name is known, but
        // no neighbour is left here.
        found = index >= 0;
        if (index < 0)
            return false;
        if (mode != 0)
        {
            direction = mode;
            index += mode;
        }
    }
    // Passes over unlisted entries in the direction of travel. With a listed, b unlisted and c
    // listed, a step from a lands on c. An exact look-up has direction 0, skips the loop and can
    // return b.
    while (direction != 0 && index >= 0 && index < count && !runtime.finder[index].second)
        index += direction;
    // Also covers an empty finder: the start index is 0 for the first entry and -1 for the last,
    // and both are out of range.
    if (index < 0 || index >= count)
        return false;
    // Finder entries have 8-byte slots behind the static members, as `SLayout::size` reserves
    // them.
    field = static_cast<unsigned char*>(native_object) + runtime.finder_offset + 8 * index;
    type = &native_type_int32;
    opaque = false;
    name_out = u8(runtime.finder[index].first);
    return true;
}

// Splits on runs of white space. A line `leaves` without paths yields just its keyword, so the
// list left after removing it is empty.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Lays out `tid` in `block` (its size bytes, zeroed): header, static slots, finder slots.
struct SLayout
{
    // The three vectors belong to `replay`; this struct only refers to them. A row of `statics`
    // holds name, child id, opaque flag and indirect flag as text.
    std::vector<std::unique_ptr<SRuntimeType>>& types;
    std::vector<std::vector<std::vector<std::string>>>& statics;
    std::vector<std::unique_ptr<unsigned char[]>>& blocks;

    // Computes and remembers a type's size. The recursion ends because the generator numbers a
    // child after its parent, so there are no cycles. Example: a leaf, an embedded child of 16
    // bytes and two finder entries give 8 + 8 + 16 = 32 as finder offset and 32 + 16 = 48 as size.
    std::uint32_t size(int tid)
    {
        SRuntimeType& t = *types[tid];
        if (t.size)
            return t.size;
        std::uint32_t total = 8;
        for (const auto& m : statics[tid])
        {
            const int child = std::stoi(m[1]);
            // Only an embedded child takes its full size. A leaf and a pointer to a child or leaf
            // take one 8-byte slot.
            total += child >= 0 && m[3] == "0" ? size(child) : 8;
        }
        t.finder_offset = total;
        t.size = total + 8 * std::uint32_t(t.finder.size());
        return t.size;
    }

    // Builds the member table and description. Offsets must advance by the same rule as in `size`,
    // or members would overlap each other or the finder slots.
    void describe(int tid)
    {
        SRuntimeType& t = *types[tid];
        std::uint32_t offset = 8;
        for (const auto& m : statics[tid])
        {
            const int child = std::stoi(m[1]);
            const bool indirect = m[3] == "1";
            t.names.push_back(m[0]);
            t.children.push_back(child);
            // Takes only the address of the child's description, so it does not matter whether the
            // child has been described already.
            t.members.push_back(SNativeMemberDesc{{}, offset,
                                                  child >= 0 ? &types[child]->desc : &native_type_int32,
                                                  m[2] == "1", indirect});
            offset += child >= 0 && !indirect ? size(child) : 8;
        }
        // A separate loop, since `names` has to be complete first. Short strings may keep their
        // characters inside the string object, and a growing vector would move them away from
        // pointers taken earlier.
        for (std::size_t i = 0; i < t.members.size(); ++i)
            t.members[i].name = ZubStaticStrS{t.names[i].data(), std::uint32_t(t.names[i].size()),
                                              0, ZubEnc::utf8};
        t.desc = SNativeTypeDesc{nullptr, nullptr, t.has_finder ? find_entry : nullptr,
                                 t.members.empty() ? nullptr : t.members.data(),
                                 std::uint32_t(t.members.size()), t.static_first};
    }

    // The trailing parentheses zero the bytes. Growing `blocks` moves the owning pointers but not
    // the arrays, so addresses returned earlier stay valid until the replay ends.
    unsigned char* allocate(std::uint32_t bytes)
    {
        blocks.emplace_back(new unsigned char[bytes]());
        return blocks.back().get();
    }

    // Writes the type pointer that `find_entry` reads, then descends: an embedded child is filled
    // in place, an indirect one in a block of its own. Needs `describe` to have run for the type.
    void fill(int tid, unsigned char* block)
    {
        SRuntimeType& t = *types[tid];
        const SRuntimeType* header = &t;
        std::memcpy(block, &header, sizeof header);
        for (std::size_t i = 0; i < t.members.size(); ++i)
        {
            unsigned char* slot = block + t.members[i].offset;
            const int child = t.children[i];
            if (!t.members[i].indirect)
            {
                if (child >= 0)
                    fill(child, slot);
                continue;
            }
            // An indirect leaf gets 8 zero bytes as target; an indirect child gets the size of its
            // type.
            unsigned char* target = allocate(child >= 0 ? size(child) : 8);
            if (child >= 0)
                fill(child, target);
            std::memcpy(slot, &target, sizeof target);
        }
    }
};

// Reads one case, builds it in memory and compares it with the model. Leaves `at` on the next
// `case` line or at the end, where the caller's loop goes on.
void replay(const std::vector<std::string>& lines, std::size_t& at, int case_number)
{
    std::vector<std::unique_ptr<SRuntimeType>> types;
    std::vector<std::vector<std::vector<std::string>>> statics;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::vector<std::string> leaves;
    std::vector<std::string> unlisted;
    for (; at < lines.size() && lines[at] != "case"; ++at)
    {
        std::vector<std::string> words = split(lines[at]);
        if (words.empty())
            continue;
        const std::string kind = words[0];
        words.erase(words.begin());
        if (kind == "type")
        {
            // Types are printed in the order of their ids from 0, so appending puts each one at
            // its own index, and the member lines that follow can use the id directly.
            types.push_back(std::make_unique<SRuntimeType>());
            statics.emplace_back();
            types.back()->static_first = words[1] == "1";
            types.back()->has_finder = words[2] == "1";
        }
        else if (kind == "static")
            statics[std::stoi(words[0])].push_back({words[1], words[2], words[3], words[4]});
        else if (kind == "finder")
            types[std::stoi(words[0])]->finder.emplace_back(words[1], words[2] == "1");
        else if (kind == "leaves")
            leaves = words;
        else if (kind == "unlisted")
            unlisted = words;
    }
    SCOPED_TRACE("case " + std::to_string(case_number));
    SLayout layout{types, statics, blocks};
    // Every type has to be described before `fill`, which walks the member tables.
    for (std::size_t tid = types.size(); tid-- > 0;)
        layout.describe(int(tid));
    // The root block covers embedded children too; indirect targets are allocated during `fill`.
    unsigned char* root = layout.allocate(layout.size(0));
    layout.fill(0, root);
    const SNativeTypeDesc& root_type = types[0]->desc;

    script_test::Runtime rt;
    TestStructure object(root, &root_type);
    const std::vector<std::string> listed = script_test::listed_paths(object, rt.stack);
    EXPECT_EQ(leaves, listed);
    // Starts at the first leaf (-2) and steps forward; the next check starts at the last (2),
    // steps back and must give the exact reverse.
    EXPECT_EQ(leaves, walk(root_type, root, -2, 1));
    EXPECT_EQ(std::vector<std::string>(leaves.rbegin(), leaves.rend()), walk(root_type, root, 2, -1));
    // Unlisted entries are missing from the leaves above, yet an exact look-up (mode 0) has to
    // resolve them.
    for (const std::string& path : unlisted)
    {
        SNativeTypeDesc::SResolved found;
        EXPECT_TRUE(SNativeTypeDesc::resolve_path(root_type, root, u8(path), found, 0)) << path;
    }
    // Every number leaf has a field of its own (opaque structures have no converters).
    std::vector<bool> numeric(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i)
    {
        SNativeTypeDesc::SResolved found;
        ASSERT_TRUE(SNativeTypeDesc::resolve_path(root_type, root, u8(leaves[i]), found, 0));
        // False for an opaque structure and for one without listed members. They count as leaves
        // but have no converters, so there is no number to compare.
        numeric[i] = found.type == &native_type_int32;
        ZubVariant value;
        value.set_number(double(i + 1));
        EXPECT_EQ(0, SNativeTypeDesc::set_path(root_type, rt.stack, root, u8(leaves[i]), value))
            << leaves[i];
    }
    // Runs after all the writes on purpose. If the leaves at positions 1 and 3 shared a field,
    // position 1 would read 4 instead of its own 2.
    for (std::size_t i = 0; i < leaves.size(); ++i)
    {
        ZubVariant value;
        ASSERT_EQ(0, SNativeTypeDesc::get_path(root_type, rt.stack, root, u8(leaves[i]), value));
        if (numeric[i])
        {
            EXPECT_EQ(double(i + 1), value.get_numeric()) << leaves[i];
        }
    }
}

TEST(NativeBindingPeerTest, RandomDescriptionsWalkAsTheModel)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    vindle_test::TempFile program(generator);
    // The arguments are the seed, 68, and the number of cases, 300. The fixed seed makes a failing
    // case repeatable with the same Python random generator.
    const std::vector<std::string> lines =
        lines_of(run("python3 " + shell_quoted(program.path) + " 68 300"));
    ASSERT_FALSE(lines.empty());
    std::size_t at = 0;
    int cases = 0;
    while (at < lines.size())
    {
        // Holds for the first line and after each replay, which stops exactly at such a line.
        ASSERT_EQ("case", lines[at]);
        ++at;
        replay(lines, at, cases++);
    }
    // Catches a generator that stopped early, whose shorter output would otherwise pass.
    EXPECT_EQ(300, cases);
}
} // namespace
