/*
 * Writes text to a byte output in a chosen encoding, optionally with a signature first and with
 * line ends brought to one kind. Text is converted, then handed to write_encoded, which passes it
 * on untouched or through the maintain loop. The flag for a held CR outlives a call, so a CR LF
 * split over two writes is still one line end. The delimiter text is cached and emptied whenever
 * the encoding or the kind changes. Copying from a reader settles a held CR at its end, whereas a
 * plain write may leave one for the next call.
 */
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include "Zub/zublib/text/ZubConversionContextFactory.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublib/text/ZubUnitScan.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
// Unit width used for delimiter handling: 2 and 4 also for the converted UCS forms,
// whose texts hold 16- or 32-bit units even though they are never walked.
int delimiter_unit_width(EEncoding encoding)
{
    switch (encoding)
    {
    case ZubEnc::ucs2_le:
    case ZubEnc::ucs2_be:
    case ZubEnc::utf16_le:
    case ZubEnc::utf16_be:
        return 2;
    case ZubEnc::ucs4_le:
    case ZubEnc::ucs4_be:
    case ZubEnc::utf32_le:
    case ZubEnc::utf32_be:
        return 4;
    default:
        return ZubMbcsTool::get_code_unit_size(encoding);
    }
}

bool is_big_endian(EEncoding encoding)
{
    return encoding == ZubEnc::ucs2_be || encoding == ZubEnc::utf16_be ||
           encoding == ZubEnc::ucs4_be || encoding == ZubEnc::utf32_be;
}
} // namespace

ZubTextStreamIter::ZubTextStreamIter(ZubByteStreamIter* output, EEncoding encoding, bool signature,
                                     bool strict, bool maintain_line_delimiters, int kind)
    : m_signature_pending(signature), m_strict(strict),
      m_maintain_line_delimiters(maintain_line_delimiters), m_encoding(encoding), m_output(output),
      m_tool(encoding), m_kind(kind)
{
}

void ZubTextStreamIter::set_encoding(EEncoding encoding)
{
    m_encoding = encoding;
    m_tool = ZubMbcsTool(encoding);
    // The cached delimiter holds bytes of the previous encoding; emptied, it is built again at the
    // next write_delimiter.
    m_delimiter = ZubDescStr();
}

void ZubTextStreamIter::set_line_delimiter_kind(int kind)
{
    m_kind = kind;
    m_delimiter = ZubDescStr();
}

void ZubTextStreamIter::update_line_delimiter_text()
{
    // The resolved kind replaces the default in m_kind, so a later set_encoding rebuilds the
    // delimiter's bytes but keeps the kind chosen here.
    if (m_kind == ELineDelimDefault)
        m_kind = get_default_line_delimiter_kind(m_encoding);
    m_delimiter = get_line_delimiter_text(m_encoding, m_kind);
}

void ZubTextStreamIter::write_bytes(const void* bytes, std::uint64_t count)
{
    if (count > 0)
        m_output->write(bytes, count);
}

void ZubTextStreamIter::write_delimiter()
{
    // An empty text doubles as the mark for a delimiter not built yet.
    if (m_delimiter.is_empty())
        update_line_delimiter_text();
    write_bytes(m_delimiter.get_data(), m_delimiter.get_byte_length());
}

void ZubTextStreamIter::adopt_kind(int kind)
{
    // Only the first line end met decides. Starting from the unknown kind, LF followed later by CR
    // LF writes both as the Unix kind, because m_kind is no longer unknown at the second.
    if (m_kind == ELineDelimUnknown)
        set_line_delimiter_kind(kind);
}

