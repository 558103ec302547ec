// ZubInternTable: a table of interned strings: one shared copy of each distinct text.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrPool.h"
#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

// Holds every text interned so far, in the table's encoding; texts are never removed
// while the table lives. Threads: `intern` may be called from any thread (it runs under
// the table's lock); the strings it returns are never written and may be read from any
// thread while the table lives.
class ZubInternTable
{
public:
    // A table for texts in `encoding`, whose dictionary starts with one bucket per text
    // for `initial_size` texts and doubles its buckets whenever the texts outnumber them.
    ZubInternTable(EEncoding encoding, int initial_size);
    ZubInternTable(const ZubInternTable&) = delete;
    ZubInternTable& operator=(const ZubInternTable&) = delete;

    // The table's own copy of a text equal to `text` (after conversion to the table's
    // encoding), added when absent. Owned by the table, never written, and at the same
    // address for the table's whole life; equal texts give the same pointer. With `pack`
    // a new copy's bytes go into the table's 512-byte pool blocks, zero-terminated (a text
    // larger than a block keeps its own buffer); without it the copy shares the caller's
    // bytes (borrowed bytes are copied). `sequence`, when given, receives the text's
    // sequence number: 1 for the first text this table interned, 2 for the second, and so
    // on, fixed when the text is first interned (a total order of the texts that is the
    // same in every run doing the same interning). Throws the conversion error (1000 or
    // more) of a text that cannot be converted, and ZubError 1024 when memory runs out.
    const ZubDescStr* intern(const ZubDescStr& text, bool pack = true,
                             std::uint64_t* sequence = nullptr);

    EEncoding get_encoding() const { return m_encoding; }
    // Texts interned so far (under the lock).
    int count();

private:
    // Texts are the keys; the value is the text's sequence number.
    using Dictionary = CZUBDictionary<ZubDescStr, std::uint64_t>;

    EEncoding m_encoding;
    ZubCriticalSection m_lock;
    Dictionary m_dictionary;
    ZubDescStrPool m_pool;
    // The sequence number of the last text added (under the lock).
    std::uint64_t m_last_sequence = 0;
};
