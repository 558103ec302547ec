// ZubEncodingNames: the fixed table of encoding names (322 rows) and the table of encoding
// descriptions (150 rows) behind the name and description operations of ZubMbcsTool.
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>
#include <span>
#include <string_view>

// One name of an encoding: upper-case ASCII, 2 to 45 bytes, every byte in '-'..'_'.
struct ZubEncodingNameRow
{
    std::string_view name;
    EEncoding encoding;
};

// One description: UTF-8 text shown in encoding menus and messages.
struct ZubEncodingDescriptionRow
{
    EEncoding encoding;
    std::string_view description;
};

// Read-only access to both tables. Everything is constant data built at compile time:
// any thread may call at any time, static initialisation and destruction included.
// Nothing here throws or allocates.
class ZubEncodingNames
{
public:
    // Longest name in the table, in bytes.
    static constexpr std::size_t max_name_length = 45;

    // The 322 name rows in table order: the rows of one encoding are consecutive and the
    // first of them holds its canonical name.
    static std::span<const ZubEncodingNameRow> get_name_rows();

    // The 150 description rows, sorted by encoding.
    static std::span<const ZubEncodingDescriptionRow> get_description_rows();

    // The encoding whose name is exactly `upper_name` (already upper-cased), or 0xFFFF.
    static EEncoding find_name(std::string_view upper_name);

    // Index of the first row of `encoding` in `get_name_rows()`, or -1 when it has no
    // name; `count` (optional) receives its number of rows (0 when none).
    static int find_first_row(EEncoding encoding, int* count = nullptr);

    // The description of `encoding`, or "unknown".
    static std::string_view find_description(EEncoding encoding);
};