// Replaces each CR LF, lone CR and lone LF by the writer's delimiter and copies the runs between
// them. A CR is held in m_cr_pending instead of being judged at once, since its LF may arrive only
// with the next call. For example, "a CR" writes "a" and sets the flag; a following "LF b" then
// writes one delimiter and "b".
template <class Unit>
void ZubTextStreamIter::maintain(const Unit* units, std::uint64_t count, Unit cr, Unit lf)
{
    // Units are read with memcpy: the bytes may lie at any address.
    auto at = [units](std::uint64_t i)
    {
        Unit value;
        std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(units) + i * sizeof(Unit),
                    sizeof(Unit));
        return value;
    };
    auto write_run = [this, units](std::uint64_t start, std::uint64_t end)
    {
        if (end > start)
            write_bytes(reinterpret_cast<const std::uint8_t*>(units) + start * sizeof(Unit),
                        (end - start) * sizeof(Unit));
    };
    std::uint64_t run_start = 0;
    std::uint64_t i = 0;
    while (i < count)
    {
        // Settles the CR held from the previous unit or call. A unit other than LF is not
        // consumed: it goes through the loop again, so CR CR LF gives two delimiters, the second
        // CR being held in its turn.
        if (m_cr_pending)
        {
            m_cr_pending = false;
            if (at(i) == lf)
            {
                adopt_kind(ELineDelimDos);
                ++i;
            }
            else
                adopt_kind(ELineDelimMacos);
            write_delimiter();
            run_start = i;
            continue;
        }
        const Unit unit = at(i);
        if (unit == cr)
        {
            // The run goes out before any delimiter to keep the order; the CR itself is left out
            // of both this run and the next.
            write_run(run_start, i);
            m_cr_pending = true;
            run_start = ++i;
        }
        else if (unit == lf)
        {
            write_run(run_start, i);
            adopt_kind(ELineDelimUnix);
            write_delimiter();
            run_start = ++i;
        }
        else
            ++i;
    }
    // Writes what follows the last line end, which is nothing when the text ends in a line end or
    // a held CR.
    write_run(run_start, count);
}

// These overloads run the replacement whatever m_maintain_line_delimiters says. They share one
// held CR, and cr and lf must be given as the units lie in memory.
void ZubTextStreamIter::write_maintain_line_delim_state(const std::uint8_t* units,
                                                        std::uint64_t count, std::uint8_t cr,
                                                        std::uint8_t lf)
{
    maintain(units, count, cr, lf);
}

void ZubTextStreamIter::write_maintain_line_delim_state(const std::uint16_t* units,
                                                        std::uint64_t count, std::uint16_t cr,
                                                        std::uint16_t lf)
{
    maintain(units, count, cr, lf);
}

void ZubTextStreamIter::write_maintain_line_delim_state(const std::uint32_t* units,
                                                        std::uint64_t count, std::uint32_t cr,
                                                        std::uint32_t lf)
{
    maintain(units, count, cr, lf);
}

void ZubTextStreamIter::write_encoded(const std::uint8_t* bytes, std::uint64_t count)
{
    if (!m_maintain_line_delimiters)
    {
        write_bytes(bytes, count);
        return;
    }
    // CR and LF as they lie in memory: a big-endian unit holds them in its last byte.
    const bool big_endian = is_big_endian(m_encoding);
    std::uint8_t cr_bytes[4] = {};
    std::uint8_t lf_bytes[4] = {};
    switch (delimiter_unit_width(m_encoding))
    {
    case 2:
    {
        cr_bytes[big_endian ? 1 : 0] = 0x0D;
        lf_bytes[big_endian ? 1 : 0] = 0x0A;
        std::uint16_t cr;
        std::uint16_t lf;
        // Loaded the same way as the text's units, so comparing them works on a host of either
        // byte order. CR in UTF-16 BE lies as 00 0D; a little-endian host reads 0x0D00 both here
        // and in the text.
        std::memcpy(&cr, cr_bytes, 2);
        std::memcpy(&lf, lf_bytes, 2);
        maintain(reinterpret_cast<const std::uint16_t*>(bytes), count / 2, cr, lf);
        break;
    }
    case 4:
    {
        cr_bytes[big_endian ? 3 : 0] = 0x0D;
        lf_bytes[big_endian ? 3 : 0] = 0x0A;
        std::uint32_t cr;
        std::uint32_t lf;
        std::memcpy(&cr, cr_bytes, 4);
        std::memcpy(&lf, lf_bytes, 4);
        maintain(reinterpret_cast<const std::uint32_t*>(bytes), count / 4, cr, lf);
        break;
    }
    default:
        maintain(bytes, count, std::uint8_t(0x0D), std::uint8_t(0x0A));
        break;
    }
}

