// The grammar analysis of a parser-table build: nullability, first terminals with their
// occurrences and leftmost derivations, each a least fixed point over a work list in which
// only the sets that refer to a changed set are examined again.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubTableGenerator.h"

namespace Zub::Compiler::LALR
{

namespace
{

using SFirstTerminalsRules = TableGenerator::SFirstTerminalsRules;
using SNonTerminalDerivedInfo = TableGenerator::SNonTerminalDerivedInfo;

[[noreturn]] void working_array_failure()
{
    throw ZubError(1024, "FixedStorage");
}

// A negative result of push means that the list could not grow; it becomes an exception here so
// that callers need no check of their own.
void push_or_throw(CombStorage<int>& list, int value)
{
    if (list.push(value) < 0)
        working_array_failure();
}

// The ids waiting to be examined, each at most once at a time, first in first out.
class IdQueue
{
public:
    explicit IdQueue(std::uint32_t count)
    {
        if (!m_queued.allocate(count))
            working_array_failure();
    }
    // The flag array makes the duplicate test constant time. The id indexes that array directly,
    // so it must lie below the count given to the constructor.
    void push(int id)
    {
        if (m_queued[std::uint32_t(id)])
            return;
        m_queued[std::uint32_t(id)] = true;
        push_or_throw(m_ids, id);
    }
    bool pop(int& id)
    {
        if (m_next == m_ids.nb_elem())
            return false;
        id = m_ids[m_next++];
        // The flag is cleared before the caller examines the id, so a set that refers to itself
        // can be queued again during its own examination.
        m_queued[std::uint32_t(id)] = false;
        // Reclaim the consumed front now and then so the list stays as long as the queue.
        if (m_next == m_ids.nb_elem() || m_next >= 4096)
        {
            // With 5000 ids queued at once, the 4096th pop removes the consumed front and leaves
            // 904 entries starting at index 0, which is why m_next restarts there.
            m_ids.remove(0, m_next);
            m_next = 0;
        }
        return true;
    }

private:
    CombStorage<int> m_ids;
    std::uint32_t m_next = 0;
    FixedStorage<bool> m_queued;
};

// Collects, post-order, the set of each id and who refers to whom.
struct RuleSetPtrIndexer
{
    FixedStorage<SNonTerminalDerivedInfo>& records;

