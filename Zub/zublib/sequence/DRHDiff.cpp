// The rolling-hash block matcher: side scanners, the search for the next equal zone, and
// the run that feeds the zones in increasing order.
#include "Zub/zublib/sequence/DRHDiff.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Zub::Differentiation::Seq
{

wxClassInfo DRHDiff::SParameters::ms_classInfo(wxT("DRHDiff::SParameters"),
                                               &AlgorithmSpecificInfo::ms_classInfo, nullptr,
                                               int(sizeof(DRHDiff::SParameters)), nullptr);
wxClassInfo* DRHDiff::SParameters::GetClassInfo() const
{
    return &ms_classInfo;
}

ZubSmartPtr<AlgorithmSpecificInfo, 0> DRHDiff::SParameters::asi_clone() const
{
    auto* copy = new SParameters();
    copy->Ref(*this);
    copy->sampling_bits = sampling_bits;
    copy->max_resync_distance = max_resync_distance;
    copy->minimal_match = minimal_match;
    copy->changes_limit = changes_limit;
    copy->reserved = reserved;
    return ZubSmartPtr<AlgorithmSpecificInfo, 0>(copy);
}

void DRHDiff::set_parameters(const ZubSmartPtr<AlgorithmSpecificInfo>& parameters)
{
    // Checked in every build: another class read as SParameters would give garbage.
    const AlgorithmSpecificInfo* info = parameters.pointer();
    if (!info || !info->IsKindOf(&SParameters::ms_classInfo))
        throw ZubError(1003, "in DRHDiff::set_parameters, the parameters are not "
                             "DRHDiff::SParameters");
    const auto* given = static_cast<const SParameters*>(info);
    if (given == &m_parameters)
        return;
    m_parameters.Ref(*given);
    m_parameters.sampling_bits = given->sampling_bits;
    m_parameters.max_resync_distance = given->max_resync_distance;
    m_parameters.minimal_match = given->minimal_match;
    m_parameters.changes_limit = given->changes_limit;
    m_parameters.reserved = given->reserved;
}

void DRHDiff::MonotoneProgress::set_value(uint64_t value)
{
    if (value <= m_last)
        return;
    m_last = value;
    if (m_receiver)
        m_receiver->set_value(value - m_base);
}

uint64_t DRHDiff::largest_prime_up_to_power(uint32_t bits)
{
    if (bits == 0)
        return 1;
    for (uint64_t n = uint64_t(1) << std::min(bits, 32u); n >= 2; --n)
    {
        bool prime = true;
        for (uint64_t d = 2; d * d <= n; ++d)
            if (n % d == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            return n;
    }
    return 1;
}

uint32_t DRHDiff::bucket_count(uint64_t capacity)
{
    uint32_t bits = 0;
    while (bits < 64 && (capacity >> bits) != 0)
        ++bits;
    // "Below 2^b": 2^b itself is prime only for b = 1, which gives the one bucket 2 would.
    return bits <= 1 ? 1u : uint32_t(largest_prime_up_to_power(bits));
}

// ---- Byte reader -------------------------------------------------------------------------

void DRHDiff::SByteReader::seek(uint64_t position)
{
    if (m_at)
    {
        // Within the block held: no new read.
        const uint64_t block_start = m_position - uint64_t(m_at - m_block.get_data());
        if (position >= block_start && position < m_position + uint64_t(m_stop - m_at))
        {
            m_at = m_block.get_data() + (position - block_start);
            m_position = position;
            return;
        }
    }
    m_position = position;
    m_at = m_stop = nullptr;
}

void DRHDiff::SByteReader::load()
{
    m_text->get_block_at_position(m_position, m_block);
    if (m_block.is_empty())
        throw ZubError(1005, "the compared text ends before its range");
    m_at = m_block.get_data();
    m_stop = m_at + m_block.get_length();
}

// ---- Side scanner ------------------------------------------------------------------------

namespace
{
uint64_t aligned(uint64_t bytes)
{
    return (bytes + 7) & ~uint64_t(7);
}
} // namespace

uint64_t DRHDiff::SSideScanner::configure(const ZubSmartPtr<ZubTextEnumerator>& text,
                                          uint64_t start, uint64_t end, uint32_t item_size,
                                          const SParameters& parameters)
{
    m_item_size = item_size;
    m_modulus = sampling_modulus(parameters.sampling_bits);
    const uint64_t items = (end - start) / item_size;
    m_capacity = std::max<uint64_t>(1, std::min<uint64_t>(parameters.max_resync_distance, items));
    m_epoch_shift = 0;
    while ((uint64_t(1) << m_epoch_shift) * look_ahead_epochs < m_capacity)
        ++m_epoch_shift;
    const uint64_t epoch = uint64_t(1) << m_epoch_shift;
    m_epochs = uint32_t((m_capacity + epoch - 1) / epoch) + 1;
    m_slots = m_epochs * epoch;
    m_buckets = DRHDiff::bucket_count(epoch);
    m_bucket_magic = ~uint64_t(0) / m_buckets + 1;
    const uint64_t hash_length = uint64_t(parameters.minimal_match) * item_size;
    m_hasher.set_hash_length(uint32_t(std::min<uint64_t>(hash_length, 0xFFFFFFFFu)));
    m_window_bytes = hash_length <= end - start ? hash_length : 0;
    m_scan_start = m_next_window = start;
    m_range_end = end;
    m_count = m_oldest = m_chained = 0;
    m_reader.set_text(text);
    return m_slots * sizeof(SPositionedHash) + uint64_t(m_epochs) * m_buckets * sizeof(SBucketEnds) +
           aligned(m_slots * sizeof(uint32_t)) + aligned(m_epochs * sizeof(uint32_t)) +
           aligned(m_window_bytes);
}

void DRHDiff::SSideScanner::attach(void* memory)
{
    m_ring = static_cast<SPositionedHash*>(memory);
    m_tables = reinterpret_cast<SBucketEnds*>(m_ring + m_slots);
    m_next = reinterpret_cast<uint32_t*>(m_tables + uint64_t(m_epochs) * m_buckets);
    m_linked = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(m_next) +
                                           aligned(m_slots * sizeof(uint32_t)));
    m_window = reinterpret_cast<uint8_t*>(m_linked) + aligned(m_epochs * sizeof(uint32_t));
    std::memset(m_tables, 0xFF, size_t(m_epochs) * m_buckets * sizeof(SBucketEnds));
    m_count = m_oldest = m_chained = 0;
}

void DRHDiff::SSideScanner::reset()
{
    // The next window goes to slot 0, which empties its epoch's table; the other tables
    // are emptied in turn as the ring reaches them, before any look-up walks them.
    m_count = m_oldest = m_chained = 0;
}

uint32_t DRHDiff::SSideScanner::chain_first(uint32_t hash)
{
    if (m_chained == 0)
        return unchained_from(0, hash);
    const uint32_t bucket = bucket_of(hash);
    const uint32_t epoch = epoch_of(m_oldest);
    SBucketEnds& ends = m_tables[uint64_t(epoch) * m_buckets + bucket];
    // The dropped windows of the oldest epoch lead its chains: passed, and forgotten.
    uint32_t slot = ends.head;
    if (slot != no_index && !is_live(ends.tail))
        slot = no_index; // all dropped
    while (slot != no_index && !is_live(slot))
    {
        if (slot == ends.tail)
            slot = no_index;
        else if (m_next[slot] != no_index)
            slot = m_next[slot];
        else
            slot = link_forward(ends.tail, slot);
    }
    if (slot != ends.head)
    {
        ends.head = slot;
        if (slot == no_index)
            ends.tail = no_index;
    }
    if (slot == no_index)
        slot = head_after(epoch, bucket);
    return slot != no_index ? slot : unchained_from(m_chained, hash);
}

uint32_t DRHDiff::SSideScanner::link_forward(uint32_t tail, uint32_t slot)
{
    uint32_t at = tail;
    for (uint32_t step = 0; step < chain_walk_back; ++step)
    {
        const uint32_t previous = m_ring[at].previous;
        m_next[previous] = at;
        if (previous == slot)
            return at;
        at = previous;
    }
    link_epoch(epoch_of(slot));
    return m_next[slot];
}

void DRHDiff::SSideScanner::link_epoch(uint32_t epoch)
{
    // Every slot of an epoch before the newest chained one's is chained; in the newest
    // one, up to the newest chained window.
    const uint32_t first = epoch << m_epoch_shift;
    const uint32_t newest = slot_of(m_chained - 1);
    const uint32_t end = epoch_of(newest) == epoch ? newest + 1 : first + epoch_slots();
    for (uint32_t slot = first + m_linked[epoch]; slot < end; ++slot)
    {
        const uint32_t previous = m_ring[slot].previous;
        if (previous != no_index)
            m_next[previous] = slot;
    }
    m_linked[epoch] = end - first;
}

uint32_t DRHDiff::SSideScanner::head_after(uint32_t epoch, uint32_t bucket) const
{
    const uint32_t newest = epoch_of(slot_of(m_count - 1));
    while (epoch != newest)
    {
        if (++epoch == m_epochs)
            epoch = 0;
        const uint32_t head = m_tables[uint64_t(epoch) * m_buckets + bucket].head;
        if (head != no_index)
            return head;
    }
    return no_index;
}

void DRHDiff::SSideScanner::prefetch(uint32_t hash) const
{
    for_live_buckets(hash, [](const SBucketEnds& ends) { __builtin_prefetch(&ends); });
}

void DRHDiff::SSideScanner::prefetch_chains(uint32_t hash) const
{
    for_live_buckets(hash,
                     [this](const SBucketEnds& ends)
                     {
                         if (ends.head != no_index)
                             __builtin_prefetch(&m_ring[ends.head]);
                     });
}

uint64_t DRHDiff::SSideScanner::limit_from(uint64_t position) const
{
    // 64-bit throughout: distance, item size and modulus are each bounded, their product
    // is not below 2^32.
    const uint64_t reach = m_modulus * (m_capacity * m_item_size);
    return m_range_end - position <= reach ? m_range_end : position + reach;
}

inline void DRHDiff::SSideScanner::roll(uint8_t incoming)
{
    const uint8_t outgoing = m_window[m_window_at];
    m_window[m_window_at] = incoming;
    if (++m_window_at == m_window_bytes)
        m_window_at = 0;
    m_hash = m_hasher.compute_next_hash(m_hash, outgoing, incoming);
}

void DRHDiff::SSideScanner::restart(uint64_t position)
{
    reset();
    m_scan_start = position;
    const uint64_t limit = limit_from(position);
    const uint64_t length = m_window_bytes;
    if (length == 0 || position > limit || limit - position < length)
    {
        m_next_window = position;
        return;
    }
    m_reader.seek(position);
    m_hash = 0;
    std::fill(m_window, m_window + length, uint8_t(0));
    m_window_at = 0;
    for (uint64_t i = 0; i < length; ++i)
        roll(m_reader.next());
    m_next_window = position;
    hash_up_to(limit);
}

void DRHDiff::SSideScanner::advance(uint64_t position)
{
    if (m_count == 0 || entry(m_count - 1).position < position)
    {
        restart(position);
        return;
    }
    // The ring is in increasing positions: the first window kept is found by galloping
    // from the oldest (a slide drops one or two), then halving; dropping the ones before
    // it touches no chain.
    uint32_t low = 0, high = std::min<uint32_t>(1, m_count - 1);
    while (high < m_count - 1 && entry(high).position < position)
    {
        low = high + 1;
        high = std::min<uint32_t>(m_count - 1, 2 * high + 1);
    }
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        if (entry(middle).position < position)
            low = middle + 1;
        else
            high = middle;
    }
    m_oldest = slot_of(low);
    m_count -= low;
    // Unchained windows dropped are never chained: none opens an epoch.
    m_chained = low >= m_chained ? 0 : m_chained - low;
    m_scan_start = position;
    const uint64_t limit = limit_from(position);
    if (position <= limit && limit - position >= m_window_bytes)
        hash_up_to(limit);
}

