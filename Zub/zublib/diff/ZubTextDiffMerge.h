// ZubTextDiffMerge: the text comparison engine. Compares two texts (sides 1 and 2) or
// merges a left and a right text around their ancestor (sides 0, 1, 2) line by line
// (mode 0) or line, word and character by character (mode 1, the finer levels within the
// refinement budget, and on demand when refinement is deferred), marks the changes that
// ignorable-line expressions cover, and builds the plain and inclusive merge outputs; and
// the conflict marker options that merges write.
//
// Couples: 0 ancestor/left, 1 ancestor/right, 2 left/right; the first side of a couple
// gives `deleted` and `line0`. Line changes count lines (tokens of the line-broken texts,
// 0-based, the final empty token of a text ending with a line end included); inline
// changes count raw positions (code units of the text's encoding) from the start of their
// record's first line.
//
// Failures are ZubError codes (0 success, 1088 an unresolved merge, >= 1000 failure);
// failures of the output builders are thrown. One thread at a time; with a thread count of
// 2 or more (`set_thread_count`) the engine itself breaks the texts, hashes their lines and
// compares the two couples of a multi-level merge on worker threads, with the results of
// one thread.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/SZubRange.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/SLCSTextDiffOptions.h"
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <cstdint>
#include <memory>

class ZubRunnableBreaker;
class ZubTextStreamIter;

class ZubTextDiffMerge
{
public:
    // Marker flags (`conflict_markers3` and those given to the output builders): bit s asks
    // for the "before" marker of side s, bit s + 3 for its "after" marker, three-way sides
    // numbered 0 ancestor, 1 left, 2 right; `conflict_markers2` numbers the two-way sides
    // 0 left, 1 right (read in the three-way layout, a two-way mask is doubled). Line
    // outputs write the conflict_* texts, inline outputs the inline_conflict_* ones, each
    // as it stands.
    struct SInclusiveLookNFeelOutputOptions
    {
        // Every string tagged US-ASCII; the defaults are the sixteen-character markers.
        SInclusiveLookNFeelOutputOptions();

        ZubDescStr conflict_after_left;
        ZubDescStr conflict_after_ancestor;
        ZubDescStr conflict_after_right;
        ZubDescStr inline_conflict_after_left;
        ZubDescStr inline_conflict_after_ancestor;
        ZubDescStr inline_conflict_after_right;
        ZubDescStr conflict_before_left;
        ZubDescStr conflict_before_ancestor;
        ZubDescStr conflict_before_right;
        ZubDescStr inline_conflict_before_left;
        ZubDescStr inline_conflict_before_ancestor;
        ZubDescStr inline_conflict_before_right;
        int32_t conflict_markers2 = 27;
        int32_t conflict_markers3 = 43;
        int32_t text_escapement = 0; // 1: side texts pass through HTML escaping

        // The twelve strings equal exactly and the two marker masks equal;
        // `text_escapement` takes no part.
        bool operator==(const SInclusiveLookNFeelOutputOptions& other) const;
        bool operator!=(const SInclusiveLookNFeelOutputOptions& other) const
        {
            return !(*this == other);
        }
    };

    // The parameters of one merged-text request.
    struct SMergedTextOutputOptions : public SInclusiveLookNFeelOutputOptions
    {
        int32_t line_delimiter_kind = 100; // 100: each line keeps its own line end
        bool allow_unresolved_conflicts = false;
        bool inclusive = false; // the inclusive outputs: unresolved blocks between markers
        // When given, receives the {start, length} output ranges (output lines, markers
        // included) of each run of changed segments.
        CombStorage<SZubRange<int, int>>* output_ranges = nullptr;
        int32_t selected_change = -1; // a rebuilt two-way output shows only this change
    };
    using PieceList = CZUBList<ZubDescStr>;
    // The pieces one after another, as one UTF-8 text.
    static ZubDescStr join_pieces(const PieceList& pieces);

    // One group of inline changes refining one line change: the group's line range
    // (root lines), the index of the refined line change (all bits set while the line level
    // is off) and the inline changes (raw lengths, offsets from the group's first line).
    struct SInlineChanges
    {
        int32_t inserted = 0;
        int32_t deleted = 0;
        int32_t line0 = 0;
        int32_t line1 = 0;
        uint8_t flags = 0;
        uint32_t line_change_index = ~uint32_t(0);
        CombStorage<ZubLCSDiff::SChange> changes;

