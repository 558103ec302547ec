// Status files of a folder comparison of 100,000 items, each with a result action and the
// metadata of two sides: writing one through the framework's writer (into memory) and
// reading it again into a new document (parse, frame, content); items per second, the file's
// size and the process's peak resident memory.
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

namespace
{
using D = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;
// Builds a synthetic folder comparison in memory, without touching a disk tree, and measures
// turning it into status text and back. The SSaved fixture fills the document and writes it once;
// the write benchmark repeats that step, while the read benchmark parses the stored text into a
// new document per iteration. Both share the one fixture from saved(), which is built before their
// timed loops start. Memory figures are peaks of the whole process, so they depend on what ran
// earlier.
constexpr int item_count = 100000;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

double peak_megabytes()
{
    // Linux gives ru_maxrss in kibibytes, so 512000 becomes 500. It is a high-water mark that does
    // not fall when memory is freed.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct SSaved
{
    wxInitializer initializer;
    NQNoUserInterface ui;
    ZubSmartPtr<D> document;
    std::string text;

    SSaved() : document(new D())
    {
        D::SOptions options(gui_type_diff2);
        SZPVindleAllDocumentsOptions set;
        if (document->setup_document(nullptr, options, nullptr, &set, SMergeDocumentActivity(),
                                     false, &ui)
                .is_failure())
            std::abort();
        // 1,000 folders of 99 files each, every item written from the left.
        IZPDCFileSystemItem::SFileMetaData side;
        // The flags tell which metadata fields hold a value, so they have to match the fields
        // filled in here and in the loop.
        side.flags = side.present_path | side.present_modification_date | side.present_size |
                     side.present_folder;
        side.modification_date = ZubDate::from_time_t(1767000000, true);
        side.size = 1234;
        for (int i = 0; i < item_count; ++i)
        {
            // Each run of 100 indexes is one folder followed by its files: i = 200 gives "folder2"
            // itself, i = 205 gives "folder2/file5.txt". Index 0 of the run comes first, so the
            // folder is added before its files.
            const int folder = i / 100, file = i % 100;
            const std::string path = "folder" + std::to_string(folder) +
                                     (file ? "/file" + std::to_string(file) + ".txt" : "");
            auto p = document->item_tree().find_or_add_item_by_path(utf8(path), file == 0, false,
                                                                    true);
            p->result_action = Set::SRule(Set::action_copy, 0);
            for (int role = 0; role < 2; ++role)
            {
                // The shared date, size and flags are copied first; the two fields that differ by
                // item are then set over the copy.
                p->metadata[role] = side;
                p->metadata[role].is_folder = file == 0;
                p->metadata[role].path = utf8(path);
            }
        }
        // Taken before the first write, so the output buffers are not part of this figure.
        built_MB = peak_megabytes();
        text = write();
    }
    double built_MB = 0;
    std::string write()
    {
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        // The qualified name bypasses virtual dispatch and runs the version found in
        // ZPVindleDocument.
        if (document->ZPVindleDocument::serialize_output(position, merge_format_status,
                                                         STargetDescription(), 0, &ui, nullptr,
                                                         nullptr, 0)
                .code() >= 1000)
            std::abort();
        // Writing started at the beginning of the stream, so the end position is the length of the
        // output and sizes the string that is read back from offset 0.
        std::string out(position.get_position(), '\0');
        if (!stream.read(0, out.data(), out.size()))
            std::abort();
        return out;
    }
};

SSaved& saved()
{
    static SSaved once;
    return once;
}

void BM_WriteFolderStatus(benchmark::State& state)
{
    SSaved& fixture = saved();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = fixture.write().size();
    state.counters["file_bytes"] = double(bytes);
    state.counters["peak_MB"] = peak_megabytes();
    // Subtracting this from peak_MB gives the growth since the tree was built, including the write
    // made in the constructor.
    state.counters["tree_built_peak_MB"] = fixture.built_MB;
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(BM_WriteFolderStatus)->Unit(benchmark::kMillisecond);

void BM_ReadFolderStatus(benchmark::State& state)
{
    SSaved& fixture = saved();
    const ZubDescStr text = utf8(fixture.text);
    for (auto _ : state)
    {
        // Parser, record and document all live inside the loop, so creating and destroying them is
        // part of the measured time.
        XmlSerializer xml;
        if (xml.Parse(text) >= 1000)
            std::abort();
        std::int32_t format = 0;
        XmlSerializer::Element root = nullptr;
        ZubDescStr class_name;
        // The frame yields the format number and the root element, which the two loads below need.
        if (fnReadSavedComparisonFrame(xml, format, root, class_name) >= 1000)
            std::abort();
        SZPVindleDocumentCreation record;
        // The proxy points into the record, so the record must be declared first and outlive it.
        SSourcesCachePointersProxy caches(&record.caches);
        if (record.options.load_from_xml(xml, utf8("start-options"), root, &caches) >= 1000)
            std::abort();
        ZubSmartPtr<D> document(new D());
        if (document->load_from_xml_inner(nullptr, format, xml, root, record, &fixture.ui) >= 1000)
            std::abort();
        benchmark::DoNotOptimize(document->document_serial);
    }
    state.counters["file_bytes"] = double(fixture.text.size());
    state.counters["peak_MB"] = peak_megabytes();
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(BM_ReadFolderStatus)->Unit(benchmark::kMillisecond);
} // namespace
