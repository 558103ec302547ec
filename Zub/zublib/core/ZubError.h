// ZubError: the library's outcome code, thrown by value, with the calling thread's pending
// description (message, sub-code, item), the code-range registry and the message lookup.
#pragma once

#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>

class ZubDescriptiveError;

// 0 success, 1..999 success with a warning, 1000 and above failure. The code is the whole
// exception (four bytes): what failed, with which item and detail, travels beside it in the
// raising thread's pending description, which the constructors that take details record
// (replacing the previous one) just before the error is returned or thrown. A raiser without
// details calls `clear_thread_description` first so that no stale detail is attached.
//
// Threads: pending descriptions are per thread and need no lock. The registry is guarded by
// the lock of `ZubErrorModule`; its operations answer as an empty registry (and
// `register_range` returns 1007) outside the module's OnInit..OnExit.
//
// Failure: the constructors and the static operations never throw on their own account;
// when memory for a thread's description is missing, the details are simply not recorded.
// Message and class-name sources of registered ranges may throw; that passes to the caller.
class ZubError
{
public:
    class Description;
    struct SCodedDetail;
    struct SErrorRange;
    struct SCodeTableRow;
    struct SCodeTable;

    // Sources of a registered range. They run under the registry lock (which is recursive,
    // so they may call `get_message`). Message and class name of `code`, empty when none.
    using MessageSource = ZubDescStr (*)(int code);
    using ClassNameSource = ZubDescStr (*)(int code);
    // True and the code of the class `name`; false when the range has no such class.
    using NameToCodeSource = bool (*)(const ZubDescStr& name, int& code);

    // Which text of a code-table row `table_text` gives.
    enum ETableText
    {
        ETableMessage = 0,
        ETableClassName = 1
    };

    // ---- Construction -------------------------------------------------------------------

    // Code 0; records nothing.
    ZubError() = default;
    // A bare code; records nothing (see the class comment).
    ZubError(int code) : m_code(code) {}
    // Records message = text, sub-code 0, item empty.
    ZubError(int code, const ZubDescStr& text);
    // The same with UTF-8 text (copied; not recorded when memory runs out).
    ZubError(int code, const char* text);
    ZubError(int code, std::string_view text);
    // Records message = `format.parameterize (parameter)`: placeholders other than $0 get
    // the missing-parameter text. Should filling fail, the format itself is the message.
    ZubError(int code, const ZubDescStr& format, const ZubDescStr& parameter);
    // Records message = `format` filled with the five parameters (unused ones empty).
    ZubError(int code, const ZubDescStr& format, const ZubDescStr& p0, const ZubDescStr& p1,
             const ZubDescStr& p2 = ZubDescStr(), const ZubDescStr& p3 = ZubDescStr(),
             const ZubDescStr& p4 = ZubDescStr());
    // Code, sub-code and item from the detail; message empty.
    explicit ZubError(const SCodedDetail& detail);
    // The same with the message text.
    ZubError(const SCodedDetail& detail, const ZubDescStr& text);
    // The same with the message `format` filled with the five parameters.
    ZubError(const SCodedDetail& detail, const ZubDescStr& format, const ZubDescStr& p0,
             const ZubDescStr& p1, const ZubDescStr& p2 = ZubDescStr(),
             const ZubDescStr& p3 = ZubDescStr(), const ZubDescStr& p4 = ZubDescStr());
    // The descriptive error's code; its description (copied) becomes the pending one. Without
    // a description and with a non-zero code the pending description is cleared.
    ZubError(const ZubDescriptiveError& error);

    int code() const { return m_code; }
    operator int() const { return m_code; }
    bool is_failure() const { return m_code >= 1000; }

    // ---- The calling thread's pending description --------------------------------------

    // Sub-code 0 and empty message and item; the object stays allocated for reuse, so the
    // bare-code path allocates nothing after the thread's first error. Creates the thread's
    // cell when missing.
    static void clear_thread_description();
    // A copy of the pending description (an empty one when the thread has none).
    static Description get_thread_description();
    // Copies message, sub-code and item into the pending description, allocating it on
    // first use. Borrowed texts are copied into owned storage, since the description may
    // outlive the memory they borrow.
    static void set_thread_description(const Description& description);
    // End-of-thread clean-up: deletes the calling thread's description (its cell stays,
    // emptied). On the main thread (`wxThread::IsMain`, also true while no main thread is
    // known) the registry list is deleted too (under the lock while the module runs).
    static void release_thread_state();

    // ---- Messages and the code-range registry -------------------------------------------

