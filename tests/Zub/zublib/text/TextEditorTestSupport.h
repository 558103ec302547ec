// Shared by the text editor tests: a watcher that records the editor's events, and a
// string-backed enumerator read in fixed blocks of B units.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace editor_test
{

struct SpliceRecord
{
    std::uint64_t start;
    std::uint64_t length;
    std::uint64_t inserted;
    bool operator==(const SpliceRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SpliceRecord& r)
{
    return out << "{" << r.start << ", " << r.length << "} +" << r.inserted;
}

// Chains itself to `editor` and records every splice event and destruction.
class RecordingWatcher : public Zub::ITextEditorWatcher
{
public:
    explicit RecordingWatcher(Zub::TextEditor* editor) : watcher(this, editor) {}

    void tew_spliced(ZubWatcher<Zub::TextEditor>& w, const Zub::TextEditor::Range& range,
                     std::uint64_t inserted_length) override
    {
        EXPECT_EQ(&w, &watcher);
        events.push_back({range.start, range.length, inserted_length});
        if (throw_on_splice)
            throw 42;
    }
    void vw_destroyed(ZubWatcherBase* w) override
    {
        EXPECT_EQ(w, &watcher);
        ++destroyed;
    }

    ZubWatcher<Zub::TextEditor> watcher;
    std::vector<SpliceRecord> events;
    int destroyed = 0;
    bool throw_on_splice = false;
};

// The bytes of `text` as a text in `encoding`, read in blocks [k·B, (k+1)·B) of B units
// through the default block reading.
class BlockedEnumerator : public ZubTextEnumerator
{
public:
    BlockedEnumerator(std::string bytes, EEncoding encoding, std::uint32_t block_factor,
                      bool np_starts = false)
        : m_bytes(std::move(bytes)), m_encoding(encoding), m_block_factor(block_factor),
          m_np_starts(np_starts)
    {
    }

    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override
    {
        const std::uint64_t length = get_length();
        read = 0;
        if (position >= length)
            return;
        read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - position));
        const std::uint32_t unit = unit_size();
        std::memcpy(buffer, m_bytes.data() + position * unit, std::size_t(read) * unit);
        ++reads;
    }
    std::uint32_t get_approximate_block_factor() override { return m_block_factor; }
    bool are_np_positions_starts() override { return m_np_starts; }
    std::uint64_t get_length() override { return m_bytes.size() / unit_size(); }
    EEncoding get_encoding() override { return m_encoding; }

    int reads = 0;

private:
    std::uint32_t unit_size() const
    {
        return static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(m_encoding));
    }

    std::string m_bytes;
    EEncoding m_encoding;
    std::uint32_t m_block_factor;
    bool m_np_starts;
};

} // namespace editor_test