        SInlineChanges() = default;
        SInlineChanges(SInlineChanges&& other) noexcept { *this = std::move(other); }
        SInlineChanges& operator=(SInlineChanges&& other) noexcept;
        // Orders by `line_change_index` as unsigned values: -1, 0 or 1.
        static int compare_line_change_index(const SInlineChanges& a, const uint32_t& index,
                                             void* user);
    };
    using InlineList = CombStorage<SInlineChanges>;

    // Optional per-call parameters, reference counted.
    struct SAddendum : public ZubRefCounted
    {
    };
    // Mode 0: the options handed to the line comparison.
    struct SLCSAddendum : public SAddendum
    {
        ZubLCSDiff::SComputeOptions options;
    };
    // The option texts of one side (absent: empty texts, 2 and false).
    struct SFileAddendum : public SAddendum
    {
        ZubDescStr ignore_lines_matching;
        ZubDescStr ignore_lines_covered_by_multiline_pattern;
        ZubDescStr columns_to_ignore;
        ZubDescStr lines_filter;
        int32_t lines_filter_removes = 2;
        bool lines_filter_use_sub_expression = false;
    };
    // Mode 1: the levels of one couple (0 lines, 1 words, 2 characters).
    struct SMultiLevelAddendum : public SAddendum
    {
        bool level_enabled[3] = {true, true, true};
        // Null: the level's default breaker.
        ZubSmartPtr<ZubTextBreaking::Algorithm> algorithms[3];
        // Carried for the callers; not read here.
        bool caller_flags[3] = {true, false, false};
        CZUBList<SLCSTextDiffOptions::STerminatorWithPriority> mover_terminators[3];
        bool caller_flag = false; // carried for the callers; not read here
        int32_t join_if_nb_less = 3;
    };

    // The comparison context of one realize call.
    struct SLCSMergeContext
    {
        SLCSMergeContext() = default;
        virtual ~SLCSMergeContext() = default;
        SLCSMergeContext(const SLCSMergeContext&) = delete;
        SLCSMergeContext& operator=(const SLCSMergeContext&) = delete;

        int kind = -1; // 2 after a two-way comparison, 3 after a three-way merge
        SLCSTextDiffOptions line_options;
        ZubSmartPtr<SAddendum> addenda[3];         // per couple
        ZubSmartPtr<SFileAddendum> file_addenda[3]; // per side
        STextDiffSideOptions side_options[3];
        ZubLCSDiff lcs;
        ZubTextArray texts[3];
        ZubLCSTextArrayInput inputs[3];
        uint32_t token_counts[3] = {0, 0, 0};
        CombStorage<ZubLCSDiff::SChange> changes[3]; // per couple
        bool left_right_computed = false;
        CombStorage<ZubLCSDiff::SConflict> conflicts;
        CombStorage<ZubLCSDiff::SOutput> outputs;
        CombStorage<ZubLCSDiff::SConflict> inclusive_conflicts;
        CombStorage<ZubLCSDiff::SOutput> inclusive_outputs;
    };
    struct SMultiLevelLCSMergeContext : public SLCSMergeContext
    {
        InlineList inline_changes[3]; // per couple, parallel to `changes`
        // Per couple: its line changes are computed and its inline records are not yet
        // (deferred refinement; `refine_couple` computes them).
        bool inline_pending[3] = {false, false, false};
    };

    // The refinement budget. A change whose two sides together span more than
    // `refinement_max_units` code units is not refined; the word or character comparison
    // of a smaller one may take at most `refinement_steps_per_token` search steps per token
    // of the change (both sides counted). Past either, the change stays as the level above
    // found it: a line change shows as whole lines, a word change as the whole word. The
    // search costs about n·sqrt(n) steps on n tokens where little matches, so refining a
    // text costs a bounded amount per token, while changes of up to about 10,000 tokens
    // (some 150 lines a side) are never cut and long ones that differ little are refined
    // whole (a 1.6 MB line with a few characters changed).
    static constexpr uint64_t refinement_max_units = uint64_t(4) << 20;
    static constexpr uint64_t refinement_steps_per_token = 100;

