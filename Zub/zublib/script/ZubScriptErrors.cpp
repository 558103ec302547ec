// The interpreter's message tables and their one-time registration.
#include "Zub/zublib/script/ZubScriptErrors.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <mutex>

namespace
{
using Row = ZubError::SCodeTableRow;

// The rows follow the codes from 2000 to 2017 without a gap, so code 2005 stands at index 5. No
// further code fits at the end, because 2018 already opens the syntax table. The last column is
// the class name, empty in each row.
const Row kRunRows[] = {
    {2000, zub_static_str("Unknown Member: ", ZubEnc::us_ascii), zub_static_str("")},
    {2001, zub_static_str("Failed to get value", ZubEnc::us_ascii), zub_static_str("")},
    {2002, zub_static_str("Use of __proto__ as a local variable is forbidden", ZubEnc::us_ascii),
     zub_static_str("")},
    {2003, zub_static_str("Data format more recent than this library", ZubEnc::us_ascii),
     zub_static_str("")},
    {2004, zub_static_str("Binary data is corrupted (or incoherent)", ZubEnc::us_ascii),
     zub_static_str("")},
    {2005, zub_static_str("Setting prototype would create infinite prototype loop", ZubEnc::us_ascii),
     zub_static_str("")},
    {2006, zub_static_str("exit() called", ZubEnc::us_ascii), zub_static_str("")},
    {2007, zub_static_str("Stack overflow", ZubEnc::us_ascii), zub_static_str("")},
    {2008, zub_static_str("Internal error: This type of object cannot be resolved", ZubEnc::us_ascii),
     zub_static_str("")},
    {2009, zub_static_str("Internal error: Bad Operator", ZubEnc::us_ascii), zub_static_str("")},
    {2010, zub_static_str("Internal error: Stack Underflow", ZubEnc::us_ascii), zub_static_str("")},
    {2011, zub_static_str("Internal error: Bad Opcode", ZubEnc::us_ascii), zub_static_str("")},
    {2012, zub_static_str("Internal error: Bad String Litteral Number", ZubEnc::us_ascii),
     zub_static_str("")},
    {2013, zub_static_str("Internal error: Member code is not valid", ZubEnc::us_ascii),
     zub_static_str("")},
    {2014, zub_static_str("Internal error: Heap in invalid state", ZubEnc::us_ascii),
     zub_static_str("")},
    {2015, zub_static_str("Internal error: State should not be reached in normal conditions",
                          ZubEnc::us_ascii),
     zub_static_str("")},
    {2016, zub_static_str("Internal error: Scope Chain Underflow", ZubEnc::us_ascii),
     zub_static_str("")},
    {2017, zub_static_str("Error: exception not handled", ZubEnc::us_ascii), zub_static_str("")},
};

// Same layout, counted from 2018: code 2035 stands at index 17. The two ends also appear in
// EScriptStatus as sst_first_syntax and sst_last.
const Row kSyntaxRows[] = {
    {2018, zub_static_str("Unexpected token $0 found", ZubEnc::us_ascii), zub_static_str("")},
    {2019, zub_static_str("Expected token $0 not found", ZubEnc::us_ascii), zub_static_str("")},
    {2020, zub_static_str("New line encountered inside a string", ZubEnc::us_ascii),
     zub_static_str("")},
    {2021, zub_static_str("Labelled statement not found", ZubEnc::us_ascii), zub_static_str("")},
    {2022, zub_static_str("Cannot use 'return' out of a function", ZubEnc::us_ascii),
     zub_static_str("")},
    {2023, zub_static_str("Declaration error", ZubEnc::us_ascii), zub_static_str("")},
    {2024,
     zub_static_str("Premature end of text (current syntactic rule cannot end there)",
                    ZubEnc::us_ascii),
     zub_static_str("")},
    {2025, zub_static_str("Token does not correspond to any possible token in language",
                          ZubEnc::us_ascii),
     zub_static_str("")},
    {2026, zub_static_str("Number too large or precision problem", ZubEnc::us_ascii),
     zub_static_str("")},
    {2027, zub_static_str("Bad escape sequence in string", ZubEnc::us_ascii), zub_static_str("")},
    {2028, zub_static_str("Repeated default: statement", ZubEnc::us_ascii), zub_static_str("")},
    {2029, zub_static_str("Unexpected default: or case: statement out of switch block",
                          ZubEnc::us_ascii),
     zub_static_str("")},
    {2030, zub_static_str("Too many variables declarations in for-in statement", ZubEnc::us_ascii),
     zub_static_str("")},
    {2031, zub_static_str("Badly formatted regular expression literal", ZubEnc::us_ascii),
     zub_static_str("")},
    {2032, zub_static_str("Internal error: Bad rule identifier", ZubEnc::us_ascii),
     zub_static_str("")},
    {2033, zub_static_str("Internal error: Bad rule step", ZubEnc::us_ascii), zub_static_str("")},
    {2034, zub_static_str("Internal error: Not yet implemented", ZubEnc::us_ascii),
     zub_static_str("")},
    {2035, zub_static_str("Internal error: Reference to undefined label", ZubEnc::us_ascii),
     zub_static_str("")},
};

const ZubError::SCodeTable kRunTable{kRunRows, std::int32_t(std::size(kRunRows))};
const ZubError::SCodeTable kSyntaxTable{kSyntaxRows, std::int32_t(std::size(kSyntaxRows))};
// The calls of register_range below write the size 18 out by hand. This check stops the build when
// a row is added or removed without those numbers being changed too.
static_assert(std::size(kRunRows) == 18 && std::size(kSyntaxRows) == 18);

// Looks the text up in the table and translates it at each call, so the tables themselves keep the
// untranslated texts. An empty text goes back as it is and never reaches the translator.
ZubDescStr message_of(int code, const ZubError::SCodeTable& table, int first)
{
    const ZubDescStr text = ZubError::table_text(code, table, first, ZubError::ETableMessage);
    return text.is_empty() ? text : zub_translate_str(text);
}

// register_range takes plain functions that know only the code, so this and the five functions
// below each tie one table, and where needed its first code, to a shared look-up.
ZubDescStr run_message(int code)
{
    return message_of(code, kRunTable, sst_unknown_member);
}
ZubDescStr syntax_message(int code)
{
    return message_of(code, kSyntaxTable, sst_first_syntax);
}
// Reads the class-name column, which is not translated. Since each row leaves it empty, a code of
// this range has no class name to show.
ZubDescStr run_name(int code)
{
    return ZubError::table_text(code, kRunTable, sst_unknown_member, ZubError::ETableClassName);
}
ZubDescStr syntax_name(int code)
{
    return ZubError::table_text(code, kSyntaxTable, sst_first_syntax, ZubError::ETableClassName);
}
// The empty name is refused before the search: each row has an empty class name, so such a name
// could otherwise match a row and give a code that nobody asked for.
bool run_code_of_name(const ZubDescStr& name, int& code)
{
    return !name.is_empty() && ZubError::table_code(name, kRunTable, code);
}
bool syntax_code_of_name(const ZubDescStr& name, int& code)
{
    return !name.is_empty() && ZubError::table_code(name, kSyntaxTable, code);
}
} // namespace