    // A code below 1000 comes back as is (the pending description cleared unless it is 0);
    // otherwise `ZubError (code, "System error ($0) for item $1" translated, get_message
    // (code), item)`.
    static ZubError from_system_error(int code, const ZubDescStr& item);
    // The text shown for `code`: the non-empty message of the first registered range that
    // contains it, else the built-in message (translated, a UTF-8 copy), else the translated
    // "No message yet for this error code ($0)" with $0 = the code in decimal, followed by
    // "=" and `get_class_name (code)` when that is not empty.
    static ZubDescStr get_message(int code);
    // The class-name source's answer of the first registered range that contains `code`;
    // empty when there is none (or it has no class-name source).
    static ZubDescStr get_class_name(int code);
    // Adds a range with its sources (each may be null). 1003 (returned, pending description
    // cleared) when it overlaps a registered range that is not identical (same range and
    // sources); an identical registration is appended again and has no effect. 1007 outside
    // the module's lifetime, 1024 when memory runs out; else 0.
    static ZubError register_range(const SZubRange<int, int>& range, MessageSource message_source,
                                   ClassNameSource class_name_source,
                                   NameToCodeSource name_to_code_source);

    // The message or class name of the row of `code` in a table whose rows hold the codes
    // first_code, first_code + 1, ... in order: a string borrowing the row's literal; empty
    // when the code lies outside [first_code, first_code + row count).
    static ZubDescStr table_text(int code, const SCodeTable& table, int first_code,
                                 ETableText which);
    // True and the row's code for the first row whose class name equals `name` (mode 0).
    static bool table_code(const ZubDescStr& name, const SCodeTable& table, int& code);

private:
    friend class ZubDescriptiveError;

    // A new description (count 0) holding the pending details, which are reset to empty; an
    // empty one when the thread has none; null when memory runs out.
    static Description* take_thread_description();
    // Records the details; borrowed texts become owned copies.
    static void record(const ZubDescStr& message, std::uint32_t sub_code, const ZubDescStr& item);
    // Records `format` filled with `count` parameters.
    static void record_formatted(const ZubDescStr& format, const ZubDescStr* parameters, int count,
                                 std::uint32_t sub_code, const ZubDescStr& item);

    std::int32_t m_code = 0;
};

// Details of an error, shared by descriptive errors through an atomic reference count
// (starting at 0; `release` deletes the object when it brings the count to 0). A copy starts
// with its own count of 0. The texts are not written after construction except the owning
// thread's own pending description.
class ZubError::Description
{
public:
    Description() = default;
    Description(const Description& other)
        : message(other.message), sub_code(other.sub_code), item(other.item)
    {
    }
    Description(Description&& other) noexcept
        : message(std::move(other.message)), sub_code(other.sub_code), item(std::move(other.item))
    {
    }
    Description& operator=(const Description& other)
    {
        message = other.message;
        sub_code = other.sub_code;
        item = other.item;
        return *this;
    }
    Description& operator=(Description&& other) noexcept
    {
        message = std::move(other.message);
        sub_code = other.sub_code;
        item = std::move(other.item);
        return *this;
    }
    virtual ~Description() = default;

    // Adds one holder; `n` has no effect.
    virtual void add_ref(int n = 0) const;
    // Drops one holder; true when this was the last and the object was deleted.
    virtual bool release(int n = 0) const;
    // Current number of holders (a snapshot when other threads hold it too).
    std::int32_t get_ref_count() const { return m_ref_count.load(std::memory_order_acquire); }

    // Equal sub-codes and equal message and item texts (compare mode 0). Does not touch the
    // thread's pending description; texts that cannot be converted for comparing differ.
    bool operator==(const Description& other) const;

private:
    mutable std::atomic<std::int32_t> m_ref_count{0};

public:
    // The detail text shown to the user; may be empty.
    ZubDescStr message;
    // A secondary code given by the raiser (0 when none).
    std::uint32_t sub_code = 0;
    // The item the error is about (a path, a name); may be empty.
    ZubDescStr item;
};

// Code, sub-code and item handed to the constructors that take a detail.
struct ZubError::SCodedDetail
{
    std::int32_t code = 0;
    std::int32_t sub_code = 0;
    ZubDescStr item;
};

// One entry of the registry: the codes it answers for and its sources (each may be null).
struct ZubError::SErrorRange
{
    SZubRange<int, int> range;
    MessageSource message_source = nullptr;
    ClassNameSource class_name_source = nullptr;
    NameToCodeSource name_to_code_source = nullptr;

    // Same range (as given) and the same three sources.
    bool operator==(const SErrorRange& other) const = default;
};

// One row of a code table offered to modules that register ranges. The literals are
// borrowed by `table_text`, so they must outlive its results (static tables do).
struct ZubError::SCodeTableRow
{
    std::int32_t code;
    ZubStaticStrS message;
    ZubStaticStrS class_name;
};

// Rows in code order, one per code from the table's first code on.
struct ZubError::SCodeTable
{
    const SCodeTableRow* rows;
    std::int32_t row_count;
};