void DRHDiff::SSideScanner::hash_up_to(uint64_t limit)
{
    const uint64_t length = m_window_bytes;
    if (length == 0)
        return;
    // The windows are recorded in the ring first and chained after: the chaining reads
    // and writes scattered buckets and chain ends, which are asked for ahead of use.
    const uint32_t first = m_count;
    if (m_item_size != 1)
    {
        while (m_next_window + length <= limit && m_count < m_capacity)
        {
            if (m_modulus == 1 || m_hash % m_modulus == 0)
            {
                m_ring[slot_of(m_count)] = {m_next_window, m_hash, no_index};
                ++m_count;
            }
            m_next_window += m_item_size;
            if (m_next_window + length > m_range_end)
                break;
            for (uint32_t i = 0; i < m_item_size; ++i)
                roll(m_reader.next());
        }
        chain_recorded(m_count - first);
        return;
    }
    // One-byte items, the only ones compared: the same steps on locals, the bytes taken
    // from the reader's block in place.
    uint64_t next = m_next_window;
    uint32_t hash = m_hash, count = m_count, slot = slot_of(m_count), window_at = m_window_at;
    const uint64_t modulus = m_modulus, capacity = m_capacity, range_end = m_range_end;
    const uint32_t power = m_hasher.get_highest_power();
    uint8_t* const window = m_window;
    SPositionedHash* const ring = m_ring;
    const uint8_t* at = nullptr;
    const uint8_t* stop = nullptr;
    while (next + length <= limit && count < capacity)
    {
        if (modulus == 1 || hash % modulus == 0)
        {
            ring[slot] = {next, hash, no_index};
            ++count;
            if (++slot == m_slots)
                slot = 0;
        }
        ++next;
        if (next + length > range_end)
            break;
        if (at == stop)
        {
            if (at)
                m_reader.read_up_to(at);
            m_reader.held(at, stop);
        }
        const uint8_t incoming = *at++;
        const uint8_t outgoing = window[window_at];
        window[window_at] = incoming;
        if (++window_at == length)
            window_at = 0;
        hash = uint32_t((hash - uint32_t(outgoing) * power) * Hashing::OnlineHasher<unsigned int>::multiplier +
                        incoming);
    }
    if (at)
        m_reader.read_up_to(at);
    m_next_window = next;
    m_hash = hash;
    m_count = count;
    m_window_at = window_at;
    chain_recorded(m_count - first);
}

