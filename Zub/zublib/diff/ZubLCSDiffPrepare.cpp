// ZubLCSDiff, before the search: lines hashed into dense equivalence classes, then the lines
// that cannot match, or that match too often in a run of such lines, set aside.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubParallelTasks.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/text/ZubBitLength.h"
#include "Zub/zublib/text/ZubPrimeSizes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t no_entry = 0xFFFFFFFFu;
constexpr uint32_t yield_interval = 10000;

// A class of the hashing table: chained in its bucket by index, in order of creation,
// with its first line on each side (no_entry while the side has none).
struct SClassEntry
{
    ZubLCSDiff::SEquivClass cls;
    uint32_t next = no_entry;
    uint32_t class_number = 0;
    uint32_t side_line[2] = {no_entry, no_entry};
};

// The block size of the class entries for `lines` lines in all: 2^6 to 2^12 entries.
uint8_t entry_block_shift(uint32_t lines)
{
    uint8_t shift = 6;
    while (shift < 12 && (uint32_t(1) << shift) < lines)
        ++shift;
    return shift;
}

[[noreturn]] void out_of_memory_hashing()
{
    throw ZubError(1024, "in ZubLCSDiff::compute_input_infos");
}

// A line's key and its bucket, computed once.
struct SLineKey
{
    uint32_t key;
    uint32_t bucket;
};

void grow_keys(FixedStorageS<SLineKey>& keys)
{
    const uint32_t n = keys.nb_elem();
    FixedStorageS<SLineKey> larger;
    if (n >= 0x40000000u || !larger.allocate(n * 2))
        out_of_memory_hashing();
    std::memcpy(larger.data(), keys.data(), sizeof(SLineKey) * n);
    keys.move_from(larger);
}

// Below this many lines on either side the keys are computed on the caller's thread alone.
constexpr int32_t parallel_hashing_lines = 20000;

// Every line's key and bucket into `keys` (its count returned); `hashed` counts the lines
// of both sides, which together must keep within 32-bit indexes. Throws 1024, 1004 when
// `breaker` answers false (asked every 10,000 lines of this side), or an input's error.
uint32_t hash_keys(ZubLCSDiff::Input& input, int32_t announced, uint32_t buckets,
                   FixedStorageS<SLineKey>& keys, std::atomic<uint64_t>& hashed,
                   ZubRunnableBreaker* breaker)
{
    if (!keys.allocate(announced > 16 ? uint32_t(announced) : 16u))
        out_of_memory_hashing();
    ZubSmartPtr<ZubLCSDiff::Input::Iterator> hasher = input.create_iterator();
    uint32_t n = 0;
    uint32_t key = 0;
    while (input.hash_key(*hasher, key))
    {
        if (n == keys.nb_elem())
            grow_keys(keys);
        keys[n++] = SLineKey{key, key % buckets};
        ++*hasher;
        if (n % yield_interval == 0)
        {
            // An input may yield more lines than it announced: keep within 32-bit indexes.
            if (int64_t(hashed.fetch_add(yield_interval, std::memory_order_relaxed)) +
                    yield_interval + 3 > INT32_MAX)
                out_of_memory_hashing();
            if (breaker && !breaker->vrb_yield())
            {
                ZubError::clear_thread_description();
                throw ZubError(1004);
            }
        }
    }
    if (int64_t(hashed.fetch_add(n % yield_interval, std::memory_order_relaxed)) +
            n % yield_interval + 3 > INT32_MAX)
        out_of_memory_hashing();
    return n;
}

// The threads that sort lines into classes: a power of two, at most 4 (each scans every
// key, so more add little).
int32_t class_shards(int32_t threads)
{
    return threads >= 4 ? 4 : threads >= 2 ? 2 : 1;
}

// A class of one shard's table: chained in its bucket by index, its index the class's
// number within the shard, with its first line on each side (no_entry while none).
struct SShardEntry
{
    uint32_t key;
    uint32_t next;
    uint32_t side_line[2];
};

