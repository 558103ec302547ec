// ZubTextArray: a text held as a list of chunks and broken into tokens (lines, words,
// characters) by a text-breaking algorithm, with the tokens' raw positions kept in
// plain arrays (small texts) or in a stream of signed LEB128 deltas with a checkpoint
// every N tokens (large texts); and its code-point iterator across chunks.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/RawCombStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <cstdint>

// Units: every position and length is counted in code units of the chunks' encoding
// (never bytes), 0-based, ranges half-open. Raw positions count from the start of the
// first chunk; one array holds at most 2^32 - 1 units. Token indices are 0-based; the
// token count stands for the empty text at the end where stated.
//
// Modes: a text of fewer than 2 x 0xF00000 units keeps every token start (and end, when
// the algorithm's tokens may leave gaps) in plain arrays; a longer one keeps one
// checkpoint per N tokens and signed LEB128 deltas, N = total length / 0xF00000.
//
// Cursors: each reader keeps its own `UsageCtxt` and passes it to every lookup; it
// remembers the last token decoded, so reading tokens in order costs one decoding step
// each. A cursor of zeros is valid for an array whose first token starts at 0; any
// other cursor must come from an earlier lookup on the same array and stays valid until
// the tokens are rebuilt.
//
// Ownership: chunk lists are borrowed (they must outlive the array) or owned (deleted
// with the array); the algorithm is shared through its reference count.
//
// Threads: none; an array and its cursors are used by one thread at a time.
//
// Failure: building operations return a ZubError code (0 on success). Lookups throw
// ZubError 1003 "trying to read past the end of tokens raw positions array" when a
// compressed stream is read past its end (a corrupt or foreign cursor); text
// operations throw ZubError 1024 when memory runs out while joining chunks.
class ZubTextArray
{
public:
    // Checkpoint of the compressed mode: the raw start of the token that opens a group
    // of N tokens and the byte offset in the delta stream where that token's data begin.
    struct SPositionIndexEntry
    {
        std::uint32_t start = 0;
        std::uint32_t offset = 0;

        // -1, 0 or 1 as a's start is below, equal to or above b's.
        static int order_by_start(const SPositionIndexEntry& a, const SPositionIndexEntry& b,
                                  void* user);
    };

    // A reader's cursor: the index of the last token reached, its raw start and the byte
    // offset of its data in the delta stream (compressed mode; plain mode uses the index).
    struct UsageCtxt
    {
        std::uint32_t token_index = 0;
        std::uint32_t start = 0;
        std::uint32_t offset = 0;
    };

    class TextIterator;

    // Texts up to this many units use plain mode; the strides grow by one per this many.
    static constexpr std::uint32_t STRIDE_UNIT = 0xF00000;

    // Empty: no chunks, no tokens, no algorithm, strides 4.
    ZubTextArray();
    ZubTextArray(const ZubTextArray&) = delete;
    ZubTextArray& operator=(const ZubTextArray&) = delete;
    // Releases the algorithm and deletes owned chunks.
    ~ZubTextArray();

    // ---- Building ------------------------------------------------------------------

    // Clears the whole array (chunks, tokens, previous algorithm), then keeps `algorithm`
    // (may be null: the next text installs the line breaker) and reads whether its items
    // are contiguous and whether their type is significant. Set it before the text.
    void set_algorithm(const ZubSmartPtr<ZubTextBreaking::Algorithm>& algorithm);
    // The breaking algorithm (null when none is set).
    const ZubSmartPtr<ZubTextBreaking::Algorithm>& get_algorithm() const { return m_algorithm; }

    // Installs the line breaker when no algorithm is set, replaces the chunks by an owned
    // list holding `text` alone (sharing its bytes), sets the strides from its length and
    // breaks it into tokens. Returns 0, or the algorithm's failure (the tokens stored so
    // far remain), 1003 when the algorithm still asks for text after the end, 1024 when a
    // position storage cannot grow (codes of the array's own with the description
    // cleared), 1005 (description cleared) for a text of 2^32 units or more (the array is
    // then left empty).
    ZubError set_text(const ZubDescStr& text);

