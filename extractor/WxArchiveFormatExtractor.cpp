/*
 * Unpacks a zip archive into a folder, entry by entry in archive order. extract makes the
 * destination, checks that the input opens, then loops: it resolves an entry's name against the
 * destination, makes the parent folders through a FolderSet, and copies the contents in pieces to
 * an output file that is committed only once the entry has been read to its end. An entry that
 * resolves outside the destination is skipped, while a damaged archive, an exceeded limit or a
 * failed write ends the run.
 */
#include "extractor/WxArchiveFormatExtractor.h"

#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "extractor/ExtractorOutputFile.h"
#include "extractor/ExtractorRegistry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

wxIMPLEMENT_DYNAMIC_CLASS(WxArchiveFormatExtractor, Extractor);
NQ_REGISTER_EXTRACTOR(WxArchiveFormatExtractor, EExtractorRankZip);

namespace
{
// Bytes copied per read of an entry.
constexpr std::size_t k_piece_size = 1024;

// Clears the thread's pending description first, so that a message left by an earlier error is not
// reported with this bare code.
ZubError fail(int code)
{
    ZubError::clear_thread_description();
    return code;
}

ZubError limits_exceeded(const ZubDescStr& name)
{
    return ZubError(1003, Extractor::fill_message("unpacking limits exceeded at entry %s", name));
}

std::string bytes_of(const ZubDescStr& text)
{
    return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

// The folders made so far (UTF-8 paths), each made once with its missing parents.
class FolderSet
{
public:
    explicit FolderSet(const CZUBFileName& root) { m_made.insert(bytes_of(root)); }

    ZubError make(const CZUBFileName& folder)
    {
        // The path enters the set before the folder is made, so a repeated call after a failure
        // would return 0; this order relies on extract ending at the first failure.
        if (folder.is_empty() || !m_made.insert(bytes_of(folder)).second)
            return 0;
        return ZubFileSystem::create_folder(folder, true, true);
    }

private:
    std::unordered_set<std::string> m_made;
};

// `name` (UTF-8, "/" between components) applied to `path`: empty and "." components
// dropped, ".." removing the component before it. A backslash is a character of a name
// here, as on this platform. False when a ".." would go above `path`.
bool resolve_entry_path(const ZubDescStr& name, CZUBFileName& path)
{
    const std::string text = bytes_of(name);
    std::vector<std::string> components;
    // The bound is inclusive so that the text after the last slash is handled even when empty;
    // start then becomes size + 1 and ends the loop. "a/./b/../c.txt" leaves a and c.txt,
    // "a/../../x" fails at its second "..", and "/x" loses its empty first component.
    for (std::size_t start = 0; start <= text.size();)
    {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string component = text.substr(start, end - start);
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
        }
        else if (!component.empty() && component != ".")
            components.push_back(component);
        start = end + 1;
    }
    // Appending starts only once the whole name has resolved, so a refused ".." leaves `path`
    // untouched.
    for (const std::string& component : components)
        if (!path.Append(ZubDescStr(component.data(), component.size(), ZubEnc::utf8)))
            return false;
    return true;
}

// The folder holding `path`: the text before its last "/" (a backslash is a name
// character here).
CZUBFileName parent_folder(const CZUBFileName& path)
{
    const std::string text = bytes_of(path);
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return CZUBFileName();
    return CZUBFileName(ZubDescStr(text.data(), slash == 0 ? 1 : slash, ZubEnc::utf8));
}

// True when `path` is `root` or lies below it, component by component.
bool is_inside(const CZUBFileName& root, const CZUBFileName& path)
{
    try
    {
        return root.CommonPart(path, 3) == root.get_length();
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return false;
    }
}
} // namespace

bool WxArchiveFormatExtractor::accepts(const CZUBFileName& name)
{
    return has_extension(name, {"zip"});
}

