// Saved merge statuses with hostile work: a three-way merge status of fixed texts whose
// work patch and conflict states come from the input, opened as the program opens it
// (the text document's load_from_xml_inner, then the replay of the saved work). Whatever
// opens holds placed states inside the restored result text (start and length a range of
// its lines, the saved inclusive lines a range of 32-bit lines) and restored conflicts
// inside it too.
//
// Input: the text that stands between the status's start options and its end: the
// "current-work-patch" element, the "conflicts" list and anything else (UTF-8).
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <cstdio>
#include <limits>
#include <string>

namespace
{
using vindle_fuzz::check;

ZubDescStr utf8_of(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string text_of(const ZubDescStr& text)
{
    return vindle_fuzz::bytes_of(text);
}

void write_file(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "scratch file opens");
    check(std::fwrite(text.data(), 1, text.size(), file) == text.size(), "scratch file written");
    std::fclose(file);
}

// Three sides with three conflicts (a line changed on both sides in each block).
std::string side(const char* name)
{
    std::string out;
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 3; ++i)
            out += "common " + std::to_string(block) + "." + std::to_string(i) + "\n";
        out += std::string(name) + " c" + std::to_string(block) + "\n";
    }
    return out + "tail\n";
}

// The status of the merge saved by the document itself, cut around its work: what comes
// before the "current-work-patch" element and what follows the last element of the work.
struct SFrame
{
    std::string before;
    std::string after;
    std::string status_path;
};

const SFrame& frame()
{
    static const SFrame made = []
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        const std::string folder = vindle_fuzz::scratch_folder();
        const char* names[] = {"left", "right", "ancestor"};
        ZPVindleDocument::SOptions options(gui_type_merge3);
        for (int i = 0; i < 3; ++i)
        {
            const std::string path = folder + "/" + names[i] + ".txt";
            write_file(path, side(i == 2 ? "base" : names[i]));
            options.get_source_w(i).url = IZPDCFileSystemPlugin::make_url(utf8_of(path));
        }
        ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        NQNoUserInterface ui;
        check(document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                            SMergeDocumentActivity(0, 9, false), false, false,
                                            nullptr) == 0,
              "the merge document initializes");
        check(document->load(&ui).code() == 0, "the merge loads");
        XmlSerializer serializer;
        const int code = fnWriteComparisonHeader(
            *document, 1, serializer, fnComparisonRootName(1), nullptr,
            [&](std::int32_t f, XmlSerializer& s, XmlSerializer::Element root) {
                return document->write_frame_content(f, s, root, STargetDescription(), &ui,
                                                     nullptr, false);
            });
        check(code == 0, "the merge status is written", code);
        const std::string xml = text_of(serializer.GetXML());
        const std::size_t work = xml.find("<current-work-patch");
        const std::size_t end = xml.rfind("</");
        check(work != std::string::npos && end != std::string::npos && work < end,
              "the status holds its work");
        SFrame out;
        out.before = xml.substr(0, work);
        out.after = xml.substr(end);
        out.status_path = folder + "/merge.crvs";
        return out;
    }();
    return made;
}

bool is_line_range(std::int64_t start, std::int64_t count, std::int64_t limit)
{
    return start >= 0 && count >= 0 && start <= limit && count <= limit - start;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const SFrame& f = frame();
    write_file(f.status_path,
               f.before + std::string(reinterpret_cast<const char*>(data), size) + f.after);
    ZubSmartPtr<ZPVindleDocument> opened;
    try
    {
        opened = ZPVindleDocument::load_new_document(
            IZPDCFileSystemPlugin::make_url(utf8_of(f.status_path)), nullptr, 1,
            SMergeDocumentActivity(0, 9, false), true);
    }
    catch (const ZubError& error)
    {
        check(error.code() >= 1000, "a refused status gives a failure code", error.code());
        return 0;
    }
    auto* document = dynamic_cast<ZPVindleTextDocument*>(opened.pointer());
    check(document != nullptr, "a merge status opens as a text document");
    const STextRestoredWork& restored = document->get_restored();
    if (restored.outputs.is_empty())
        return 0; // nothing replayed (no resolution saved, or the work discarded)
    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < restored.outputs.nb_elem(); ++i)
        total += restored.outputs[i].count;
    for (auto it = document->get_conflict_states_w().Begin();
         it != document->get_conflict_states_w().End(); ++it)
    {
        check(is_line_range(it->start, it->length, total),
              "a placed state lies inside the restored result text");
        check(is_line_range(it->inclusive_start, it->inclusive_length,
                            std::numeric_limits<std::int32_t>::max()),
              "a placed state's inclusive lines are a range of 32-bit lines");
    }
    for (std::uint32_t i = 0; i < restored.conflicts.nb_elem(); ++i)
        check(is_line_range(restored.conflicts[i].output_start, restored.conflicts[i].output_count,
                            total),
              "a restored conflict lies inside the restored result text");
    return 0;
}
