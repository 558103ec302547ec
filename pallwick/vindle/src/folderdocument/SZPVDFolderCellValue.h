// SZPVDFolderCellValue: the value of one cell of a folder comparison view (empty, a Boolean,
// a number, a date or a text), its display text and the order the sibling comparator gives
// two values.
//
// A plain value; a text is shared copy-on-write. Any thread works on its own values.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

struct SZPVDFolderCellValue
{
    enum EKind : std::uint8_t
    {
        kind_empty = 0,
        kind_boolean = 1,
        kind_number = 2,
        kind_date = 3,
        kind_text = 4
    };

    EKind kind = kind_empty;
    bool boolean = false;
    double number = 0;
    ZubDate date;
    ZubDescStr text;

    static SZPVDFolderCellValue of_boolean(bool value);
    static SZPVDFolderCellValue of_number(double value);
    static SZPVDFolderCellValue of_date(const ZubDate& value);
    static SZPVDFolderCellValue of_text(const ZubDescStr& value);

    bool is_empty() const { return kind == kind_empty; }

    // The cell text: a number as the decimal digits of its integer part (no sign, no
    // grouping), a text as it is, a date as "%Y/%m/%d %H:%M:%S" in local time; empty and
    // Boolean values give the empty text.
    ZubDescStr render() const;

    // Negative, 0 or positive. Empty before anything else (two empties equal); two dates
    // chronologically, two numbers numerically, two Booleans false first; texts and values
    // of different kinds by their text forms, case-insensitively with digit runs read as
    // numbers.
    static int compare(const SZPVDFolderCellValue& a, const SZPVDFolderCellValue& b);
};