void DRHDiff::SSideScanner::chain_recorded(uint32_t recorded)
{
    if (recorded == 0)
        return;
    const uint32_t mask = epoch_slots() - 1;
    const uint32_t offset = slot_of(m_count - recorded) & mask;
    if (m_count - m_chained >= unchained_windows || offset == 0 || offset + recorded > mask + 1)
    {
        chain(m_chained, m_count);
        m_chained = m_count;
    }
}

void DRHDiff::SSideScanner::chain(uint32_t from, uint32_t to)
{
    // The bucket of the window chained some steps ahead is asked for ahead of use (the
    // first ones all at once). A step costs a few nanoseconds and a scattered read on a
    // busy machine some hundreds: 128 steps keep enough of them in flight.
    constexpr uint32_t bucket_ahead = 128;
    const uint32_t epoch_mask = epoch_slots() - 1;
    const auto ends_of = [&](uint32_t slot) -> SBucketEnds&
    { return m_tables[uint64_t(epoch_of(slot)) * m_buckets + bucket_of(m_ring[slot].hash)]; };
    for (uint32_t k = from; k < to && k < from + bucket_ahead; ++k)
        __builtin_prefetch(&ends_of(slot_of(k)), 1);
    for (uint32_t k = from; k < to; ++k)
    {
        if (k + bucket_ahead < to)
            __builtin_prefetch(&ends_of(slot_of(k + bucket_ahead)), 1);
        const uint32_t slot = slot_of(k);
        if ((slot & epoch_mask) == 0)
        {
            // The epoch's earlier windows are all dropped (the ring holds one epoch
            // more than the look-ahead): its table and forward links start empty.
            static_assert(no_index == 0xFFFFFFFFu, "an empty table is all ones");
            std::memset(m_tables + uint64_t(epoch_of(slot)) * m_buckets, 0xFF,
                        size_t(m_buckets) * sizeof(SBucketEnds));
            std::memset(m_next + slot, 0xFF, size_t(epoch_slots()) * sizeof(uint32_t));
            m_linked[epoch_of(slot)] = 0;
        }
        SBucketEnds& ends = ends_of(slot);
        m_ring[slot].previous = ends.tail;
        if (ends.tail == no_index)
            ends.head = slot;
        ends.tail = slot;
    }
}

