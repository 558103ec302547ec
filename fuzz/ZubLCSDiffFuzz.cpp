// The line comparison engine over two random item sequences: the forward script must
// rebuild the right side, the reverse script must hold the same changes, and where nothing
// can be set aside as too frequent the edit count must be the minimum that a plain
// dynamic-programming LCS gives.
//
// Input: byte 0 picks the alphabet (1 + value % 12 items), byte 1 the left length
// (value % 64); the left items follow, one byte each (value % alphabet), then up to 64
// right items.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "fuzz/FuzzSupport.h"
#include "tests/support/LCSInputs.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
size_t lcs_length(const vindle_test::Lines& a, const vindle_test::Lines& b)
{
    std::vector<size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = a.size(); i-- > 0;)
    {
        for (size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

// True when no item of one side occurs more than 5 times on the other (the threshold of
// sides up to 127 lines), so that the discarding keeps every line that could match.
bool nothing_too_frequent(const vindle_test::Lines& a, const vindle_test::Lines& b)
{
    std::map<std::string, int> in_a, in_b;
    for (const auto& item : a)
        ++in_a[item];
    for (const auto& item : b)
        ++in_b[item];
    for (const auto& [item, count] : in_a)
        if (count > 5 && in_b.count(item))
            return false;
    for (const auto& [item, count] : in_b)
        if (count > 5 && in_a.count(item))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t alphabet = 1 + input.pick(12);
    const size_t left_length = input.pick(64);
    vindle_test::Lines a, b;
    for (size_t i = 0; i < left_length && !input.at_end(); ++i)
        a.push_back(std::string(1, char('a' + input.pick(alphabet))));
    while (!input.at_end() && b.size() < 64)
        b.push_back(std::string(1, char('a' + input.pick(alphabet))));

    ZubLCSDiff engine;
    vindle_test::ChangeList forward;
    vindle_fuzz::check(vindle_test::compare_lines(engine, a, b, forward) == 0, "comparison failed");
    vindle_fuzz::check(vindle_test::check_edit_script(a, b, forward).empty(),
                       "the script does not rebuild the right side");

    ZubSmartPtr<vindle_test::StringVectorInput> left(new vindle_test::StringVectorInput(a));
    ZubSmartPtr<vindle_test::StringVectorInput> right(new vindle_test::StringVectorInput(b));
    CombStorage<ZubLCSDiff::SChange> list;
    vindle_fuzz::check(engine.compute_difference(*left, *right, list) == 0, "reverse comparison failed");
    vindle_test::ChangeList reverse = vindle_test::to_vector(list);
    std::reverse(reverse.begin(), reverse.end());
    vindle_fuzz::check(reverse == forward, "reverse order holds other changes");

    if (nothing_too_frequent(a, b))
        vindle_fuzz::check(vindle_test::edit_count(forward) ==
                               a.size() + b.size() - 2 * lcs_length(a, b),
                           "edit script longer than the minimum");
    return 0;
}
