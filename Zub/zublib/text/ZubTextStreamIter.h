// ZubTextStreamIter: writes texts into a byte stream in one encoding, with a signature
// (byte-order mark) first when asked, and with line delimiters kept or rewritten to the
// writer's kind; copies whole text streams with stepwise conversion.
//
// Line-delimiter kinds: 0 the encoding's default, 1 "dos" (CR LF), 2 "macos" (CR),
// 3 "unix" (LF), 4 "ebcdic" (0D 25), 100 none yet (the first delimiter met fixes it).
//
// Units: texts are ZubDescStr values in any encoding; delimiter texts are in the writer's
// encoding, CR and LF in its code-unit width and byte order.
//
// Failures: `write` throws the conversion errors (ZubError 1098 and the like); stream
// failures are kept by the stream (ZubByteStream) and read from it by the caller.
//
// Ownership and threads: the output position is borrowed (it must outlive the writer)
// and advanced by every write; a writer belongs to one thread at a time.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <cstdint>

class ZubTextStreamReader;

class ZubTextStreamIter
{
public:
    enum ELineDelimiterKind
    {
        ELineDelimDefault = 0,
        ELineDelimDos = 1,
        ELineDelimMacos = 2,
        ELineDelimUnix = 3,
        ELineDelimEbcdic = 4,
        ELineDelimUnknown = 100
    };

    // Bytes read per pass of `copy_from_reader`, and its input buffer (the pass plus the
    // bytes held back from the previous pass).
    static constexpr std::uint32_t COPY_PASS_SIZE = 10240;
    static constexpr std::uint32_t COPY_INPUT_SIZE = 11264;

    // Writes at `output` (borrowed). `encoding` 0xFFFF adopts the first written text's
    // encoding (and then converts strictly). `signature` writes a signature before the
    // first text; `strict` makes characters the encoding cannot hold fail (1098) instead
    // of being approximated; `maintain_line_delimiters` rewrites every CR LF, CR and LF
    // written to the delimiter of `kind`.
    explicit ZubTextStreamIter(ZubByteStreamIter* output, EEncoding encoding = ZubEnc::unknown,
                               bool signature = false, bool strict = false,
                               bool maintain_line_delimiters = false, int kind = 0);

    ZubByteStreamIter* get_output() const { return m_output; }
    EEncoding get_encoding() const { return m_encoding; }
    // Sets the encoding and forgets the delimiter text.
    void set_encoding(EEncoding encoding);
    bool is_signature_pending() const { return m_signature_pending; }
    void set_signature_pending(bool pending) { m_signature_pending = pending; }
    bool is_strict() const { return m_strict; }
    void set_strict(bool strict) { m_strict = strict; }
    bool get_maintain_line_delimiters() const { return m_maintain_line_delimiters; }
    void set_maintain_line_delimiters(bool maintain) { m_maintain_line_delimiters = maintain; }
    // The current kind (100 until the first delimiter met, when it was set so).
    int get_line_delimiter_kind() const { return m_kind; }
    // Sets the kind and forgets the delimiter text.
    void set_line_delimiter_kind(int kind);
    // The delimiter text in use (empty until needed).
    const ZubDescStr& get_line_delimiter() const { return m_delimiter; }

    // Writes `text` converted to the writer's encoding (see the class comment for the
    // delimiter rewriting), then, with `end_line`, the delimiter text. A pending CR at the
    // end of `text` stays pending until the next write or an explicit line end. While the
    // kind is 100 an explicit line end writes the encoding's default delimiter and leaves
    // the kind at 100. Throws the conversion error (1098, 1097, ...).
    void write(const ZubDescStr& text, bool end_line = false);
    // Encodes `code_point` in the writer's encoding and writes it (through the delimiter
    // rewriting when on). Throws 1023 when the encoding cannot hold it, 1097 while the
    // encoding is 0xFFFF.
    void write_char(std::uint32_t code_point);
    // Clears the pending flag and writes the encoding's signature: "+/v8-" for 65000,
    // U+FEFF for the other Unicode encodings, nothing for the rest.
    void write_signature();
    // Writes `count` units, rewriting CR, LF and CR LF (`cr` and `lf` are the unit values
    // as they lie in memory) to the delimiter text.
    void write_maintain_line_delim_state(const std::uint8_t* units, std::uint64_t count,
                                         std::uint8_t cr, std::uint8_t lf);
    void write_maintain_line_delim_state(const std::uint16_t* units, std::uint64_t count,
                                         std::uint16_t cr, std::uint16_t lf);
    void write_maintain_line_delim_state(const std::uint32_t* units, std::uint64_t count,
                                         std::uint32_t cr, std::uint32_t lf);