ZubError WxArchiveFormatExtractor::extract(const CZUBFileName& input,
                                           const CZUBFileName& destination, bool force,
                                           EExtractorFormat format)
{
    if (format != EExtractorFormatFolder)
        return fail(1091);
    CZUBFileName root(destination);
    if (root.ConvertToSystem() >= 1000)
        return fail(1003);
    // "/out/" becomes "/out" while a lone "/" stays. FolderSet stores this spelling and
    // parent_folder gives the same one for a top-level entry, so the destination is recognised as
    // already made.
    while (root.get_byte_length() > 1 &&
           reinterpret_cast<const char*>(root.get_data())[root.get_byte_length() - 1] == '/')
        root.assign_left(root, root.get_length() - 1);
    ZubError error = ZubFileSystem::create_folder(root, true, true);
    if (error.is_failure())
        return error;

    // The zip classes report their own errors through the log; ours are the result.
    wxLogNull no_log;
    {
        // Opening through CZUBFile first gives this library's own error code for an input that
        // cannot be opened; the zip is then read through a separate handle.
        CZUBFile probe(input);
        error = probe.Open(545);
        if (error.is_failure())
            return error;
        probe.Close();
    }
    CZUBFileName input_path(input);
    input_path.ConvertToSystem();
    FILE* handle = std::fopen(bytes_of(input_path).c_str(), "rb");
    if (handle == nullptr)
        return ZubSystem::from_errno(input);
    // The stream closes the handle.
    wxFFileInputStream file(handle);
    wxZipInputStream zip(file, wxConvLocal);

    FolderSet folders(root);
    std::uint64_t entries = 0;
    std::uint64_t total = 0;
    char buffer[k_piece_size];
    for (;;)
    {
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        // Null means either the end of the archive or a failure; only the last error tells them
        // apart.
        if (!entry)
            return zip.GetLastError() == wxSTREAM_EOF ? ZubError(0) : fail(1090);
        const wxString native_name = entry->GetName(wxPATH_NATIVE);
        const ZubDescStr name(native_name, ZubEnc::utf8);
        // Folders and skipped entries count too, since the check precedes the resolving of the
        // name.
        if (++entries > m_limits.max_entries)
            return limits_exceeded(name);

        CZUBFileName path(root);
        bool inside = resolve_entry_path(name, path) && is_inside(root, path);
        // An inside path as long as the root is the root itself, as for the name "a/..".
        if (inside && path.get_length() == root.get_length())
        {
            // The destination itself: nothing to do for a folder, no file may replace it.
            if (entry->IsDir())
                continue;
            inside = false;
        }
        if (!inside)
        {
            wxMessageOutput::Get()->Printf(
                "Entry %s skipped, tryng to reach outside target directory\n", native_name);
            continue;
        }

        // An archive may hold a file without an entry for its folder, so the parent is taken from
        // the path.
        error = folders.make(parent_folder(path));
        if (!error.is_failure() && entry->IsDir())
            error = folders.make(path);
        if (error.is_failure())
            return error;
        if (entry->IsDir())
            continue;

        ExtractorOutputFile out;
        error = out.open(path, force);
        if (error.is_failure())
            return error;
        CZUBIODesc* io = out.stream().get_io();
        const wxFileOffset declared = entry->GetSize();
        std::uint64_t written = 0;
        for (;;)
        {
            zip.Read(buffer, sizeof buffer);
            const std::size_t got = zip.LastRead();
            if (got == 0)
                break;
            written += got;
            total += got;
            // Checked before the write, so bytes beyond a limit do not reach the file. With a
            // declared size of 1500, reads of 1024 and 476 pass, but a second read of 1024 makes
            // 2048 and fails. For a negative (unknown) size only the total applies.
            if ((declared >= 0 && written > static_cast<std::uint64_t>(declared)) ||
                total > m_limits.max_total_bytes)
            {
                out.discard();
                return limits_exceeded(name);
            }
            error = io->WriteExactly(buffer, got);
            if (error.is_failure())
            {
                out.abandon();
                return error;
            }
        }
        // A read of 0 bytes ends the loop for a damaged entry as well as for a finished one, so
        // the stream's state decides before the commit.
        if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR)
        {
            out.discard();
            return fail(1090);
        }
        error = out.commit();
        if (error.is_failure())
            return error;
    }
}
