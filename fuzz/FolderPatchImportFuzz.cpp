// Arbitrary patches applied to a folder comparison: the patch read from the input goes from a
// fixed left folder into an empty right folder, with the direction, the leading steps dropped
// and the removal answer taken from the input. A parsed patch always imports; nothing is
// written outside the right folder: the left folder, a file beside the folders and the
// scratch folder's entries stay as they were, and the right folder holds only plain files and
// folders (a symbolic link inside it leads outside and must never be written through).
//
// Input: one byte of modes (reversed 0 to 2, steps 0 to 3, removal no/yes), then the patch
// text (UTF-8).
#include "fuzz/FuzzSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using vindle_fuzz::check;
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;
namespace fs = std::filesystem;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

void write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every entry below `folder` (links not followed) with its content or kind.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            entries[name] = "link " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[name] = "folder";
        else
            entries[name] = read(it->path().string());
    }
    return entries;
}

// The process's application and folders: L with a few files, a victim file beside it.
struct SWorld
{
    vindle_test::AppTestShell shell;
    std::unique_ptr<ZPVindleApp> app;
    std::string root = vindle_fuzz::scratch_folder() + "/folders";
    std::map<std::string, std::string> left;
    std::uint64_t inputs = 0;

    SWorld()
    {
        setenv("HOME", (vindle_fuzz::scratch_folder() + "/home").c_str(), 1);
        app = std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>());
        IZPDCFileSystemPlugin::uninstall_all();
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        ZPVindleFoldersDocumentType::instance();
        write(root + "/L/a", "1\n2\n3\n");
        write(root + "/L/d/b", "x\ny\n");
        write(root + "/L/d/e/c", "only\n");
        write(root + "/victim", "1\n2\n3\n");
        left = snapshot(root + "/L");
    }
};

// Never destroyed: the application must not outlive the thread state that exit tears down.
SWorld& world()
{
    static SWorld* made = new SWorld();
    return *made;
}

void import_one(vindle_fuzz::Input& input)
{
    SWorld& w = world();
    const std::uint8_t modes = input.byte();
    const std::string_view patch_text = input.rest();
    ZubSmartPtr<ImportOptions> options(new ImportOptions());
    options->source = 0;
    options->target = 1;
    options->reversed = modes % 3;
    options->path_steps_to_remove = modes / 3 % 4;
    options->patching_may_remove = modes / 12 % 2;
    options->reject_remain_to_clipboard = false;
    ZubSmartPtr<ImportOptions::PatchData> data(new ImportOptions::PatchData());
    data->options = options.pointer();
    std::int32_t detected[2] = {4, 0};
    if (ZubUnixDiff::parse_patch(utf8(std::string(patch_text)), data->patches, detected) >= 1000)
        return;
    data->writer_options = {detected[0], detected[1]};

    // A right folder of its own per input (removed after it): the file systems' caches never
    // see a folder replaced behind them.
    const std::string name_of_right = "E" + std::to_string(++w.inputs);
    const std::string right = w.root + "/" + name_of_right;
    fs::create_directories(right + "/d");
    fs::create_symlink(w.root, right + "/d/out");
    const auto before = snapshot(w.root);

    wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
    ZubSmartPtr<ZPVindleFoldersDocument> document(dynamic_cast<ZPVindleFoldersDocument*>(made));
    check(bool(document), "a folder document is made");
    ZPVindleDocument::SOptions description(gui_type_diff2);
    description.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(utf8(w.root + "/L"));
    description.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(utf8(right));
    SZPVindleAllDocumentsOptions set;
    NQNoUserInterface ui;
    check(document->setup_document(w.app.get(), description, nullptr, &set,
                                   SMergeDocumentActivity(), false, &ui)
                  .code() < 1000,
          "the document is set up");
    check(document->load(&ui).code() < 1000, "the document loads");
    ZubSmartPtr<ImportOptions::PatchState> state(new ImportOptions::PatchState());
    const ZubError code =
        document->import_data(3, data.pointer(), options.pointer(), nullptr, &ui, state.pointer());
    check(code.code() < 1000, "a parsed patch imports", code.code());
    document = ZubSmartPtr<ZPVindleFoldersDocument>();

    check(snapshot(w.root + "/L") == w.left, "the left folder is unchanged");
    check(read(w.root + "/victim") == "1\n2\n3\n", "the file beside the folders is unchanged");
    const auto after = snapshot(w.root);
    for (const auto& [name, content] : before)
        if (name.rfind(name_of_right, 0) != 0)
            check(after.count(name) == 1 && after.at(name) == content, "nothing outside changes");
    for (const auto& [name, content] : after)
    {
        if (name.rfind(name_of_right + "/", 0) == 0 || name == name_of_right)
        {
            if (name == name_of_right + "/d/out")
                check(content == "link " + w.root, "the link inside is left alone");
            else
                check(content.rfind("link ", 0) != 0, "no link is made inside");
            continue;
        }
        check(before.count(name) == 1, "nothing appears outside the right folder");
    }
    fs::remove_all(right);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    import_one(input);
    return 0;
}