    // How `set_lines` treats the caller's chunk list.
    enum EOwnership
    {
        borrow = 0, // keeps a pointer: the list must outlive the array
        copy = 1,   // copies the list (the strings share their bytes)
        adopt = 2   // takes the list over and deletes it with the array
    };
    // Installs the line breaker when no algorithm is set and replaces the chunks by
    // `chunks` (borrowed, copied or adopted; a list the array already owns stays owned);
    // sets the strides from the total length and records `base`. With
    // `each_chunk_is_token`, every chunk becomes one token [running total, running total
    // + its length) of type 0 and no algorithm runs; otherwise the algorithm breaks the
    // chunks from position 0. Returns as `set_text`; a total of 2^32 units or more gives
    // 1005 before anything is stored and leaves the array empty (an adopted list is then
    // deleted).
    ZubError set_lines(CombStorage<ZubDescStr>* chunks, bool each_chunk_is_token,
                       EOwnership ownership, std::uint32_t base);

    // Appends `text` (shared) to an owned chunk list, created on first use. When chunks
    // were already installed, the whole array, algorithm included, is cleared first.
    // Returns 0, or 1024 when the list cannot grow.
    ZubError add_chunk(const ZubDescStr& text);
    // Breaks the chunks gathered by `add_chunk`: `set_lines` (the owned list, adopted, no
    // per-chunk tokens, the array's base). Without gathered chunks it breaks an empty
    // list.
    ZubError rebreak();

    // Builds an owned chunk list from the pieces of `other`'s chunks that cover the raw
    // range [start, end) (cut at other's length; nothing when start >= end) and breaks it
    // with this array's algorithm (`set_lines`, adopted, with `base`). `other` may be this
    // array. Returns as `set_lines`.
    ZubError set_from_range(const ZubTextArray& other, std::uint64_t start, std::uint64_t end,
                            std::uint32_t base);

    // Releases the algorithm, the tokens and the chunks; strides back to 4, base 0.
    void clear();
    // Drops every token (positions, checkpoints, types); chunks and algorithm stay.
    void clear_tokens();
    // Releases the chunk list (deleted when owned) and the chunk index.
    void clear_chunks();
    // Takes over every field of `other` (strides, flags, algorithm, chunks, tokens);
    // `other` is left empty, as constructed, and never owns the chunks afterwards.
    // Nothing when `other` is this array.
    void move_from(ZubTextArray& other);

    // ---- Reading -------------------------------------------------------------------

    // The total length of the chunks: the raw position just after the last chunk.
    std::uint64_t get_length() const { return m_length; }
    // Tokens stored.
    std::uint32_t get_token_count() const { return m_token_count; }
    // End of the last token stored (0 without tokens).
    std::uint32_t get_last_end() const { return m_last_end; }
    // N: a checkpoint every N tokens (compressed mode).
    std::uint32_t get_token_stride() const { return m_token_stride; }
    // M: the chunk index holds every M-th chunk start; 1 selects plain mode.
    std::uint32_t get_chunk_stride() const { return m_chunk_stride; }
    // True when token positions are kept as LEB128 deltas with checkpoints.
    bool is_compressed() const { return m_chunk_stride != 1; }
    // The algorithm's flags, read by `set_algorithm`.
    bool are_tokens_contiguous() const { return m_contiguous; }
    bool are_types_significant() const { return m_types_significant; }
    // The base position given to `set_lines` (0 otherwise).
    std::uint32_t get_base_position() const { return m_base; }
    // Chunks installed (0 without a list).
    std::uint32_t get_chunk_count() const { return m_chunks ? m_chunks->nb_elem() : 0; }
    // Chunk i (below the chunk count).
    const ZubDescStr& get_chunk(std::uint32_t i) const { return (*m_chunks)[i]; }

