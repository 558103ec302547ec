// SZubSOI: the member id of the script interpreter (an array index or an interned name),
// its order, and the process-wide table that interns member names.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

class ZubInternTable;

// The process-wide table of interned member names: UTF-8, 10000 buckets, made on first use
// (once, whatever the thread) and kept until the process exits, so that names never die
// before the ids that share their bytes. Any thread may intern (the table locks itself).
ZubInternTable& zub_script_intern_table();

// A member of a script object: either an array index (0 to 4294967294) or a name. A name is
// the interned copy of its text (UTF-8, shared bytes), so named ids are equal exactly when
// they share the same interned bytes, and they order by the interning sequence number of
// their name: stable for the life of the process and the same in every run that interns
// the same texts in the same order. A plain value, copied freely on any thread.
struct SZubSOI
{
    // The index of a named id (and of the empty id).
    static constexpr std::uint32_t named_index = 0xFFFFFFFFu;

    // The interned text of a named id; empty for a numeric id and for the empty id.
    ZubDescStr name;
    // The array index of a numeric id; `named_index` otherwise.
    std::uint32_t index = named_index;
    // The name's sequence number in `zub_script_intern_table` (from 1); 0 without a name.
    std::uint64_t sequence = 0;

    // The empty id: no name, index `named_index`; it precedes every named id.
    SZubSOI() = default;
    explicit SZubSOI(std::uint32_t array_index) : index(array_index) {}

    // Makes this id from a text that may be an index: a text of decimal digits alone (no
    // sign, no blank) whose value is at most 4294967294 and that has no leading "0" unless
    // it is made only of zeros gives a numeric id («7», «00»); any other text (in any
    // encoding) is interned and gives a named id («07», «-1», «4294967295»). Throws the
    // table's errors (1024 when memory runs out, a conversion failure).
    void assign(const ZubDescStr& text);
    // Makes this a named id of `text` without the digit test: for names that are never
    // indexes (the common names, names compiled into scripts), so «1» given here is a
    // name. Throws as `assign`.
    void assign_name(const ZubDescStr& text);
    // The named id of a US-ASCII, NUL-terminated name (`assign_name`); throws as it does.
    static SZubSOI named(const char* name);
    // Makes this the numeric id `array_index` (at most 4294967294).
    void assign_index(std::uint32_t array_index)
    {
        name = ZubDescStr();
        index = array_index;
        sequence = 0;
    }

    bool is_named() const { return index == named_index && sequence != 0; }
    bool is_index() const { return index != named_index; }
    // The id as text: the name of a named id (shared, UTF-8), else the decimal digits of
    // the index (UTF-8); the empty id gives an empty text. False only when memory runs out.
    bool get_name(ZubDescStr& text) const;
    ZubDescStr get_name() const;

    bool operator==(const SZubSOI& other) const
    {
        return index == other.index && sequence == other.sequence;
    }
    bool operator!=(const SZubSOI& other) const { return !(*this == other); }

    // The order of ids: indexes ascending as unsigned numbers (so numeric ids precede the
    // named ones), then names by sequence number. Negative, 0 or positive; takes no lock.
    struct Comparator
    {
        int operator()(const SZubSOI& a, const SZubSOI& b) const
        {
            if (a.index != b.index)
                return a.index < b.index ? -1 : 1;
            if (a.sequence != b.sequence)
                return a.sequence < b.sequence ? -1 : 1;
            return 0;
        }
    };

    // Sorts `list` in the order of `Comparator` and removes repeated ids; the slots past
    // the new count are reset to empty ids (their names released).
    static void sort_unique(CombStorage<SZubSOI>& list);
};
