// Word binary document parser, formatting: bin tables and FKP pages, grpprls and sprms,
// piece prms, the style sheet and the font table.
#include "extractor/ZubMSWordParser.h"

#include <algorithm>

namespace Zub::MSWord
{
namespace
{
// Works out the formatting in force at a text position of a Word binary document. read_bin_table,
// read_style_sheet and read_fonts load the tables, and must run before anything that looks up a
// run or a style. start_paragraph_run then finds the FKP entry covering a position, copies a built
// style into m_record and m_saved, and applies the entry's sprms to m_record. start_character_run
// restarts the character part from m_saved, so it has to follow the paragraph step. Grpprls from
// pages, styles and piece prms all end in apply_sprm, and m_class selects the record layouts
// throughout.
constexpr std::uint64_t PAGE = 512;

// The sprm of a prm's isprm (bits 1 to 7).
constexpr std::uint16_t k_prm_sprms[128] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x2602, 0x2403, 0x2404, 0x2405, 0x2406, 0x2407, 0x2408, 0x2409, 0x0000, 0x0000, 0x240C, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2416, 0x2417, 0x0000, 0x0000, 0x0000, 0x261B, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2423, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x242A, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x2430, 0x2431, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0841, 0x0801, 0x0802, 0x0000, 0x0000, 0x0000, 0x0806, 0x0000, 0x0000, 0x0000, 0x080A, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x2A33, 0x0000, 0x0835, 0x0836, 0x0837, 0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x0000, 0x2A3E, 0x0000,
    0x0000, 0x0000, 0x2A42, 0x0000, 0x2A44, 0x0000, 0x2A46, 0x0000, 0x2A48, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0855, 0x0856, 0x2E00, 0x2640, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

// The sprm of a Word 6/95 one-byte sprm code (208 to 255 have none).
constexpr std::uint16_t k_class1_sprms[208] = {
    0x0000, 0x0000, 0x4600, 0xC601, 0x2602, 0x2403, 0x2404, 0x2405, 0x2406, 0x2407, 0x2408, 0x2409, 0xC63E, 0x240D, 0x240C, 0xC60D,
    0x840E, 0x840F, 0x4610, 0x8411, 0x6412, 0xA413, 0xA414, 0xC615, 0x2416, 0x2417, 0x8418, 0x8419, 0x841A, 0x261B, 0x461C, 0x461D,
    0x461E, 0x461F, 0x4620, 0x4621, 0x4622, 0x2423, 0x6424, 0x6425, 0x6426, 0x6427, 0x6428, 0x6629, 0x242A, 0x442B, 0x442C, 0x442D,
    0x842E, 0x842F, 0x2430, 0x2431, 0xC632, 0x0000, 0x0000, 0x0000, 0x0000, 0x2400, 0x2401, 0x4400, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0841, 0x0801, 0x0802, 0x6A03, 0x4804, 0x6805, 0x0806, 0x4807, 0xEA08, 0x6A09, 0x080A, 0x0000, 0x0000, 0x0000, 0x0000,
    0x4A30, 0xCA31, 0x2A32, 0x2A33, 0x0000, 0x0835, 0x0836, 0x0837, 0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x483D, 0x2A3E, 0xEA3F,
    0x8840, 0x4A41, 0x2A42, 0x4A43, 0x2A44, 0x4845, 0x2A46, 0xCA47, 0x2A48, 0xCA49, 0xCA4A, 0x484B, 0xCA4C, 0x4A4D, 0x484E, 0x4800,
    0x4801, 0x4802, 0x0000, 0x0000, 0x0000, 0x0855, 0x0856, 0x2E00, 0xCE01, 0x6C02, 0x6C03, 0x6C04, 0x6C05, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x3000, 0x3001, 0xD202, 0x0000, 0x0000, 0xF203, 0xF203, 0x3005, 0x3006, 0x5007, 0x5008, 0x3009, 0x300A,
    0x500B, 0x900C, 0x300D, 0x300E, 0xB00F, 0xB010, 0x3011, 0x3012, 0x3013, 0x3014, 0x5015, 0x9016, 0xB017, 0xB018, 0x0000, 0x301A,
    0x501B, 0x501C, 0x301D, 0x301E, 0xB01F, 0xB020, 0xB021, 0xB022, 0x9023, 0x9024, 0xB025, 0x5026, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x5400, 0x9601, 0x9602, 0x3403, 0x3404, 0xD605, 0xD606, 0x9407, 0xD608, 0xD609,
    0x740A, 0xD620, 0x7621, 0x5622, 0x7623, 0x5624, 0x5625, 0xD626, 0x7627, 0x0000, 0x0000, 0x0000, 0xD400, 0x0000, 0x0000, 0x0000,
};

const char* const k_grpprl_message =
    "inconsistency in file format or code encountered, while parsing grpprl";

std::uint16_t page_u16(const std::array<std::uint8_t, 512>& page, std::size_t at)
{
    return static_cast<std::uint16_t>(page[at] | page[at + 1] << 8);
}

std::uint32_t page_u32(const std::array<std::uint8_t, 512>& page, std::size_t at)
{
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
    // shifted by 24 does not fit a signed int.
    return page[at] | page[at + 1] << 8 | page[at + 2] << 16 |
           static_cast<std::uint32_t>(page[at + 3]) << 24;
}
} // namespace

// ---- Bin tables and FKP pages ---------------------------------------------------------------

void Parser::read_bin_table(bool paragraphs)
{
    const std::uint32_t cpn = m_locations[paragraphs ? ECpnBtePap : ECpnBteChp];
    const std::uint32_t fc = m_locations[paragraphs ? EFcPlcfbtePapx : EFcPlcfbteChpx];
    const std::uint32_t lcb = m_locations[paragraphs ? ELcbPlcfbtePapx : ELcbPlcfbteChpx];
    std::vector<SFKPIndexEntry>& table = paragraphs ? m_bin_pap : m_bin_chp;
    table.clear();
    const std::uint64_t pn_size = m_class == 2 ? 4 : 2;
    // The table holds n + 1 file positions followed by n page numbers, hence the 4 bytes taken off
    // first. With four-byte page numbers an lcb of 20 gives (20 - 4) / 8 = 2 entries: 12 bytes of
    // positions and 8 of page numbers.
    const std::uint64_t n = lcb >= 4 ? (lcb - 4) / (4 + pn_size) : 0;
    SReader reader{*m_table, fc, m_table->length, 1039};
    // Entries must fit the table stream, and pages beyond the written ones the WordDocument
    // stream, before room is made for them.
    if (n * (4 + pn_size) + 4 > reader.left())
        throw ZubError(1039);
    // The page count may exceed the entries written out. The surplus can only be continued from a
    // last written entry, so an empty table gets none.
    const std::uint64_t extra = n >= 1 && cpn > n ? cpn - n : 0;
    if (extra > m_word.length / PAGE)
        throw ZubError(1039);
    table.resize(n + extra);
    for (std::uint64_t i = 0; i < n; ++i)
        table[i].fc = reader.u32();
    // The last position only closes the final entry's range. It has to be passed over to reach the
    // page numbers.
    reader.skip(4);
    for (std::uint64_t i = 0; i < n; ++i)
        table[i].pn = pn_size == 4 ? reader.u32() : reader.u16();
    for (std::uint64_t i = n; i < n + extra; ++i)
    {
        // Unwritten pages follow the last written one: with n = 1, cpn = 3 and a last page of 10,
        // pages 11 and 12 are added. Their starting position comes from the first four bytes of
        // the page itself.
        table[i].pn = table[i - 1].pn + 1;
        SReader page{m_word, std::uint64_t(table[i].pn) * PAGE, m_word.length, 1039};
        table[i].fc = page.u32();
    }
}

// Finds the run covering fc in two steps, first the page through the bin table, then the run by
// binary search in the page. fkp doubles as a one-page cache keyed by pn, so repeated lookups on
// the same page read nothing. A false result means that no run covers fc, and leaves fkp.run as it
// was.
bool Parser::locate_run(bool paragraphs, std::uint64_t fc, SFkp& fkp)
{
    const std::vector<SFKPIndexEntry>& table = paragraphs ? m_bin_pap : m_bin_chp;
    const auto after = std::upper_bound(table.begin(), table.end(), fc,
                                        [](std::uint64_t value, const SFKPIndexEntry& entry)
                                        { return value < entry.fc; });
    // Either the table is empty or fc lies before its first entry.
    if (after == table.begin())
        return false;
    // upper_bound gives the first entry starting after fc, so the one before it covers fc. This
    // relies on the entries being in ascending order of fc.
    const std::uint64_t pn = (after - 1)->pn;
    if (pn != fkp.pn)
    {
        SReader page{m_word, pn * PAGE, m_word.length, 1039};
        page.read(fkp.page.data(), PAGE);
        fkp.pn = pn;
        // rgfc and the offsets (CHPX) or BX records (PAPX) must lie before crun.
        const std::uint64_t crun = fkp.page[PAGE - 1];
        // Bytes each run takes besides its four-byte position. With 13 the check lets at most 29
        // runs through (30 * 4 + 29 * 13 = 497), with 1 at most 101. It also keeps the later
        // indexing by crun and run inside the page.
        const std::uint64_t entry = paragraphs ? (m_class == 2 ? 13 : 7) : 1;
        if ((crun + 1) * 4 + crun * entry > PAGE - 1)
        {
            // Forget the page number, or the next lookup on this page would take the cached copy
            // as already checked.
            fkp.pn = ~std::uint64_t(0);
            throw ZubError(1003, "Inconsistency found");
        }
    }
    const std::size_t crun = fkp.page[PAGE - 1];
    // crun + 1 stands for "none found", the case where fc lies before the page's first position.
    std::size_t last = crun + 1; // the last rgfc at most fc
    for (std::size_t low = 0, high = crun + 1; low < high;)
    {
        const std::size_t mid = (low + high) / 2;
        if (page_u32(fkp.page, mid * 4) <= fc)
        {
            last = mid;
            low = mid + 1;
        }
        else
            high = mid;
    }
    // Position crun is only the end of the last run, so an fc at or after it belongs to no run
    // here, just like one before the first.
    if (last >= crun)
        return false;
    fkp.run = static_cast<std::uint32_t>(last);
    return true;
}

// Returns the character position where the run covering fc ends, looking through at most
// piece_limit pieces from the given one. A run reaching past its piece is looked up again from the
// next piece's start, since consecutive pieces need not be adjacent in the file. NO_BOUNDARY is
// returned when no end is found within the limit, a lookup fails or the positions are
// inconsistent.
std::uint64_t Parser::next_boundary(bool paragraphs, std::size_t piece, std::uint64_t fc,
                                    std::size_t piece_limit)
{
    SFkp& fkp = paragraphs ? m_fkp_pap : m_fkp_chp;
    // The last element of m_pieces only supplies the end position of the piece before it, so it is
    // not searched.
    const std::size_t stop = std::min(m_pieces.size() - 1, piece + piece_limit);
    for (std::size_t p = piece; p < stop; ++p)
    {
        if (p != piece)
            fc = text_start(m_pieces[p]);
        // The lookup works on a copy so that a failed one leaves the shared cache alone. On
        // success only the page and its number are copied back, not the run index, so callers must
        // finish using fkp.run before they call this.
        SFkp probe = fkp;
        if (!locate_run(paragraphs, fc, probe))
            return NO_BOUNDARY;
        fkp.page = probe.page;
        fkp.pn = probe.pn;
        const std::uint64_t boundary = page_u32(fkp.page, (probe.run + 1) * 4);
        const SLoadedPiece& current = m_pieces[p];
        const std::uint64_t unit = is_unicode(current) ? 2 : 1;
        const std::uint64_t start = text_start(current);
        const std::uint64_t length = std::uint64_t(m_pieces[p + 1].cp) - current.cp;
        if (m_pieces[p + 1].cp < current.cp || boundary < start)
            return NO_BOUNDARY;
        // An end exactly at the piece's end still counts, and yields the next piece's cp. For a
        // Unicode piece with cp 100 and text at 2048, a boundary of 2068 gives (2068 - 2048) / 2 +
        // 100 = 110.
        if (boundary <= start + length * unit)
            return (boundary - start) / unit + current.cp;
    }
    return NO_BOUNDARY;
}

// ---- Run properties ----------------------------------------------------------------------

const Parser::SProperties* Parser::style_record(std::uint16_t istd) const
{
    // The null style is tested first because its index does not refer to an element of m_styles.
    // Other indexes give nullptr when out of range or not built yet, and callers must handle that.
    if (istd == NULL_STYLE)
        return &m_null_style;
    if (istd >= m_styles.size() || !m_styles[istd].is_built)
        return nullptr;
    return &m_styles[istd].built;
}

// Sets m_record to the paragraph's style plus its own exceptions, and m_saved to the style alone.
// start_character_run later takes its character properties from m_saved. The run's end is stored
// in m_fkp_pap.boundary.
void Parser::start_paragraph_run(std::size_t piece, std::uint64_t cp, bool first)
{
    std::uint64_t fc = fc_of(piece, cp);
    // Text that no run of the bin table covers (LibreOffice leaves the last paragraph mark
    // out) has no exception.
    if (!locate_run(true, fc, m_fkp_pap))
    {
        const SProperties* style = style_record(0);
        m_record = style != nullptr ? *style : m_null_style;
        m_saved = m_record;
        m_fkp_pap.boundary = NO_BOUNDARY;
        return;
    }
    // At the walk's start a paragraph may begin in an earlier piece.
    while (first && piece > 0 && page_u32(m_fkp_pap.page, m_fkp_pap.run * 4) < text_start(m_pieces[piece]))
    {
        --piece;
        // One byte before the end of the earlier piece's text lies inside its last character, so
        // the lookup finds the run that covers this character.
        const std::uint64_t end = fc_of(piece, m_pieces[piece + 1].cp);
        if (end == 0 || !locate_run(true, end - 1, m_fkp_pap))
            throw ZubError(1003, "Inconsistency found");
    }
    const std::size_t crun = m_fkp_pap.page[PAGE - 1];
    const std::size_t bx = m_class == 2 ? 13 : 7;
    // The first byte of a BX record is the exception's place in the page, counted in two-byte
    // units. With crun = 3, run = 1 and 13-byte records it is at 4 * 4 + 13 = 29, and a value of
    // 200 there means offset 400. Zero means no exception, and style 0 is used.
    const std::size_t offset = std::size_t(m_fkp_pap.page[(crun + 1) * 4 + m_fkp_pap.run * bx]) * 2;
    if (offset == 0)
    {
        const SProperties* style = style_record(0);
        m_record = style != nullptr ? *style : m_null_style;
    }
    else
    {
        if (m_class == 0)
            throw ZubError(1002);
        // cw, [cw'], istd, grpprl: L = 2 cw - 1 (class 2; 2 cw' when cw is 0) or 2 cw bytes
        // after the count bytes, istd included.
        std::size_t header = 1;
        // In class 2, a cw of 5 gives 9 bytes, two for the istd and seven of grpprl. A cw of 0
        // followed by 6 gives 12 bytes after two count bytes. A length that stays at 0 is rejected
        // below, as the istd alone needs two bytes, and the page's last byte is barred because it
        // holds crun.
        std::size_t length = 0;
        const std::size_t cw = offset < PAGE - 1 ? m_fkp_pap.page[offset] : 0;
        if (m_class == 2 && cw == 0)
        {
            header = 2;
            length = offset + 1 < PAGE - 1 ? 2 * std::size_t(m_fkp_pap.page[offset + 1]) : 0;
        }
        else
            length = m_class == 2 ? 2 * cw - 1 : 2 * cw;
        if (length < 2 || offset + header + length > PAGE - 1)
            throw ZubError(1003, "Inconsistency found");
        const std::uint16_t istd = page_u16(m_fkp_pap.page, offset + header);
        const SProperties* style = style_record(istd);
        // An explicit reference to a style that is not there is an error, whereas a missing style
        // 0 above falls back to the null style.
        if (style == nullptr)
            throw ZubError(1003, "referring to inexistent style");
        m_record = *style;
        m_saved = *style;
        // The grpprl is read from the stream, not from the cached page, so its place is turned
        // into an absolute position. This must come before next_boundary, which may replace the
        // page and pn.
        apply_grpprl(m_record, m_word, m_fkp_pap.pn * PAGE + offset + header + 2, length - 2);
        m_fkp_pap.boundary = next_boundary(true, piece, fc, m_pieces.size());
        return;
    }
    m_saved = m_record;
    m_fkp_pap.boundary = next_boundary(true, piece, fc, m_pieces.size());
}

void Parser::start_character_run(std::size_t piece, std::uint64_t cp)
{
    // Drops what the previous character run applied. Without this, its exceptions would carry over
    // into the next run.
    m_record.chp = m_saved.chp;
    const std::uint64_t fc = fc_of(piece, cp);
    if (!locate_run(false, fc, m_fkp_chp))
    {
        m_fkp_chp.boundary = NO_BOUNDARY;
        return;
    }
    const std::size_t crun = m_fkp_chp.page[PAGE - 1];
    const std::size_t offset = std::size_t(m_fkp_chp.page[(crun + 1) * 4 + m_fkp_chp.run]) * 2;
    if (offset != 0)
    {
        if (m_class == 0)
            throw ZubError(1002);
        // An offset outside the page's usable bytes gets a count that is bound to fail the check
        // below.
        const std::size_t cb = offset < PAGE - 1 ? m_fkp_chp.page[offset] : PAGE;
        if (offset + 1 + cb > PAGE - 1)
            throw ZubError(1003, "Inconsistency found");
        apply_grpprl(m_record, m_word, m_fkp_chp.pn * PAGE + offset + 1, cb);
    }
    // Character runs are looked at one piece at a time: every piece start relocates them.
    m_fkp_chp.boundary = next_boundary(false, piece, fc, 1);
}

// A prm takes one of two forms, chosen by bit 0. When set, the other 15 bits index m_grpprls, so
// 0x0007 means entry 3. When clear, bits 1 to 7 pick a single sprm and the high byte is its
// operand: 0x01EA gives index 117, sprm 0x0855 with operand 1, which sets the special flag.
void Parser::apply_prm(SProperties& record, std::uint16_t prm)
{
    if ((prm & 1) != 0)
    {
        const std::size_t index = prm >> 1;
        // A Prc beyond the CLX's list applies nothing.
        if (index < m_grpprls.size())
            apply_grpprl(record, *m_table, m_grpprls[index].position, m_grpprls[index].size);
        return;
    }
    // Each sprm in this table takes a one-byte operand, which is all the reader below can supply.
    const std::uint16_t sprm = k_prm_sprms[(prm >> 1) & 0x7F];
    if (sprm == 0)
        return;
    // The operand is the prm's high byte.
    SStream operand;
    const std::uint8_t byte = static_cast<std::uint8_t>(prm >> 8);
    operand.bytes.attach_memory(&byte, 1);
    operand.length = 1;
    SReader reader{operand, 0, 1, 1003};
    apply_sprm(record, sprm, reader);
}

// ---- Grpprls and sprms ---------------------------------------------------------------------

void Parser::apply_table_grpprl(SProperties& record, std::uint32_t position, std::uint32_t size)
{
    apply_grpprl(record, *m_table, position, size);
}

// Applies a list of sprms in order, so a later one overrides an earlier one. An empty list is
// accepted in any class, but class 0 has no sprm decoding here and fails on a list with content.
void Parser::apply_grpprl(SProperties& record, SStream& stream, std::uint64_t position,
                          std::uint64_t size)
{
    if (size == 0)
        return;
    if (m_class == 0)
        throw ZubError(1002);
    SReader reader{stream, position, position + size, 1003};
    // In class 2 a sprm takes at least three bytes, two for the code and one or more of operand,
    // so one or two bytes left over end the list.
    while (reader.left() > 2)
    {
        std::uint16_t sprm = 0;
        if (m_class == 2)
            sprm = reader.u16();
        else
        {
            const std::uint8_t b = reader.u8();
            // A code without a counterpart becomes sprm 0, which changes nothing and passes over
            // one operand byte.
            sprm = b < 208 ? k_class1_sprms[b] : 0;
        }
        apply_sprm(record, sprm, reader);
    }
}

// Applies one sprm whose code has already been read. Whatever the case, the reader must end up
// just past the operand, including for sprms that have no effect on the record, or the rest of the
// grpprl would be read out of step.
void Parser::apply_sprm(SProperties& record, std::uint16_t sprm, SReader& reader)
{
    CHP& chp = record.chp;
    PAP& pap = record.pap;
    switch (sprm)
    {
    case 0x0855:
        chp.flags = static_cast<std::uint16_t>((chp.flags & ~CHP::FLAG_SPECIAL) | (reader.u8() & 1));
        return;
    case 0x2602:
    {
        // The operand is a signed step: istd 3 with a byte of 0xFF becomes 2. Styles outside 1 to
        // 9 are left alone, but the operand is still consumed.
        const auto change = static_cast<std::int8_t>(reader.u8());
        if (pap.istd >= 1 && pap.istd <= 9)
            pap.istd = static_cast<std::uint16_t>(pap.istd + change);
        return;
    }
    case 0x2A33:
    {
        reader.skip(1);
        // Puts the character properties back to those of the character style, undoing earlier
        // sprms while later ones still apply. The special flag survives. If the style is missing
        // or, during build_styles, not built yet, the properties stay as they are.
        const SProperties* style = style_record(chp.istd);
        if (style != nullptr)
        {
            const std::uint16_t special = chp.flags & CHP::FLAG_SPECIAL;
            chp = style->chp;
            chp.flags = static_cast<std::uint16_t>((chp.flags & ~CHP::FLAG_SPECIAL) | special);
        }
        return;
    }
    case 0x4600:
        pap.istd = reader.u16();
        return;
    case 0x483D:
        chp.font_ascii = chp.font_other = reader.u16();
        return;
    case 0x4A30:
        chp.istd = reader.u16();
        return;
    case 0x4A4F:
        chp.font_ascii = reader.u16();
        return;
    case 0x4A51:
        chp.font_other = reader.u16();
        return;
    case 0x563A:
        pap.istd_table = reader.u16();
        return;
    case 0x6645:
        reader.skip(4);
        return;
    case 0x6A09:
        if (m_class == 2)
        {
            chp.symbol_font = reader.u16();
            chp.symbol_char = reader.u16();
        }
        else
        {
            reader.skip(1);
            chp.symbol_font = reader.u16();
            // The older form stores the symbol as one byte, which is moved into the private use
            // area: 0x41 becomes 0xF041.
            chp.symbol_char = static_cast<std::uint16_t>(0xF000 + reader.u8());
        }
        chp.flags |= CHP::FLAG_SPECIAL;
        return;
    case 0xC601:
    case 0xCA31:
    {
        // Both sprms renumber a style through a table, one for the paragraph style and one for the
        // character style. With first = 15 and three entries, istd 16 is replaced by the second
        // entry, and an istd outside 15 to 17 is kept.
        std::uint16_t& istd = sprm == 0xC601 ? pap.istd : chp.istd;
        const std::uint8_t cch = reader.u8();
        // Six bytes come before the table, so a smaller count would make the subtraction below
        // wrap around.
        if (cch <= 5)
            throw ZubError(1003, k_grpprl_message);
        reader.skip(2);
        const std::uint16_t first = reader.u16();
        reader.u16(); // istdLast
        const std::uint32_t count = (cch - 6u) / 2;
        // The end is fixed before the lookup moves the reader, so the final skip lands after the
        // table whether or not an entry was taken.
        const std::uint64_t after = reader.position + std::uint64_t(count) * 2;
        if (istd >= first && std::uint32_t(istd - first) < count)
        {
            reader.skip(std::uint64_t(istd - first) * 2);
            istd = reader.u16();
        }
        reader.skip(after - reader.position);
        return;
    }
    case 0xEA08:
    {
        const std::uint8_t differs = reader.u8();
        chp.flags = static_cast<std::uint16_t>((chp.flags & ~CHP::FLAG_CHS_DIFF) |
                                               ((differs & 1) != 0 ? CHP::FLAG_CHS_DIFF : 0));
        chp.chs = reader.u16();
        return;
    }
    // These two carry a two-byte length, unlike the one-byte length that the default branch reads
    // for their size class.
    case 0xD606:
    case 0xD608:
    {
        // cb counts the whole operand less one byte, its own two bytes included.
        const std::uint16_t cb = reader.u16();
        reader.skip(cb >= 1 ? cb - 1u : 0u);
        return;
    }
    case 0xC615:
    {
        const std::uint8_t s = reader.u8();
        if (s != 255)
        {
            reader.skip(s >= 1 ? s - 1u : 0u);
            return;
        }
        reader.skip(8 * std::uint64_t(reader.u8()));
        reader.skip(5 * std::uint64_t(reader.u8()));
        return;
    }
    default:
        break;
    }
    // The top three bits of a sprm give its operand size: 0x4A43 has 2 there and takes two bytes,
    // 0x6A03 has 3 and takes four, 0xCA47 has 6 and starts with a length byte.
    switch (sprm >> 13)
    {
    case 0:
    case 1:
        reader.skip(1);
        break;
    case 2:
    case 4:
    case 5:
        reader.skip(2);
        break;
    case 3:
        reader.skip(4);
        break;
    case 7:
        reader.skip(3);
        break;
    default:
        reader.skip(reader.u8());
        break;
    }
}

// ---- Style sheet ---------------------------------------------------------------------------

void Parser::read_style_sheet()
{
    m_styles.clear();
    // Zeroed first because a header shorter than the array fills only its start. Fields it does
    // not contain, such as the default fonts in a four-byte header, then read as 0.
    m_stshi.fill(0);
    SReader reader{*m_table, m_locations[EFcStshf], m_table->length, 1039};
    const std::uint64_t cb_stshi = get_nfib() > 66 ? reader.u16() : 4;
    const std::uint64_t header = std::min<std::uint64_t>(cb_stshi, m_stshi.size());
    reader.read(m_stshi.data(), header);
    const auto stshi_u16 = [this](std::size_t at)
    { return static_cast<std::uint16_t>(m_stshi[at] | m_stshi[at + 1] << 8); };
    const std::uint16_t cstd = stshi_u16(0);
    const std::uint16_t cb_base = stshi_u16(2);
    // Latent style data: read past, after checking that it is there.
    const std::uint64_t latent = std::uint64_t(stshi_u16(20)) * stshi_u16(6);
    reader.skip(latent);
    // What is left of the header beyond the copied part and the latent data is passed over, so
    // that the reader stands at the first style.
    if (header + latent < cb_stshi)
        reader.skip(cb_stshi - header - latent);

    m_null_style = SProperties();
    // The null style carries the document's default fonts. Chains of base styles start from it, so
    // it must be set before build_styles runs.
    m_null_style.chp.font_ascii = stshi_u16(12);
    m_null_style.chp.font_other = m_class == 2 ? stshi_u16(16) : stshi_u16(12);

    // Every STD takes at least its two-byte cbStd.
    if (std::uint64_t(cstd) * 2 > reader.left())
        throw ZubError(1039);
    m_styles.resize(cstd);
    const std::uint64_t base = std::min<std::uint64_t>(cb_base, 14);
    for (SStyle& style : m_styles)
    {
        // The size is only tested for zero, which marks an empty slot. The slot stays in m_styles
        // so that later styles keep their index. As the size is not used to find the next style,
        // the steps below must consume each one exactly.
        if (reader.u16() == 0)
            continue;
        style.defined = true;
        std::uint64_t count = 2;
        reader.read(style.base.data(), base);
        reader.skip(cb_base - base);
        count += cb_base;
        // The base size also tells the two name layouts apart: above 9 the name is UTF-16 with a
        // two-byte count, otherwise single bytes with a one-byte count. Each is followed by a
        // terminator of one character unit.
        if (cb_base > 9)
        {
            const std::uint64_t n = reader.u16();
            std::vector<std::uint8_t> name(n * 2);
            reader.read(name.data(), name.size());
            reader.skip(2);
            style.name.set_raw(name.data(), name.size(), ZubEnc::utf16_le);
            count += 2 + n * 2 + 2;
        }
        else
        {
            const std::uint64_t n = reader.u8();
            std::vector<std::uint8_t> name(n);
            reader.read(name.data(), name.size());
            reader.skip(1);
            style.name.set_raw(name.data(), name.size(), m_chs_tables);
            count += 1 + n + 1;
        }
        // Parts of a style start at even distances from its beginning, and count tracks that
        // distance. A base of 8 and a 5-byte name give 2 + 8 + 1 + 5 + 1 = 17, so one padding byte
        // follows.
        if (count % 2 != 0)
        {
            reader.skip(1);
            ++count;
        }
        const std::size_t kept = style.stk() == 1 ? 2 : style.stk() == 2 ? 1 : style.stk() == 3 ? 3
                                 : style.stk() == 4 ? 1 : 0;
        // Every block is walked, even those not kept, to reach the next style. Only position and
        // size are recorded, because the sprms cannot be applied until the base style is built,
        // and it may come later in the sheet.
        for (std::size_t u = 0; u < style.cupx(); ++u)
        {
            const std::uint16_t size = reader.u16();
            if (u < kept)
                style.upx[u] = {static_cast<std::uint32_t>(reader.position), size};
            reader.skip(size);
            count += 2 + size;
            if (count % 2 != 0)
            {
                reader.skip(1);
                ++count;
            }
        }
    }
    build_styles();
}

void Parser::build_styles()
{
    // For a style 5 based on 2, which is based on the null style, the chain becomes 5, 2 and is
    // built in the order 2, 5. Both are then skipped when the outer loop or another chain reaches
    // them.
    std::vector<std::uint16_t> chain;
    for (std::size_t i = 0; i < m_styles.size(); ++i)
    {
        if (!m_styles[i].defined || m_styles[i].is_built)
            continue;
        // Follow the bases down to a built style (or the null style), then build upwards:
        // the chain is at most the style count long, and the being-built flags find loops.
        chain.clear();
        std::size_t at = i;
        for (;;)
        {
            // This test has to come before the range check, which would otherwise reject the null
            // style's index.
            if (at == NULL_STYLE)
                break;
            if (at >= m_styles.size())
                throw ZubError(1023, "style index out of range in build_style");
            SStyle& style = m_styles[at];
            if (style.is_built)
                break;
            if (style.being_built)
                throw ZubError(1007, "loops within styles definitions");
            if (!style.defined)
                throw ZubError(1001, "base style not defined");
            style.being_built = true;
            chain.push_back(static_cast<std::uint16_t>(at));
            at = style.istd_base();
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            SStyle& style = m_styles[*it];
            const SProperties* base = style_record(style.istd_base());
            if (base == nullptr)
                throw ZubError(1001, "base style not defined");
            // A style starts as a full copy of its base, and its own sprms then change only what
            // differs.
            style.built = *base;
            // Picks the one block to apply by the style's kind: the second for stk 1, the first
            // for stk 2, the third for stk 3. Other kinds take over their base unchanged. Block 0
            // of an stk 1 style is recorded but not applied here.
            const int place = style.stk() == 1 ? 1 : style.stk() == 2 ? 0 : style.stk() == 3 ? 2 : -1;
            if (place >= 0)
                apply_grpprl(style.built, *m_table, style.upx[place].position, style.upx[place].size);
            style.being_built = false;
            style.is_built = true;
        }
    }
}

// ---- Font table ----------------------------------------------------------------------------

void Parser::read_fonts()
{
    m_fonts.clear();
    const std::uint64_t start = m_locations[EFcSttbfFfn];
    const std::uint64_t end = start + m_locations[ELcbSttbfFfn];
    SReader reader{*m_table, start, m_table->length, 1039};
    bool extended = false;
    // Only class 2 stores a number of entries. For the others it stays 0, and the loop below runs
    // on the table's byte length alone.
    std::uint64_t count = 0;
    if (m_class == 2)
    {
        count = reader.u16();
        // 0xFFFF is a marker, not a count: the real count follows, and entry lengths then take two
        // bytes instead of one.
        if (count == 0xFFFF)
        {
            extended = true;
            count = reader.u16();
        }
        reader.u16(); // cbExtra
    }
    else
        reader.skip(2);
    // Every entry takes at least its length.
    if (count > reader.left())
        throw ZubError(1039);
    m_fonts.reserve(count);
    // Offset of the name within an entry, counted after the length field.
    const std::uint64_t name_at = m_class == 2 ? 39 : m_class == 1 ? 5 : 34;
    while (m_fonts.size() < count || reader.position < end)
    {
        const std::uint64_t length = extended ? reader.u16() : reader.u8();
        std::vector<std::uint8_t> entry(length);
        reader.read(entry.data(), length);
        FFN ffn;
        if (m_class != 0)
            std::copy_n(entry.begin(), std::min<std::size_t>(5, length), ffn.header.begin());
        if (m_class == 1)
        {
            std::size_t stop = name_at;
            while (stop < length && entry[stop] != 0)
                ++stop;
            // An entry too short to hold a name still gets an empty one and is added, so the fonts
            // after it keep their index.
            if (name_at < length)
                ffn.name.set_raw(entry.data() + name_at, stop - name_at, m_chs_tables);
            else
                ffn.name = ZubDescStr(m_chs_tables);
        }
        else
        {
            std::size_t stop = name_at;
            // Both bytes of a unit must be zero to end the name, as a plain letter such as 0x41
            // 0x00 contains one zero byte. A name without a terminator stops at the last whole
            // unit. In class 2 an entry of 53 bytes has 14 for the name, enough for six characters
            // and the terminator.
            while (stop + 1 < length && (entry[stop] | entry[stop + 1]) != 0)
                stop += 2;
            if (name_at < length)
                ffn.name.set_raw(entry.data() + name_at, stop - name_at, ZubEnc::utf16_le);
            else
                ffn.name = ZubDescStr(ZubEnc::utf16_le);
        }
        m_fonts.push_back(std::move(ffn));
    }
}

} // namespace Zub::MSWord
