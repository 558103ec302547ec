// Word binary document parser: FIB, piece table, text of CP ranges and the walk.
#include "extractor/ZubMSWordParser.h"

#include <algorithm>
#include <memory>

namespace Zub::MSWord
{
namespace
{
// Where each table location lies in the FIB, per version class: {offset, size in bytes}.
struct SLocationField
{
    std::uint16_t offset;
    std::uint8_t size;
};
// The row is the version class and the column the ELocation value, so a change in the order of
// that enum must be repeated here. A size of 2 is read as 16 bits, else 32 bits are read.
constexpr SLocationField k_locations[3][10] = {
    // fcClx, fcStshf, cpnBteChp, fcPlcfbteChpx, lcbPlcfbteChpx, cpnBtePap, fcPlcfbtePapx,
    // lcbPlcfbtePapx, fcSttbfFfn, lcbSttbfFfn
    {{0x11E, 4}, {0x5E, 4}, {0x142, 2}, {0xA0, 4}, {0xA4, 2}, {0x144, 2}, {0xA6, 4}, {0xAA, 2},
     {0xB2, 4}, {0xB6, 2}},
    {{0x160, 4}, {0x60, 4}, {0x18E, 2}, {0xB8, 4}, {0xBC, 4}, {0x190, 2}, {0xC0, 4}, {0xC4, 4},
     {0xD0, 4}, {0xD4, 4}},
    {{0x1A2, 4}, {0xA2, 4}, {0x74, 4}, {0xFA, 4}, {0xFE, 4}, {0x80, 4}, {0x102, 4}, {0x106, 4},
     {0x112, 4}, {0x116, 4}},
};

constexpr std::uint16_t FLAG_COMPLEX = 0x0004;
constexpr std::uint16_t FLAG_ENCRYPTED = 0x0100;
constexpr std::uint16_t FLAG_WHICH_TABLE = 0x0200;

std::uint32_t code_page_of_chs(std::uint16_t chs)
{
    // 0 maps to 1252 and 256 to 10000; another value is taken as the code page itself.
    return chs == 0 ? 1252 : chs == 256 ? 10000 : chs;
}
} // namespace

// ---- Bounded reader --------------------------------------------------------------------

void Parser::SReader::read(void* buffer, std::uint64_t count)
{
    if (count > left())
        throw overrun == 1003 ? ZubError(1003, "inconsistency in file format or code encountered, while parsing grpprl")
                              : ZubError(overrun);
    // The count is compared with the length first, so that the subtraction cannot wrap below zero.
    if (count > stream.length || position > stream.length - count ||
        !stream.bytes.read(position, buffer, count))
        throw ZubError(1039);
    position += count;
}

void Parser::SReader::skip(std::uint64_t count)
{
    if (count > left())
        throw overrun == 1003 ? ZubError(1003, "inconsistency in file format or code encountered, while parsing grpprl")
                              : ZubError(overrun);
    // Nothing is read here, so only the limit is checked; a later read checks the stream itself.
    position += count;
}

std::uint8_t Parser::SReader::u8()
{
    std::uint8_t b = 0;
    read(&b, 1);
    return b;
}

std::uint16_t Parser::SReader::u16()
{
    std::uint8_t b[2];
    read(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t Parser::SReader::u32()
{
    std::uint8_t b[4];
    read(b, 4);
    // The top byte is made unsigned before its shift, since a value such as 0x80 shifted by 24
    // does not fit an int. Bytes 78 56 34 12 give 0x12345678.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// ---- Loading ----------------------------------------------------------------------------

int Parser::version_class_of(std::uint16_t nfib)
{
    return nfib <= 100 ? 0 : nfib <= 104 ? 1 : 2;
}

Parser::Parser() = default;
Parser::~Parser() = default;

ZubError Parser::open_stream(const char* name, SStream& stream)
{
    std::unique_ptr<Zub::OLE::CompoundDocument::StreamIO> io;
    const ZubError error = m_document.open_stream(ZubDescStr(name, ZUB_STR_END, ZubEnc::utf8), io);
    if (error.is_failure())
        return error;
    // A stream cannot hold more than the file's sectors, whatever its entry claims.
    const std::uint64_t most = m_document.get_sector_count() * m_document.get_sector_size();
    // The length is taken before the next line, where the pointer gives up the descriptor.
    stream.length = std::min<std::uint64_t>(io->Length(), most);
    stream.bytes.attach_io(io.release(), true);
    return stream.bytes.get_error();
}

ZubError Parser::load(ZubByteStream& input)
{
    try
    {
        ZubError error = m_document.open(input);
        if (error.code() == 1090)
            return ZubError(1039);
        if (error.is_failure())
            return error;
        // Must come before the table readers: it sets the version class, the table locations and
        // the stream they lie in.
        if ((error = read_fib()).is_failure())
            return error;
        if ((get_fib_flags() & FLAG_ENCRYPTED) != 0)
            return ZubError(1002);
        read_piece_table();
        read_style_sheet();
        read_bin_table(false);
        read_bin_table(true);
        try
        {
            read_fonts();
        }
        catch (const ZubError& font_error)
        {
            // A 1091 from the font table is tolerated and the document still loads; another code
            // ends the load.
            if (font_error.code() != 1091)
                throw;
        }
        return ZubError(0);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

ZubError Parser::read_fib()
{
    ZubError error = open_stream("WordDocument", m_word);
    if (error.is_failure())
        return error;
    SReader fib{m_word, 0, m_word.length, 1039};
    fib.read(m_fib.data(), m_fib.size());
    m_class = version_class_of(get_nfib());
    m_chs = code_page_of_chs(fib_u16(0x14));
    m_chs_tables = code_page_of_chs(fib_u16(0x16));
    // Two little-endian 16-bit halves, low one first. The read at 0x1E uses bytes 30 and 31, the
    // last that m_fib holds.
    m_fc_min = fib_u16(0x18) | static_cast<std::uint32_t>(fib_u16(0x1A)) << 16;
    m_fc_mac = fib_u16(0x1C) | static_cast<std::uint32_t>(fib_u16(0x1E)) << 16;
    // Only ccpText, the first of the text lengths, is used.
    fib.position = m_class == 2 ? 0x4C : 0x34;
    m_ccp_text = fib.u32();
    for (int i = 0; i < ELocationCount; ++i)
    {
        const SLocationField field = k_locations[m_class][i];
        // Set directly, without a check: an offset beyond the stream makes left() 0, and the read
        // that follows throws 1039.
        fib.position = field.offset;
        m_locations[i] = field.size == 2 ? fib.u16() : fib.u32();
    }
    return open_table_stream();
}

ZubError Parser::open_table_stream()
{
    if (m_class != 2)
    {
        m_table = &m_word;
        return ZubError(0);
    }
    const bool one = (get_fib_flags() & FLAG_WHICH_TABLE) != 0;
    const ZubError first = open_stream(one ? "1Table" : "0Table", m_table_own);
    if (first.is_failure())
    {
        // Drops whatever the failed attempt left attached before the other table stream is tried.
        // If that fails too, the error of the stream named by the flag is returned.
        m_table_own.bytes.clear();
        if (open_stream(one ? "0Table" : "1Table", m_table_own).is_failure())
            return first;
    }
    m_table = &m_table_own;
    return ZubError(0);
}

void Parser::read_piece_table()
{
    m_pieces.clear();
    m_grpprls.clear();
    if ((get_fib_flags() & FLAG_COMPLEX) == 0 && m_class != 2)
    {
        // Without a piece table the text is one 8-bit piece. With m_fc_min 0x300 and m_fc_mac
        // 0x500 it covers CPs 0 to 512; reversed bounds give an empty piece.
        SLoadedPiece piece;
        piece.fc = m_fc_min;
        SLoadedPiece end;
        end.cp = m_fc_mac >= m_fc_min ? m_fc_mac - m_fc_min : 0;
        m_pieces = {piece, end};
        return;
    }
    // The CLX: Prcs (1, size, grpprl) until the Pcdt (2, lcb, PlcPcd); a table stream that
    // ends first is a short read.
    SReader clx{*m_table, m_locations[EFcClx], m_table->length, 1039};
    for (;;)
    {
        const std::uint8_t kind = clx.u8();
        if (kind == 1)
        {
            const std::uint16_t size = clx.u16();
            // Recorded after the size has been read, so the position is that of the first grpprl
            // byte.
            m_grpprls.push_back({static_cast<std::uint32_t>(clx.position), size});
            clx.skip(size);
        }
        else if (kind == 2)
            break;
    }
    const std::uint32_t lcb = clx.u32();
    // n + 1 CPs of 4 bytes and n descriptors of 8 take 12n + 4 bytes, so an lcb of 28 means 2
    // pieces. A size below 4 counts as none.
    const std::uint64_t n = lcb >= 4 ? (lcb - 4) / 12 : 0;
    // n + 1 CPs and n descriptors must be in the stream before room is made for them.
    if ((n + 1) * 4 + n * 8 > clx.left())
        throw ZubError(1039);
    m_pieces.resize(n + 1);
    // The CPs are stored together ahead of the descriptors, hence two loops.
    for (SLoadedPiece& piece : m_pieces)
        piece.cp = clx.u32();
    for (std::uint64_t i = 0; i < n; ++i)
    {
        m_pieces[i].flags = clx.u16();
        m_pieces[i].fc = clx.u32();
        m_pieces[i].prm = clx.u16();
    }
}

// ---- Pieces and text ----------------------------------------------------------------------

bool Parser::is_unicode(const SLoadedPiece& piece) const
{
    return m_class == 2 && (piece.fc & 0x40000000) == 0;
}

std::uint64_t Parser::text_start(const SLoadedPiece& piece) const
{
    if (m_class != 2)
        return piece.fc;
    // An 8-bit piece of class 2 stores twice its offset, with bit 0x40000000 set: 0x40000800 means
    // byte 0x400.
    return is_unicode(piece) ? piece.fc : (piece.fc & ~std::uint32_t(0x40000000)) / 2;
}

std::uint64_t Parser::fc_of(std::size_t piece, std::uint64_t cp) const
{
    const SLoadedPiece& p = m_pieces[piece];
    // For a piece whose first CP is 100 at byte 0x800, CP 103 lies at 0x806 in 16-bit text and at
    // 0x803 in 8-bit text. `cp` must not be below the piece's first CP.
    return text_start(p) + (cp - p.cp) * (is_unicode(p) ? 2 : 1);
}

const Parser::SLoadedPiece* Parser::find_piece(std::uint64_t cp, std::size_t& index) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), cp,
                                        [](std::uint64_t value, const SLoadedPiece& piece)
                                        { return value < piece.cp; });
    // With CPs 0, 100 and 250, cp 100 gives index 1 and cp 250 gives null. A null at the end
    // element also guarantees that element index + 1 exists, which get_text and walk rely on for
    // the end of a piece.
    if (after == m_pieces.begin() || after == m_pieces.end())
        return nullptr;
    index = static_cast<std::size_t>(after - m_pieces.begin()) - 1;
    return &m_pieces[index];
}

ZubDescStr Parser::get_text(std::uint64_t first, std::uint64_t end, std::uint32_t code_page)
{
    const EEncoding eight_bit = code_page == 0xFFFF ? m_chs : code_page;
    if (first >= end)
        return ZubDescStr(eight_bit);
    std::vector<ZubDescStr> parts;
    bool any_unicode = false;
    std::uint64_t cp = first;
    while (cp < end)
    {
        std::size_t index = 0;
        const SLoadedPiece* piece = find_piece(cp, index);
        if (piece == nullptr)
            break;
        const bool unicode = is_unicode(*piece);
        const std::uint64_t stop = std::min<std::uint64_t>(m_pieces[index + 1].cp, end);
        // A step that does not advance would repeat forever.
        if (stop <= cp)
            break;
        const std::uint64_t count = (stop - cp) * (unicode ? 2 : 1);
        const std::uint64_t at = fc_of(index, cp);
        // Checked before the buffer is allocated, so a false CP range cannot ask for more memory
        // than the stream has bytes.
        if (count > m_word.length || at > m_word.length - count)
            throw ZubError(1039);
        std::vector<std::uint8_t> bytes(count);
        if (!m_word.bytes.read(at, bytes.data(), count))
            throw ZubError(1039);
        ZubDescStr part(unicode ? ZubEnc::utf16_le : eight_bit);
        if (!part.set_raw(bytes.data(), count, unicode ? ZubEnc::utf16_le : eight_bit))
            throw ZubError(1024);
        any_unicode = any_unicode || unicode;
        parts.push_back(std::move(part));
        cp = stop;
    }
    if (parts.size() == 1)
        return parts.front();
    ZubDescStr joined(any_unicode ? ZubEnc::utf16_le : m_chs);
    for (const ZubDescStr& part : parts)
    {
        // The bytes are appended raw, so a part in another encoding has to be converted first.
        const ZubDescStr same = part.get_encoding() == joined.get_encoding()
                                    ? part
                                    : part.converted(joined.get_encoding(), false);
        if (!joined.concatc_raw(same.get_data(), same.get_byte_length(), joined.get_encoding()))
            throw ZubError(1024);
    }
    return joined;
}

// ---- Walk -----------------------------------------------------------------------------------

ZubError Parser::parse(ContentHandler& handler, std::uint32_t subdocument)
{
    try
    {
        for (std::size_t i = 0; i < m_fonts.size(); ++i)
            handler.font(static_cast<std::uint32_t>(i), m_fonts[i]);
        for (std::uint32_t s = 0; s <= 6; ++s)
        {
            if (subdocument != ESubDocumentAll && subdocument != s)
                continue;
            handler.subdocument(static_cast<ESubDocumentId>(s));
            // The other subdocuments are only announced to the handler; no runs follow for them.
            if (s == ESubDocumentMain)
                walk(handler, 0, m_ccp_text);
        }
        return ZubError(0);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

void Parser::walk(ContentHandler& handler, std::uint64_t first, std::uint64_t end)
{
    // Forgets the pages and boundaries of an earlier walk, which could otherwise match CPs of this
    // one.
    m_fkp_chp = SFkp();
    m_fkp_pap = SFkp();
    std::uint64_t cp = first;
    while (cp < end)
    {
        std::size_t piece = 0;
        if (find_piece(cp, piece) == nullptr)
            throw ZubError(1023);
        const bool at_first = cp == first;
        const bool paragraph_start = at_first || cp == m_fkp_pap.boundary;
        // A piece start is a character run start too: its text lies elsewhere in the stream
        // and takes the properties of the run holding it, and the piece's own prm.
        const bool character_start =
            paragraph_start || cp == m_fkp_chp.boundary || cp == m_pieces[piece].cp;
        // The paragraph run goes first. A paragraph start is also a character start, so the
        // character run is always set up again after it.
        if (paragraph_start)
            start_paragraph_run(piece, cp, at_first);
        if (character_start)
        {
            start_character_run(piece, cp);
            // Applied after the run's own properties, so that the piece's prm acts on top of them.
            apply_prm(m_record, m_pieces[piece].prm);
        }
        // The run ends at the nearest change. With a piece end of 400, a character boundary of 180
        // and a paragraph boundary of 250, CP 100 runs to 180; there only the character run
        // restarts, and at 250 both do. NO_BOUNDARY is the largest value, so it never wins over a
        // real one.
        const std::uint64_t next = std::min({end, std::uint64_t(m_pieces[piece + 1].cp),
                                             m_fkp_chp.boundary, m_fkp_pap.boundary});
        if (next <= cp)
            throw ZubError(1003, "Inconsistency found");
        handler.paragraph_properties(m_record.pap);
        handler.characters_properties(m_record.chp);
        // A chs of 0 means the run names no code page; 0xFFFF makes get_text use the document's.
        handler.characters(get_text(cp, next, m_record.chp.chs != 0 ? m_record.chp.chs : 0xFFFF));
        cp = next;
    }
}

} // namespace Zub::MSWord
