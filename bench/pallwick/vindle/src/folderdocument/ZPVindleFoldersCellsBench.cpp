// What the folder views ask for every visible cell and every sort: the sibling comparator
// over one folder of 100,000 children (by name, by size over the roles with
// multi_role_sort 2, by change count), comparisons per second; and 1,000,000 cell texts
// (name, size, Remaining actions) through get_column_data. The folder pair is generated
// once (python3) under $TMPDIR/vindle-peers/flat-folder and loaded before each run.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include "Zub/zublib/core/ZubSort.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Must equal the generator script's range(100000). The constructor aborts on any other number of
// children, and sort_children reports this many items per sort.
constexpr int kChildren = 100000;

// The script's fixed seed gives the same file sizes on each generation. It only truncates the
// files to 0 to 4096 bytes and writes no data into them. R/f99999.txt is the last file it creates,
// since side R follows L and f counts upwards.
std::string flat_folder()
{
    return folders_bench::generated_folder(folders_bench::scratch_folder("flat-folder"), "R/f99999.txt",
                                           "import os, random, sys\n"
                                           "random.seed(11)\n"
                                           "for side in [\"L\", \"R\"]:\n"
                                           "    folder = os.path.join(sys.argv[1], side)\n"
                                           "    os.makedirs(folder, exist_ok=True)\n"
                                           "    for f in range(100000):\n"
                                           "        with open(os.path.join(folder, \"f%d.txt\" % f), \"wb\") as out:\n"
                                           "            out.truncate(random.randint(0, 4096))\n");
}

// One diff2 of the two folders, its root listed, every child with its record and change
// counts; the children in a fixed shuffled order.
struct SFlatComparison
{
    ZubSmartPtr<ZPVindleFoldersDocument> document;
    std::vector<ZPTreeObjectPtr> children;
    // In tree order, while children is shuffled, so the same index in the two vectors does not
    // name the same item.
    std::vector<ZPVindleFoldersDocument::ItemIterator> nodes;
    NQNoUserInterface ui;

    SFlatComparison()
    {
        // The local plugin has to be registered before the URLs below are made and loaded through
        // it.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        const std::string folder = flat_folder();
        // The object is created by class name at run time. The cast gives null if no such class is
        // registered or it is of another type.
        document = dynamic_cast<ZPVindleFoldersDocument*>(wxCreateDynamicObject("ZPVindleFoldersDocument"));
        if (!document)
            std::abort();
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(
            ZubDescStr((folder + "/L").c_str(), ZUB_STR_END, ZubEnc::utf8));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(
            ZubDescStr((folder + "/R").c_str(), ZUB_STR_END, ZubEnc::utf8));
        SZPVindleAllDocumentsOptions set;
        // Set before setup_document, which receives the whole option set.
        fnGetFoldersDiffOptions(set)->comparison.compare_contents_if_unsure = false;
        document->setup_document(nullptr, options, nullptr, &set, SMergeDocumentActivity(), false, &ui);
        // Codes from 1000 up count as failures throughout these benchmarks; lower ones are let
        // through.
        if (document->load(&ui).code() >= 1000)
            std::abort();
        ZPGuiTemplatedObjectManagement& management = document->object_management();
        ZubDescriptiveError error;
        if (management.feed_node(management.root(), 2, &ui, error, nullptr).code() >= 1000)
            std::abort();
        // The fixed seed drives both the change counts and, afterwards, the shuffle. Adding or
        // removing a draw in the loop therefore changes the order the sorts start from.
        std::mt19937 random(5);
        using Tree = ZPGuiTemplatedObjectManagement::ItemTree;
        const ZPVindleFoldersDocument::ItemIterator root = management.root();
        for (ZPVindleFoldersDocument::ItemIterator child(root.tree, Tree::Traits::First(root.node()->children));
             !child.IsEnd(); ++child)
        {
            ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(child->object.pointer());
            // A child skipped here is missing from both vectors, so the count check after the loop
            // would abort.
            if (!object)
                continue;
            // A reference, so the counts assigned below land in the record itself and not in a
            // copy.
            SFolderItemDiffStatus& status = *document->get_item_status(*object, true);
            ZubDataSet counts;
            counts.set_profile(ZPVindleFoldersDocument::get_all_types_statistics_profile());
            // Counts run from 0 to 999 over 100,000 children, about 100 children per value, so a
            // sort by change count meets many ties.
            counts.set_value(2 * 10000 + 9900, random() % 1000);
            status.content_statistics = counts;
            status.pending_content_statistics = counts;
            children.push_back(child->object);
            nodes.push_back(child);
        }
        if (children.size() != std::size_t(kChildren))
            std::abort();
        // Only children is shuffled. The cell text benchmark goes through nodes, which stays in
        // tree order.
        std::shuffle(children.begin(), children.end(), random);
    }
    // Everything goes before the toolkit's clean-up, which waits for the listing pool.
    ~SFlatComparison()
    {
        // The iterators in nodes point into the document's tree, so they are dropped before the
        // document, and the plugins are uninstalled only once the document has been released.
        nodes.clear();
        children.clear();
        document = ZubSmartPtr<ZPVindleFoldersDocument>();
        IZPDCFileSystemPlugin::uninstall_all();
    }
    // Returns a reference into the document's own options, so what sort_children assigns is there
    // when the comparator is handed the document.
    SZPVindleFolderDisplayOptions& display()
    {
        return fnGetFoldersDiffOptions(*document->get_full_document_options()->alldocs_options)->display;
    }
};

