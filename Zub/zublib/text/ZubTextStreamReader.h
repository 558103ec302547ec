// ZubTextStreamReader: reads a text out of a byte stream: recognises a byte-order mark
// (signature), guesses a Unicode encoding when there is none, and reads characters,
// lines or whole texts in the reader's encoding.
//
// Units: positions and limits given to the reader count bytes (the position is the
// absolute byte offset in the stream); `get_length_in_units` counts code units.
//
// Failures: the reader does not throw for data errors. The first failure (code 1000 and
// above) stays recorded in the reader or in its stream, and reads answer false. The
// warning 1 that `get_char` records at the end of data never makes a later read fail.
//
// Ownership and threads: the stream is borrowed and must outlive the reader and its
// copies; a reader belongs to one thread at a time. Copies are independent readers over
// the same stream (each with its own position, encoding state and error).
//
// Read-ahead: `get_line` over a stream with a descriptor reads up to 64 KiB at once and
// keeps what follows the line for the next calls. While a reader reads lines it owns the
// stream and its file: bytes changed in the file, or written through the stream, after
// they were read ahead are not seen until `set_position`, `read_text`, `read_bytes`,
// `get_char` or `detect_signature` drop the read-ahead of a seekable descriptor (each of
// them reads afresh from the position). A sequential descriptor (a pipe) cannot give the
// bytes again: those reads take them from the read-ahead first. Memory streams are read
// in place and have no read-ahead. Copies start without one.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <cstdint>
#include <memory>

class ZubTextStreamReader
{
public:
    // "No limit" for `read_text` and `detect_by_reading`.
    static constexpr std::uint64_t NO_LIMIT = ~std::uint64_t(0);

    // Delimiter outputs of `get_line`.
    enum ELineEnd
    {
        ELineEndNone = 0,   // end of data
        ELineEndSingle = 1, // CR or LF
        ELineEndCrLf = 2    // CR LF
    };

    // A reader without stream (every read answers false with error 1003).
    ZubTextStreamReader();
    // Over `stream` at byte `position`. `encoding` 0xFFFF = not chosen yet; with
    // `detect_signature` a signature is looked for before the first read and, without
    // one, the encoding is guessed from the first text read.
    ZubTextStreamReader(ZubByteStream* stream, std::uint64_t position,
                        EEncoding encoding = ZubEnc::unknown, bool detect_signature = true);
    ZubTextStreamReader(const ZubByteStreamConstIter& position,
                        EEncoding encoding = ZubEnc::unknown, bool detect_signature = true);
    // Copies every field; the copy's assembler works with the copy's tool.
    ZubTextStreamReader(const ZubTextStreamReader& other);
    ZubTextStreamReader& operator=(const ZubTextStreamReader& other);

    // ---- Stream and position ----------------------------------------------------

    ZubByteStream* get_stream() const { return m_position.get_stream(); }
    const ZubByteStreamConstIter& get_iter() const { return m_position; }
    // The absolute byte position of the next read.
    std::uint64_t get_position() const { return m_position.get_position(); }
    // Moves to absolute byte `position`; a partly assembled character is forgotten.
    void set_position(std::uint64_t position);

    // ---- Encoding ------------------------------------------------------------------

    EEncoding get_encoding() const { return m_encoding; }
    // Sets the encoding (and its tool); does not touch the decided flag.
    void set_encoding(EEncoding encoding);
    const ZubMbcsTool& get_tool() const { return m_tool; }
    // Bytes per code unit of the encoding (1 while it is 0xFFFF).
    std::uint32_t get_code_unit_size() const;
    bool get_detect_signature() const { return m_detect_signature; }
    void set_detect_signature(bool detect) { m_detect_signature = detect; }
    // A signature was found (and skipped).
    bool is_signature_found() const { return m_signature_found; }
    // The encoding was fixed by a signature or by the guess.
    bool is_encoding_decided() const { return m_encoding_decided; }
    bool is_signature_checked() const { return m_signature_checked; }

    // Looks for a signature at the position (up to 5 bytes): on a match sets the
    // encoding, the signature-found and decided flags and moves past the signature;
    // otherwise restores the position and takes `fallback` (0xFFFF: the platform's
    // single-byte encoding). Marks the signature as checked.
    void detect_signature(EEncoding fallback = ZubEnc::unknown);

    // ---- Reading -------------------------------------------------------------------

