/*
 * Copies files and folder trees, sets item dates and compares dates with tolerances. A copy first
 * resolves both paths and refuses overlapping ones, then copy_item and copy_folder call each other
 * down the tree, with a CZUBSearchFile listing each folder and ZubFileSystem doing the work on
 * disk. Errors travel back up as ZubError values, and the first one ends the walk without undoing
 * what was already copied. The date functions work apart from the copy: setting goes through
 * wxFileName, comparing is plain arithmetic on day counts.
 */
#include "Zub/zublin/platform/ZubFileCopy.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/CZUBSearchFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace
{

// Dates are compared as doubles counting days, so second counts are multiplied by this before they
// are added or compared.
constexpr double one_second = 1.0 / 86400.0;

ZubDescStr utf8_text(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr joined(const ZubDescStr& folder, const ZubDescStr& name)
{
    CZUBFileName path(folder);
    path.Append(name);
    return path;
}

std::vector<std::string> components_of(const std::string& path)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // A trailing "/" leaves start equal to the size, which substr still accepts and which yields
    // an empty, dropped part: "/a//b/" gives "a" and "b".
    while (start <= path.size())
    {
        const std::string::size_type end = path.find('/', start);
        const std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The path made absolute with the links of its longest existing leading part resolved;
// the rest is normalised lexically ("." dropped, ".." taking the component before it).
std::string resolved_path(std::string path)
{
    if (path.empty() || path[0] != '/')
    {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            path = std::string(cwd) + "/" + path;
    }
    const std::vector<std::string> parts = components_of(path);
    std::string base = "/";
    std::size_t used = 0;
    // Tries the whole path first, then ever shorter leading parts, because realpath fails on a
    // path that does not exist yet. If "/a/b" links to "/data" and "new/x" is missing,
    // "/a/b/new/x" stops at k = 2 with base "/data" and becomes "/data/new/x".
    for (std::size_t k = parts.size(); k > 0; --k)
    {
        std::string prefix;
        for (std::size_t i = 0; i < k; ++i)
            prefix += "/" + parts[i];
        char real[PATH_MAX];
        if (realpath(prefix.c_str(), real) != nullptr)
        {
            base = real;
            used = k;
            break;
        }
    }
    std::vector<std::string> result = components_of(base);
    for (std::size_t i = used; i < parts.size(); ++i)
    {
        if (parts[i] == ".")
            continue;
        if (parts[i] == "..")
        {
            // A ".." at the root stays at the root, as it does in the file system.
            if (!result.empty())
                result.pop_back();
            continue;
        }
        result.push_back(parts[i]);
    }
    std::string text;
    for (const std::string& part : result)
        text += "/" + part;
    return text.empty() ? std::string("/") : text;
}

// True when one path is the other or lies inside it, component-wise.
bool paths_overlap(const std::string& a, const std::string& b)
{
    auto inside = [](const std::string& inner, const std::string& outer)
    {
        // The root is the one resolved path that ends in "/", so the separator test below would
        // miss its children.
        if (outer == "/")
            return true;
        // The separator test keeps "/a/bc" from counting as inside "/a/b"; the size test comes
        // first so that the index is in range.
        return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
               inner[outer.size()] == '/';
    };
    return a == b || inside(a, b) || inside(b, a);
}

// Declared ahead because copy_folder and copy_item call each other.
ZubError copy_item(const ZubDescStr& source, const ZubDescStr& destination, bool overwrite,
                   bool merge, int kind, ZubRunnableBreaker* breaker);

ZubError copy_folder(const ZubDescStr& source, const ZubDescStr& destination, bool overwrite,
                     bool merge, ZubRunnableBreaker* breaker)
{
    if (overwrite)
    {
        bool folder = false;
        const ZubError exists = ZubFileSystem::is_folder(destination, &folder);
        // A failed query, as for a missing destination, means nothing is removed here. With
        // merging, a folder stays but a file in its place still goes, since the folder could not
        // be created over it.
        if (!exists.is_failure() && !(folder && merge))
        {
            const ZubError removed = ZubFileSystem::remove(destination, folder, true);
            if (removed.is_failure())
                return removed;
        }
    }
    // Accepts an existing folder even without overwrite; the copy then stops at the first file
    // that already exists in it.
    const ZubError created = ZubFileSystem::create_folder(destination, true, true);
    if (created.is_failure())
        return created;

    CZUBSearchFile search;
    ALFindFileData entry;
    for (ZubError code = search.FindFirst(joined(source, utf8_text("*")), entry);;
         code = search.FindNext(entry))
    {
        // The end of the listing is a success and must be recognised before the general failure
        // test. An empty source folder ends here at once, leaving an empty destination folder.
        if (code.code() == 1123)
            return 0;
        if (code.is_failure())
            return code;
        // The breaker is asked between entries only, so a long copy of a single file runs to its
        // end before a stop takes effect.
        if (breaker != nullptr && !breaker->vrb_yield())
            return ZubError(1004);
        // An entry that vanished after being listed has attributes 0, so it is tried as a file and
        // the copy fails there with 1001.
        const int entry_kind = (entry.attributes & ZubFileSystem::attribute_folder) != 0 ? 1 : 0;
        const ZubError copied =
            copy_item(joined(source, entry.name), joined(destination, entry.name), overwrite, merge,
                      entry_kind, breaker);
        if (copied.is_failure())
            return copied;
    }
}

ZubError copy_file(const ZubDescStr& source, const ZubDescStr& destination, bool overwrite)
{
    // The specific code is dropped: callers see 1001 for every cause and can tell them apart only
    // by the text.
    if (!ZubFileSystem::copy_file(source, destination, overwrite, true).is_failure())
        return 0;
    // The system's own words for the item that failed.
    return ZubError(1001, ZubError::get_thread_description().message);
}

ZubError copy_item(const ZubDescStr& source, const ZubDescStr& destination, bool overwrite,
                   bool merge, int kind, ZubRunnableBreaker* breaker)
{
    // Only the outermost call can bring kind 2, since copy_folder passes 0 or 1 from the listing.
    if (kind == 2)
    {
        bool folder = false;
        const ZubError code = ZubFileSystem::is_folder(source, &folder);
        if (code.is_failure())
            return code;
        kind = folder ? 1 : 0;
    }
    if (kind == 1)
        return copy_folder(source, destination, overwrite, merge, breaker);
    return copy_file(source, destination, overwrite);
}

// Indexed by EDateComparisonMethod, so the order must follow the enum; the two name functions
// below also hard-code the length 4.
const char* const method_names[] = {"", "exact", "fixed-diff", "any-multiple-diff"};

} // namespace

ZubError ZubCopyFileSystemItem(const ZubDescStr& source, const ZubDescStr& destination,
                               bool overwrite, bool merge_folders, int kind,
                               ZubRunnableBreaker* breaker)
{
    std::string source_bytes;
    std::string destination_bytes;
    int code = ZubFileSystem::get_system_path(source, source_bytes);
    if (code < 1000)
        code = ZubFileSystem::get_system_path(destination, destination_bytes);
    if (code >= 1000)
        return ZubError(code);
    // Must come before copy_item, which may remove the destination: copying "/a/b" over "/a" would
    // delete the source first. Copying "/a" into "/a/b" would feed the copy its own output.
    if (paths_overlap(resolved_path(source_bytes), resolved_path(destination_bytes)))
        return ZubError(1014);

    return copy_item(source, destination, overwrite, merge_folders, kind, breaker);
}

ZubError ZubSetFileDates(const ZubDescStr& path, const ZubDate* creation,
                         const ZubDate* modification, const ZubDate* access)
{
    wxLogNull no_log;
    auto given = [](const ZubDate* date) { return date != nullptr && !date->is_null(); };
    // A default wxDateTime is invalid, so IsValid tells from here on whether a date was given.
    wxDateTime creation_wx;
    wxDateTime modification_wx;
    wxDateTime access_wx;
    if (given(creation))
        creation_wx = creation->to_wx();
    if (given(modification))
        modification_wx = modification->to_wx();
    if (given(access))
        access_wx = access->to_wx();
    if (!access_wx.IsValid() && !modification_wx.IsValid() && !creation_wx.IsValid())
        return 0;
    wxFileName name(path.to_wx());
    if (access_wx.IsValid() != modification_wx.IsValid())
    {
        // wxWidgets gives an absent access or modification date the value of the other:
        // the item's own date is passed instead, so that it stays unchanged.
        wxDateTime current_access;
        wxDateTime current_modification;
        if (name.GetTimes(&current_access, &current_modification, nullptr))
        {
            if (!access_wx.IsValid())
                access_wx = current_access;
            else
                modification_wx = current_modification;
        }
    }
    // Cleared so that an errno left by an earlier call is not blamed on this one; EIO stands in
    // when SetTimes fails without setting it.
    errno = 0;
    if (!name.SetTimes(access_wx.IsValid() ? &access_wx : nullptr,
                       modification_wx.IsValid() ? &modification_wx : nullptr,
                       creation_wx.IsValid() ? &creation_wx : nullptr))
        return ZubSystem::from_errno(errno != 0 ? errno : EIO, path);
    return 0;
}

ZubError ZubSetModificationDate(const ZubDescStr& path, const ZubDate& date)
{
    return ZubSetFileDates(path, nullptr, &date, nullptr);
}

int ZubCompareDates(const ZubDate& a, const ZubDate& b, EDateComparisonMethod method,
                    std::uint32_t n_seconds, std::int32_t offset_a, std::int32_t offset_b,
                    bool coarse)
{
    const double shifted_a = a.to_double() + offset_a * one_second;
    const double shifted_b = b.to_double() + offset_b * one_second;
    const double d = std::fabs(shifted_a - shifted_b);
    // Near day 45000 neighbouring doubles lie about 7.3e-12 apart, so 1e-11 absorbs a rounding
    // step. Added to the coarse 2 s, it lets a difference of exactly 2 s pass the strict test
    // below.
    const double t = coarse ? 2 * one_second + 1e-11 : 1e-11;
    if (d < t)
        return 0;
    const double step = n_seconds * one_second;
    // A zero step would leave fmod without a usable remainder.
    if (n_seconds != 0)
    {
        // With N = 3600, dates one hour apart are equal but two hours apart are not; the tolerance
        // applies around the hour too.
        if (method == date_comparison_fixed_diff && std::fabs(d - step) < t)
            return 0;
        if (method == date_comparison_any_multiple && d <= t + 1)
        {
            const double m = std::fmod(d, step);
            // Rounding can put the remainder of a true multiple just above 0 or just below the
            // step, so both ends are tested. With N = 3600, 7200 s apart is equal, while 5400 s
            // leaves 1800 s and is not.
            if (m < t || m > step - t)
                return 0;
        }
    }
    // The order follows the shifted dates, so an offset can reverse that of the dates passed in.
    return shifted_a >= shifted_b ? 1 : -1;
}

bool fnEDateComparisonMethod_from_name(const ZubDescStr& name, EDateComparisonMethod& value)
{
    for (std::int32_t i = 0; i < 4; ++i)
        if (name.compare(utf8_text(method_names[i]), 0) == 0)
        {
            value = static_cast<EDateComparisonMethod>(i);
            return true;
        }
    return false;
}

ZubDescStr fnEDateComparisonMethod_to_name(std::int32_t value)
{
    // The range is checked before indexing, so -1 or 7 reads entry 0 instead of memory outside the
    // table.
    return utf8_text(method_names[value >= 0 && value < 4 ? value : 0]);
}

ZubError ZubGetExecutablePath(ZubDescStr& path)
{
    path = ZubDescStr(wxStandardPaths::Get().GetExecutablePath(), ZubEnc::utf8);
    return 0;
}

ZubDescStr ZubGetTemporaryFolder()
{
    // The first call in the process creates the folder; later calls return the same path until
    // ZubFileSystem::remove_private_temporary_folder forgets it.
    return ZubFileSystem::get_private_temporary_folder();
}
