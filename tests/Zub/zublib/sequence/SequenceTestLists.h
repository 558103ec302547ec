// Association lists over vectors for the sequence tests, and the matching blocks of
// python3's difflib for pairs of texts.
#pragma once

#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"
#include "tests/support/PythonPeer.h"

#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{

using Range2 = Zub::SRange2<unsigned long long>;

// An association list over its own vector (embedded: no release destroys it).
class VectorAssociationList final : public Zub::AssociationListConstOverObjArray<unsigned long long>
{
public:
    explicit VectorAssociationList(std::vector<Range2> associations)
        : m_array(std::move(associations))
    {
        set_array(&m_array);
        if (!m_array.items.empty())
            set_applicability_range(Range2(m_array.items.front().start, m_array.items.back().end));
    }
    const std::vector<Range2>& items() const { return m_array.items; }

private:
    struct Array final : IObjArrayConst<Range2, unsigned long>
    {
        explicit Array(std::vector<Range2> v) : items(std::move(v)) {}
        Range2 operator[](unsigned long i) const override { return items[i]; }
        uint32_t nb_elem() const override { return uint32_t(items.size()); }
        std::vector<Range2> items;
    } m_array;
};

struct SDifflibResult
{
    std::vector<Range2> blocks;  // matching blocks, the closing empty one included
    std::vector<Range2> opcodes; // the ones that are not "equal", as (i1, j1, i2, j2)
};

// difflib.SequenceMatcher(None, a, b) of each pair (texts of letters only).
inline std::vector<SDifflibResult>
difflib_of(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string input;
    for (const auto& p : pairs)
        input += p.first + " " + p.second + "\n";
    const std::string script = R"(
import difflib, sys
for line in open(sys.argv[1]):
    a, b = (line.rstrip('\n').split(' ') + [''])[:2]
    m = difflib.SequenceMatcher(None, a, b, autojunk=False)
    print(' '.join('%d,%d,%d' % tuple(x) for x in m.get_matching_blocks()))
    print(' '.join('%d,%d,%d,%d' % (i1, j1, i2, j2)
                   for tag, i1, i2, j1, j2 in m.get_opcodes() if tag != 'equal'))
)";
    const std::vector<std::string> lines = run_python(script, input);
    std::vector<SDifflibResult> results;
    for (size_t k = 0; k + 1 < lines.size(); k += 2)
    {
        SDifflibResult r;
        std::istringstream blocks(lines[k]);
        for (std::string item; blocks >> item;)
        {
            unsigned long long i = 0, j = 0, n = 0;
            std::sscanf(item.c_str(), "%llu,%llu,%llu", &i, &j, &n);
            r.blocks.emplace_back(i, j, i + n, j + n);
        }
        std::istringstream ops(lines[k + 1]);
        for (std::string item; ops >> item;)
        {
            unsigned long long i1 = 0, j1 = 0, i2 = 0, j2 = 0;
            std::sscanf(item.c_str(), "%llu,%llu,%llu,%llu", &i1, &j1, &i2, &j2);
            r.opcodes.emplace_back(i1, j1, i2, j2);
        }
        results.push_back(r);
    }
    return results;
}

} // namespace vindle_test