// Made before each run and gone after it: a comparison left to the static destructors would
// outlive the toolkit's clean-up.
std::unique_ptr<SFlatComparison> flat;

// The benchmark library calls this outside the timed loop, so building the comparison is not
// measured. The initializer is a function static: it is made on the first call and lasts until the
// process exits, longer than each comparison.
void set_up(const benchmark::State&)
{
    // The local file system's listing pool runs on wxWidgets' threads.
    static wxInitializer initializer;
    flat = std::make_unique<SFlatComparison>();
}

void tear_down(const benchmark::State&)
{
    flat.reset();
}

// Valid only between set_up and tear_down, as flat is null at other times.
SFlatComparison& comparison()
{
    return *flat;
}

// Each iteration sorts a fresh copy of the shuffled children. Sorting c.children itself would hand
// the second iteration an already sorted list. The copy is made with the timer paused.
void sort_children(benchmark::State& state, int column, int multi_role_sort)
{
    SFlatComparison& c = comparison();
    c.display().sort_column_id = column;
    c.display().multi_role_sort = multi_role_sort;
    c.display().folders_grouping = 1;
    ZPGuiObjectManagement::SUsageContext usage;
    // Keeps a pointer to usage, which must therefore live as long as the context.
    const ZPTreePresenter::SPContext context{&c.document->object_management(), nullptr, &usage};
    std::int64_t comparisons = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<ZPTreeObjectPtr> order = c.children;
        state.ResumeTiming();
        quick_sort(
            order, int(order.size()),
            [&](const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b) {
                // Counted inside the timed sort, so the increment is a small part of each measured
                // comparison.
                ++comparisons;
                return ZPVindleFoldersDocument::static_visual_tree_item_compare(context, a, b,
                                                                               c.document.pointer());
            },
            [](ZPTreeObjectPtr& a, ZPTreeObjectPtr& b) { std::swap(a, b); });
        benchmark::DoNotOptimize(order.data());
    }
    // kIsRate divides the total by the measured time. The comparisons of all iterations are
    // summed, so the result is an average over the three sorts.
    state.counters["comparisons"] = benchmark::Counter(double(comparisons), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kChildren);
}

void BM_SortByName(benchmark::State& state)
{
    sort_children(state, SZPVindleFolderDisplayOptions::column_name, 2);
}
BENCHMARK(BM_SortByName)->Setup(set_up)->Teardown(tear_down)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortBySizeOverRoles(benchmark::State& state)
{
    sort_children(state, SZPVindleFolderDisplayOptions::column_size, 2);
}
BENCHMARK(BM_SortBySizeOverRoles)->Setup(set_up)->Teardown(tear_down)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByChangeCount(benchmark::State& state)
{
    sort_children(state, SZPVindleFolderDisplayOptions::column_change_count, 2);
}
BENCHMARK(BM_SortByChangeCount)->Setup(set_up)->Teardown(tear_down)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 cell texts of one column, the left view asking.
void BM_ColumnData(benchmark::State& state)
{
    SFlatComparison& c = comparison();
    const int column = int(state.range(0));
    ZPGuiObjectManagement::SUsageContext usage;
    // Role 3 is used for the Remaining actions column, and role 0, the left, for name and size.
    usage.role = column == SZPVindleFolderDisplayOptions::column_remaining_actions ? 3 : 0;
    const ZPTreePresenter::SPContext context{&c.document->object_management(), nullptr, &usage};
    constexpr int calls = 1000000;
    // With 100,000 nodes and 1,000,000 calls, the index wraps so that each node is asked ten times
    // per iteration. The modulus cannot be zero, because the constructor aborts unless all
    // children were found.
    for (auto _ : state)
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(c.document->get_column_data(context, c.nodes[std::size_t(i) % c.nodes.size()], column));
    state.SetItemsProcessed(state.iterations() * calls);
}
// Each Arg is a column id read back through range(0). One iteration is enough, as it already makes
// 1,000,000 calls.
BENCHMARK(BM_ColumnData)
    ->Setup(set_up)
    ->Teardown(tear_down)
    ->Arg(SZPVindleFolderDisplayOptions::column_name)
    ->Arg(SZPVindleFolderDisplayOptions::column_size)
    ->Arg(SZPVindleFolderDisplayOptions::column_remaining_actions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace
