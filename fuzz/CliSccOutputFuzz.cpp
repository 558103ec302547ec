// Source-control tool listings (ZPFSCliSccRegExParser::parse_output) under the listing rules
// of seven fixture descriptions: whole lines, pattern groups with dates and sizes, folder
// changes, one path per line, indentation, quoted names, database-rooted paths.
// Input: byte 0 = the description (modulo 7); the rest = the tool's standard output.
// Checks: nothing throws; the answer is 0 or a failure code; every folder the listing enters
// is reached by steps without "." or ".." (parent lookups aside), lies under the listed root,
// and holds no entry named "", "." or ".." or holding NUL.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccPathSteps.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"

#include <memory>
#include <string>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

namespace
{
using vindle_fuzz::check;
using namespace vindle_test;

// Remembers every path the listing asks for.
class RecordingFileSystem : public MemoryFileSystem
{
public:
    int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) override
    {
        this->steps.push_back(str8(steps));
        const int code = MemoryFileSystem::append_path(url, steps, out);
        // Parent lookups (the reported folder's parent, the site's root) step up on purpose.
        if (code < 1000 && out && str8(steps) != "..")
            urls.push_back(out);
        return code;
    }
    std::vector<std::string> steps;
    std::vector<ZPUrlPtr> urls;
};

const Attributes rules[] = {
    {},
    {{"accepted_lines", "^(\\S+) (\\S+) (.+)$"},
     {"field_order_name", "3"},
     {"field_order_size", "2"},
     {"field_order_date", "1"},
     {"date_format", "%Y-%m-%d"},
     {"specific_lines", "^d"}},
    {{"folder_change_lines", "^==(?: (.*))? ==$"}, {"ignore_before_folder_change", "yes"}},
    {{"folder_each_line", "yes"},
     {"folder_side_effect", "yes"},
     {"decode_names", "2"},
     {"accepted_lines", "^\\d+ \\w+ \\w+\\t(.*)$"},
     {"field_order_name", "1"}},
    {{"folders_by_indentation", "yes"},
     {"accepted_lines", "^\\t*(?:D )?(.*)$"},
     {"field_order_name", "1"},
     {"specific_lines", "^\\t*D "},
     {"min_indentation_level", "1"}},
    {{"decode_names", "1"}, {"specific_lines", "/$"}},
    {{"folder_each_line", "yes"},
     {"folder_change_database_rooted", "yes"},
     {"folder_side_effect", "yes"}},
};
constexpr int rule_count = int(std::size(rules));

struct Setup
{
    std::unique_ptr<LoadedFamily> family;

    Setup()
    {
        std::string tools;
        std::string behaviours;
        for (int i = 0; i < rule_count; ++i)
        {
            const std::string id = "t" + std::to_string(i);
            Attributes command = {
                {"accepted_lines", ""}, {"decode_names", "0"}, {"field_order_name", "0"}};
            command.insert(command.end(), rules[i].begin(), rules[i].end());
            ToolBehaviour tool;
            tool.tool_id = id;
            tool.operations = operation("list-dir", {command}, false, "1",
                                        "<stdout_encoding system_encoding=\"0\" "
                                        "encoding=\"UTF-8\"/>");
            tool.paths = path_construction("svn");
            tools += tool_item(id, id, "1");
            behaviours += tool.xml();
        }
        family = std::make_unique<LoadedFamily>(
            document(scheme_item("svn", "Subversion", "t0"), tools, behaviours));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const int rule = size ? data[0] % rule_count : 0;
    const std::string output =
        size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    ZubSmartPtr<RecordingFileSystem> memory(new RecordingFileSystem());
    ZPFSCache cache;
    ZPFSCliSccRemoteSiteOptions site;
    site.tool_id = u8s("t" + std::to_string(rule));
    site.database = u8s("/depot/proj");
    const int code =
        parse_listing(*setup.family->parser, site, memory->url("/root"), cache, output).code();
    check(code == 0 || code >= 1000, "0 or a failure");
    const bool rooted = rule == 6;
    for (const std::string& steps : memory->steps)
    {
        if (steps == "..")
            continue;
        fnForEachCliSccPathStep(steps,
                                [](std::string_view step)
                                {
                                    check(step != "." && step != "..",
                                          "no step leaves the listed folder");
                                    return true;
                                });
        check(steps.find('\0') == std::string::npos, "no step holds NUL");
    }
    for (const ZPUrlPtr& url : memory->urls)
    {
        const std::string path = str8(url->get_path());
        check(rooted || path == "/root" || path.rfind("/root/", 0) == 0,
              "every folder lies under the listed root");
        const ZPFSCache::SFolderAccess access = cache.get_folder(url, true, false);
        if (!access.folder)
            continue;
        for (auto it = access.folder->records.Begin(); it != access.folder->records.End(); ++it)
        {
            const std::string name = str8(it->path);
            check(!name.empty() && name != "." && name != ".." &&
                      name.find('\0') == std::string::npos,
                  "no entry name leaves its folder");
        }
    }
    memory->urls.clear();
    ZubError::clear_thread_description();
    return 0;
}