// The classes of both sides' lines as the one-thread table numbers them, sorted on up to
// `shards` threads (a power of two): shard s takes the lines whose bucket is s modulo
// `shards`, in the table's order (the left side's lines, then the right side's), and
// numbers its classes in their order of appearance, each line's number within its shard
// replacing its key (no other shard reads that key); then one pass in the same order gives
// each class its number at its first line. Equal lines share a bucket, so every class lies
// in one shard and the numbers are those of one thread. Returns the class count.
uint32_t sort_into_classes_in_shards(ZubLCSDiff::Input* const inputs[2],
                                     FixedStorageS<SLineKey> keys[2], const uint32_t counts[2],
                                     uint32_t buckets, int32_t shards,
                                     CombStorage<unsigned>* const equivs[2],
                                     ZubRunnableBreaker* breaker)
{
    const uint32_t shard_count = uint32_t(shards);
    const uint32_t shard_mask = shard_count - 1;
    const uint32_t shard_shift = uint32_t(std::countr_zero(shard_count));
    std::vector<FixedStorageS<uint32_t>> numbers(shard_count); // shard class -> class number
    auto sort_shard = [&](uint32_t shard, ZubRunnableBreaker* asked) -> int
    {
        const uint32_t shard_buckets = (buckets >> shard_shift) + 1;
        FixedStorageS<uint32_t> heads;
        if (!heads.allocate(shard_buckets))
            out_of_memory_hashing();
        std::memset(heads.data(), 0xFF, sizeof(uint32_t) * shard_buckets);
        uint32_t* const head = heads.data();
        CombStorage<SShardEntry> entries(12, 0, 0);
        ZubSmartPtr<ZubLCSDiff::Input::Iterator> scans[2] = {inputs[0]->create_iterator(),
                                                             inputs[1]->create_iterator()};
        ZubSmartPtr<ZubLCSDiff::Input::Iterator> representatives[2] = {
            inputs[0]->create_iterator(), inputs[1]->create_iterator()};
        uint32_t scanned = 0;
        for (int side = 0; side < 2; ++side)
        {
            const uint32_t n = counts[side];
            SLineKey* const line_keys = keys[side].data();
            ZubLCSDiff::Input& input = *inputs[side];
            for (uint32_t i = 0; i < n; ++i)
            {
                if (++scanned % yield_interval == 0 && asked && !asked->vrb_yield())
                {
                    ZubError::clear_thread_description();
                    throw ZubError(1004);
                }
                // The shard's buckets and classes ahead fetched early, as in the one table.
                if (i + 16 < n && (line_keys[i + 16].bucket & shard_mask) == shard)
                    __builtin_prefetch(&head[line_keys[i + 16].bucket >> shard_shift]);
                if (i + 8 < n && (line_keys[i + 8].bucket & shard_mask) == shard)
                {
                    const uint32_t ahead = head[line_keys[i + 8].bucket >> shard_shift];
                    if (ahead != no_entry)
                        __builtin_prefetch(&entries[ahead]);
                }
                if ((line_keys[i].bucket & shard_mask) != shard)
                    continue;
                const uint32_t key = line_keys[i].key;
                uint32_t* link = &head[line_keys[i].bucket >> shard_shift];
                uint32_t index = *link;
                bool positioned = false;
                while (index != no_entry)
                {
                    const SShardEntry& entry = entries[index];
                    if (entry.key == key)
                    {
                        // A member of the line's own side where there is one, as the
                        // one-thread table takes it.
                        const int rep = entry.side_line[side] != no_entry ? side
                                        : entry.side_line[0] != no_entry  ? 0
                                                                          : 1;
                        if (!positioned)
                        {
                            input.seek_iterator(int32_t(i), *scans[side]);
                            positioned = true;
                        }
                        inputs[rep]->seek_iterator(int32_t(entry.side_line[rep]),
                                                   *representatives[rep]);
                        if (input.are_lines_equal(*scans[side], *inputs[rep], *representatives[rep]))
                            break;
                    }
                    link = &entries[index].next;
                    index = entries[index].next;
                }
                if (index == no_entry)
                {
                    SShardEntry* entry = entries.new_top();
                    if (!entry)
                        out_of_memory_hashing();
                    *entry = SShardEntry{key, no_entry, {no_entry, no_entry}};
                    index = entries.nb_elem() - 1;
                    *link = index;
                }
                SShardEntry& entry = entries[index];
                if (entry.side_line[side] == no_entry)
                    entry.side_line[side] = i;
                line_keys[i].key = index;
            }
        }
        const uint32_t classes_found = entries.nb_elem();
        if (!numbers[shard].allocate(classes_found > 0 ? classes_found : 1))
            out_of_memory_hashing();
        std::memset(numbers[shard].data(), 0xFF, sizeof(uint32_t) * numbers[shard].nb_elem());
        return 0;
    };
    const ZubDescriptiveError outcome =
        Zub::run_parallel_tasks(shard_count, shards, sort_shard, breaker);
    if (outcome.code() >= 1000)
        throw outcome.as_error();

    uint32_t class_count = 0;
    for (int side = 0; side < 2; ++side)
    {
        const uint32_t n = counts[side];
        CombStorage<unsigned>& side_equivs = *equivs[side];
        if (!side_equivs.extends_to(n))
            out_of_memory_hashing();
        const SLineKey* const line_keys = keys[side].data();
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t& number = numbers[line_keys[i].bucket & shard_mask][line_keys[i].key];
            if (number == no_entry)
                number = class_count++;
            side_equivs.push(number); // room reserved above
        }
    }
    return class_count;
}

