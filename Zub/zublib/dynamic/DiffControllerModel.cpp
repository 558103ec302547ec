// The diff controller as a whole: its annotated objects, the files pair
// record, receivers and the dispatch of new-differences batches, lookup by
// identifier and the couples order of the associator.
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"

#include "Zub/zublib/core/ZubError.h"

#include <deque>

namespace Zub::Differentiation::DynamicText
{

// Keeps the controller's shared records and tells receivers what changed in them. Files and pairs
// are addressed by index: adding a file widens the sides of the associations and the preparation
// provider, and adding a pair records its couple and resizes the excerpts. Annotated objects
// answer which association holds one of their coordinates, from container fields kept in sides and
// links. Receivers register under a couple that must already have a pair, and each event of a
// batch reaches them through the pair index it carries. The couples order walks the same pair
// records breadth first from a starting file.
wxIMPLEMENT_ABSTRACT_CLASS(DiffController::SAnnotatedTextAssociation, STextAssociation);
wxIMPLEMENT_ABSTRACT_CLASS(DiffController::SAnnotatedTextAssociationSide, STextAssociationSide);
wxIMPLEMENT_ABSTRACT_CLASS(DiffController::SAnnotatedSynchronizationLink, SSynchronizationLink);
wxIMPLEMENT_ABSTRACT_CLASS(DiffController::SAnnotatedDemandForDifferences,
                           SDemandForDifferences);

namespace
{
using SCoord = SPositionedTextItem::SCoord;

[[noreturn]] void throw_inconsistency(const char* what)
{
    throw ZubError(1003, what);
}

// The side in file of a container, which is always an annotated association.
STextAssociationSide* side_in(STextAssociation* container, int file)
{
    return container ? static_cast<DiffController::SAnnotatedTextAssociation*>(container)->side(file)
                     : nullptr;
}

template <class T>
void delete_all(CZUBList<T*>& list)
{
    for (auto i = list.Begin(); i != list.End(); ++i)
        delete *i;
    list.Empty();
}

template <class T>
void remove_first(CZUBList<T>& list, const T& value)
{
    if (auto* node = list.find_node(value))
        list.remove_node(node);
}
} // namespace

// ---- Annotated objects -----------------------------------------------------------------

bool DiffController::SAnnotatedTextAssociationSide::is_applicable() const
{
    // Bit 0 of container_flags overrules the base class: once it is set, the side is not
    // applicable whatever STextAssociationSide answers.
    return (container_flags & 1u) == 0 && STextAssociationSide::is_applicable();
}

// The two ends of a side may lie in different associations, so each end has its own container
// field. The file plays no part in the choice.
STextAssociation* DiffController::SAnnotatedTextAssociationSide::get_container(const SCoord& c,
                                                                              int) const
{
    return c.is_end() ? end_container : start_container;
}

STextAssociationSide*
DiffController::SAnnotatedTextAssociationSide::get_container_side(const SCoord& c, int file) const
{
    return side_in(get_container(c, file), file);
}

// A link tells its coordinates apart by first and second side, not by start and end as an
// association side does.
STextAssociation* DiffController::SAnnotatedSynchronizationLink::get_container(const SCoord& c,
                                                                              int) const
{
    return c.is_second_side() ? second_container : first_container;
}

STextAssociationSide*
DiffController::SAnnotatedSynchronizationLink::get_container_side(const SCoord& c, int file) const
{
    return side_in(get_container(c, file), file);
}

STextAssociation* DiffController::SAnnotatedTextAssociation::get_container(const SCoord& c,
                                                                          int file) const
{
    const SAnnotatedTextAssociationSide* s = side(file);
    return s ? s->get_container(c, file) : nullptr;
}

STextAssociationSide*
DiffController::SAnnotatedTextAssociation::get_container_side(const SCoord& c, int file) const
{
    const SAnnotatedTextAssociationSide* s = side(file);
    return s ? s->get_container_side(c, file) : nullptr;
}

SRange1<unsigned long long> DiffController::SAnnotatedTextAssociation::get_range(int file,
                                                                               const SCoord& c) const
{
    const SAnnotatedTextAssociationSide* s = side(file);
    if (!s)
        throw_inconsistency("SAnnotatedTextAssociation::get_range: no side in that file");
    return s->get_range(file, c);
}

bool DiffController::SAnnotatedTextAssociation::has_applicable_side(int file) const
{
    const SAnnotatedTextAssociationSide* s = side(file);
    return s && s->is_applicable();
}

// One applicable side is enough, so text present in only one file of the pair still counts when
// find_work looks for something to compare.
bool DiffController::SAnnotatedTextAssociation::has_applicable_side_in_pair(int first_file,
                                                                         int second_file) const
{
    return has_applicable_side(first_file) || has_applicable_side(second_file);
}

int DiffController::SAnnotatedTextAssociation::count_sides() const
{
    int n = 0;
    for (const auto& s : sides)
        n += s ? 1 : 0;
    return n;
}

// Destroys the side but keeps its slot, so that the other sides stay at the index of their file.
// An index out of range is ignored.
void DiffController::SAnnotatedTextAssociation::delete_side(int file)
{
    if (file >= 0 && size_t(file) < sides.size())
        sides[file].reset();
}

// Gives up ownership without destroying the side objects, unlike delete_side. The slots remain,
// all null.
void DiffController::SAnnotatedTextAssociation::clear_sides()
{
    for (auto& s : sides)
        (void)s.release();
}

// The pair owns its links and both lists of demands. A demand is moved between the two lists and
// not copied, so none is deleted twice. Receivers are only pointed to and are left alone.
DiffController::SFilesPair::~SFilesPair()
{
    delete_all(links);
    delete_all(active_demands);
    delete_all(inactive_demands);
}

// ---- The controller --------------------------------------------------------------------

DiffController::DiffController()
{
    // The destructor of DiffController does not run when its constructor throws, so the handler
    // has to stop the workers itself.
    try
    {
        reset();
        set_up_providers();
    }
    catch (...)
    {
        // The members go in reverse order once this returns; the pool's workers must have
        // ended before what they use.
        if (providers_task)
            providers_task->finish();
        pool.empty();
        throw;
    }
}



// The count before the addition is the new file's index. With two files the new one gets index 2,
// and the sides of each association grow to three slots, the last one null.
int DiffController::add_file_record()
{
    const uint32_t index = files.nb_elem();
    SFileInformation* info = files.new_top();
    if (!info)
        throw ZubError(1024);
    info->segmentation.set_traits(SPositionedTextItem::CoordTraits(int(index)));
    for (auto i = associations.Begin(); i != associations.End(); ++i)
        i->sides.resize(index + 1);
    preparation_provider->set_files_count(index + 1);
    return int(index);
}

// The position in files_pairs is the pair's index, and couples maps the couple to it for the
// lookups by couple. Excerpts are resized last, when the pair and, if asked for, its dependent
// index already exist.
int DiffController::add_pair_record(int first_file, int second_file, bool dependent)
{
    const int index = int(files_pairs.nb_elem());
    SFilesPair* pair = files_pairs.new_top();
    if (!pair)
        throw ZubError(1024);
    pair->is_free = false;
    pair->first_file = first_file;
    pair->second_file = second_file;
    couples[SCouple(first_file, second_file)] = index;
    if (dependent)
        get_dependent_index(index);
    resize_excerpts();
    return index;
}

// ---- Receivers -------------------------------------------------------------------------

void DiffController::add_diff_events(const SCouple& couple, DiffEvents* receiver)
{
    auto found = couples.Find(couple);
    // Registering for an unknown couple or with a null receiver is an error, while
    // remove_diff_events lets an unknown couple pass. A stored index may be negative, hence the
    // test before it becomes unsigned.
    if (found == couples.End() || *found < 0 || !receiver)
        throw_inconsistency("add_diff_events: couple not registered or no receiver");
    SFilesPair& pair = files_pairs[uint32_t(*found)];
    if (!pair.receivers.find_node(receiver))
        pair.receivers.AddTail(receiver);
}

void DiffController::remove_diff_events(const SCouple& couple, DiffEvents* receiver)
{
    auto found = couples.Find(couple);
    if (found == couples.End() || *found < 0 || uint32_t(*found) >= files_pairs.nb_elem())
        return;
    remove_first(files_pairs[uint32_t(*found)].receivers, receiver);
}

void DiffController::remove_diff_events_everywhere(DiffEvents* receiver)
{
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
        remove_first(files_pairs[p].receivers, receiver);
}

// There is no test for duplicates, in contrast with add_diff_events: a receiver added twice is
// called twice and takes two removals.
void DiffController::add_objects_events(ObjectsEvents* receiver)
{
    objects_receivers.AddTail(receiver);
}

void DiffController::remove_objects_events(ObjectsEvents* receiver)
{
    remove_first(objects_receivers, receiver);
}

void DiffController::notify_object_added_or_removed(SIdentifiedTextItem* item, bool added)
{
    for (auto r = objects_receivers.Begin(); r != objects_receivers.End(); ++r)
        (*r)->de_object_added_or_removed(item, added);
}

namespace
{
struct SExcerptKey
{
    const void* association = nullptr;
    uint32_t pair = 0;
};
struct SExcerptKeyHash
{
    uint32_t operator()(const SExcerptKey& k) const noexcept
    {
        // Multiplying by a large odd constant spreads small pair indexes over the whole word. For
        // pair 0 the product is 0 and the association's hash is used unchanged.
        return CZUBDictionaryHash<const void*>()(k.association) ^ (k.pair * 0x9E3779B1u);
    }
};
struct SExcerptKeyEqual
{
    bool operator()(const SExcerptKey& a, const SExcerptKey& b) const noexcept
    {
        return a.association == b.association && a.pair == b.pair;
    }
};
} // namespace

void DiffController::dispatch_new_differences(CombStorage<SNewDifferencesEvent>& events)
{
    const uint32_t n = events.nb_elem();
    if (n == 0)
        return;
    CZUBDictionary<const void*, bool> associations_met(false, 1000, 4);
    CZUBDictionary<SExcerptKey, bool, SExcerptKeyHash, SExcerptKeyEqual> excerpts_met(false, 1000,
                                                                                     4);
    // Walking backwards, the first meeting of a key is its last event. For events (A, pair 0), (A,
    // pair 1), (A, pair 0), the third gets both flags, the second only last_of_excerpt and the
    // first neither. All flags are set before a receiver is called.
    for (uint32_t i = n; i-- > 0;)
    {
        SNewDifferencesEvent& e = events[i];
        bool found = false;
        associations_met.FindAlways(e.association, &found);
        if (!found)
            e.flags |= SNewDifferencesEvent::last_of_association;
        excerpts_met.FindAlways(SExcerptKey{e.association, e.files_pair}, &found);
        if (!found)
            e.flags |= SNewDifferencesEvent::last_of_excerpt;
    }
    events[n - 1].flags |= SNewDifferencesEvent::last_of_batch;
    for (uint32_t i = 0; i < n; ++i)
    {
        const SNewDifferencesEvent& e = events[i];
        if (e.files_pair >= files_pairs.nb_elem())
            continue;
        const CZUBList<DiffEvents*>& receivers = files_pairs[e.files_pair].receivers;
        for (auto r = receivers.Begin(); r != receivers.End(); ++r)
            (*r)->de_new_differences(e);
    }
}

SIdentifiedTextItem* DiffController::find_identified_item(unsigned long long identifier) const
{
    auto found = identified_items.Find(identifier);
    return found == identified_items.End() ? nullptr : *found;
}

// ---- Couples order ---------------------------------------------------------------------

void DiffController::get_couples_order(int start_file, const int* files_to_cover, int nb_files,
                                       FixedStorage<SCouple>& couples_out)
{
    // Files marked outside were not asked for and are not walked to. An unvisited file becomes
    // queued once, which keeps it from entering the queue twice.
    enum : uint8_t
    {
        outside,
        unvisited,
        queued,
        done
    };
    const uint32_t nb_pairs = files_pairs.nb_elem();
    // The start file counts in the maximum because state is indexed by it even when it is not
    // among the files to cover. For start 2 and files {0, 1}, state gets three entries.
    int max_file = start_file;
    for (int i = 0; i < nb_files; ++i)
        max_file = files_to_cover[i] > max_file ? files_to_cover[i] : max_file;
    std::vector<uint8_t> state(size_t(max_file < 0 ? 0 : max_file) + 1, outside);
    for (int i = 0; i < nb_files; ++i)
        if (files_to_cover[i] >= 0)
            state[size_t(files_to_cover[i])] = unvisited;

    std::vector<SCouple> found;
    std::vector<bool> pair_met(nb_pairs, false);
    std::deque<int> queue;
    if (start_file >= 0)
    {
        state[size_t(start_file)] = queued;
        queue.push_back(start_file);
    }
    // Take pairs (0, 1), (1, 2), (0, 2) in this order, start 0 and all three files to cover: file
    // 0 gives (0, 1) and (0, 2), then file 1 adds (1, 2).
    while (!queue.empty())
    {
        const int file = queue.front();
        queue.pop_front();
        for (uint32_t p = 0; p < nb_pairs; ++p)
        {
            const SFilesPair& pair = files_pairs[p];
            if (pair.is_free || (pair.first_file != file && pair.second_file != file))
                continue;
            if (compared_pairs_only && pair.dependent_index >= 0)
                continue;
            const int other = pair.first_file == file ? pair.second_file : pair.first_file;
            if (other < 0 || other > max_file || state[size_t(other)] == outside)
                continue;
            // A pair can be met from both of its files, and pair_met keeps it to one entry. The
            // couple has the pair's own file order, whichever end led to it.
            if (!pair_met[p])
            {
                pair_met[p] = true;
                found.push_back(SCouple(pair.first_file, pair.second_file));
            }
            if (state[size_t(other)] == unvisited)
            {
                state[size_t(other)] = queued;
                queue.push_back(other);
            }
        }
        state[size_t(file)] = done;
    }
    if (!couples_out.allocate(uint32_t(found.size())) && !found.empty())
        throw ZubError(1024);
    for (size_t i = 0; i < found.size(); ++i)
        couples_out[i] = found[i];
}

} // namespace Zub::Differentiation::DynamicText