    // Copies the rest of `reader`'s text, converting it to the writer's encoding (a writer
    // encoding of 0xFFFF adopts the reader's). 0 on success; 1097 when no conversion
    // exists; 1100 when the text ends inside a character (the reader's position is moved
    // back over the bytes held); the mapped conversion error (1098, ...); the reader's or
    // the stream's failure.
    ZubError copy_from_reader(ZubTextStreamReader& reader);

    // A kind of 0 becomes the encoding's default; the delimiter text becomes
    // `get_line_delimiter_text` of the encoding and kind.
    void update_line_delimiter_text();

    // ---- Line delimiters (pure, any thread) -----------------------------------------

    // The default kind of `encoding`: 4 for EBCDIC, 1 for the Unicode encodings, else 4
    // when the platform's single-byte encoding is EBCDIC, else 3.
    static int get_default_line_delimiter_kind(EEncoding encoding);
    // The delimiter of `kind` (0: the default) in `encoding`. Throws 1023 "wrong encoding
    // in ZubTextStreamIter::get_line_delimiter_text" for 0xFFFF, 1003 for a unit size
    // other than 1, 2 or 4.
    static ZubDescStr get_line_delimiter_text(EEncoding encoding, int kind);
    // The delimiter shown to a user, tagged 65001: "CR LF", "CR", "LF" (a space after the
    // first of two characters; other characters shown as themselves).
    static ZubDescStr get_line_delimiter_display(EEncoding encoding, int kind);
    // The kind `text` ends with: 4 for EBCDIC encodings; else by the trailing run of CR
    // and LF characters: none 100, CR LF 1, CR 2, LF first 3, CR then other 100.
    static int detect_line_delimiter(const ZubDescStr& text);
    // The kind named exactly (case-sensitive) "dos", "macos", "unix" or "ebcdic"; 100
    // for any other name (the empty name included).
    static int get_line_delimiter_kind(const ZubDescStr& name);
    // The name of `kind`: empty for 0, "dos", "macos", "unix", "ebcdic", "unknown" above
    // 4. Tagged 20127.
    static ZubDescStr get_line_delimiter_name(int kind);

private:
    // Writes the delimiter text (computing it when empty) to the output.
    void write_delimiter();
    // Writes a CR still pending from line-delimiter rewriting as a delimiter.
    void end_pending_cr();
    void write_bytes(const void* bytes, std::uint64_t count);
    // Writes `bytes` (whole units of the writer's encoding), through the delimiter
    // rewriting when on.
    void write_encoded(const std::uint8_t* bytes, std::uint64_t count);
    // Adopts the kind fixed by the first delimiter met.
    void adopt_kind(int kind);
    template <class Unit>
    void maintain(const Unit* units, std::uint64_t count, Unit cr, Unit lf);

    bool m_signature_pending;
    bool m_strict;
    bool m_maintain_line_delimiters;
    bool m_cr_pending = false;
    EEncoding m_encoding;
    ZubByteStreamIter* m_output;
    ZubMbcsTool m_tool;
    ZubDescStr m_delimiter;
    int m_kind;
    // The last source encoding asked about by `write`, for the writer's encoding and
    // strictness then, and whether a conversion context exists between them.
    EEncoding m_context_source = ZubEnc::unknown;
    EEncoding m_context_target = ZubEnc::unknown;
    bool m_context_strict = false;
    bool m_context_exists = false;
};
