// Zub::TextEditor: an editable text. It reads as a ZubTextEnumerator and every change is
// one `splice` (replace a range of positions by a text) followed by one synchronous
// Zub::TextEditorSplicedEvent (id 85) to its watchers.
#pragma once

#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

namespace Zub
{

// Units: positions and lengths count code units of the editor's encoding (1, 2 or 4 bytes),
// unsigned 64-bit, never bytes or characters. A range is {start, length}.
//
// Ownership: editors are reference counted through their ZubTextEnumerator base (held by
// ZubSmartPtr) and die when the count falls to 0; this interface is never deleted through.
//
// Threads: one thread at a time; nothing is locked. Watchers run on the splicing thread,
// after the change; what they throw is swallowed by the delivery and the change stays.
class TextEditor : public ZubWatchable
{
public:
    using Range = SZubRange<unsigned long long, unsigned long long>;

    // The editor's own text as an enumerator (the editor itself).
    virtual ZubTextEnumerator& get_enumerator() = 0;
    virtual const ZubTextEnumerator& get_enumerator() const = 0;

    // Replaces `range` by `text` (converted first to the editor's encoding when its tag
    // differs) and notifies the watchers once. Returns the units inserted: the text's length
    // after conversion. Failures throw ZubError; each editor says which, and when it throws
    // nothing has changed and nothing is notified.
    virtual std::uint64_t splice(const Range& range, const ZubDescStr& text) = 0;

    // splice({position, 0}, text).
    virtual std::uint64_t insert(const std::uint64_t& position, const ZubDescStr& text)
    {
        return splice(Range{position, 0}, text);
    }
    // splice(range, empty text).
    virtual void remove(const Range& range) { splice(range, ZubDescStr()); }
    // set_text(empty text).
    virtual void remove_all() { set_text(ZubDescStr()); }
    // splice({0, current length}, text).
    virtual std::uint64_t set_text(const ZubDescStr& text)
    {
        return splice(Range{0, get_enumerator().get_length()}, text);
    }

protected:
    TextEditor() = default;
    TextEditor(const TextEditor&) = default;
    TextEditor& operator=(const TextEditor&) = default;
    ~TextEditor() override = default;
};

} // namespace Zub
