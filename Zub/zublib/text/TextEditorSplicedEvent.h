// Zub::TextEditorSplicedEvent: the event (id 85) that a Zub::TextEditor sends after each
// splice.
#pragma once

#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "Zub/zublib/text/TextEditor.h"

#include <cstdint>

namespace Zub
{

// The replaced range, in positions of the text before the change, and the number of units
// that now stand at range.start. Units as Zub::TextEditor. Plain value.
class TextEditorSplicedEvent : public ZubWatcherEvent
{
public:
    enum : std::int32_t
    {
        EIdSpliced = 85
    };

    TextEditorSplicedEvent(const TextEditor::Range& range, std::uint64_t inserted_length)
        : ZubWatcherEvent(EIdSpliced), m_range(range), m_inserted_length(inserted_length)
    {
    }

    // A new event with the same code, range and inserted length, owned by the caller.
    ZubWatcherEvent* clone() const override { return new TextEditorSplicedEvent(*this); }

    const TextEditor::Range& get_range() const { return m_range; }
    std::uint64_t get_inserted_length() const { return m_inserted_length; }

protected:
    TextEditorSplicedEvent(const TextEditorSplicedEvent&) = default;

private:
    TextEditor::Range m_range;
    std::uint64_t m_inserted_length;
};

} // namespace Zub
