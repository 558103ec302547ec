// Enumeration name tables: the words by which options and file formats store the values
// of an enumeration.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"

#include <cstdint>

// Row i names the value i. The rows are borrowed literals (static tables), never owned;
// the strings handed out borrow them too. A table should have at least one row.
struct SZubEnumNameTable
{
    const ZubStaticStrS* rows;
    std::uint32_t row_count;
};

// True and `index` set to the first row equal to `name` (exact, case-sensitive; a name in
// another encoding is compared by code points); false, `index` untouched, when no row is
// equal. A name that cannot be converted for comparing equals no row (the thread's
// pending error description is then cleared). Other failures are thrown as ZubError.
bool fnEnumValue_from_name(const ZubDescStr& name, std::uint32_t& index,
                           const SZubEnumNameTable& table);

// The string of row `value`, borrowing the row's literal. Any value at or past the row
// count gives the first row's string, so files written by later versions still load. An
// empty table gives an empty string. Never fails.
ZubDescStr fnEnumValue_to_name(std::uint32_t value, const SZubEnumNameTable& table);
