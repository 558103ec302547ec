// ZubDescriptiveError: an error code together with its shared description, the form in
// which errors are stored, passed between threads and shown.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// Code and description (null when there is none). Copies share the description, whose count
// is atomic, so descriptive errors may be copied and destroyed on different threads; the
// description is not written once captured. One object is written by one thread at a time.
class ZubDescriptiveError
{
public:
    using DescriptionPtr = ZubSmartPtr<ZubError::Description, 0>;

    // Code 0, no description.
    ZubDescriptiveError() = default;
    // Takes the code. For a non-zero code the calling thread's pending details move into a
    // new description (an empty one when the thread had none) and the pending description
    // becomes empty; code 0 keeps no description. When memory runs out there is no
    // description and the pending one is left as it was.
    ZubDescriptiveError(ZubError error);
    // The code with the given description (may be null); the thread's pending description
    // is not touched.
    ZubDescriptiveError(std::int32_t code, DescriptionPtr description)
        : m_code(code), m_description(std::move(description))
    {
    }

    // The code without a description.
    ZubDescriptiveError(std::int32_t code, std::nullptr_t) : m_code(code) {}
    // The code with a new description holding `message` (sub-code 0, item empty; the text
    // is shared, borrowed texts stay borrowed); no description when memory runs out. The
    // thread's pending description is not touched.
    ZubDescriptiveError(std::int32_t code, const ZubDescStr& message);

    std::int32_t code() const { return m_code; }
    const DescriptionPtr& description() const { return m_description; }

    // The code as a `ZubError`, after making the description the pending one again
    // (`ZubError (const ZubDescriptiveError&)`). Use as `throw e.as_error ()`.
    ZubError as_error() const { return ZubError(*this); }

    // The text shown to the user. m = `ZubError::get_message (code)` when there is no
    // description, its message is empty or `with_class` is set. Without a description: m.
    // With one and a non-empty m: the translated "$0\nError class: $1" with $0 = the
    // message and $1 = m. Otherwise the message converted to UTF-8 (unconverted when that
    // fails). Does not touch the thread's pending description.
    ZubDescStr get_full_text(bool with_class = false) const;

    // Equal codes, and the same description object (or none on both sides) or equal
    // descriptions.
    bool operator==(const ZubDescriptiveError& other) const;

private:
    std::int32_t m_code = 0;
    DescriptionPtr m_description;
};
