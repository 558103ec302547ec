// Conflict files: the sides of a file left in conflict by a version-control tool, found by
// NQConflictFileLoader, become the sources of a merge whose result is the file itself.
#include "pallwick/vindle/src/app/NQConflictFileLoader.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <wx/strconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// The encodings told apart when a conflicted file is read: its signature, else UTF-8 when the
// bytes are well formed, else the system's single-byte encoding.
struct SReadText
{
    EEncoding encoding = 1252;
    bool signature = false;
    std::string utf8;
};

const char utf8_bom[] = "\xEF\xBB\xBF";

std::unique_ptr<wxMBConv> converter(EEncoding encoding)
{
    switch (encoding)
    {
    case 65001:
        return std::make_unique<wxMBConvUTF8>();
    case 1200:
        return std::make_unique<wxMBConvUTF16LE>();
    case 1201:
        return std::make_unique<wxMBConvUTF16BE>();
    default:
        return std::make_unique<wxCSConv>(wxFONTENCODING_CP1252);
    }
}

// UTF-16 without signature: an even length with most of the high bytes of its first units
// zero (1200 little-endian, 1201 big-endian); 0 otherwise.
EEncoding unmarked_utf16(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return 0;
    const std::size_t units = std::min<std::size_t>(bytes.size() / 2, 512);
    std::size_t zero_odd = 0, zero_even = 0;
    for (std::size_t i = 0; i < units; ++i)
    {
        zero_even += bytes[2 * i] == 0;
        zero_odd += bytes[2 * i + 1] == 0;
    }
    if (zero_odd * 4 >= units * 3 && zero_even == 0)
        return 1200;
    if (zero_even * 4 >= units * 3 && zero_odd == 0)
        return 1201;
    return 0;
}

ZubError read_text(const std::string& path, SReadText& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ZubError(1064, "could not read the conflicted file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    std::size_t skip = 0;
    if (bytes.compare(0, 3, utf8_bom) == 0)
        out.encoding = 65001, out.signature = true, skip = 3;
    else if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        out.encoding = 1200, out.signature = true, skip = 2;
    else if (bytes.compare(0, 2, "\xFE\xFF") == 0)
        out.encoding = 1201, out.signature = true, skip = 2;
    else if (const EEncoding wide = unmarked_utf16(bytes); wide != 0)
        out.encoding = wide;
    else
        out.encoding = wxString::FromUTF8(bytes.data(), bytes.size()).empty() && !bytes.empty()
                           ? 1252
                           : 65001;
    if (out.encoding == 65001)
    {
        out.utf8 = bytes.substr(skip);
        return 0;
    }
    const wxString text(bytes.data() + skip, *converter(out.encoding), bytes.size() - skip);
    if (text.empty() && bytes.size() > skip)
        return ZubError(1023, "the conflicted file could not be converted");
    out.utf8 = text.utf8_string();
    return 0;
}

std::string encoded(const std::string& utf8, const SReadText& how)
{
    std::string bytes;
    if (how.encoding == 65001)
        bytes = utf8;
    else
    {
        const wxCharBuffer buffer = wxString::FromUTF8(utf8).mb_str(*converter(how.encoding));
        bytes.assign(buffer.data(), buffer.length());
    }
    if (!how.signature)
        return bytes;
    switch (how.encoding)
    {
    case 65001:
        return utf8_bom + bytes;
    case 1200:
        return "\xFF\xFE" + bytes;
    case 1201:
        return "\xFE\xFF" + bytes;
    default:
        return bytes;
    }
}

std::string utf8_of(const ZubDescStr& text)
{
    return text.to_wx().utf8_string();
}

// The extension of `name` once version-control decorations are stripped (".c" for
// "f.c.mine"), with its dot; empty when none.
std::string stripped_extension(const std::string& name)
{
    std::string root = name;
    Zub::RegularExpression expression;
    const auto& scheme = NQConflictFileLoader::side_files_schemes().front();
    if (expression.compile(ZubDescStr(wxString::FromUTF8(scheme.root_expression)),
                           Zub::RegularExpression::case_insensitive) == 0)
    {
        Zub::RegularExpression::Ranges ranges;
        const ZubDescStr text(name.data(), name.size(), ZubEnc::utf8);
        if (expression.match(text, &ranges) && ranges.nb_elem() > 1 && ranges[1].start != ~0ull)
            root = name.substr(ranges[1].start, ranges[1].length);
    }
    const std::string extension = fs::path(root).extension().string();
    return extension;
}

std::string joined_names(bool markers)
{
    std::string out;
    if (markers)
        for (const auto& scheme : NQConflictFileLoader::markers_schemes())
            out += (out.empty() ? "" : ",") + std::string(scheme.name);
    else
        for (const auto& scheme : NQConflictFileLoader::side_files_schemes())
            out += (out.empty() ? "" : ",") + std::string(scheme.name);
    return out;
}
} // namespace

