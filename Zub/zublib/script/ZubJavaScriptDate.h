// ZubJavaScriptDate: the script Date object, the calendar arithmetic of its time values,
// the Date constructor with Date.UTC and Date.parse, and the methods of Date.prototype.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>
#include <limits>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

// Units: a time value counts milliseconds since 1970-01-01 00:00 UTC; the invalid date (a
// NaN time value) is stored as the smallest 64-bit value. Local time is one fixed offset,
// the zone's standard-time difference from UTC taken once per process from wxWidgets (no
// daylight saving); only the text forms follow the system's full zone rules.
class ZubJavaScriptDate : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptDate);

public:
    static constexpr std::int64_t invalid_time = std::numeric_limits<std::int64_t>::min();

    ZubDescStr get_class() const override;

    // The time value in milliseconds; NaN for the invalid date.
    double get_time() const;
    // Stores a time value truncated toward zero; NaN (and values outside 64 bits) store
    // the invalid date.
    void set_time(double time_ms);
    std::int64_t get_raw_time() const { return m_time; }

    // A new Date on the stack's heap holding `time_ms`, its prototype the one registered
    // for "Date"; written to `result` (which roots it). 1024 when it cannot be made.
    static RuntimeError make(ZubInterpretStack& stack, double time_ms, ZubVariant& result);

    // ---- Calendar arithmetic on time values (milliseconds; NaN or infinite gives NaN) ---

    // The standard-time offset west of Greenwich in seconds (Paris: -3600), read once.
    static std::int64_t get_zone_offset();
    static double local_time(double t);
    static double utc_from_local(double t);
    static double day(double t);
    static double time_within_day(double t);
    // Days from 1970-01-01 to 1 January of year y.
    static double day_from_year(double y);
    static double year_from_time(double t);
    // 0 to 11.
    static double month_from_time(double t);
    // 1 to 31.
    static double date_from_time(double t);
    // 0 (Sunday) to 6.
    static double week_day(double t);
    static double make_time(double hours, double minutes, double seconds, double ms);
    // Month may lie outside 0..11 (it carries into the year); date is 1-based.
    static double make_day(double year, double month, double date);
    static double make_date(double day, double time);
    // Outside ±8.64e15: NaN; else floored.
    static double time_clip(double t);

    // The first `n` (at most 8) arguments converted to numbers and truncated toward zero;
    // missing ones are 0. Stops at the first failed conversion and returns its status.
    static RuntimeError get_number_arguments(ZubInterpretStack& stack, std::uint32_t argc,
                                             std::uint32_t n, double* numbers);

    // Date.parse of a text: milliseconds, NaN when the text does not read as a date.
    static double parse_text(const ZubDescStr& text);

private:
    std::int64_t m_time = invalid_time;
};

namespace ZubJavaScriptDateBuiltins
{
// The Date constructor (selector 15 with new, 223 called) and Date.UTC (153).
RuntimeError construct(ZubScriptableObject* this_object, std::uint32_t argc,
                       ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                       bool as_constructor);
// Date.parse (154).
RuntimeError parse(ZubScriptableObject* this_object, std::uint32_t argc, ZubInterpretStack& stack,
                   ZubVariant& result, std::uint32_t selector, bool as_constructor);
// The 45 methods of Date.prototype by selector; `this_object` is a Date (checked by the
// function object).
RuntimeError method(ZubScriptableObject* this_object, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result, std::uint32_t selector, bool as_constructor);

// The "Date" class description (parent "Object", a Date prototype holding the invalid
// date, the 45 methods).
const ZubInterpreter::SClassDesc& class_description();
} // namespace ZubJavaScriptDateBuiltins
