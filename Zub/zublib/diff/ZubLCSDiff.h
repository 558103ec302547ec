// ZubLCSDiff: the line comparison engine. Turns two sequences of lines (or of any items)
// into a change list, the edit script from the first to the second: Myers' O(ND) search in
// its linear-space form, after hashing lines into equivalence classes and setting aside the
// lines that cannot match or match too often, with a cost limit and a progress heuristic,
// and with the runs of changes slid to stable positions. Also the records that the whole
// comparison subsystem shares: changes, three-way blocks and output segments.
//
// Units: lines are numbered from 0 on each side; side 0 is the first input. Every line
// index and count here is 32-bit; ranges are {first, count}.
//
// Threads: an engine object serves one comparison at a time on the caller's thread and
// takes no lock. Only the hashing polls the breaker (once per 10,000 lines). With a thread
// count of 2 or more (`set_thread_count`) the keys of the right side's lines are computed
// on a worker thread while the caller computes the left side's, when both inputs allow it
// (`Input::hashes_on_any_thread`) and hold many lines; inputs whose lines may also be
// compared on any thread (`Input::compares_on_any_thread`) have their lines sorted into
// classes by several threads, each taking a share of the hash buckets. The results are
// those of one thread.
//
// Failure: `compute_difference` returns a ZubError code and never throws: 1024 (memory or
// inputs too long for 32-bit indexes), 1004 (cancelled), 1003 (inconsistency), or the code
// of a ZubError that an input raised. The pending description carries the context.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

class ZubDescStr;
class ZubRunnableBreaker;
class ZubTextArray;

class ZubLCSDiff
{
public:
    // One change. A pure insertion has `deleted` 0 and `line0` is the side-0 line before
    // which the lines go; a pure deletion has `inserted` 0 and `line1` is the side-1 line
    // before which the lines were.
    struct SChange
    {
        int32_t inserted = 0; // lines of side 1 in the change
        int32_t deleted = 0;  // lines of side 0 in the change
        int32_t line0 = 0;    // first line on side 0
        int32_t line1 = 0;    // first line on side 1
        uint32_t flags = 0;   // bit 0: ignored (only insignificant lines)

        static constexpr uint32_t ignored_flag = 1;
        bool is_ignored() const { return (flags & ignored_flag) != 0; }
        bool operator==(const SChange& other) const
        {
            return inserted == other.inserted && deleted == other.deleted &&
                   line0 == other.line0 && line1 == other.line1 && flags == other.flags;
        }
    };

    // One three-way block: half-open change index ranges in two lists (both -1 when a list
    // has no change in the block), half-open line ranges on ancestor, left and right, and
    // the block's place in an assembled output. Every field is -1 in a new record.
    struct SConflict
    {
        int32_t first_change[2] = {-1, -1};
        int32_t end_change[2] = {-1, -1};
        int32_t start[3] = {-1, -1, -1};
        int32_t end[3] = {-1, -1, -1};
        int32_t output_start = -1;
        int32_t output_count = -1;
    };

    // One segment of an assembled text. Side 3 is a marker line whose `start` is the marker
    // number: k before the lines of side k, k + 3 after them.
    struct SOutput
    {
        int32_t side = 0;
        int32_t start = 0;
        int32_t count = 0;
        bool is_filler = false;
        bool is_ignored = false;
        bool is_changed = false;
        int32_t change_index = -1;
    };

    // An entry of the hashing table while the classes are computed.
    struct SEquivClass
    {
        uint32_t key = 0;
        uint32_t line = 0; // first line of the class, on the first side that has it
        bool on_side[2] = {false, false};
    };

    // The working data of one side while a comparison runs.
    struct SSideInfo
    {
        CombStorage<unsigned> equivs{12, 0, 0}; // class number of each line; count = lines
        // Changed flag of each line, one entry before line 0 and one after the last line
        // (both stay false): n + 2 entries, line i at index i + 1.
        FixedStorageS<bool> changed;
        FixedStorageS<uint32_t> real_indexes; // line number of each kept line
        FixedStorageS<uint32_t> undiscarded;  // class number of each kept line

        void clear();
        // Line i's flag (i from -1 to n); valid while `changed` is allocated.
        bool* changed_lines() { return changed.data() + 1; }
        uint32_t line_count() const { return equivs.nb_elem(); }
    };

    // What a comparable sequence offers the engine. Reference counted (atomic counts).
    class Input : public ZubRefCounted
    {
    public:
        class Iterator : public ZubRefCounted
        {
        public:
            virtual bool is_end() const = 0;
            // The 0-based line index the iterator designates.
            virtual int32_t get_position() const = 0;
            virtual Iterator& operator++() = 0;
        };