    // Stores the set's pointer under its id; the lists of referring sets are built later, in
    // index_rule_sets. Meeting the same set twice is accepted, but two different sets with one id
    // would overwrite each other's record and are refused.
    void operator()(RuleSet& set)
    {
        if (set.id < 0 || std::uint32_t(set.id) >= records.nb_elem())
            throw ZubError(1003, "grammar analysis: a rule set reachable from the start has no id");
        SNonTerminalDerivedInfo& record = records[std::uint32_t(set.id)];
        if (record.set && record.set != &set)
            throw ZubError(1003, "grammar analysis: two rule sets share one id");
        record.set = &set;
    }
};

// Result of testing a rule or a set for nullability. EUnknown means that the answer still hangs on
// a set that has not been decided.
enum ETriState
{
    ENo,
    EYes,
    EUnknown
};

} // namespace

// ---- Look-ahead sets -----------------------------------------------------------------------

bool TableGenerator::SFirstTerminalsRules::add(const SCodedErrorTerminal& terminal,
                                               const StateRule& occurrence)
{
    // Returns true for a new occurrence even when the terminal itself was already present. The
    // fixed points rely on this result to tell whether sets must be examined again, so it has to
    // cover occurrences as well as terminals.
    bool found = false;
    auto it = terminals.FindAlways(terminal, &found);
    Occurrences& occurrences = *it;
    if (found && occurrences.find_node(occurrence))
        return false;
    occurrences.AddTail(occurrence);
    // -1 marks the cached hash as not computed, so get_hash works it out again after an insertion.
    hash = -1;
    return true;
}

bool TableGenerator::SFirstTerminalsRules::merge(const SFirstTerminalsRules& source)
{
    // A left-recursive rule such as A -> A b merges the first set of A into itself. There is
    // nothing to gain from that, and going on would iterate over the dictionary while adding to
    // it.
    if (&source == this)
        return false;
    bool changed = false;
    for (auto it = source.terminals.Begin(); it != source.terminals.End(); ++it)
    {
        for (auto occurrence = (*it).Begin(); occurrence != (*it).End(); ++occurrence)
            changed |= add(it.GetKey(), *occurrence);
    }
    return changed;
}

int TableGenerator::SFirstTerminalsRules::get_hash() const
{
    if (hash != -1)
        return hash;
    // XOR makes the result independent of the order in which the dictionary yields its terminals.
    // Occurrences are left out, in line with same_terminals, so two sets that differ only in
    // occurrences hash alike.
    std::uint32_t value = 0;
    SCodedErrorTerminal::Hash terminal_hash;
    for (auto it = terminals.Begin(); it != terminals.End(); ++it)
        value ^= terminal_hash(it.GetKey()) * 0x9E3779B1u;
    // A computed value of -1 would read as not computed, so it is stored as -2.
    hash = int(value) == -1 ? -2 : int(value);
    return hash;
}

bool TableGenerator::SFirstTerminalsRules::same_terminals(const SFirstTerminalsRules& other) const
{
    // With equal counts, finding each terminal of this set in the other proves equality, so the
    // reverse search is not needed. Occurrences are not compared.
    if (count() != other.count())
        return false;
    for (auto it = terminals.Begin(); it != terminals.End(); ++it)
    {
        if (!other.terminals.FindCell(it.GetKey(), SCodedErrorTerminal::Hash()(it.GetKey())))
            return false;
    }
    return true;
}

// ---- The analysis --------------------------------------------------------------------------

TableGenerator::STablesBuildInfo::STablesBuildInfo(bool keep_conflicts, int mode)
    : keep_conflicts(keep_conflicts), mode(mode),
      registry(0, 1000, 1, StatePtrHash{mode}, StatePtrEqual{mode})
{
}

// Runs the whole analysis for the grammar reachable from start. Storage is sized first, from the
// highest ids found, because the later passes index records and referrers by rule set id without
// growing them.
void TableGenerator::STablesBuildInfo::analysis(RuleSet* start, IGenerationDump* dump)
{
    end_marker_set = new RuleSet();
    Rule end_rule;
    end_rule.append(Element::token(0));
    end_marker()->append(end_rule);

    int highest_rule = 0;
    const int highest_id = highest_rule_set_id(*start, &highest_rule);
    // Rule numbers start at 0, so a highest rule of 41 gives a count of 42.
    rule_count = highest_rule + 1;
    if (!records.allocate(std::uint32_t(highest_id) + 1))
        throw ZubError(1024);
    if (!referrers.allocate(std::uint32_t(highest_id) + 1))
        working_array_failure();
    // Dictionaries cannot grow their bucket count: size each for the rules it may hold.
    const int buckets = rule_count / 4 < 4096 ? rule_count / 4 : 4096;
    // With 42 rules each dictionary is asked for 42 / 4 = 10 buckets; from 16384 rules on, the
    // figure stays at 4096.
    for (std::uint32_t id = 0; id < records.nb_elem(); ++id)
        records[id].derivations.initialisation(buckets);

    // The order of these four calls matters. Nullability needs the referrer lists, first terminals
    // need final nullability to know how far to walk into a rule, and derivations cache results
    // computed from final first sets.
    index_rule_sets(start);
    compute_nullability(dump);
    compute_first_terminals(dump);
    compute_derivations(dump);
}

// Fills records[id].set for the reachable sets, then builds the reverse references: referrers[x]
// lists the ids of the sets with a rule that mentions x. Ids that no reachable set uses keep a
// null set, and the later passes skip them.
void TableGenerator::STablesBuildInfo::index_rule_sets(RuleSet* start)
{
    RuleSetPtrIndexer indexer{records};
    NullActor actor;
    VisitedRecord visited;
    start->recursive_visit(indexer, actor, visited, false, true);

    for (std::uint32_t id = 0; id < records.nb_elem(); ++id)
    {
        const RuleSet* set = records[id].set;
        if (!set)
            continue;
        for (std::uint32_t r = 0; r < set->rules.nb_elem(); ++r)
        {
            const CombStorage<Element>& elements = set->rules[r].elements;
            for (std::uint32_t e = 0; e < elements.nb_elem(); ++e)
            {
                const RuleSet* target = elements[e].rule_set;
                if (!target)
                    continue;
                CombStorage<int>& list = referrers[std::uint32_t(target->id)];
                // Referring ids are handled in increasing order, so a repeated id can only be the
                // last entry. If set 3 mentions set 5 in two rules, referrers[5] still receives 3
                // once.
                if (list.is_empty() || list[list.nb_elem() - 1] != int(id))
                    push_or_throw(list, int(id));
            }
        }
    }
}

// Decides for each set whether it can derive the empty string. A decision is final once made, and
// making it wakes the undecided sets that refer to it. For A -> B C with B and C both empty, A is
// first unknown, is queued again when B is decided, and turns out nullable once C is decided too.
void TableGenerator::STablesBuildInfo::compute_nullability(IGenerationDump* dump)
{
    const std::uint32_t count = records.nb_elem();
    FixedStorage<bool> decided;
    if (!decided.allocate(count))
        working_array_failure();
    IdQueue queue(count);
    for (std::uint32_t id = 0; id < count; ++id)
    {
        if (records[id].set)
            queue.push(int(id));
    }

    auto evaluate_rule = [&](const Rule& rule)
    {
        // An empty rule skips the loop and stays at EYes, which is where nullability originates.
        ETriState result = EYes;
        for (std::uint32_t e = 0; e < rule.elements.nb_elem(); ++e)
        {
            const Element& element = rule.elements[e];
            if (element.is_terminal())
                return ENo;
            const std::uint32_t target = std::uint32_t(element.rule_set->id);
            // The walk goes on after an undecided element, because a later terminal or
            // non-nullable set can still settle the rule as ENo.
            if (!decided[target])
                result = EUnknown;
            else if (!records[target].nullable)
                return ENo;
        }
        return result;
    };

    int id;
    while (queue.pop(id))
    {
        if (decided[std::uint32_t(id)])
            continue;
        const RuleSet* set = records[std::uint32_t(id)].set;
        ETriState result = ENo;
        // One nullable rule settles the set, so the loop stops at EYes. Otherwise a single unknown
        // rule keeps the set unknown, since ENo never replaces an earlier result; a set without
        // rules ends as ENo.
        for (std::uint32_t r = 0; r < set->rules.nb_elem() && result != EYes; ++r)
        {
            const ETriState rule = evaluate_rule(set->rules[r]);
            if (rule != ENo)
                result = rule;
        }
        // The set leaves the queue undecided and comes back when one of the sets it mentions is
        // decided.
        if (result == EUnknown)
            continue;
        decided[std::uint32_t(id)] = true;
        records[std::uint32_t(id)].nullable = result == EYes;
        const CombStorage<int>& list = referrers[std::uint32_t(id)];
        for (std::uint32_t k = 0; k < list.nb_elem(); ++k)
        {
            if (!decided[std::uint32_t(list[k])])
                queue.push(list[k]);
        }
    }
    // Sets still undecided only reach each other (pure cycles): they are not nullable, which
    // the records already say.

    if (dump && dump->should_dump(IGenerationDump::EKindNullability))
    {
        dump->section(IGenerationDump::EKindNullability, true);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (records[i].set)
                dump->on_nullable(int(i), records[i].nullable);
        }
        dump->section(IGenerationDump::EKindNullability, false);
    }
}