// ---- The run -----------------------------------------------------------------------------

namespace
{

constexpr int64_t no_candidate = INT64_MIN;

// Fails the run with `code` and no stale description.
ZubError fail(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}

// The equal zones verified during one search. The scan starts stay put while a search
// walks k, so the run of equal units through a point is the same from any point of it:
// later windows of a zone already measured are not measured again, which keeps a far
// candidate met at every k from costing its length each time.
class SVerifiedZones
{
public:
    void clear() { m_used = m_next = 0; }
    bool find(uint64_t q0, uint64_t q1, uint64_t& backward, uint64_t& forward) const
    {
        for (uint32_t i = 0; i < m_used; ++i)
        {
            const SZone& z = m_zones[i];
            if (q0 - q1 == z.diagonal && q0 >= z.start0 && q0 <= z.end0)
            {
                backward = q0 - z.start0;
                forward = z.end0 - q0;
                return true;
            }
        }
        return false;
    }
    void add(uint64_t q0, uint64_t q1, uint64_t backward, uint64_t forward)
    {
        m_zones[m_next] = {q0 - q1, q0 - backward, q0 + forward};
        m_next = (m_next + 1) % size;
        m_used = std::min(m_used + 1, size);
    }

private:
    static constexpr uint32_t size = 8;
    struct SZone
    {
        uint64_t diagonal, start0, end0;
    };
    SZone m_zones[size] = {};
    uint32_t m_used = 0;
    uint32_t m_next = 0;
};

struct SCandidate
{
    int64_t score = no_candidate;
    SRange2<unsigned long long> zone;
};

// One run's state, all of it local to differentiate.
struct SRun
{
    Input* inputs[2];
    Input::Context* contexts[2];
    DRHDiff::SSideScanner* scanners[2];
    IMatchSpace* match;
    DRHDiff::MonotoneProgress* progress;
    ZubRunnableBreaker* breaker;
    unsigned long long ends[2];
    uint64_t hash_length;
    uint32_t slides = 0;
    SVerifiedZones verified;