[[noreturn]] void out_of_memory_discarding()
{
    throw ZubError(1024, "in ZubLCSDiff::discard_unrelevant_objects");
}
} // namespace

uint32_t ZubLCSDiff::get_bucket_count(uint32_t total_lines)
{
    return fnPrimeBelowPowerOfTwo(fnHighestBitIndex32(total_lines));
}

uint32_t ZubLCSDiff::get_many_threshold(uint32_t n)
{
    return 5u << (fnHighestBitIndex32(n / 64) / 2);
}

void ZubLCSDiff::compute_input_infos(Input& left, Input& right, ZubRunnableBreaker* breaker)
{
    Input* inputs[2] = {&left, &right};
    int32_t announced[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
    {
        inputs[side]->get_line_count(announced[side]);
        if (announced[side] < 0)
            announced[side] = 0;
    }
    // Line indexes and diagonals are 32-bit: refuse what they cannot address.
    const int64_t limit = INT32_MAX;
    if (int64_t(announced[0]) + announced[1] + 3 > limit)
        out_of_memory_hashing();
    const uint32_t buckets = get_bucket_count(uint32_t(announced[0] + announced[1]));

    m_class_count = 0;
    // First every line's key, so that the table's buckets can be fetched ahead of use; the
    // two sides at once when both may be hashed on another thread.
    const bool parallel = m_threads > 1 && &left != &right && left.hashes_on_any_thread() &&
                          right.hashes_on_any_thread() &&
                          std::min(announced[0], announced[1]) >= parallel_hashing_lines;
    // Then the classes, by shards of the buckets when the lines may be compared on any
    // thread, else in one table here.
    const bool sharded = parallel && left.compares_on_any_thread() && right.compares_on_any_thread();
    FixedStorageS<uint32_t> heads;
    if (!sharded)
    {
        if (!heads.allocate(buckets))
            out_of_memory_hashing();
        std::memset(heads.data(), 0xFF, sizeof(uint32_t) * buckets);
    }
    // Blocks of up to 4096 entries, fewer for short inputs (a block is zeroed when made).
    CombStorage<SClassEntry> entries(entry_block_shift(uint32_t(announced[0] + announced[1])), 0,
                                     0);
    // One side after the other reuse one buffer.
    FixedStorageS<SLineKey> side_keys[2];
    uint32_t counts[2] = {0, 0};
    std::atomic<uint64_t> hashed{0};
    auto hash_side = [&](uint32_t side, ZubRunnableBreaker* asked) -> int
    {
        counts[side] = hash_keys(*inputs[side], announced[side], buckets,
                                 side_keys[parallel ? side : 0], hashed, asked);
        return 0;
    };
    if (parallel)
    {
        const ZubDescriptiveError outcome = Zub::run_parallel_tasks(2, 2, hash_side, breaker);
        if (outcome.code() >= 1000)
            throw outcome.as_error();
    }

    if (sharded)
    {
        CombStorage<unsigned>* const equivs[2] = {&m_sides[0].equivs, &m_sides[1].equivs};
        m_class_count = sort_into_classes_in_shards(inputs, side_keys, counts, buckets,
                                                    class_shards(m_threads),
                                                    equivs, breaker);
        return;
    }

    ZubSmartPtr<Input::Iterator> representatives[2] = {left.create_iterator(),
                                                       right.create_iterator()};
    uint32_t* const head = heads.data();
    for (int side = 0; side < 2; ++side)
    {
        Input& input = *inputs[side];
        if (!parallel)
            hash_side(uint32_t(side), breaker);
        const uint32_t n = counts[side];
        const FixedStorageS<SLineKey>& keys = side_keys[parallel ? side : 0];

        CombStorage<unsigned>& equivs = m_sides[side].equivs;
        if (!equivs.extends_to(n))
            out_of_memory_hashing();
        const SLineKey* const line_keys = keys.data();
        ZubSmartPtr<Input::Iterator> scan = input.create_iterator();
        for (uint32_t i = 0; i < n; ++i)
        {
            if (i + 16 < n)
                __builtin_prefetch(&head[line_keys[i + 16].bucket]);
            if (i + 8 < n)
            {
                const uint32_t ahead = head[line_keys[i + 8].bucket];
                if (ahead != no_entry)
                    __builtin_prefetch(&entries[ahead]);
            }
            const uint32_t key = line_keys[i].key;
            uint32_t* link = &head[line_keys[i].bucket];
            uint32_t index = *link;
            while (index != no_entry)
            {
                SClassEntry& entry = entries[index];
                if (entry.cls.key == key)
                {
                    // A member of the line's own side where there is one: equal texts of
                    // one input are equal lines without the comparator (the class is the
                    // same whichever member stands for it).
                    const int rep = entry.side_line[side] != no_entry ? side
                                    : entry.cls.on_side[0]           ? 0
                                                                     : 1;
                    inputs[rep]->seek_iterator(int32_t(entry.side_line[rep]),
                                               *representatives[rep]);
                    if (input.are_lines_equal(*scan, *inputs[rep], *representatives[rep]))
                        break;
                }
                link = &entry.next;
                index = entry.next;
            }
            if (index == no_entry)
            {
                SClassEntry* entry = entries.new_top();
                if (!entry)
                    out_of_memory_hashing();
                entry->cls.key = key;
                entry->cls.line = uint32_t(scan->get_position());
                entry->class_number = m_class_count++;
                index = entries.nb_elem() - 1;
                *link = index;
            }
            SClassEntry& entry = entries[index];
            entry.cls.on_side[side] = true;
            if (entry.side_line[side] == no_entry)
                entry.side_line[side] = uint32_t(scan->get_position());
            equivs.push(entry.class_number); // room reserved above
            ++*scan;
        }
        // A side's own keys are done with (one buffer serves both sides on one thread).
        if (parallel)
            (void)side_keys[side].allocate(0);
    }
}

namespace
{
// Step 3 of discarding for one side: a mark 2 (provisional) stands only inside a run of
// discardable lines that begins and ends with a mark 1, and only where it is not part of a
// long stretch of marks 2 or near the run's edges.
void analyse_discard_runs(char* discards, int64_t end)
{
    for (int64_t i = 0; i < end; ++i)
    {
        if (discards[i] == 2)
        {
            discards[i] = 0;
            continue;
        }
        if (discards[i] == 0)
            continue;
        int64_t j;
        int64_t provisional = 0;
        for (j = i; j < end; ++j)
        {
            if (discards[j] == 0)
                break;
            if (discards[j] == 2)
                ++provisional;
        }
        while (j > i && discards[j - 1] == 2)
        {
            discards[--j] = 0;
            --provisional;
        }
        const int64_t length = j - i;
        if (provisional * 4 > length)
        {
            while (j > i)
                if (discards[--j] == 2)
                    discards[j] = 0;
            continue;
        }
        // 2^(floor(b / 2) - 2) + 1 with b the bit length of the run's length, the power
        // taken as 0 when negative: every stretch of marks 2 falls in runs below 8 lines.
        const int half = int(fnHighestBitIndex32(uint32_t(length)) / 2) - 2;
        const int64_t minimum = (half < 0 ? 0 : int64_t(1) << half) + 1;
        int64_t consec = 0;
        for (j = 0; j < length; ++j)
        {
            if (discards[i + j] != 2)
                consec = 0;
            else if (minimum == ++consec)
                j -= consec; // back to the start of the stretch, to clear all of it
            else if (minimum < consec)
                discards[i + j] = 0;
        }
        consec = 0;
        for (j = 0; j < length; ++j)
        {
            if (j >= 8 && discards[i + j] == 1)
                break;
            if (discards[i + j] == 2)
            {
                consec = 0;
                discards[i + j] = 0;
            }
            else if (discards[i + j] == 0)
                consec = 0;
            else
                ++consec;
            if (consec == 3)
                break;
        }
        i += length - 1;
        consec = 0;
        for (j = 0; j < length; ++j)
        {
            if (j >= 8 && discards[i - j] == 1)
                break;
            if (discards[i - j] == 2)
            {
                consec = 0;
                discards[i - j] = 0;
            }
            else if (discards[i - j] == 0)
                consec = 0;
            else
                ++consec;
            if (consec == 3)
                break;
        }
    }
}
} // namespace

void ZubLCSDiff::discard_unrelevant_objects(const SComputeOptions* options)
{
    const uint32_t lines[2] = {m_sides[0].line_count(), m_sides[1].line_count()};
    FixedStorageS<uint32_t> counts;
    FixedStorageS<char> marks[2];
    if (!counts.allocate_zero(2 * m_class_count + 1))
        out_of_memory_discarding();
    uint32_t* count[2] = {counts.data(), counts.data() + m_class_count};
    for (int side = 0; side < 2; ++side)
    {
        if (!marks[side].allocate_zero(lines[side] + 2) ||
            !m_sides[side].changed.allocate_zero(lines[side] + 2))
            out_of_memory_discarding();
        const CombStorage<unsigned>& equivs = m_sides[side].equivs;
        for (uint32_t i = 0; i < lines[side]; ++i)
            ++count[side][equivs[i]];
    }

    const CombStorage<SChange>* forced =
        options && !options->forced_changes.is_empty() ? &options->forced_changes : nullptr;
    for (int side = 0; side < 2; ++side)
    {
        const uint32_t n = lines[side];
        const uint32_t many = get_many_threshold(n);
        const uint32_t* other = count[1 - side];
        const CombStorage<unsigned>& equivs = m_sides[side].equivs;
        char* discards = marks[side].data() + 1;
        uint32_t j = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (forced)
            {
                while (j < forced->nb_elem())
                {
                    const SChange& change = (*forced)[j];
                    const int64_t start = side == 0 ? change.line0 : change.line1;
                    const int64_t stop = start + (side == 0 ? change.deleted : change.inserted);
                    if (start > int64_t(i))
                        break;
                    if (stop > int64_t(i))
                    {
                        discards[i] = 1;
                        break;
                    }
                    ++j;
                }
            }
            const unsigned cls = equivs[i];
            if (discards[i] != 0 || cls == 0)
                continue;
            if (other[cls] == 0)
                discards[i] = 1;
            else if (other[cls] > many)
                discards[i] = 2;
        }
        on_discard_marks(side, discards, n);
    }

    for (int side = 0; side < 2; ++side)
    {
        const uint32_t n = lines[side];
        char* discards = marks[side].data() + 1;
        analyse_discard_runs(discards, n);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < n; ++i)
            kept += discards[i] == 0;
        SSideInfo& info = m_sides[side];
        if (!info.undiscarded.allocate(kept) || !info.real_indexes.allocate(kept))
            out_of_memory_discarding();
        uint32_t* undiscarded = info.undiscarded.data();
        uint32_t* real_indexes = info.real_indexes.data();
        bool* changed = info.changed_lines();
        const CombStorage<unsigned>& equivs = info.equivs;
        uint32_t k = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (discards[i] == 0)
            {
                undiscarded[k] = equivs[i];
                real_indexes[k] = i;
                ++k;
            }
            else
            {
                changed[i] = true;
            }
        }
    }
}