// Same walk for callers that do not need to know whether out grew. The terminals are added to what
// out already holds.
void TableGenerator::STablesBuildInfo::first_of_rule_rest(RuleSet* set, int rule, int position,
                                                          SFirstTerminalsRules& out,
                                                          bool& nullable) const
{
    walk_rule_rest(set, rule, position, out, nullable);
}

// Adds to out the terminals that can begin the rule from position onwards, and returns whether out
// gained anything. The walk passes over nullable sets and stops at the first terminal or
// non-nullable set. For A -> B c with B nullable and first(B) = {b}, position 0 adds b and c with
// nullable false, while position 2 adds nothing and sets nullable true.
bool TableGenerator::STablesBuildInfo::walk_rule_rest(RuleSet* set, int rule, int position,
                                                      SFirstTerminalsRules& out,
                                                      bool& nullable) const
{
    bool changed = false;
    const CombStorage<Element>& elements = set->rules[std::uint32_t(rule)].elements;
    for (std::uint32_t e = std::uint32_t(position); e < elements.nb_elem(); ++e)
    {
        const Element& element = elements[e];
        if (element.is_terminal())
        {
            // The occurrence names the rule and position where the terminal itself stands. Merging
            // copies it unchanged, so a terminal that arrives through several sets still points to
            // its source.
            changed |= out.add(SCodedErrorTerminal::of(element), StateRule{set, rule, int(e)});
            nullable = false;
            return changed;
        }
        const SNonTerminalDerivedInfo& target = info(element.rule_set);
        changed |= out.merge(target.first);
        if (!target.nullable)
        {
            nullable = false;
            return changed;
        }
    }
    nullable = true;
    return changed;
}