    // The run of equal units through (q0, q1) within the scan starts and range ends.
    ZubError measure(uint64_t q0, uint64_t q1, uint64_t& backward, uint64_t& forward)
    {
        if (verified.find(q0, q1, backward, forward))
            return ZubError(0);
        const unsigned long long lower[2] = {scanners[0]->scan_start(), scanners[1]->scan_start()};
        unsigned long long back = 0, ahead = 0;
        ZubError code = inputs[0]->count_equal_backward(*contexts[0], inputs[1], *contexts[1], q0,
                                                        q1, back, nullptr, breaker, lower);
        if (code.code() >= 1000)
            return code;
        code = inputs[0]->count_equal_forward(*contexts[0], inputs[1], *contexts[1], q0, q1, ahead,
                                              progress, breaker, ends);
        if (code.code() >= 1000)
            return code;
        backward = back;
        forward = ahead;
        verified.add(q0, q1, backward, forward);
        return ZubError(0);
    }

    // Score of a zone of `length` starting at `entry_start` on the entry's side and
    // `chain_start` on the other: its length less the chain side's distance from the scan
    // start, weighted by the match space with the points in (entry, chain) order and the
    // origin in side order.
    int64_t score(uint64_t entry_start, uint64_t chain_start, uint64_t length) const
    {
        const SPoint2<unsigned long long> origin(scanners[0]->scan_start(),
                                                 scanners[1]->scan_start());
        const auto start = match->get_weighted_coordinates({entry_start, chain_start}, &origin);
        const auto end =
            match->get_weighted_coordinates({entry_start + length, chain_start + length}, &origin);
        return int64_t(end[0] - start[0] - start[1]);
    }

    // Looks the k-th oldest window of side d up in the other side's chain.
    ZubError look_up(int d, uint32_t k, SCandidate& best)
    {
        const DRHDiff::SPositionedHash entry = scanners[d]->entry(k);
        DRHDiff::SSideScanner& other = *scanners[1 - d];
        for (uint32_t i = other.chain_first(entry.hash); i != DRHDiff::no_index;
             i = other.chain_next(i, entry.hash))
        {
            const DRHDiff::SPositionedHash& chained = other.at(i);
            if (chained.hash != entry.hash)
                continue;
            const uint64_t q0 = d == 0 ? entry.position : chained.position;
            const uint64_t q1 = d == 0 ? chained.position : entry.position;
            uint64_t backward = 0, forward = 0;
            const ZubError code = measure(q0, q1, backward, forward);
            if (code.code() >= 1000)
                return code;
            const uint64_t c = chained.position;
            const SRange1<unsigned long long> tight = inputs[0]->tighten_range_to_legitimate(
                *contexts[0], SRange1<unsigned long long>(c - backward, c + forward));
            backward = c - tight.start;
            forward = tight.end - c;
            const uint64_t length = backward + forward;
            if (length < hash_length)
                continue;
            if (c - backward == ~uint64_t(0))
                break;
            const uint64_t entry_start = entry.position - backward;
            const uint64_t chain_start = c - backward;
            const int64_t s = score(entry_start, chain_start, length);
            if (s > best.score)
            {
                best.score = s;
                best.zone = d == 0 ? SRange2<unsigned long long>(entry_start, chain_start,
                                                                 entry_start + length,
                                                                 chain_start + length)
                                   : SRange2<unsigned long long>(chain_start, entry_start,
                                                                 chain_start + length,
                                                                 entry_start + length);
            }
            break;
        }
        return ZubError(0);
    }

