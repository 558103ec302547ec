/*
 * Finds the sides of a conflicted file in two independent ways, each driven by a static table of
 * regular expressions. load_side_files takes a root name out of the file name, puts it into each
 * pattern of a scheme and gives the matching folder names their roles. load_markers splits the
 * text into lines and calls find_next_conflict again and again; that scan collects the sections of
 * one run in SMarkerState, and the caller joins them with the text around the run. Both build
 * their result in a local vector and move it out only on success, so a false return leaves `sides`
 * as it was.
 */
#include "pallwick/vindle/src/app/NQConflictFileLoader.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubRegularExpression.h"

#include <wx/string.h>

#include <cstdlib>
#include <map>

namespace
{
// These numbers are the values stored in SConflictSideFile::role, so they must stay in step with
// the meanings given there; `none` (5) lies outside them and is never stored as a side's role.
constexpr std::int32_t left = 0, right = 1, ancestor = 2, result = 3;
constexpr std::int32_t none = NQConflictFileLoader::role_none;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Throws on any non-zero code, not only on those from 1000 up, so a table expression that does not
// compile stops the load instead of looking like a scheme that does not apply.
Zub::RegularExpression compiled(const std::string& pattern)
{
    Zub::RegularExpression expression;
    if (const ZubError code = expression.compile(utf8(pattern), Zub::RegularExpression::case_insensitive);
        code.code() != 0)
        throw code;
    return expression;
}

// Whether `expression` matches the whole of `text`; `group` receives group `index` (empty
// when it did not take part or does not exist).
bool whole_match(const Zub::RegularExpression& expression, const std::string& text, int index,
                 std::string* group, bool* group_matched = nullptr)
{
    Zub::RegularExpression::Ranges ranges;
    try
    {
        if (!expression.match(utf8(text), &ranges))
            return false;
    }
    catch (const ZubError&)
    {
        // A text the engine cannot read (not well-formed UTF-8, too complex) matches nothing.
        return false;
    }
    // The outputs are touched only after a match; on a false return they keep what the caller had
    // in them.
    if (group)
        group->clear();
    if (group_matched)
        *group_matched = false;
    if (index >= 0 && std::uint32_t(index) < ranges.nb_elem())
    {
        const auto& range = ranges[std::uint32_t(index)];
        // A start of ~0 marks a group that took no part. It is tested first because adding the
        // length to it would wrap round and could pass the size check. The ranges are used as byte
        // offsets into the UTF-8 text.
        if (range.start != ~0ull && range.start + range.length <= text.size())
        {
            if (group)
                *group = text.substr(range.start, range.length);
            if (group_matched)
                *group_matched = true;
        }
    }
    return true;
}

std::string without_line_end(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Whether a orders before b under the pattern's ordering.
bool before(const NQConflictFileLoader::SMatch& a, const NQConflictFileLoader::SMatch& b,
            const NQConflictFileLoader::SSidePattern& pattern)
{
    int c;
    if (pattern.numeric)
    {
        // Numeric order puts 9 before 10, where the textual comparison would put "10" first.
        // strtoll reads a marker without digits as 0 and clamps one beyond 64 bits; comparing
        // instead of subtracting avoids overflow. Equal markers give false both ways, which the
        // insertion in load_side_files relies on to keep ties in folder order.
        const long long x = std::strtoll(a.marker.c_str(), nullptr, 10);
        const long long y = std::strtoll(b.marker.c_str(), nullptr, 10);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    else
        c = a.marker.compare(b.marker);
    return pattern.descending ? c > 0 : c < 0;
}

// The sides made from marker sections while a scheme is read.
struct SMarkerState
{
    std::vector<SConflictSideFile>& sides;
    // The sections of the current run by role. They stay here until the run proves complete, so an
    // unterminated run adds no lines to a side.
    std::map<std::int32_t, std::vector<std::string>> pending;

    SConflictSideFile& side(std::int32_t role)
    {
        for (SConflictSideFile& s : sides)
            if (s.role == role)
                return s;
        // Sides stand in the order in which their roles first turn up. The returned reference
        // holds only until the next side is added, since push_back may move the vector.
        sides.push_back(SConflictSideFile{role, {}, {}, {}});
        return sides.back();
    }
};

// Looks for the next complete run of markers from line `start`: true with `first` the run's
// first marker line and `after` the line after its last marker.
bool find_next_conflict(SMarkerState& state, const std::vector<Zub::RegularExpression>& markers,
                        const NQConflictFileLoader::SMarkersScheme& scheme,
                        const std::vector<std::string>& lines, std::size_t start,
                        std::size_t& first, std::size_t& after)
{
    // Index of the first marker that may come next. It only grows within a run, so in the first
    // scheme a second "<<<<" line inside a run is content of the section it stands in.
    std::size_t expected = 0;
    std::int32_t current = none;
    bool seen = false;
    std::size_t section_start = 0;
    for (std::size_t index = start; index < lines.size(); ++index)
    {
        const std::string line = without_line_end(lines[index]);
        std::size_t m = expected;
        std::string title;
        bool title_matched = false;
        for (; m < markers.size(); ++m)
        {
            if (whole_match(markers[m], line, 1, &title, &title_matched))
                break;
            // Only optional markers may be passed over. In the first scheme, after "<<<<" the line
            // "====" fails the optional ancestor marker (1) and matches marker 2; an ordinary line
            // fails 1, then the required 2, and is content.
            if (!scheme.markers[m].optional)
            {
                m = markers.size();
                break;
            }
        }
        if (m >= markers.size())
            continue; // content
        const NQConflictFileLoader::SMarker& marker = scheme.markers[m];
        if (!seen)
        {
            first = index;
            seen = true;
        }
        else
        {
            // The lines since the previous marker belong to the role that marker opened, and only
            // when it opened none to this marker's role_before. When both are `none` the lines are
            // dropped, as between the second "<" row and the next marker of the third scheme.
            const std::int32_t role = current != none ? current : marker.role_before;
            if (role != none)
            {
                state.side(role);
                state.pending[role].assign(lines.begin() + std::ptrdiff_t(section_start),
                                           lines.begin() + std::ptrdiff_t(index));
            }
        }
        if (title_matched && !trimmed(title).empty())
        {
            // A closing marker names the side it ends, an opening one the side it starts: ">>>> y"
            // in the first scheme titles the right side. A marker without a group 1, or with a
            // blank one, leaves an earlier title alone.
            const std::int32_t role = marker.role_before != none ? marker.role_before : marker.role_after;
            if (role != none)
                state.side(role).title = trimmed(title);
        }
        expected = m + 1;
        current = marker.role_after;
        section_start = index + 1;
        if (expected == markers.size())
        {
            after = index + 1;
            return true;
        }
    }
    // `first` may already point into an unterminated run here, so the caller may use it only after
    // a true return.
    return false;
}
} // namespace

const std::vector<NQConflictFileLoader::SSideFilesScheme>& NQConflictFileLoader::side_files_schemes()
{
    // For "a.txt.mine" the lazy group 1 gives the root "a.txt". With "a.txt.r10" and "a.txt.r12"
    // in the folder, descending numeric order makes r12 the right side and r10 the ancestor; a
    // single such file gives a right side only.
    static const std::vector<SSideFilesScheme> schemes = {
        {"Subversion", "*.mine;*.working",
         R"((.*?)(?:\.mine|\.r\d+|\.working|\.merge-left\.r\d+|\.merge-right\.r\d+)?)",
         {
             {{left}, 1, 1, false, false, R"($(ROOT_NAME)\.(?:mine|working))", -1},
             {{right, ancestor}, 1, 2, true, true, R"($(ROOT_NAME)(?:\.merge-left|\.merge-right)?\.r(\d+))", 1},
             {{result}, 1, 1, true, false, "$(ROOT_NAME)", 1},
         }},
    };
    return schemes;
}

const std::vector<NQConflictFileLoader::SMarkersScheme>& NQConflictFileLoader::markers_schemes()
{
    // The entries of a scheme stand in the order in which their lines must follow each other. Each
    // scheme ends with a required marker, because find_next_conflict takes a run as complete only
    // when the last entry has matched.
    static const std::vector<SMarkersScheme> schemes = {
        {"CVS/git/Mercurial/Bazaar/SVN",
         {
             {left, none, false, R"(<{4,}\s+(.+))"},
             {ancestor, none, true, R"(\|{4,}\s*(.*))"},
             {right, none, false, R"(={4,}.*)"},
             {none, right, false, R"(>{4,}\s+(.+))"},
         }},
        {"Perforce",
         {
             {ancestor, none, true, R"(>{4,} ORIGINAL\s+(.+))"},
             {right, none, false, R"(={4,} THEIR\s+(.+))"},
             {left, none, false, R"(={4,} YOURS?\s+(.+))"},
             {none, right, false, R"(<{4,}\s*)"},
         }},
        {"Corvalen",
         {
             {left, none, false, R"(<{10,}\s*)"},
             {none, left, true, R"(<{10,}\s*)"},
             {ancestor, none, true, R"(-{10,}\s*)"},
             {right, none, false, R"([->]{10,}\s*)"},
             {none, right, false, R"(>{10,}\s*)"},
         }},
    };
    return schemes;
}

std::vector<std::string> NQConflictFileLoader::split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' || text[i] == '\r')
        {
            // "\r\n" is one line end: "a\r\nb" gives "a\r\n" and "b". Nothing is dropped, so
            // joining the lines gives the text back.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool NQConflictFileLoader::load_side_files(const std::string& file_name,
                                           const std::vector<std::string>& folder_names,
                                           const SSideFilesScheme& scheme,
                                           std::vector<SConflictSideFile>& sides)
{
    std::string root;
    if (!whole_match(compiled(scheme.root_expression), file_name, 1, &root))
        return false;
    std::string escaped_root;
    try
    {
        // Escaped so that characters such as "." or "+" in the name match themselves once it
        // stands inside a pattern.
        escaped_root = std::string(Zub::RegularExpression::escape(utf8(root)).to_wx().utf8_string());
    }
    catch (const ZubError&)
    {
        return false; // a name that is not well-formed UTF-8 has no side files
    }
    std::vector<SConflictSideFile> found;
    for (const SSidePattern& pattern : scheme.patterns)
    {
        std::string source = pattern.expression;
        // 12 is the length of the placeholder "$(ROOT_NAME)" and must change with it.
        for (std::size_t at; (at = source.find("$(ROOT_NAME)")) != std::string::npos;)
            source.replace(at, 12, escaped_root);
        const Zub::RegularExpression expression = compiled(source);
        std::vector<SMatch> matches;
        for (const std::string& name : folder_names)
        {
            std::string marker;
            if (!whole_match(expression, name, pattern.marker_group, &marker))
                continue;
            // One file too many, such as a third ".r" file, rejects the whole scheme rather than
            // being ignored, as does one too few after the loop.
            if (int(matches.size()) >= pattern.maximum)
                return false;
            // Insertion sort: equal markers keep folder order.
            SMatch match{name, marker};
            auto position = matches.end();
            while (position != matches.begin() && before(match, *(position - 1), pattern))
                --position;
            matches.insert(position, match);
        }
        if (int(matches.size()) < pattern.minimum)
            return false;
        for (std::size_t k = 0; k < matches.size() && k < pattern.roles.size(); ++k)
            found.push_back(SConflictSideFile{pattern.roles[k], {}, {}, matches[k].name});
    }
    sides = std::move(found);
    return true;
}

bool NQConflictFileLoader::load_markers(const std::string& file_name, const std::string& text,
                                        const SMarkersScheme& scheme,
                                        std::vector<SConflictSideFile>& sides)
{
    std::vector<Zub::RegularExpression> markers;
    for (const SMarker& marker : scheme.markers)
        markers.push_back(compiled(marker.expression));
    const std::vector<std::string> lines = split_lines(text);
    std::vector<SConflictSideFile> found;
    // The state refers to `found` itself, so sides created during the scan are there at once for
    // the loop below.
    SMarkerState state{found, {}};
    std::size_t common = 0;
    bool any = false;
    for (;;)
    {
        // Sections of an earlier run are never carried into this one.
        state.pending.clear();
        std::size_t first = 0, after = 0;
        const std::size_t known = found.size();
        if (!find_next_conflict(state, markers, scheme, lines, common, first, after))
        {
            // Sides that only an unterminated run named do not exist.
            found.resize(known);
            break;
        }
        any = true;
        // Lines "a", "<<<< x", "b", "====", "c", ">>>> y", "d" give first = 1 and after = 6: left
        // receives a and b, right a and c, and the tail after the loop adds d to both.
        for (SConflictSideFile& side : found)
        {
            side.lines.insert(side.lines.end(), lines.begin() + std::ptrdiff_t(common),
                              lines.begin() + std::ptrdiff_t(first));
            const auto section = state.pending.find(side.role);
            if (section != state.pending.end())
                side.lines.insert(side.lines.end(), section->second.begin(), section->second.end());
        }
        common = after;
    }
    if (!any)
        return false;
    // The tail runs from the last complete run to the end, so the lines of an unterminated run,
    // markers included, are kept here as plain text. The result side is added afterwards and
    // therefore has no lines.
    for (SConflictSideFile& side : found)
        side.lines.insert(side.lines.end(), lines.begin() + std::ptrdiff_t(common), lines.end());
    found.push_back(SConflictSideFile{result, {}, {}, file_name});
    sides = std::move(found);
    return true;
}