void ZubTextStreamIter::write(const ZubDescStr& text, bool end_line)
{
    // The first text decides the encoding of a writer that has none, and conversion is strict from
    // then on.
    if (m_encoding == ZubEnc::unknown)
    {
        set_encoding(text.get_encoding());
        m_strict = true;
    }
    // Must follow the choice of encoding, because the signature is written in it.
    if (m_signature_pending)
        write_signature();
    // An ASCII text between encodings where ASCII reads alike is its own conversion, as
    // `converted` finds it once it has a conversion context: written as it lies, the
    // context asked for once per pair of encodings instead of once per text.
    const EEncoding source = text.get_encoding();
    if (source != m_encoding && zub_ascii_reads_alike(source) &&
        zub_ascii_reads_alike(m_encoding) &&
        zub_ascii_prefix(text.get_data(), std::size_t(text.get_byte_length())) ==
            text.get_byte_length())
    {
        // Remembers the answer for one source, target and strictness. The target is part of the
        // comparison, so set_encoding has nothing to reset here.
        if (source != m_context_source || m_encoding != m_context_target ||
            m_strict != m_context_strict)
        {
            m_context_exists = bool(
                get_conversion_context(source, m_encoding, m_strict, ZUB_CONV_CAP_NO_READER));
            m_context_source = source;
            m_context_target = m_encoding;
            m_context_strict = m_strict;
        }
        // Without a context the text takes the ordinary path below, and `converted` decides the
        // outcome.
        if (m_context_exists)
        {
            write_encoded(text.get_data(), text.get_byte_length());
            if (end_line)
            {
                write_delimiter();
                // A CR still held at the end of the text is covered by the delimiter just written;
                // left set, the flag would make the next write add another.
                m_cr_pending = false;
            }
            return;
        }
    }
    const ZubDescStr converted = text.converted(m_encoding, m_strict);
    write_encoded(converted.get_data(), converted.get_byte_length());
    if (end_line)
    {
        write_delimiter();
        m_cr_pending = false;
    }
}

void ZubTextStreamIter::write_char(std::uint32_t code_point)
{
    // Unlike write, there is no text here to take an encoding from.
    if (m_encoding == ZubEnc::unknown)
        throw ZubError(1097);
    std::uint8_t bytes[8] = {};
    ZubMbcsTool::CPWriteIterator cursor(m_tool, bytes, 0);
    cursor.write(code_point);
    // Going through write_encoded lets a CR and an LF written by two calls still join into one
    // line end when delimiters are maintained.
    write_encoded(bytes, cursor.position());
}

void ZubTextStreamIter::write_signature()
{
    // Cleared before the test below, so an encoding outside Unicode uses up the request without
    // writing anything.
    m_signature_pending = false;
    if (!ZubMbcsTool::is_unicode_encoding(m_encoding))
        return;
    if (m_encoding == ZubEnc::utf7)
        write_bytes("+/v8-", 5);
    else
        write_char(0xFEFF);
}

