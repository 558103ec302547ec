// The diff controller's preparation of source texts: the per-file preparation information,
// the prepared side entries, the preparation tasks run on the controller's pool and their
// provider, and the association reparse points handler given to the sides' inputs.
//
// Units: positions are unsigned 64-bit indices of the file's text; ranges half-open.
// Threads: the per-file information changes only on the controller's thread; preparation
// tasks run on worker threads, each preparing its own top input; the provider's queues and
// a parsing cell's handler are guarded by their own locks.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/IOnDemandStreamRestartStates.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubRunnableProvider.h"
#include "Zub/zublib/core/ZubRunnableWaitList.h"
#include "Zub/zublib/core/ZubTaskListEndSignaler.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/sequence/SeqInput.h"
#include "Zub/zublib/sequence/TextImpoverisher.h"
#include "Zub/zublib/sequence/TextSubset.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Zub::Differentiation::DynamicText
{

// A known restart point of a filtered reading: position (the key), the file it belongs to
// and the reader's state there; kind 0 is valid for every file.
struct DiffController::SReparsePoint
{
    uint64_t position = 0;
    uint32_t file_index = 0;
    StreamRestartableAlgorithm::SRestartState state;
    uint8_t kind = 0;

    struct Order
    {
        int operator()(uint64_t a, const SReparsePoint& b) const
        {
            return a < b.position ? -1 : (a > b.position ? 1 : 0);
        }
        int operator()(const SReparsePoint& a, const SReparsePoint& b) const
        {
            return (*this)(a.position, b);
        }
    };
};

// What the controller keeps per association and file for filtered readings. A copy (the
// dictionary makes cells from its default value) is a new empty cell.
struct DiffController::SAssociationParsingInformation
{
    SAssociationParsingInformation() = default;
    SAssociationParsingInformation(const SAssociationParsingInformation&) {}
    SAssociationParsingInformation& operator=(const SAssociationParsingInformation&) = delete;
    ~SAssociationParsingInformation();

    ZubRBTree<SReparsePoint, SReparsePoint::Order> reparse_points;
    // Guards `handler`.
    mutable ZubCriticalSection lock;
    // Weak reference (the handler's count 1); the handler never outlives it unnoticed.
    ZubSmartPtr<AssociationReparsePointsHandler, 1> handler;
};

// The restart-points provider of one association's side in one file: asks for a sync point
// every `min_distance` positions and knows none (no point is ever stored). Its cell is
// destroyed on the controller's thread once the file's comparisons stopped. Two counts: the
// strong one (index 0; all strong holders together hold one weak reference) and the weak
// one (index 1; its last release deletes the handler). `parsing` and `min_distance` do not
// change after creation; any thread may read them.
class DiffController::AssociationReparsePointsHandler final : public IOnDemandStreamRestartStates
{
public:
    AssociationReparsePointsHandler(SAssociationParsingInformation* parsing, uint64_t min_distance)
        : min_distance(min_distance), m_parsing(parsing)
    {
    }

    // position + min_distance, modulo 2^64; the file is not used.
    uint64_t min_next_sync_point_position(uint32_t file_index, uint64_t position) const override;
    // Keeps nothing.
    void found_sync_point(uint32_t file_index, uint64_t position,
                          const StreamRestartableAlgorithm::SRestartState& state) override;
    void add_ref(int n) override;
    bool release(int n) override;
    int get_ref_count(int n) const override;
    // The first point at or after `position` of that file or of kind 0; position 0 and a
    // cleared state when there is none.
    void query_sync_point(uint32_t file_index, uint64_t position, uint64_t& sync_position,
                          StreamRestartableAlgorithm::SRestartState& state,
                          const StreamRestartableAlgorithm::LastResult* last) override;

    // A strong reference made from the cell's weak one, also when no strong holder is left
    // (the cell's weak reference keeps the object). Only under the cell's lock.
    static ZubSmartPtr<IOnDemandStreamRestartStates>
    revive(const ZubSmartPtr<AssociationReparsePointsHandler, 1>& weak);
    // The cell, or null once the cell is gone (a handler may outlive it in an input that
    // still holds it; it then knows no point).
    SAssociationParsingInformation* get_parsing() const
    {
        return m_parsing.load(std::memory_order_acquire);
    }
    // Called by the dying cell, under its lock.
    void detach() { m_parsing.store(nullptr, std::memory_order_release); }

    const uint64_t min_distance;

private:
    ~AssociationReparsePointsHandler() override = default;

    std::atomic<SAssociationParsingInformation*> m_parsing;
    std::atomic<int32_t> m_strong{0};
    std::atomic<int32_t> m_weak{0};
};

// One side of a comparison: the text it compares and how it is wrapped. Move-only.
struct DiffController::SPreparedTextEntry
{
    SPreparedTextEntry() = default;
    SPreparedTextEntry(SPreparedTextEntry&& other) noexcept;
    SPreparedTextEntry& operator=(SPreparedTextEntry&& other) noexcept;
    SPreparedTextEntry(const SPreparedTextEntry&) = delete;
    SPreparedTextEntry& operator=(const SPreparedTextEntry&) = delete;
    ~SPreparedTextEntry();

    // Borrowed; its identifier keys the file's parsing information.
    SAnnotatedTextAssociation* item = nullptr;
    // The side's range in the file; both null for a side without range.
    const SegmentedCoord* range_start = nullptr;
    const SegmentedCoord* range_end = nullptr;
    CombStorage<Seq::STextImpoverishment> impoverishments;
    CombStorage<Seq::STextProvidedInput> provided_inputs;
    ZubSmartPtr<Seq::TextSeqInput> impoverished_input;
    Seq::TextSubset subset;
    // Code of the algorithm whose input encapsulation is on top.
    uint32_t encapsulation_code = 0;
    // The top input, prepared and compared.
    ZubSmartPtr<Seq::TextSeqInput> filtered_input;
    ZubSmartPtr<SPreparationTask> preparation_task;
};

// Per file: the associations' parsing information and the prepared entries. Moving takes
// the dictionary (its cells stay where they are) and the list, leaving the source empty.
struct DiffController::SFileTextPreparationInformation
{
    // Keyed by association identifier, hashed as its high half XOR its low half.
    using Associations = CZUBDictionary<unsigned long long, SAssociationParsingInformation>;

    SFileTextPreparationInformation() = default;
    SFileTextPreparationInformation(SFileTextPreparationInformation&& other) noexcept = default;
    SFileTextPreparationInformation& operator=(SFileTextPreparationInformation&& other) noexcept =
        default;

    // Created on first use (sizing 80 and 4).
    Associations& get_associations();

    std::unique_ptr<Associations> associations;
    CZUBList<SPreparedTextEntry> entries;
    // The file text the entries read (they are dropped when the file gets another).
    const ZubTextEnumerator* text = nullptr;
};

// Prepares one top input over one range on a worker thread, once its dependencies ended.
// Its outcome (the code `prepare` returned or threw) is kept as its completion state, so
// that the comparison that reads the input can tell a failed preparation from a full one.
class DiffController::SPreparationTask final
    : public ZubWeakCountedRunnable<ZubWatchableForwarder<ZubRunnable>>
{
public:
    SPreparationTask(const ZubSmartPtr<Seq::TextSeqInput>& input,
                     const Zub::SRange1<unsigned long long>& range);
    ~SPreparationTask() override;

    // One step: prepares `input` over `range` with the given breaker (the task's own when
    // none is given), keeps the outcome, then finishes the task.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    bool is_threadable() const override { return true; }
    bool supports_end_signaler() const override { return true; }
    // Clears the task's own continue flag; a running preparation goes on to its end.
    void cancel() override;
    ZubError get_completion_state() const override;
    // The outcome's description (valid once the task finished).
    ZubError::Description get_outcome_description() const;

    ZubSmartPtr<ZubRunnableDependencies> dependencies;
    const ZubSmartPtr<Seq::TextSeqInput> input;
    const Zub::SRange1<unsigned long long> range;
    ZubRunnableNoBreaker breaker{true};

private:
    int m_outcome = 0;
    ZubError::Description m_outcome_description;
};

// The source of preparation work for the controller's pool: tasks wait in `waiting` until
// ready, then queue in `ready`, handed out oldest first. Reference counted (atomic, start
// 0). The per-file information is used on the controller's thread only.
class DiffController::PreparationTasksProvider final : public ZubRunnableProvider
{
public:
    explicit PreparationTasksProvider(DiffController* controller);

    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;
    // The ready list's answer.
    bool query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                        const ZubSmartPtr<Signaler>& signaler) override;
    void cancel_query_runnable(Signaler* signaler) override;

    // Resizes the per-file information, moving the existing files'; 1024 when it cannot
    // grow (the earlier count stays).
    void set_files_count(uint32_t count);
    uint32_t get_files_count() const { return files.nb_elem(); }
    // Empties the file's parsing cells and prepared entries.
    void reset_file(uint32_t file);
    // Cancels every prepared entry's task of the file, chains `end` to each and counts them.
    void cancel_file_preparations(uint32_t file, const ZubRunnable::WeakSignaler& end,
                                  int& count);
    // The entry of `information` for the target's association: the target takes its
    // impoverished input, and its top input when the ranges are equal; an unfinished task
    // of the entry goes to `pending`. `found` is null when no entry serves.
    static void find_prepared_entry(SFileTextPreparationInformation& information,
                                    SPreparedTextEntry& target, SPreparedTextEntry*& found,
                                    CZUBList<ZubSmartPtr<ZubRunnable>>& pending);
    // Queues `task`: it waits until its dependencies ended, then becomes ready for the pool.
    void add_task(const ZubSmartPtr<SPreparationTask>& task);
    // Gives the two records of a comparison (the pair's files, first file first) their
    // inputs: a prepared entry of the same association and piece is reused (its unfinished
    // task noted as pending), anything else is built and queued as a new preparation task
    // that waits for the pending ones and becomes the file's entry for the association.
    // Every task the comparison must wait for goes to `comparison_dependencies` and is kept
    // as its record's task. In the first pass, false (nothing queued) when neither side
    // needs a new preparation. Controller's thread.
    bool prepare_pair(const SComparisonScope& description, SPreparedTextEntry* records,
                      ZubTaskListEndSignaler& comparison_dependencies, bool first_pass);

    DiffController* const controller;
    FixedStorage<SFileTextPreparationInformation> files;
    const ZubSmartPtr<ZubRunnableList> ready;
    const ZubSmartPtr<ZubRunnableWaitList> waiting;

private:
    ~PreparationTasksProvider() override;

    std::atomic<int32_t> m_ref_count{0};
};

} // namespace Zub::Differentiation::DynamicText