    ZubTextDiffMerge() = default;
    ~ZubTextDiffMerge() { clear(); }
    ZubTextDiffMerge(const ZubTextDiffMerge&) = delete;
    ZubTextDiffMerge& operator=(const ZubTextDiffMerge&) = delete;

    // Deletes the context.
    void clear();
    // Takes over the other object's mode and context (nothing for itself).
    void take_from(ZubTextDiffMerge& other);
    // A fresh context for `mode` (0 single-level, 1 multi-level; another mode: none).
    int prepare_context(int mode);
    // Mode 1 computes the line level only and leaves the inline records of a couple to
    // `refine_couple`, for callers that may need none (patches, merged texts, statistics).
    // Without effect where the line level is disabled (line changes then come from the
    // finer levels). The line changes are the same either way. A setting of this object,
    // kept across comparisons; off at construction.
    void set_deferred_refinement(bool deferred) { m_deferred_refinement = deferred; }
    bool is_refinement_deferred() const { return m_deferred_refinement; }
    // Computes the inline records of a couple whose refinement was deferred (nothing when
    // they exist or the couple is not computed); `refine_couples` does so for every couple.
    // Whoever reads `inline_changes` calls one of them first. The comparison's codes.
    int refine_couple(int couple, ZubRunnableBreaker* breaker);
    int refine_couples(ZubRunnableBreaker* breaker);

    // Compares `left` (side 1) with `right` (side 2) into couple 2. 1003 without a context
    // (a mode other than 0 or 1), 1023 when no level is enabled, the failures of the texts
    // and of the comparison (1004 cancelled, 1024 memory) otherwise.
    int realize_diff(const ZubDescStr& left, const ZubDescStr& right, int mode,
                     const SLCSTextDiffOptions& line_options, ZubRunnableBreaker* breaker,
                     const ZubSmartPtr<SAddendum>& addendum,
                     const ZubSmartPtr<SFileAddendum>& left_file,
                     const ZubSmartPtr<SFileAddendum>& right_file);
    // Merges `left` and `right` around `ancestor` (couples 0 and 1): 0 when every block is
    // resolved, 1088 (pending description cleared) when one is not, or a failure.
    // `addenda` holds the three couple addenda; `file_addenda` the three side addenda (both
    // may be null).
    int realize_3ways_merge(const ZubDescStr& ancestor, const ZubDescStr& left,
                            const ZubDescStr& right, int mode,
                            const SLCSTextDiffOptions& line_options, ZubRunnableBreaker* breaker,
                            const ZubSmartPtr<SAddendum>* addenda,
                            const ZubSmartPtr<SFileAddendum>* file_addenda);
    // Computes couple 2 once (other couples: 0). 1003 without a context.
    int compute_couple(int couple, ZubRunnableBreaker* breaker);
    // Swaps two sides of the finished comparison without comparing again.
    int exchange_sides(int a, int b, ZubRunnableBreaker* breaker);
    // Sets up the inputs of the last `side_count` sides (2: sides 1, 2; 3: sides 0 to 2).
    int prepare_inputs(int side_count);
    // Rebuild the plain and the inclusive outputs; failures are thrown.
    void build_outputs();
    void build_inclusive_outputs();

    // The multi-level comparison of two texts into line changes and inline records (both
    // emptied first). `addendum` may be null (all levels). `lines_only` with the line level
    // enabled stops after the line level (no inline records). Each word or character
    // comparison is held to the refinement budget. `known_lines`, when given, are the line
    // level's changes as this call would compute them: they are taken instead.
    int multi_level_differentiate(const ZubTextArray& text_a, const ZubTextArray& text_b,
                                  const SMultiLevelAddendum* addendum,
                                  const SLCSTextDiffOptions& line_options,
                                  const SFileAddendum* file_a, const SFileAddendum* file_b,
                                  ZubRunnableBreaker* breaker,
                                  CombStorage<ZubLCSDiff::SChange>& line_changes,
                                  InlineList& inline_changes, bool lines_only = false,
                                  const CombStorage<ZubLCSDiff::SChange>* known_lines = nullptr);

