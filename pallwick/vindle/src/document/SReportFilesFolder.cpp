// The side-files folder of a report and the unique names in it.
#include "pallwick/vindle/src/document/SReportFilesFolder.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <string>

namespace
{
// Places the side files of a report, creates their folder on demand and hands out names and
// references for them. setup must come first: it fills the folder URL that ensure_created and
// get_file_url need, and the relative path that reference_from_report shortens. Naming works apart
// from this through two tables: one remembers the counter given to a request, the other counts the
// uses of a name regardless of case.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}

ZubDescStr folded(const ZubDescStr& text)
{
    ZubDescStr lower = text;
    if (!lower.to_lower())
        throw ZubError(1024, "in SReportFilesFolder");
    return lower;
}
} // namespace

void SReportFilesFolder::setup(const ZPUrlPtr& report, bool own_folder)
{
    temporary = !report || !report->has_path();
    folder_name_prefix = ZubDescStr();
    relative_path = utf8("..");
    if (temporary)
    {
        // The reserved temporary name is a file: the folder takes a name beside it, and the
        // reserved name lives (and is removed) with the folder's URL.
        folder_url = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(utf8("_files"));
        return;
    }
    if (own_folder)
    {
        folder_name_prefix = CZUBFileName(report->get_path()).GetName(false);
        folder_name_prefix += utf8("_files");
        CZUBFileName relative(relative_path);
        relative.Append(folder_name_prefix, '/');
        relative_path = relative;
    }
    const ZubSmartPtr<IZPDCFileSystem> fs = report->get_file_system();
    if (!fs)
        throw ZubError(1003, "URL with no file system associated in SReportFilesFolder::setup");
    ZPUrlPtr folder;
    // The ".." steps from the report file to its folder: for /a/r.html with a folder of its own
    // the relative path is "../r_files" and the result /a/r_files. Codes below 1000 are not
    // failures.
    const int code = fs->append_path(*report, relative_path, folder);
    if (code >= 1000)
        throw ZubError(code);
    folder_url = folder;
}

int SReportFilesFolder::ensure_created(NQUserInterface* ui)
{
    if (created)
        return 0;
    if (!folder_url)
        return ZubError(1023, "in SReportFilesFolder::ensure_created").code();
    try
    {
        const ZubSmartPtr<IZPDCFileSystem> fs = folder_url->get_file_system();
        if (!fs)
            return ZubError(1003, "URL with no file system associated in bind").code();
        (void)fs->create_folder(*folder_url, temporary ? kCreateAlways : kOpenAlways, false, ui);
    }
    catch (const ZubError& error)
    {
        // `created` stays false here, so the next call tries again.
        return error.code();
    }
    created = true;
    return 0;
}

ZPUrlPtr SReportFilesFolder::get_file_url(const ZubDescStr& name) const
{
    if (!folder_url)
        return ZPUrlPtr();
    const ZubSmartPtr<IZPDCFileSystem> fs = folder_url->get_file_system();
    ZPUrlPtr url;
    if (!fs || fs->append_path(*folder_url, name, url) >= 1000)
        return ZPUrlPtr();
    return url;
}

// With `create`, "a/pic.png" gets counter 0 and stays "pic.png"; "b/PIC.png" folds to the same
// key, gets 1 and becomes "PIC.png_1". Asking for "a/pic.png" again finds its stored 0.
ZubDescStr SReportFilesFolder::get_unique_file_name(const ZubDescStr& requested, bool create)
{
    const ZubDescStr base = CZUBFileName(requested).GetName(true);
    // Points into `names`, so nothing may be added to that table before its last use below.
    std::int32_t* counter = nullptr;
    if (create)
        counter = &names[requested];
    else
    {
        const auto it = names.Find(requested);
        if (it == names.End())
            return ZubDescStr();
        counter = &*it;
    }
    if (*counter == -1)
    {
        // An entry can still hold -1 when folding its name threw in an earlier call.
        if (!create)
            return base;
        std::int32_t& next = counters[folded(base)];
        *counter = next++;
    }
    if (*counter <= 0)
        return base;
    ZubDescStr name = base;
    name += utf8(("_" + std::to_string(*counter)).c_str());
    return name;
}

// Reserving "r.html" raises the counter of "r" from 0 to 1, so a later first request for "r"
// becomes "r_1".
void SReportFilesFolder::reserve_name(const ZubDescStr& path)
{
    ++counters[folded(CZUBFileName(path).GetName(false))];
}

ZubDescStr SReportFilesFolder::reference_from_report(const ZubDescStr& name, bool absolute) const
{
    if (temporary || absolute)
    {
        const ZPUrlPtr url = get_file_url(name);
        return url ? url->get_path() : name;
    }
    // The relative path starts from the report itself: its leading ".." goes.
    std::string relative = bytes_of(relative_path);
    // For "pic.png", "../r_files" shrinks to "/r_files", then to "r_files", and ends as
    // "r_files/pic.png".
    if (relative.rfind("..", 0) == 0)
        relative.erase(0, 2);
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    // An empty path gets no slash: ".." must lead to "pic.png", not to "/pic.png", which would
    // start at the root.
    if (!relative.empty() && relative.back() != '/')
        relative += '/';
    relative += bytes_of(name);
    return ZubDescStr(relative.data(), relative.size(), ZubEnc::utf8);
}