ZubError ZPVindleApp::detect_conflict_sources(const ZPUrlPtr& url, NQUserInterface* ui,
                                              DocumentOptions& options)
{
    (void)ui;
    if (!url)
        return ZubError(1003, "no conflicted file");
    const fs::path file(utf8_of(url->get_path()));
    const std::string file_name = file.filename().string();
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error))
        names.push_back(entry.path().filename().string());
    if (error)
        return ZubError(1064, "could not list the folder of the conflicted file");
    // The listing order of the folder is not defined here: sort it so that ties are stable.
    std::sort(names.begin(), names.end());

    std::vector<SConflictSideFile> sides;
    bool found = false;
    for (const auto& scheme : NQConflictFileLoader::side_files_schemes())
        if ((found = NQConflictFileLoader::load_side_files(file_name, names, scheme, sides)))
            break;
    SReadText read;
    if (!found)
    {
        if (const ZubError code = read_text(file.string(), read); code.code() >= 1000)
            return code;
        for (const auto& scheme : NQConflictFileLoader::markers_schemes())
            if ((found = NQConflictFileLoader::load_markers(file_name, read.utf8, scheme, sides)))
                break;
    }
    if (!found)
    {
        wxString text = zub_translate("This file is not surrounded by well-named files for $0.\n"
                                      "It does not contain textual conflict markers.\n"
                                      "Corvalen currently support markers for: $1.")
                            .to_wx();
        text.Replace("$0", wxString::FromUTF8(joined_names(false)));
        text.Replace("$1", wxString::FromUTF8(joined_names(true)));
        return ZubError(1001, ZubDescStr(text));
    }

    const std::string suffix = stripped_extension(file_name);
    for (const SConflictSideFile& side : sides)
    {
        SSourceDescription& description = options.get_source_w(side.role);
        if (!side.title.empty())
            description.title = ZubDescStr(wxString::FromUTF8(side.title));
        if (!side.file_name.empty())
        {
            description.url = IZPDCFileSystemPlugin::make_url(
                ZubDescStr(wxString::FromUTF8((file.parent_path() / side.file_name).string())));
            description.output = side.role == kRoleResult;
            continue;
        }
        const ZPUrlPtr temporary =
            IZPDCFileSystemPlugin::make_temporary_url_with_suffix(ZubDescStr(wxString::FromUTF8(suffix)));
        std::string content;
        for (const std::string& line : side.lines)
            content += line;
        std::ofstream out(utf8_of(temporary->get_path()), std::ios::binary | std::ios::trunc);
        out << encoded(content, read);
        if (!out.flush())
            return ZubError(1001, "could not write a side of the conflicted file");
        description.url = temporary;
        description.loading_encoding->encoding = read.encoding;
        description.loading_encoding->use_signature = read.signature;
    }
    options.gui_type = options.get_source(2).url ? gui_type_merge3 : gui_type_merge2;
    return 0;
}

ZubError ZPVindleApp::open_conflict_file(const ZPUrlPtr& url, DocumentPtr& document,
                                         NQUserInterface* ui, const SMergeDocumentActivity& usage)
{
    DocumentOptions options(gui_type_edit);
    const ZubError code = detect_conflict_sources(url, ui, options);
    if (code.code() >= 1000)
        return code;
    try
    {
        bool found = false;
        document = open_document(options, usage, false, found, ui, true);
        return code;
    }
    catch (const ZubError& error)
    {
        return error;
    }
}