// Each set is examined at least once, and again whenever a set it mentions has grown. Sets only
// gain members and the occurrences in a grammar are finite, so the queue runs empty.
void TableGenerator::STablesBuildInfo::compute_first_terminals(IGenerationDump* dump)
{
    const std::uint32_t count = records.nb_elem();
    IdQueue queue(count);
    for (std::uint32_t id = 0; id < count; ++id)
    {
        if (records[id].set)
            queue.push(int(id));
    }
    int id;
    while (queue.pop(id))
    {
        SNonTerminalDerivedInfo& record = records[std::uint32_t(id)];
        RuleSet* set = record.set;
        bool changed = false;
        for (std::uint32_t r = 0; r < set->rules.nb_elem(); ++r)
        {
            // Required by the call but not read here, as nullability has already been settled.
            bool nullable;
            changed |= walk_rule_rest(set, int(r), 0, record.first, nullable);
        }
        if (!changed)
            continue;
        const CombStorage<int>& list = referrers[std::uint32_t(id)];
        for (std::uint32_t k = 0; k < list.nb_elem(); ++k)
            queue.push(list[k]);
    }

    if (dump && dump->should_dump(IGenerationDump::EKindFirstTerminals))
    {
        dump->section(IGenerationDump::EKindFirstTerminals, true);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (!records[i].set)
                continue;
            const SFirstTerminalsRules& first = records[i].first;
            dump->on_first_count(int(i), first.count());
            for (auto it = first.terminals.Begin(); it != first.terminals.End(); ++it)
            {
                // Makes one call per occurrence, so a terminal that stands in two rules is
                // reported twice.
                for (auto o = (*it).Begin(); o != (*it).End(); ++o)
                    dump->on_first_terminal(int(i), it.GetKey().type, it.GetKey().code,
                                            o->set->id, o->rule, o->position);
            }
        }
        dump->section(IGenerationDump::EKindFirstTerminals, false);
    }
}