    // Raw start and end of `token` and its type byte (0 when types are not significant).
    // Plain mode reads the arrays (a contiguous token ends where the next one starts, the
    // last one at the last end stored, which is the length once a breaker has covered the
    // text); compressed mode decodes the stream through `cursor`. A
    // token at or past the count gives the empty range at the length, type 0. Throws 1003
    // (see the class comment).
    void get_token_raw_positions(UsageCtxt& cursor, std::uint32_t token, std::uint64_t& start,
                                 std::uint64_t& end, std::uint8_t& type) const;
    // The token holding raw `position` (the greatest start not above it, so a position in
    // a gap belongs to the token before the gap) and, in `offset` (optional), position -
    // that start. Compressed mode answers the token count with offset 0 for the position
    // equal to the last end; plain mode answers the last token there. Without tokens: 0
    // and the position. Throws 1003.
    void find_token_at_position(UsageCtxt& cursor, std::uint64_t position, std::uint32_t& index,
                                std::uint64_t* offset = nullptr) const;
    // Text of `token` from `from` units after its start to its end (`to` = -1) or to `to`
    // units after its start (which may run past the token); the token count gives an
    // empty text. Throws 1003 and 1024.
    void get_token_text(UsageCtxt& cursor, std::uint32_t token, ZubDescStr& text,
                        std::uint64_t from = 0, std::uint64_t to = ZUB_STR_END) const;
    // Text from the start of `first` to the end of token first + count - 1 (tokens past
    // the count are ignored); empty for a count of 0. Throws 1003 and 1024.
    void get_tokens_text(UsageCtxt& cursor, std::uint32_t first, std::uint32_t count,
                         ZubDescStr& text) const;
    // Starts of tokens a and b, the raw range of the run [a, b); an index at or past the
    // token count stands for the length. Throws 1003.
    void get_tokens_raw_range(UsageCtxt& cursor, std::uint32_t a, std::uint32_t b,
                              std::uint64_t& start, std::uint64_t& end) const;
    // Text between raw positions [start, end), cut at the length: one chunk's piece is
    // returned sharing its bytes, several pieces are joined in their encoding. An empty
    // range gives an empty text tagged with the first chunk's encoding. Throws 1024.
    void get_text(std::uint64_t start, std::uint64_t end, ZubDescStr& text) const;

    // The chunk holding `position` (the base is subtracted first) and the offset in it.
    // With `end_side`, a position on the boundary between two chunks belongs to the
    // earlier one, else to the later one (empty chunks are stepped over); a position at
    // or past the length belongs to the last chunk. False (outputs 0) without chunks.
    bool find_chunk_at_position(std::uint64_t position, std::uint32_t& chunk, std::uint64_t& offset,
                                bool end_side) const;
    // Position where chunk i starts: the base plus the lengths of chunks 0 .. i - 1 (i up
    // to the chunk count, which gives the base plus the length).
    std::uint64_t get_chunk_position(std::uint32_t chunk) const;

private:
    // Stride used for both N and M from a total length.
    static std::uint32_t stride_for(std::uint64_t total);
    // Drops the chunk list unless it is `keep` (deleted when owned).
    void release_chunks(const CombStorage<ZubDescStr>* keep);
    // Resets every field to the constructed state, without freeing anything.
    void reset_fields();
    // Runs the algorithm over the chunks and stores the items.
    ZubError break_chunks();
    // With the line breaker over a first chunk whose code units are read directly (UTF-8,
    // single-byte encodings, UTF-16, UTF-32), stores the lines of that chunk up to its last line end by scanning
    // the units, exactly as the breaker cuts them, and sets `handover` to the position
    // (units) after that line end, where the breaker takes over; 0 when nothing was done.
    // False when a storage cannot grow.
    bool append_leading_lines(std::uint64_t& handover);
    // Builds the chunk index and the length; with `tokens`, one token per chunk.
    ZubError index_chunks(bool tokens);
    // Appends one token; false when a storage cannot grow (nothing is then stored).
    bool append_token(std::uint32_t start, std::uint32_t end, std::uint8_t type);
    // Sets the line breaker when no algorithm is set, keeping everything else.
    void install_default_algorithm();
    // Leaves the array without chunks and tokens after a refused text.
    ZubError refuse_length();

    // Raw start of chunk i (no base), i up to the chunk count.
    std::uint64_t raw_chunk_start(std::uint32_t chunk) const;
    // The chunk holding raw `position` and its raw start (see find_chunk_at_position).
    std::uint32_t locate_chunk(std::uint64_t position, bool end_side,
                               std::uint64_t& chunk_start) const;