    // No candidate at all: both look-aheads move on by one recorded window.
    ZubError slide(uint32_t k)
    {
        for (DRHDiff::SSideScanner* scanner : scanners)
        {
            if (scanner->count() > k + 1)
                scanner->advance(scanner->entry(k + 1).position);
            else
                scanner->reset();
        }
        // A window is looked up in the other side's buckets some slides from now.
        for (int d = 0; d < 2; ++d)
        {
            if (scanners[d]->count() > k + 16)
                scanners[1 - d]->prefetch(scanners[d]->entry(k + 16).hash);
            if (scanners[d]->count() > k + 8)
                scanners[1 - d]->prefetch_chains(scanners[d]->entry(k + 8).hash);
        }
        verified.clear();
        progress->set_value(scanners[0]->scan_start() + scanners[1]->scan_start());
        if (++slides == DRHDiff::slides_between_polls)
        {
            slides = 0;
            if (breaker && !breaker->vrb_yield())
                return fail(1004);
        }
        return ZubError(0);
    }

    // 0 with the next equal zone in `zone` (both scanners moved to its end), 1 when there
    // is none, or a failure code.
    ZubError find_next_match(SRange2<unsigned long long>& zone)
    {
        SCandidate best[2];
        verified.clear();
        uint32_t k = 0;
        while (k < scanners[0]->count() && k < scanners[1]->count())
        {
            for (int d = 0; d < 2; ++d)
            {
                const ZubError code = look_up(d, k, best[d]);
                if (code.code() >= 1000)
                    return code;
            }
            if (best[0].score > 0 || best[1].score > 0)
                break;
            if (best[0].score == no_candidate && best[1].score == no_candidate)
            {
                const ZubError code = slide(k);
                if (code.code() >= 1000)
                    return code;
                continue;
            }
            const int w = best[0].score > best[1].score ? 0 : 1;
            const SPoint2<unsigned long long> origin(scanners[0]->scan_start(),
                                                     scanners[1]->scan_start());
            const auto step = match->get_weighted_coordinates(
                {origin[0] + k, origin[1] + k}, &origin);
            if (best[w].score > -int64_t(step[0] + step[1]))
                break;
            ++k;
        }
        if (best[0].score == no_candidate && best[1].score == no_candidate)
        {
            ZubError::clear_thread_description();
            return ZubError(1);
        }
        zone = best[best[0].score > best[1].score ? 0 : 1].zone;
        scanners[0]->advance(zone.end[0]);
        scanners[1]->advance(zone.end[1]);
        return ZubError(0);
    }
};

// Owns the run's block on every way out.
class SRunMemory
{
public:
    using Release = void (DRHDiff::*)(void*);
    SRunMemory(DRHDiff* owner, Release release, void* block)
        : m_owner(owner), m_release(release), m_block(block)
    {
    }
    SRunMemory(const SRunMemory&) = delete;
    SRunMemory& operator=(const SRunMemory&) = delete;
    ~SRunMemory()
    {
        if (m_block)
            (m_owner->*m_release)(m_block);
    }

private:
    DRHDiff* m_owner;
    Release m_release;
    void* m_block;
};

} // namespace

void* DRHDiff::allocate_run_memory(size_t bytes)
{
    return ::operator new(bytes, std::nothrow);
}

void DRHDiff::release_run_memory(void* block)
{
    ::operator delete(block);
}

