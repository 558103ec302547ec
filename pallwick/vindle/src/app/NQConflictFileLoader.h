// NQConflictFileLoader: finds the sides of a file that a version-control tool left in
// conflict, either from the side files named after it in its folder (one scheme,
// "Subversion") or from the textual conflict markers inside it (three schemes). The schemes
// are tried in table order, side files first. Every expression is compiled with
// Zub::RegularExpression, case-insensitively and without multi-line mode, and must match a
// whole file name or a whole line (without its line end).
//
// Texts are UTF-8; positions are 0-based line indexes. Plain functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One side found: its role (0 left, 1 right, 2 ancestor, 3 result), its content lines (each
// with its line end; from marker sections), its title (may be empty) and its file name (a
// name in the conflicted file's folder; empty for a side made of marker sections).
struct SConflictSideFile
{
    std::int32_t role = 0;
    std::vector<std::string> lines;
    std::string title;
    std::string file_name;
};

class NQConflictFileLoader
{
public:
    static constexpr std::int32_t role_none = 5;

    // The role given to the first, second... matching file after ordering; how many files
    // may match; their ordering (by the marker group, numeric as 64-bit integers or textual,
    // ascending or descending; ties keep folder order); the expression, in which
    // "$(ROOT_NAME)" stands for the escaped root name; the marker group (-1: none).
    struct SSidePattern
    {
        std::vector<std::int32_t> roles;
        int minimum;
        int maximum;
        bool numeric;
        bool descending;
        const char* expression;
        int marker_group;
    };
    struct SSideFilesScheme
    {
        const char* name;
        // ";"-separated masks for the open dialogs.
        const char* masks;
        // Its group 1 is the root name of the conflicted file.
        const char* root_expression;
        std::vector<SSidePattern> patterns;
    };
    // A marker line: the role of the lines after it (5: common text again), the role of the
    // lines before it when the previous marker left none, whether it may be missing.
    struct SMarker
    {
        std::int32_t role_after;
        std::int32_t role_before;
        bool optional;
        const char* expression;
    };
    struct SMarkersScheme
    {
        const char* name;
        std::vector<SMarker> markers;
    };
    struct SMatch
    {
        std::string name;
        std::string marker;
    };

    static const std::vector<SSideFilesScheme>& side_files_schemes();
    static const std::vector<SMarkersScheme>& markers_schemes();

    // Whether `scheme` applies to `file_name` among `folder_names` (listing order); `sides`
    // receives one side per matching file. Expression compile errors are thrown.
    static bool load_side_files(const std::string& file_name,
                                const std::vector<std::string>& folder_names,
                                const SSideFilesScheme& scheme,
                                std::vector<SConflictSideFile>& sides);
    // Whether `text` holds at least one complete run of `scheme`'s markers; `sides` then
    // receives every side found (text outside the runs common to each, in order) and a
    // result side named `file_name`. A role without a section in a run gets nothing for it.
    static bool load_markers(const std::string& file_name, const std::string& text,
                             const SMarkersScheme& scheme, std::vector<SConflictSideFile>& sides);
    // `text` broken into lines, each keeping its line end ("\n", "\r\n" or "\r").
    static std::vector<std::string> split_lines(const std::string& text);
};