        // A fresh, independent iterator on the first line.
        virtual ZubSmartPtr<Iterator> create_iterator() = 0;
        // The iterator then designates `line` (0-based).
        virtual void seek_iterator(int32_t line, Iterator& iterator) = 0;
        // The key of the designated line; false past the last line. Equal lines give
        // equal keys.
        virtual bool hash_key(Iterator& iterator, uint32_t& key) = 0;
        // The line count (used to size tables); true when it is exact.
        virtual bool get_line_count(int32_t& count) = 0;
        // Whether the designated line equals the other input's designated line under this
        // input's matching options: an equivalence consistent with `hash_key`.
        virtual bool are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator) = 0;
        // True when `create_iterator`, `hash_key` and `get_line_count` may run on another
        // thread than the engine's (one thread at a time) while the engine works on the
        // other input. False by default.
        virtual bool hashes_on_any_thread() const { return false; }
        // True when, besides hashing on any thread, `are_lines_equal` may run on several
        // threads at once (each with iterators of its own, no other call running) and
        // `seek_iterator` is cheap: the lines are then sorted into their classes on
        // several threads. False by default.
        virtual bool compares_on_any_thread() const { return false; }
    };

    // Hooks that reshape the runs of changed lines after boundary shifting. `changed[s]`
    // points at line 0 of side s (entries -1 and n exist and must stay false). They may set
    // and clear flags.
    class ChangeMover
    {
    public:
        virtual void move_changes(Input* const inputs[2], bool* const changed[2],
                                  const SSideInfo* const sides[2]) = 0;

    protected:
        ~ChangeMover() = default;
    };
    class ChangeJoiner
    {
    public:
        virtual void join_changes(Input* const inputs[2], bool* const changed[2]) = 0;

    protected:
        ~ChangeJoiner() = default;
    };

    // Optional settings of one comparison, owned by the caller.
    struct SComputeOptions
    {
        // Forward order; the lines they cover on each side never match.
        CombStorage<SChange> forced_changes;
        bool forward_order = false; // ascending list (else the last change comes first)
        ChangeJoiner* joiner = nullptr;
        ChangeMover* mover = nullptr;
        // Above 0: the most search steps (diagonals visited plus snake steps) the comparison
        // may take; past it the search stops and the script says that everything changed
        // (see work_limit_reached).
        uint64_t work_limit = 0;
    };
    // The warning `compute_difference` returns when the search passed `work_limit`: the
    // output is then the coarsest script, one change replacing everything (nothing when a
    // side is empty), with no mover or joiner applied.
    static constexpr int work_limit_reached = 1;

    ZubLCSDiff() = default;
    virtual ~ZubLCSDiff() = default;
    // Threads the hashing may use (1 by default; 1 or less: the caller's thread only).
    void set_thread_count(int32_t threads) { m_threads = threads; }
    int32_t get_thread_count() const { return m_threads; }
    ZubLCSDiff(const ZubLCSDiff&) = delete;
    ZubLCSDiff& operator=(const ZubLCSDiff&) = delete;

    // Compares `left` (side 0) with `right` (side 1) and replaces the content of `output`
    // with the changes. `breaker` and `options` may be null; without options the list is in
    // reverse order. On failure `output` keeps its content unless the failure came while the
    // script was written. Never throws. 0, work_limit_reached, or a failure.
    int compute_difference(Input& left, Input& right, CombStorage<SChange>& output,
                           ZubRunnableBreaker* breaker = nullptr,
                           const SComputeOptions* options = nullptr);

    // Order of a change list: 1 (forward) when the first change's `line0` is below the
    // second's, else -1. With fewer than two changes: order 1 and false.
    static bool get_change_list_order(const CombStorage<SChange>& list, int& order);
    // True when bit 0 of every change with index in [from, to) equals `flag`; an empty or
    // inverted range gives true.
    static bool are_all_changes_ignored(const CombStorage<SChange>& list, uint32_t from,
                                        uint32_t to, uint32_t flag);
    // Empties `output` and writes the changes that two flag arrays describe, forward or in
    // reverse. `changed0` and `changed1` point at line 0 and hold `len0` and `len1` flags.
    // Throws ZubError 1003 ("in ZubLCSDiff::build_edit_script") when the two sides hold
    // different numbers of unchanged lines (nothing outside [0, len) is read), 1024 when
    // memory runs out.
    static void build_edit_script(const bool* changed0, const bool* changed1, int32_t len0,
                                  int32_t len1, CombStorage<SChange>& output, bool forward);
    // Exchanges `inserted` with `deleted` and `line0` with `line1` in every change.
    static void swap_change_sides(CombStorage<SChange>& list);

    // ---- Three-way blocks, choices and merge output (ZubLCSDiffMerge.cpp) ----------------
    // List A turns the ancestor into the left text, list B into the right text; either list
    // may be forward or reverse and is walked in ascending line order. Inputs are indexed
    // 0 ancestor, 1 left, 2 right. Choices: -1 unresolved, 0 ancestor, 1 left, 2 right.
    // Marker flags: bit k asks for marker k before side k's lines, bit k + 3 for marker
    // k + 3 after them. Codes: 0, or 1024 (description set) when an append fails.

    // Empties `blocks` and fills it with the blocks of the two lists (touching changes
    // joined); change index ranges come out ascending and half-open in their own list.
    static int compute_conflicts(const CombStorage<SChange>& list_a,
                                 const CombStorage<SChange>& list_b,
                                 CombStorage<SConflict>& blocks, bool inclusive);
    // One choice per block into `choices` (resized to the block count). `proximity` > 0
    // groups one-sided or unresolved blocks closer than that many ancestor lines, -1 makes
    // one-sided blocks unresolved, -2 every block; `fallback` >= 0 replaces every -1.
    static int make_choices(const CombStorage<SChange>* const lists[2], Input* const inputs[3],
                            const CombStorage<SConflict>& blocks, int default_choice,
                            int proximity, int fallback, CombStorageS<int>& choices);
    // Empties `output` and assembles the merged text: unchanged stretches from
    // `common_side`, each block as chosen, an unresolved one as the sides of `order`
    // (`order_count` side numbers) with their markers. Fills each block's `output_start`
    // and `output_count` (output lines); `compact` then keeps the unresolved blocks only.
    static int build_merge_output(const CombStorage<SChange>* const lists[2],
                                  Input* const inputs[3], CombStorage<SConflict>& blocks,
                                  const CombStorageS<int>& choices, CombStorage<SOutput>& output,
                                  int common_side, int32_t order_count, const int32_t* order,
                                  int marker_flags, bool compact);
    // compute_conflicts, make_choices (fallback -1) and build_merge_output (the default
    // choice as common side, compacted): `blocks` ends with the unresolved blocks only.
    // Returns the first failure; a failed make_choices leaves `output` as it was.
    static int compute_3ways_merge(const CombStorage<SChange>* const lists[2],
                                   Input* const inputs[3], CombStorage<SOutput>& output,
                                   CombStorage<SConflict>& blocks, int default_choice,
                                   int proximity, bool inclusive, int32_t order_count,
                                   const int32_t* order, int marker_flags);
    // Keeps the blocks whose choice is -1, in order; `choices` is left as it is.
    static void keep_unresolved_conflicts(CombStorage<SConflict>& blocks,
                                          const CombStorageS<int>& choices);
    // Appends the unchanged lines from `ancestor_position` up to `ancestor_target` as one
    // segment of `side`, ending at that side's target (left for 1, right for 2, else the
    // ancestor's); both counters grow by the count. 0, or 1024 when the append fails.
    static int emit_unchanged_lines(int32_t ancestor_target, int32_t left_target,
                                    int32_t right_target, int32_t& ancestor_position, int side,
                                    CombStorage<SOutput>& output, int32_t& output_line);

    // ---- Side outputs and common line numbering (ZubLCSDiffSideOutput.cpp) --------------
    // Empties `output` (and `blocks`, when given) and splices the main side's unchanged
    // lines with the changed lines of the sides listed in `sides` (side numbers 0 and 1),
    // with markers. `blocks` gets one block per change processed. `selected` -1 processes
    // every change; k processes only the k-th change not skipped for being ignored, with
    // no unchanged line. Returns 0, or 1024 when an append fails.
    static int build_side_output(const CombStorage<SChange>& changes, int32_t line_count0,
                                 int32_t line_count1, CombStorage<SOutput>& output,
                                 int main_side, int32_t side_count, const int32_t* sides,
                                 int marker_flags, CombStorage<SConflict>* blocks,
                                 bool include_ignored, int32_t selected);
    // The same with side 0 listed when `with_side0`, then side 1 when `with_side1`.
    static int build_side_output(const CombStorage<SChange>& changes, int32_t line_count0,
                                 int32_t line_count1, CombStorage<SOutput>& output,
                                 int main_side, bool with_side0, bool with_side1,
                                 int marker_flags, CombStorage<SConflict>* blocks,
                                 bool include_ignored, int32_t selected);
    // Empties `output` and lists the filler lines that align the two sides of `changes`.
    // Throws ZubError 1024 when an append fails.
    static void get_common_line_numbering(const CombStorage<SChange>& changes,
                                          CombStorage<SOutput>& output, bool aligned,
                                          bool inclusive);
    // Appends the filler lines that align ancestor, left and right. Both lists must be
    // forward: else throws ZubError 1091 and appends nothing. Throws 1024 when an append
    // fails.
    static void get_common_line_numbering(const CombStorage<SChange>& list_a,
                                          const CombStorage<SChange>& list_b,
                                          CombStorage<SOutput>& output, bool inclusive);
    // The next point after `ancestor_position` where the three sides line up again:
    // `out` receives ancestor, left and right lines (ancestor 2147483647 when none).
    // `cursors` index the two forward lists and advance.
    static void find_next_sync_point(int32_t ancestor_position, uint32_t cursors[2],
                                     const CombStorage<SChange>* const lists[2],
                                     int32_t out[3]);
    // Appends each segment (of side 0 to 2) to its side's list; throws ZubError 1024 when
    // an append fails.
    static void split_output_by_side(const CombStorage<SOutput>& output,
                                     CombStorage<SOutput>* const sides[3]);
    // The sum of the segments' counts.
    static int get_output_line_count(const CombStorage<SOutput>& output);

    // ---- Composing texts from output pieces (ZubLCSDiffCompose.cpp) ----------------------
    // Empties `lines` and appends the text of every token the pieces name (a piece's
    // `start` and `count` are token indexes of `texts[side]`), line ends included. Throws
    // ZubError 1003 for a side outside [0, side_count) (lines appended so far stay), 1024
    // when memory runs out.
    static void compose(int32_t side_count, const ZubTextArray* const* texts,
                        const CombStorage<SOutput>& pieces, CombStorage<ZubDescStr>& lines);
    // Appends the tokens of every piece of `side` to `lines` and points the piece at them
    // (its `start` becomes their first index in `lines`); other pieces stay. Throws 1024.
    static void collect_side_outputs(int32_t side, CombStorage<SOutput>& pieces,
                                     const ZubTextArray& text, CombStorage<ZubDescStr>& lines);

    // Sizes the engine derives from line counts (exposed for tests and tuning).
    // Buckets of the hashing table for `total_lines` lines over both sides.
    static uint32_t get_bucket_count(uint32_t total_lines);
    // The cost limit for `kept_lines` lines kept over both sides.
    static int32_t get_too_expensive(uint32_t kept_lines);
    // Above this many matches on the other side a line of an `n`-line side is provisionally
    // discardable.
    static uint32_t get_many_threshold(uint32_t n);

