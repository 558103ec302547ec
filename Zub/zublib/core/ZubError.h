// ZubError: the library's outcome code, thrown by value, with the calling thread's
// pending description (message, sub-code, item) recorded beside it.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <string>
#include <string_view>

// 0 success, 1..999 success with a warning, 1000 and above failure. The code is the
// whole exception: details travel in the raising thread's pending description, set by
// the constructors that take a text just before the error is returned or thrown.
class ZubError
{
public:
    // Details of an error. Texts are UTF-8 until the encoded string type replaces them.
    // Reference counted (atomic), so that stored errors can share one description;
    // a copy starts with its own count.
    class Description : public ZubRefCounted
    {
    public:
        std::string message;        // detail text shown to the user; may be empty
        std::uint32_t sub_code = 0; // secondary code of the raiser, 0 when none
        std::string item;           // the path or name the error is about; may be empty

        // Equal sub-codes, messages and items.
        bool operator==(const Description& other) const
        {
            return sub_code == other.sub_code && message == other.message && item == other.item;
        }
    };

    // Code 0; records nothing.
    ZubError() = default;
    // A bare code; records nothing (callers clear the pending description first when
    // a stale detail must not be attached).
    ZubError(int code) : m_code(code) {}
    // Records message = text, sub-code 0, empty item as the thread's pending description.
    ZubError(int code, std::string_view text);

    int code() const { return m_code; }
    operator int() const { return m_code; }
    bool is_failure() const { return m_code >= 1000; }

    // The calling thread's pending description gets sub-code 0 and empty texts.
    static void clear_thread_description();
    // A copy of the calling thread's pending description (an empty one when it has none).
    static Description get_thread_description();
    // Copies message, sub-code and item into the calling thread's pending description.
    static void set_thread_description(const Description& description);

private:
    std::int32_t m_code = 0;
};