// For each set, finds the rules reachable by repeatedly expanding the first element, with the
// look-aheads they gain on the way. spontaneous holds terminals that come from the rules
// themselves; propagates says that whatever follows the starting set may also follow this rule.
// For S -> A b and A -> A c | d, starting from S, both rules of A end with {b, c} and propagates
// false.
void TableGenerator::STablesBuildInfo::compute_derivations(IGenerationDump* dump)
{
    // first(β) of the rest after the first element, once per rule.
    struct SRest
    {
        SFirstTerminalsRules first;
        bool nullable = false;
    };
    // Kept across all starting sets, because the rest of a rule does not depend on where the
    // derivation began.
    CZUBDictionary<RuleKey, SRest, RuleKey::Hash, RuleKey::Equal> rests(
        SRest(), rule_count < (1 << 16) ? rule_count : (1 << 16), 1);
    CZUBDictionary<RuleKey, bool, RuleKey::Hash, RuleKey::Equal> queued(
        false, rule_count < (1 << 16) ? rule_count : (1 << 16), 1);
    CombStorage<RuleKey> work;

    for (std::uint32_t id = 0; id < records.nb_elem(); ++id)
    {
        SNonTerminalDerivedInfo& record = records[id];
        if (!record.set)
            continue;
        Derivations& derivations = record.derivations;
        auto enqueue = [&](const RuleKey& key)
        {
            bool& flag = queued[key];
            if (flag)
                return;
            flag = true;
            if (work.push(key) < 0)
                throw ZubError(1024);
        };
        for (std::uint32_t s = 0; s < record.set->rules.nb_elem(); ++s)
        {
            const RuleKey key{record.set, int(s)};
            // The set's own rules are the seeds: what follows the set follows them directly.
            derivations[key].propagates = true;
            enqueue(key);
        }
        std::uint32_t next = 0;
        while (next < work.nb_elem())
        {
            const RuleKey key = work[next++];
            // Cleared before the expansion, so a left-recursive rule can put itself back on the
            // list when its look-aheads grow.
            queued[key] = false;
            const Rule& rule = key.set->rules[std::uint32_t(key.rule)];
            if (rule.length() == 0 || rule.elements[0].is_terminal())
                continue;
            RuleSet* derived = rule.elements[0].rule_set;
            bool rest_known = false;
            SRest& rest = *rests.FindAlways(key, &rest_known);
            if (!rest_known)
                first_of_rule_rest(key.set, key.rule, 1, rest.first, rest.nullable);

            // What this entry hands on: first(β), and its own look-aheads when β vanishes.
            const SDerivation& source = derivations[key];
            // Gathered in a separate object because source and a target can be the same entry, as
            // with A -> A b.
            SDerivation handed;
            handed.spontaneous.merge(rest.first);
            if (rest.nullable)
                handed.spontaneous.merge(source.spontaneous);
            handed.propagates = source.propagates && rest.nullable;

            for (std::uint32_t t = 0; t < derived->rules.nb_elem(); ++t)
            {
                const RuleKey target_key{derived, int(t)};
                bool existed = false;
                SDerivation& target = *derivations.FindAlways(target_key, &existed);
                // A new entry counts as changed even if it received no look-ahead, since its own
                // first element still has to be expanded.
                bool changed = !existed;
                changed |= target.spontaneous.merge(handed.spontaneous);
                // The flag only goes from false to true, which together with the growing terminal
                // sets brings the loop to an end.
                if (handed.propagates && !target.propagates)
                {
                    target.propagates = true;
                    changed = true;
                }
                if (changed)
                    enqueue(target_key);
            }
        }
        // Every queued flag is false again at this point, so the next set can reuse both the list
        // and the flags.
        work.set_nb_elem(0);
    }

    if (dump && dump->should_dump(IGenerationDump::EKindDerivations))
    {
        dump->section(IGenerationDump::EKindDerivations, true);
        for (std::uint32_t i = 0; i < records.nb_elem(); ++i)
        {
            if (!records[i].set)
                continue;
            const Derivations& derivations = records[i].derivations;
            // The count includes the set's own rules, which were entered as seeds.
            dump->on_derivation_count(int(i), derivations.Count());
            for (auto it = derivations.Begin(); it != derivations.End(); ++it)
            {
                const RuleKey& key = it.GetKey();
                const SDerivation& derivation = *it;
                dump->on_derivation(int(i), key.set->id, key.rule,
                                    derivation.spontaneous.count(), derivation.propagates);
                const auto& terminals = derivation.spontaneous.terminals;
                for (auto t = terminals.Begin(); t != terminals.End(); ++t)
                {
                    for (auto o = (*t).Begin(); o != (*t).End(); ++o)
                        dump->on_derivation_terminal(int(i), key.set->id, key.rule,
                                                     t.GetKey().type, t.GetKey().code,
                                                     o->set->id, o->rule, o->position);
                }
            }
        }
        dump->section(IGenerationDump::EKindDerivations, false);
    }
}

} // namespace Zub::Compiler::LALR