    // The couple's inline record for `line_change_index`, or -1.
    int32_t find_inline_changes(int couple, uint32_t line_change_index) const;
    // The couple's range of `block` as a change (couple's first side: line0 and deleted).
    // Throws ZubError 1003 for another couple.
    void get_couple_range(int couple, const ZubLCSDiff::SConflict& block,
                          ZubLCSDiff::SChange& range) const;
    // The block's lines on `side`, HTML-escaped when `escaping` is 1.
    void get_side_text(int side, const ZubLCSDiff::SConflict& block, ZubDescStr& text,
                       int escaping) const;
    // With escaping 1: "&" as "&amp;", "<" as "&lt;"; else the text as it is. Throws 1024.
    static ZubDescStr escape_for_html(int escaping, const ZubDescStr& text);
    // Empties the three texts; the change lists stay.
    void release_texts();

    // Marks the ignored changes of every computed couple (single-level mode only).
    void mark_ignored_changes();
    // Copies the addendum's texts into `options` and prepares them (nothing without one).
    static void load_side_options(const SFileAddendum* addendum, STextDiffSideOptions& options);
    void prepare_side_options();

    // The forward scan state of one pass over a change list (see is_change_ignored).
    struct SIgnoreScanState
    {
        struct SSide
        {
            ZubDescStr whole_text;
            bool loaded = false;
            uint64_t match_start = ~uint64_t(0);
            uint64_t match_length = 0;
            uint64_t next_search = 0;
            ZubTextArray::UsageCtxt cursor;
        };
        SSide sides[2];
    };
    // True when every side of `change` with lines lies inside a match of its own side's
    // ignorable-lines expression. Changes must come in ascending line order.
    static bool is_change_ignored(const STextDiffSideOptions* const options[2],
                                  const ZubLCSDiff::SChange& change,
                                  const ZubTextArray* const texts[2], SIgnoreScanState& state);

    // ---- Merged text (ZubTextDiffMergeOutput.cpp) ------------------------------------
    // The merged text as one UTF-8 string (empty without lines). 1003 without a
    // comparison, 1088 when unresolved blocks remain and neither `inclusive` nor
    // `allow_unresolved_conflicts` is set, else the failures of the builders and the join.
    int get_merged_text(ZubDescStr& text, const SMergedTextOutputOptions* options);
    // The merged text as pieces (each segment's run of lines with their own line ends, and
    // marker lines).
    int build_merged_lines(PieceList& pieces, bool& unterminated,
                           const SMergedTextOutputOptions* options);
    // Appends the lines of `segments` (kind 2: sides 0 and 1 read the left and the right
    // text; kind 3: ancestor, left, right) with marker lines in the text's line end.
    static int emit_output_lines(const CombStorage<ZubLCSDiff::SOutput>& segments, int kind,
                                 const ZubTextArray* const texts[3], PieceList& pieces,
                                 bool& unterminated, const SMergedTextOutputOptions& options);
    // The text of block `block_index` of `conflicts` under resolution kind `kind` (0 and 1:
    // 1088; 2, 3: the pieces emptied; 4: 1023; 5 left, 6 right, 7 ancestor, 8 left then
    // right, 9 right then left, 10 the sides with conflict markers; 11 to 15 the inline
    // merges of all sides, left, right, left then right, right then left; above 15
    // nothing).
    int get_conflict_lines(ZubRunnableBreaker* breaker, uint32_t block_index, int kind,
                           PieceList& pieces, bool& unterminated,
                           const SMergedTextOutputOptions* options);

    // Writes the merged lines through `writer`, each piece unchanged; the codes of
    // build_merged_lines, or the writer's conversion failure.
    int write_merged_lines(ZubTextStreamIter& writer, const SMergedTextOutputOptions* options);
    // Writes the merged lines to the file `name` opened with `open_flags` and write access,
    // in `encoding` (0xFFFF: the encoding of the right text's first line), with a signature
    // when asked. The open failure, a writing failure or the stream's close failure.
    int write_merged_text_file(const ZubDescStr& name, uint32_t open_flags, EEncoding encoding,
                               bool signature, const SMergedTextOutputOptions* options);