ZubError DRHDiff::differentiate(Input* const inputs[2], const SComparisonRange& range,
                                IMatchSpace* match, IResultSpace* result, IProgressW* progress,
                                ZubRunnableBreaker* breaker, ZubSmartPtr<SAddendum>* addendum)
{
    (void)addendum; // no addendum: left as the caller made it
    const SParameters& p = m_parameters;
    if (p.minimal_match == 0 || p.max_resync_distance == 0 ||
        p.max_resync_distance > max_resync_windows || p.sampling_bits < 0 || p.sampling_bits > 31)
        return fail(1023);
    const SRange2<unsigned long long>& stretch = range.stretch;
    if (stretch.end[0] < stretch.start[0] || stretch.end[1] < stretch.start[1])
        return fail(1003);
    try
    {
        const ZubSmartPtr<ZubTextEnumerator> texts[2] = {inputs[0]->get_enumerator(),
                                                         inputs[1]->get_enumerator()};
        if (!texts[0] || !texts[1])
            return fail(1003);
        const uint32_t item_size = inputs[0]->get_item_size();
        if (item_size != inputs[1]->get_item_size())
            return fail(1003);
        // Windows and steps count items while positions count code units: only one-byte
        // items agree, and no other size exists in the system.
        if (item_size != 1)
            return fail(1091);

        MonotoneProgress monotone(progress, stretch.start[0] + stretch.start[1]);
        SSideScanner scanners[2];
        uint64_t sizes[2];
        for (int s = 0; s < 2; ++s)
            sizes[s] = scanners[s].configure(texts[s], stretch.start[s], stretch.end[s], item_size, p);
        void* block = allocate_run_memory(size_t(sizes[0] + sizes[1]));
        if (!block)
            return fail(1024);
        SRunMemory held(this, &DRHDiff::release_run_memory, block);
        scanners[0].attach(block);
        scanners[1].attach(static_cast<uint8_t*>(block) + sizes[0]);

        Input::Context context0(texts[0].pointer(), 4);
        Input::Context context1(texts[1].pointer(), 4);
        SRun run{{inputs[0], inputs[1]},
                 {&context0, &context1},
                 {&scanners[0], &scanners[1]},
                 match,
                 &monotone,
                 breaker,
                 {stretch.end[0], stretch.end[1]},
                 uint64_t(p.minimal_match) * item_size,
                 0,
                 {}};

        SMatchSpaceFeeder feeder;
        feeder.forward = true;
        feeder.match_space = match;
        feeder.result_space = result;
        feeder.pending = range;
        const auto stopped = [&](int answer)
        { return answer == 0 || uint32_t(answer) >= p.changes_limit; };

        // The common prefix, as long as it is.
        unsigned long long prefix = 0;
        ZubError code = inputs[0]->count_equal_forward(context0, inputs[1], context1,
                                                       stretch.start[0], stretch.start[1], prefix,
                                                       &monotone, breaker, run.ends);
        if (code.code() >= 1000)
            return code;
        uint64_t current[2] = {stretch.start[0], stretch.start[1]};
        const SRange1<unsigned long long> tight = inputs[0]->tighten_range_to_legitimate(
            context0, SRange1<unsigned long long>(stretch.start[0], stretch.start[0] + prefix));
        if (tight.end - tight.start >= p.minimal_match)
        {
            const uint64_t shift = stretch.start[1] - stretch.start[0];
            if (stopped(feeder.feed(SRange2<unsigned long long>(tight.start, tight.start + shift,
                                                                tight.end, tight.end + shift))))
                return fail(1004);
            current[0] = tight.end;
            current[1] = tight.end + shift;
        }

        scanners[0].restart(current[0]);
        scanners[1].restart(current[1]);
        while (scanners[0].count() && scanners[1].count())
        {
            SRange2<unsigned long long> zone;
            code = run.find_next_match(zone);
            if (code.code() >= 1000)
                return code;
            if (code.code() == 1)
                break;
            if (stopped(feeder.feed(zone)) || (breaker && !breaker->vrb_yield()))
                return fail(1004);
        }
        feeder.finish();
        monotone.set_value(stretch.end[0] + stretch.end[1]);
    }
    catch (const ZubError& error)
    {
        // Reading and mapping failures keep the description their raiser set.
        return error;
    }
    ZubError::clear_thread_description();
    return ZubError(0);
}

} // namespace Zub::Differentiation::Seq