ZubError zub_script_register_messages()
{
    // Each range is registered once per process: an identical registration would be
    // appended again and lengthen the registry that every message look-up walks.
    static std::mutex guard;
    // Plain bools are enough because both flags are read and written only under the lock.
    static bool run_registered = false;
    static bool syntax_registered = false;
    // Held across both registrations, so a second thread waits and then finds the flags set. The
    // mutex is not recursive: nothing called from here may call this function again on the same
    // thread.
    std::lock_guard<std::mutex> lock(guard);
    if (!run_registered)
    {
        const ZubError result = ZubError::register_range({sst_unknown_member, 18}, run_message,
                                                         run_name, run_code_of_name);
        // Values from 1000 up count as failure, lower ones as success. The early return leaves the
        // flag false, which is what makes the next call try again.
        if (result >= 1000)
            return result;
        run_registered = true;
    }
    // A flag for each range lets a half-done call resume: if the run range went in and the syntax
    // range failed, the next call skips the first and registers only the second.
    if (!syntax_registered)
    {
        const ZubError result = ZubError::register_range({sst_first_syntax, 18}, syntax_message,
                                                         syntax_name, syntax_code_of_name);
        if (result >= 1000)
            return result;
        syntax_registered = true;
    }
    // A result below 1000 is not handed on; the caller gets a default ZubError whether the ranges
    // were registered now or earlier.
    return ZubError();
}
