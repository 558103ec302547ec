// The diff controller's algorithm cache, the comparison tables made from it, the
// invalidation of cached algorithms and of the results they gave, and the error list the
// comparisons report to.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubLocker.h"

namespace Zub::Differentiation::DynamicText
{

// Looks up differentiation algorithms by code, asking the algorithms controller on the first
// request and keeping the record in a cache. Comparisons work from a table filled out of that
// cache, and searching the table never falls back to the cache or the controller. Invalidation
// drops cached records first, then the results of the associations concerned, so later lookups ask
// the controller again.
const DiffController::SIdentifiedDiffAlgorithm& DiffController::get_algorithm(uint32_t code)
{
    SIdentifiedDiffAlgorithm& record = algorithms_cache[code];
    if (record.algorithm)
        return record;
    if (!algorithms_controller)
        throw ZubError(1007);
    record.code = code;
    record.algorithm = algorithms_controller->get_differentiation_algorithm(code, record.match_space);
    if (!record.algorithm || !record.match_space)
    {
        // A set algorithm alone marks a record as cached, so a half-filled one must be cleared or
        // the next call would return it as complete.
        record.algorithm.empty();
        record.match_space.empty();
        throw ZubError(1003, "neither algorithm nor match space can be empty in return of "
                             "get_differentiation_algorithm");
    }
    record.input_encapsulation = algorithms_controller->get_input_encapsulation(code);
    return record;
}

// Entry 0 is the main algorithm and the sub-algorithms follow in the controller's order: with 3
// sub codes, n is 3 and the table gets 4 entries.
void DiffController::fill_algorithms(uint32_t main, bool with_sub, AlgorithmsTable& table)
{
    CombStorageS<unsigned> codes;
    if (with_sub && algorithms_controller)
        algorithms_controller->get_detailing_sub_algorithms(main, codes);
    const uint32_t n = codes.nb_elem();
    if (table.nb_elem() < n + 1)
    {
        // New entries; the old ones go with their references.
        table.allocate(0);
        if (!table.allocate(n + 1))
            throw ZubError(1024, "FixedStorage");
    }
    else
    {
        table.allocate(n + 1);
    }
    table[0] = get_algorithm(main);
    for (uint32_t i = 0; i < n; ++i)
        table[i + 1] = get_algorithm(codes[i]);
}

const DiffController::SIdentifiedDiffAlgorithm&
DiffController::find_algorithm(const AlgorithmsTable& table, uint32_t code)
{
    for (uint32_t i = 0; i < table.nb_elem(); ++i)
    {
        if (table[i].code == code)
            return table[i];
    }
    throw ZubError(1003, ZubDescStr("using un-cached algorithms code $0"),
                   ZubDescStr::from_integer(code, 10));
}

void DiffController::apply_invalidation_set(const AlgorithmsInvalidationSet& set)
{
    if (set.all)
    {
        algorithms_cache.Empty();
    }
    else
    {
        for (auto it = set.codes.Begin(); it != set.codes.End(); ++it)
            algorithms_cache.Remove(it.GetKey());
    }
    // Results go if the association's own code word is in the set or if the filtering tree of a
    // present side is affected. The side loop stops at the first hit, and without a controller
    // only the code word counts.
    for (auto a = associations.Begin(); a != associations.End(); ++a)
    {
        bool invalidated = set.contains(a->get_code_word());
        for (int file = 0; !invalidated && algorithms_controller && size_t(file) < a->sides.size();
             ++file)
        {
            if (a->side(file))
                invalidated = algorithms_controller->is_filtering_tree_invalidated(*a, file, set);
        }
        if (invalidated)
            invalidate_association_results(*a);
    }
}

void DiffController::invalidate_all()
{
    AlgorithmsInvalidationSet set;
    set.all = true;
    apply_invalidation_set(set);
}

void DiffController::set_algorithms_controller(AlgorithmsController* controller)
{
    // The new controller must be in place first, because the invalidation queries it about
    // filtering trees.
    algorithms_controller = controller;
    invalidate_all();
}

void DiffController::add_error(int code, const ZubDescStr& description)
{
    // The record is filled before locking, so the lock covers only the append to the shared list.
    SError error;
    error.code = code;
    error.description = description;
    ZubLocker locker(&errors_lock);
    locker.lock(-1, 0);
    errors.AddTail(error);
}

} // namespace Zub::Differentiation::DynamicText