    // ---- Inline merges (ZubTextDiffMergeInline.cpp) ----------------------------------
    // The character-level merge of `block` (a block of `conflicts`, or one covering whole
    // texts) as pieces: the sides' regions merged, unresolved runs between inline markers.
    // `order` lists roles (0 left, 1 right, 2 ancestor, 3 the after-marker side).
    int merge_block_inline(ZubRunnableBreaker* breaker, const int* order, int order_count,
                           const ZubLCSDiff::SConflict& block, PieceList& pieces,
                           bool& unterminated, const SMergedTextOutputOptions* options);
    // merge_block_inline over every line of every side.
    int merge_all_inline(ZubRunnableBreaker* breaker, const int* order, int order_count,
                         PieceList& pieces, bool& unterminated,
                         const SMergedTextOutputOptions* options);
    // The raw-position changes of the couple inside `block`, relative to the sides' raw
    // starts `bases`, into `record` (its range from the block).
    int get_block_detailed_changes(const ZubLCSDiff::SConflict& block, const uint64_t bases[2],
                                   int couple, SInlineChanges& record,
                                   ZubRunnableBreaker* breaker);
    // Appends to `target`'s changes the changes of the line changes inside its line range:
    // the inline changes where a record exists, whole lines (ignored bit copied)
    // elsewhere; raw positions minus `bases`. `line_changes` ascend; the optional cursors
    // resume where a previous call stopped.
    static void collect_detailed_changes(const ZubTextArray* const texts[2],
                                         const CombStorage<ZubLCSDiff::SChange>& line_changes,
                                         const InlineList& records, const uint64_t bases[2],
                                         SInlineChanges& target, uint32_t* change_cursor,
                                         uint32_t* record_cursor);

    // ---- Detailed changes (ZubTextDiffMergeDetails.cpp) --------------------------------
    // Appends the line changes standing for one record to `output`.
    using RecordExpansion = void (*)(const SInlineChanges& record,
                                     const ZubTextArray* const texts[2],
                                     CombStorage<ZubLCSDiff::SChange>& output);
    // Empties `output` and fills it with `line_changes` where each change that has inline
    // records is replaced by what `expand` makes of them, by default the finer changes of
    // build_line_associations (`line_changes` and `records` ascend; texts are sides A and
    // B). Throws ZubError 1024.
    static void expand_detailed_changes(const CombStorage<ZubLCSDiff::SChange>& line_changes,
                                        const InlineList& records,
                                        const ZubTextArray* const texts[2],
                                        CombStorage<ZubLCSDiff::SChange>& output,
                                        RecordExpansion expand = &build_line_associations);
    // Appends the line changes of one record after pairing its lines that share more than
    // half of their text (or, failing that, the pairs with the most common text that keep
    // the order of the pairs made), in root lines. Throws ZubError 1024.
    static void build_line_associations(const SInlineChanges& record,
                                        const ZubTextArray* const texts[2],
                                        CombStorage<ZubLCSDiff::SChange>& output);

    // Threads a comparison may use (1 by default; 1 or less: the caller's thread only). Set
    // before a realize.
    void set_thread_count(int32_t threads) { m_threads = threads; }
    int32_t get_thread_count() const { return m_threads; }

    int get_mode() const { return m_mode; }
    SLCSMergeContext* get_context() const { return m_context.get(); }
    SMultiLevelLCSMergeContext* get_multi_level_context() const { return m_multi_level_context; }

private:
    // The whole-text multi-level comparison of a couple that inline merges of a single-level
    // comparison run, kept until the texts change (the next realize, exchange or release).
    struct SDetailCache
    {
        CombStorage<ZubLCSDiff::SChange> line_changes;
        InlineList records;
    };
    void forget_details();
    // The multi-level comparison of one couple of the context into its lists; `lines_only`
    // as in multi_level_differentiate, recorded in `inline_pending`.
    int differentiate_couple(int couple, ZubRunnableBreaker* breaker, bool lines_only);
    // Breaks `texts[k]` into the context's side first_side + k, k < count: at once on
    // several threads when the thread count allows it and the texts are long. The first
    // failure.
    int set_texts(const ZubDescStr* const* texts, int first_side, int count,
                  ZubRunnableBreaker* breaker);

    std::unique_ptr<SDetailCache> m_details[3];
    bool m_deferred_refinement = false;
    int m_mode = 0;
    int32_t m_threads = 1;
    std::unique_ptr<SLCSMergeContext> m_context;
    SMultiLevelLCSMergeContext* m_multi_level_context = nullptr;
};

// Exchanges the per-couple lists so that they describe the exchanged sides (low < high).
template <class T>
void fn3WayMergeExchange(int low, int high, T& list0, T& list1, T& list2);
