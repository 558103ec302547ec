// Arbitrary patches imported into a text comparison: the first patch of the input applied to
// a fixed text of a single-file document (patched in memory), with the direction and the
// tolerance taken from the input. The import never fails on a patch that parsed; it reports
// exactly one outcome; the rejected hunks it keeps read back as one patch of at least one
// and no more hunks than it reported rejected (all of them when it rejected the whole item);
// an applied patch leaves rejected text only when it was partly rejected.
//
// Input: one byte of modes (reversed 0 to 2, context tolerance -1 to 2, line moves -1 to 6),
// then the patch text (UTF-8).
#include "fuzz/FuzzSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::check;
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

// The outcome messages, with their levels.
class OutcomeUi : public NQNoUserInterface
{
public:
    void log_with_date(int level, const wxString& message, const wxString&,
                       const wxDateTime&) override
    {
        logged.emplace_back(level, message.utf8_string());
    }
    std::vector<std::pair<int, std::string>> logged;
};

// Lines that repeat, so that hunks find several places.
const std::string& source_path()
{
    static const std::string made = []
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        const std::string path = vindle_fuzz::scratch_folder() + "/source.txt";
        std::string text;
        for (int i = 1; i <= 40; ++i)
            text += i % 7 == 0 ? "same\n" : "line " + std::to_string(i) + "\n";
        text += "last without end";
        FILE* file = std::fopen(path.c_str(), "wb");
        check(file != nullptr, "scratch file opens");
        check(std::fwrite(text.data(), 1, text.size(), file) == text.size(), "scratch written");
        std::fclose(file);
        return path;
    }();
    return made;
}

// The number in "... partially rejected (N blocks)", or -1.
long rejected_blocks(const std::string& message)
{
    const std::string mark = "was partially rejected (";
    const std::size_t at = message.find(mark);
    if (at == std::string::npos)
        return -1;
    return std::strtol(message.c_str() + at + mark.size(), nullptr, 10);
}

void import_one(vindle_fuzz::Input& input)
{
    const std::uint8_t modes = input.byte();
    const std::string_view patch_text = input.rest();
    ZubSmartPtr<ImportOptions> options(new ImportOptions());
    options->source = 0;
    options->target = 0;
    options->reversed = modes % 3;
    options->context_lines = std::int32_t(modes / 3 % 4) - 1;
    options->max_line_moves = std::int32_t(modes / 12 % 8) - 1;
    options->reject_to_file = false;

    ZubSmartPtr<ImportOptions::PatchData> data(new ImportOptions::PatchData());
    data->options = options.pointer();
    std::int32_t detected[2] = {4, 0};
    if (ZubUnixDiff::parse_patch(
            ZubDescStr(patch_text.data(), patch_text.size(), ZubEnc::utf8), data->patches,
            detected) >= 1000 ||
        data->patches.is_empty())
        return;
    data->writer_options = {detected[0], detected[1]};
    ZubSmartPtr<ImportOptions::PatchState> state(new ImportOptions::PatchState());
    state->patch = &*data->patches.Begin();

    ZPVindleDocument::SOptions description(gui_type_edit);
    const std::string& path = source_path();
    description.get_source_w(0).url =
        IZPDCFileSystemPlugin::make_url(ZubDescStr(path.data(), path.size(), ZubEnc::utf8));
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    OutcomeUi ui;
    check(document->initialize_document(nullptr, description, nullptr, set.pointer(),
                                        SMergeDocumentActivity(0, 9, false), false, false,
                                        nullptr) == 0,
          "the document initializes");
    check(document->load(&ui).code() < 1000, "the document loads");
    ui.logged.clear();

    const ZubError code =
        document->import_data(3, data.pointer(), options.pointer(), nullptr, &ui, state.pointer());
    check(code.code() < 1000, "a parsed patch imports", code.code());

    int outcomes = 0;
    long expected = -1; // hunks the rejected text must hold; -1: none kept
    for (const auto& [level, message] : ui.logged)
    {
        if (message.find("was applied successfully") != std::string::npos)
        {
            ++outcomes;
            expected = -1;
        }
        else if (const long blocks = rejected_blocks(message); blocks >= 0)
        {
            ++outcomes;
            check(blocks > 0, "a partial rejection names its blocks");
            expected = blocks;
        }
        else if (message.find("was totally rejected") != std::string::npos)
        {
            ++outcomes;
            const long all = long(state->patch->items.nb_elem());
            expected = all > 0 ? all : -1;
        }
    }
    check(outcomes == 1, "exactly one outcome is reported");

    if (expected < 0)
    {
        check(data->rejected_texts.is_empty(), "no rejected text without rejected hunks");
        return;
    }
    check(data->rejected_texts.Count() == 1, "the rejected hunks are kept once");
    CZUBList<ZubUnixDiff::SPatch> reread;
    check(ZubUnixDiff::parse_patch(*data->rejected_texts.Begin(), reread) < 1000,
          "the rejected hunks read back");
    check(reread.Count() == 1, "the rejected hunks form one patch");
    // The hunks of a well-formed patch read back one for one (the GNU patch tests check
    // their text); those of a context hunk whose sides' context disagree may come out
    // joined. Never more hunks than were rejected, never none.
    const long reread_hunks = long(reread.Begin()->items.nb_elem());
    check(reread_hunks >= 1 && reread_hunks <= expected,
          "the rejected text holds the rejected hunks");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    import_one(input);
    return 0;
}