    // Compressed-mode decoding.
    std::int64_t decode_at(std::uint32_t& offset) const;
    void seek_checkpoint(UsageCtxt& cursor, std::uint32_t group) const;
    void lookup_compressed(UsageCtxt& cursor, std::uint32_t token, std::uint64_t& start,
                           std::uint64_t& end) const;
    void find_compressed(UsageCtxt& cursor, std::uint64_t position, std::uint32_t& index) const;
    void find_plain(UsageCtxt& cursor, std::uint64_t position, std::uint32_t& index) const;
    std::uint32_t plain_start(std::uint32_t token) const { return m_starts[token]; }

    static constexpr std::uint8_t DELTA_SHIFT = 14; // 16 384-byte blocks of the stream

    std::uint32_t m_token_stride = 4; // N
    std::uint32_t m_chunk_stride = 4; // M
    Zub::RawCombStorage m_deltas;     // LEB128 lengths and gaps (compressed mode)
    CombStorage<SPositionIndexEntry> m_checkpoints;
    std::uint32_t m_last_end = 0;
    // Compressed mode while appending: the index of the token that opens the next group
    // (saves a division per token; recomputed when it does not fit the token count).
    std::uint32_t m_next_group_token = 0;
    std::uint32_t m_token_count = 0;
    CombStorage<unsigned int> m_starts; // plain mode
    CombStorage<unsigned int> m_ends;   // plain mode, tokens with gaps only
    CombStorage<unsigned char> m_types; // types significant only
    ZubSmartPtr<ZubTextBreaking::Algorithm> m_algorithm;
    bool m_contiguous = true;
    bool m_types_significant = false;
    CombStorage<ZubDescStr>* m_chunks = nullptr;
    CombStorage<ZubDescStr>* m_owned_chunks = nullptr; // m_chunks when owned
    CombStorage<unsigned int> m_chunk_index;           // starts of chunks 0, M, 2M, ...
    std::uint32_t m_base = 0;
    std::uint64_t m_length = 0; // total length of the chunks
};

// Code-point iterator over the raw range [start, end) of an array's text, crossing
// chunk boundaries (empty chunks included). Borrows the array, which must stay
// unchanged while the iterator is used; shares the current chunk's bytes. Positions in
// code units; internal offsets in bytes of the chunk's encoding.
class ZubTextArray::TextIterator
{
public:
    TextIterator() = default;
    // At `start` (cut at the length), ending at `end` (cut at the length, at least start).
    TextIterator(const ZubTextArray& array, std::uint64_t start, std::uint64_t end);

    // Steps over one code point; at the end of the last chunk it stays. A character cut
    // by the chunk's end or by the range end, or malformed, is one code unit
    // (`inc_within`), so a step never passes either. Throws 1038 without a decoder.
    TextIterator& operator++();
    TextIterator operator++(int);
    // Steps back one code point, into earlier chunks when needed; at the text's start it
    // stays. Throws as the encoding's `dec` does (1023 for an invalid sequence).
    TextIterator& operator--();
    TextIterator operator--(int);
    // The code point at the iterator (`at_within`: ZUB_INVALID_CP for a character cut
    // by the chunk's end or the range end, or malformed; also at the end).
    std::uint32_t operator*() const;

    // True when the iterator stands at the range end.
    bool is_end() const { return m_iterator.position() == m_range_end; }
    // True when the iterator stands at or before the range start.
    bool is_start() const { return get_position() <= m_range_start; }
    // Raw position of the iterator.
    std::uint64_t get_position() const;
    // Index of the chunk it stands in.
    std::uint32_t get_chunk_index() const { return m_chunk_index; }

private:
    void enter_chunk(std::uint32_t chunk, std::uint32_t byte_position);
    void skip_chunk_ends();
    // Byte offset in the current chunk that a forward step may not pass.
    std::uint32_t step_limit() const;

    const ZubTextArray* m_array = nullptr;
    std::uint32_t m_chunk_index = 0;
    std::uint32_t m_chunk_start = 0;  // raw position of the current chunk
    std::uint32_t m_start_offset = 0; // range start inside the current chunk, else 0
    std::uint32_t m_range_start = 0;
    // Range end as a byte offset from the current chunk's start (modulo 2^32: it may lie
    // in an earlier chunk).
    std::uint32_t m_range_end = 0;
    ZubDescStr m_chunk;
    ZubMbcsTool::CPIterator m_iterator;
};