// Copies in passes of at most COPY_PASS_SIZE input bytes. Equal encodings are passed on without
// conversion, a stepwise context converts piece by piece, and any other context takes the whole
// text at once. Read and conversion failures are returned, while a failed buffer allocation is
// thrown.
ZubError ZubTextStreamIter::copy_from_reader(ZubTextStreamReader& reader)
{
    // Detection has to come first: the encoding it finds decides below whether a conversion is
    // needed and which one.
    if (reader.get_detect_signature() && !reader.is_encoding_decided())
        reader.detect_by_reading(ZubTextStreamReader::NO_LIMIT, nullptr, true);

    std::unique_ptr<std::uint8_t[]> input(new (std::nothrow) std::uint8_t[COPY_INPUT_SIZE]);
    std::unique_ptr<std::uint8_t[]> output(new (std::nothrow) std::uint8_t[COPY_PASS_SIZE]);
    if (!input || !output)
        throw ZubError(1024, "FixedStorageS");

    if (m_encoding == ZubEnc::unknown)
        set_encoding(reader.get_encoding());
    ZubSmartPtr<ZubMbcsConversionCtxt> context;
    if (m_encoding != reader.get_encoding())
    {
        context = get_conversion_context(reader.get_encoding(), m_encoding, m_strict,
                                         ZUB_CONV_CAP_STEPWISE | ZUB_CONV_CAP_NO_READER);
        if (!context)
            return ZubError(1097);
    }
    // Written only once a context is known to exist, so an unsupported pair of encodings returns
    // before any output.
    if (m_signature_pending)
        write_signature();

    // A context that cannot work in steps would not carry a character across passes, so the text
    // is read whole and sent through write.
    if (context && (context->get_capabilities() & ZUB_CONV_CAP_STEPWISE) == 0)
    {
        ZubDescStr text;
        reader.read_text(text);
        if (!reader.has_error())
        {
            write(text);
            end_pending_cr();
        }
        // A failure of the output is reported ahead of one held by the reader.
        const ZubByteStream* out = m_output->get_stream();
        if (out != nullptr && !out->is_ok())
            return ZubDescriptiveError(out->get_error().code(), out->get_error_description())
                .as_error();
        return reader.get_first_error().as_error();
    }

    // Bytes held back between passes: a character cut by the pass edge.
    std::size_t held = 0;
    // The data ends inside a code unit: read_bytes delivers whole units only, so those bytes
    // stay unread at the reader's position.
    bool unit_cut = false;
    for (;;)
    {
        std::uint64_t got = 0;
        // New bytes go behind the held ones. The limit on `held` further down guarantees room for
        // a full pass.
        if (!reader.read_bytes(input.get() + held, COPY_PASS_SIZE, got))
            return reader.get_first_error().as_error();
        if (got == 0)
        {
            // Only whether anything is left matters, so a few bytes read at the reader's position
            // are enough.
            std::uint8_t tail[4];
            std::uint64_t tail_got = 0;
            if (reader.get_stream() != nullptr)
                reader.get_stream()->read_some(reader.get_position(), tail, sizeof tail, tail_got);
            unit_cut = tail_got > 0;
            break;
        }
        if (!context)
        {
            write_encoded(input.get(), got);
            continue;
        }
        const std::uint8_t* in = input.get();
        std::size_t in_left = held + got;
        // One input pass can need several output passes when the text grows in conversion; `in`
        // and `in_left` carry the progress between them.
        for (;;)
        {
            std::uint8_t* out = output.get();
            std::size_t out_left = COPY_PASS_SIZE;
            std::size_t approximations = 0;
            const int status = context->convert(in, in_left, out, out_left, approximations);
            const std::size_t produced = COPY_PASS_SIZE - out_left;
            write_encoded(output.get(), produced);
            if (status == ZUB_CONV_DONE || status == ZUB_CONV_INCOMPLETE_INPUT)
                break;
            // A full output with nothing produced would repeat forever, so it is returned as a
            // failure.
            if (status == ZUB_CONV_OUTPUT_FULL && produced > 0)
                continue;
            return ZubError(conversion_status_to_error(status));
        }
        // If a UTF-8 pass ends in E2 82, those 2 bytes move to the front and the next read puts AC
        // behind them, completing the character.
        held = in_left;
        // A held piece is never longer than one character.
        if (held > COPY_INPUT_SIZE - COPY_PASS_SIZE)
            return ZubError(conversion_status_to_error(ZUB_CONV_INCOMPLETE_INPUT));
        if (held > 0)
            std::memmove(input.get(), in, held);
    }
    if (held > 0 || unit_cut)
    {
        // Puts the reader back on the first byte not converted: at position 100 with 2 bytes held,
        // it returns to 98. What came before has already been written.
        reader.set_position(reader.get_position() - held);
        return ZubError(conversion_status_to_error(ZUB_CONV_INCOMPLETE_INPUT));
    }
    if (context)
    {
        // Ends a pending shift sequence (UTF-7 and the like) so that no bits are lost.
        std::uint8_t* out = output.get();
        std::size_t out_left = COPY_PASS_SIZE;
        std::size_t approximations = 0;
        const std::uint8_t* none = nullptr;
        std::size_t none_left = 0;
        const int status = context->convert(none, none_left, out, out_left, approximations);
        write_encoded(output.get(), COPY_PASS_SIZE - out_left);
        if (status != ZUB_CONV_DONE)
            return ZubError(conversion_status_to_error(status));
    }
    // Comes after the converter's last output, which could still begin with the LF that belongs to
    // a held CR.
    end_pending_cr();
    const ZubByteStream* out = m_output->get_stream();
    if (out != nullptr && !out->is_ok())
        return ZubDescriptiveError(out->get_error().code(), out->get_error_description())
            .as_error();
    return ZubError(0);
}

void ZubTextStreamIter::end_pending_cr()
{
    // A whole source ending with CR: nothing follows that could make it CR LF, so it is a
    // line end of its own rather than a byte lost with the pending state.
    if (!m_cr_pending)
        return;
    m_cr_pending = false;
    adopt_kind(ELineDelimMacos);
    write_delimiter();
}