protected:
    // Called after the discard marks are set from the class counts and forced changes,
    // before runs are analysed: marks[i] for line i of `side` (0 kept, 1 no counterpart or
    // forced, 2 provisionally discardable). For tests; the default does nothing.
    virtual void on_discard_marks(int side, const char* marks, uint32_t n)
    {
        (void)side, (void)marks, (void)n;
    }

    SSideInfo m_sides[2];
    uint32_t m_class_count = 0;

private:
    struct SMiddlePoint
    {
        int32_t x_mid = 0;
        int32_t y_mid = 0;
        bool lo_minimal = false;
        bool hi_minimal = false;
    };

    // Thrown by the search past the work limit.
    struct SWorkLimitReached
    {
    };

    void compute_input_infos(Input& left, Input& right, ZubRunnableBreaker* breaker);
    void discard_unrelevant_objects(const SComputeOptions* options);
    void compare_matching_sequences(int32_t xoff, int32_t xlim, int32_t yoff, int32_t ylim,
                                    bool minimal);
    int32_t find_middle_snake(int32_t xoff, int32_t xlim, int32_t yoff, int32_t ylim,
                              bool minimal, SMiddlePoint& point);
    void shift_boundaries(Input& left, Input& right, const SComputeOptions* options);
    void trim_hunk_edges();

    int32_t m_threads = 1;
    int32_t m_too_expensive = 0;
    // Search steps taken and allowed (0: no limit).
    uint64_t m_work = 0;
    uint64_t m_work_limit = 0;
    FixedStorageS<int> m_forward_diagonals;
    FixedStorageS<int> m_backward_diagonals;
    // Search state: the kept class numbers and the diagonal arrays shifted by k1 + 1.
    const uint32_t* m_xv = nullptr;
    const uint32_t* m_yv = nullptr;
    int* m_fd = nullptr;
    int* m_bd = nullptr;
};