    // Characters and lines are read in the encoding that the signature or, without one, the
    // Unicode guess over the data from the first read on decides (as `read_text` guesses).
    // The next code point; false at the end of the data (the reader's error becomes the
    // warning 1) or on failure (1038 recorded for an encoding without a decoder). An
    // invalid sequence gives its `safe_at` value.
    bool get_char(std::uint32_t& code_point);
    // The next line, tagged with the reader's encoding. True when a delimiter ended it;
    // `delimiter` (optional) receives an ELineEnd. With `with_delimiter` the delimiter's
    // units are part of `line`. False when the end of the data (or a failure) ended the
    // line; `line` then holds what came before it.
    bool get_line(ZubDescStr& line, bool with_delimiter = false, int* delimiter = nullptr);
    // The text from the position up to `limit` bytes (NO_LIMIT: to the end), cut to whole
    // code units; runs the Unicode guess when it is due. True when neither the reader nor
    // the stream holds a failure.
    bool read_text(ZubDescStr& text, std::uint64_t limit = NO_LIMIT);
    // Up to `count` bytes at the position, the count rounded down to whole code units;
    // `got` receives the bytes delivered (0 at the end) and the position advances by them.
    // False on failure.
    bool read_bytes(void* buffer, std::uint64_t count, std::uint64_t& got);
    // The stream's whole byte length divided by the unit size. False when the length is
    // unknown or the encoding is 0xFFFF.
    bool get_length_in_units(std::uint64_t& length);
    // Reads up to `limit` bytes so that the signature check and the guess run, hands the
    // text out in `text` when given, and with `restore` puts the position back. Nothing is
    // read when a signature decided the encoding already.
    void detect_by_reading(std::uint64_t limit = NO_LIMIT, ZubDescStr* text = nullptr,
                           bool restore = true);

    // ---- Errors --------------------------------------------------------------------

    // The reader's own first error (0, the warning 1, or a failure).
    const ZubDescriptiveError& get_error() const { return m_error; }
    // True when the reader or its stream holds a failure (code 1000 and above).
    bool has_error() const;
    // The reader's failure, else the stream's (with its description), else 0.
    ZubDescriptiveError get_first_error() const;
    // Records `error` unless the reader or its stream already holds a failure.
    void set_error(const ZubDescriptiveError& error);

    // ---- Encoding guess ---------------------------------------------------------------

    // The Unicode encoding that `length` bytes look like (65001, 65565, 65563, 65564,
    // 65566), or 0xFFFF when none fits; `default_encoding` is the reader's current one.
    // An incomplete character at the end is no fault.
    static EEncoding guess_unicode_encoding(const std::uint8_t* bytes, std::uint64_t length,
                                            EEncoding default_encoding);

private:
    // Runs `detect_signature` when the detect flag asks for it and it has not run.
    void check_signature_when_due();
    // Appends up to `count` bytes read at the position to `text` and advances; false on
    // failure (1024 recorded when the text cannot grow).
    bool read_into(ZubDescStr& text, std::uint64_t count, std::uint64_t& got);
    // Runs the guess over `text` when due and takes its result as the encoding.
    void guess_when_due(const ZubDescStr& text);
    // Before the first character or line is read: the guess over the rest of the data, as
    // `read_text` would run it, so that lines and characters come in the encoding that the
    // whole text gets. The position stays.
    void guess_ahead_when_due();

    ZubDescriptiveError m_error;
    bool m_detect_signature = true;
    bool m_signature_found = false;
    bool m_encoding_decided = false;
    bool m_signature_checked = false;
    // `guess_ahead_when_due` has run.
    bool m_guessed_ahead = false;
    EEncoding m_encoding = ZubEnc::unknown;
    ZubMbcsTool m_tool;
    ZubMbcsTool::CPAssembler m_assembler;
    ZubByteStreamConstIter m_position;

    // `get_line`'s bytes at the position over a descriptor, from the read-ahead (refilled
    // by one read call when it holds less than a code unit there): `got` bytes, at least
    // one unit unless the data ends (0) or the stream fails; null when no block of
    // READ_AHEAD bytes could be allocated (1024 recorded).
    const std::uint8_t* line_bytes(ZubByteStream& stream, std::uint32_t unit, std::uint64_t& got);
    void drop_read_ahead() { m_ahead_length = 0; }
    // Before another kind of read or a move: drops the read-ahead over a seekable stream.
    void settle_read_ahead();
    // Up to `count` bytes at the position, the read-ahead's first, then the stream's (as
    // `read_fully`: going on after short reads); false when the stream holds a failure.
    bool read_here(ZubByteStream& stream, void* buffer, std::uint64_t count, std::uint64_t& got);

    // `get_line`'s read-ahead: bytes [m_ahead_start, m_ahead_start + m_ahead_length) of
    // the stream, in a block of READ_AHEAD bytes allocated on first use.
    std::unique_ptr<std::uint8_t[]> m_ahead;
    std::uint64_t m_ahead_start = 0;
    std::uint64_t m_ahead_length = 0;
};
