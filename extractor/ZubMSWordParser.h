// Zub::MSWord::Parser: reads Word binary documents (Word 97-2003 "class 2", Word 6/95
// "class 1"; older "class 0" ones only as far as they share the layout) from a compound
// document and reports the fonts, then the main text cut into runs of uniform properties.
//
// Loading (ZubMSWordParser.cpp): the File Information Block, the piece table and the text
// of CP ranges. Formatting (ZubMSWordProperties.cpp): the bin tables and their formatted
// disk pages (FKPs), grpprls and sprms, piece prms, the style sheet and the font table.
//
// Untrusted input: every count, length and offset read from the file is checked against
// the bytes of its stream before anything is allocated or read (1039 when it cannot fit);
// positions are computed in 64 bits; FKP pages are checked against their 512 bytes (1003);
// a run boundary that does not move the walk forward ends it with 1003.
//
// Units: CP = character position in the document's text (0-based, ranges half-open);
// fc = byte offset in the WordDocument stream; every size is in bytes.
//
// Results: ZubError codes; `get_text` throws them. One thread; the parser borrows the input
// stream given to `load`, which must outlive it.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "extractor/ZubMSWordContentHandler.h"
#include "extractor/ZubOLECompoundDocument.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zub::MSWord
{

class Parser
{
public:
    // A Prc grpprl of the CLX: where its bytes lie in the table stream.
    struct SIndexedGrpPrl
    {
        std::uint32_t position = 0;
        std::uint32_t size = 0;
    };
    // One piece: its first CP and its descriptor; the last element holds only the end CP.
    struct SLoadedPiece
    {
        std::uint32_t cp = 0;
        std::uint16_t flags = 0;
        std::uint32_t fc = 0;
        std::uint16_t prm = 0;
    };
    // One bin table entry: the first fc of an FKP page and its page number.
    struct SFKPIndexEntry
    {
        std::uint32_t fc = 0;
        std::uint32_t pn = 0;
    };
    // Character and paragraph properties together, as a run and a style hold them.
    struct SProperties
    {
        CHP chp;
        PAP pap;
    };
    struct SStyle
    {
        std::array<std::uint8_t, 14> base{}; // the first bytes of the STD base
        ZubDescStr name;
        std::array<SIndexedGrpPrl, 3> upx{};
        SProperties built;
        bool defined = false; // false for an empty STD (cbStd 0)
        bool is_built = false;
        bool being_built = false;

        std::uint16_t stk() const { return base[2] & 0x0F; }
        std::uint16_t istd_base() const { return static_cast<std::uint16_t>((base[2] | base[3] << 8) >> 4); }
        std::uint8_t cupx() const { return base[4] & 0x0F; }
    };

    static constexpr std::uint16_t NULL_STYLE = 4095;
    static constexpr std::uint64_t NO_BOUNDARY = ~std::uint64_t(0);

    // The version class of a FIB's nFib: 0 up to 100, 1 from 101 to 104, 2 above.
    static int version_class_of(std::uint16_t nfib);

    Parser();
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Opens `input` (borrowed) as a compound document and reads every table. 1039: not a
    // compound document, a FIB of fewer than 32 bytes, a table or count that does not fit
    // its stream; 1002 "Function not implemented": encrypted; the reader's codes when a
    // stream cannot be opened; 1003/1007/1023/1001 for inconsistent styles.
    ZubError load(ZubByteStream& input);
    // Reports the fonts, then `subdocument` (0..6, or ESubDocumentAll) with the main
    // document's runs. The first failure ends the walk and is the result.
    ZubError parse(ContentHandler& handler, std::uint32_t subdocument);
    // The text of CPs [first, end): UTF-16LE when a 16-bit piece is involved, else 8-bit in
    // `code_page` (0xFFFF: the document's chs). Throws 1039 for a short read, 1024 memory.
    ZubDescStr get_text(std::uint64_t first, std::uint64_t end, std::uint32_t code_page);
    // The piece holding `cp` (the last whose first CP is at most cp) and its index; null for
    // the end element or when there is none.
    const SLoadedPiece* find_piece(std::uint64_t cp, std::size_t& index) const;

    // ---- What was read (for the extractor's diagnostics and the tests) ----------------
    int get_version_class() const { return m_class; }
    std::uint16_t get_nfib() const { return fib_u16(0x02); }
    std::uint16_t get_fib_flags() const { return fib_u16(0x0A); }
    bool is_complex() const { return (get_fib_flags() & 0x0004) != 0; }
    std::uint32_t get_text_length() const { return m_ccp_text; }
    // Code pages of 8-bit text and of 8-bit names (0 and 256 already mapped).
    std::uint32_t get_chs() const { return m_chs; }
    std::uint32_t get_chs_tables() const { return m_chs_tables; }
    const std::vector<SLoadedPiece>& get_pieces() const { return m_pieces; }
    const std::vector<SIndexedGrpPrl>& get_grpprls() const { return m_grpprls; }
    const std::vector<FFN>& get_fonts() const { return m_fonts; }
    const std::vector<SStyle>& get_styles() const { return m_styles; }
    // Applies `size` bytes of grpprl at `position` of the table stream (tests of sprms).
    void apply_table_grpprl(SProperties& record, std::uint32_t position, std::uint32_t size);

private:
    // Table locations, by field (see k_locations in the .cpp).
    enum ELocation
    {
        EFcClx,
        EFcStshf,
        ECpnBteChp,
        EFcPlcfbteChpx,
        ELcbPlcfbteChpx,
        ECpnBtePap,
        EFcPlcfbtePapx,
        ELcbPlcfbtePapx,
        EFcSttbfFfn,
        ELcbSttbfFfn,
        ELocationCount
    };
    // A stream of the document with the bytes it can really hold.
    struct SStream
    {
        ZubByteStream bytes;
        std::uint64_t length = 0;
    };
    // A bounded reader: [position, limit) of a stream; a read past the limit throws
    // `overrun`, a short read of the stream throws 1039.
    struct SReader
    {
        SStream& stream;
        std::uint64_t position;
        std::uint64_t limit;
        int overrun;

        void read(void* buffer, std::uint64_t count);
        void skip(std::uint64_t count);
        std::uint8_t u8();
        std::uint16_t u16();
        std::uint32_t u32();
        std::uint64_t left() const { return position < limit ? limit - position : 0; }
    };
    // One FKP page in memory and the run located in it.
    struct SFkp
    {
        std::array<std::uint8_t, 512> page{};
        std::uint64_t pn = ~std::uint64_t(0);
        std::uint32_t run = 0;          // index of the located run in the page
        std::uint64_t boundary = NO_BOUNDARY; // CP where the next run starts
    };

    // Loading.
    ZubError read_fib();
    ZubError open_table_stream();
    ZubError open_stream(const char* name, SStream& stream);
    void read_piece_table();
    std::uint16_t fib_u16(std::size_t at) const
    {
        return static_cast<std::uint16_t>(m_fib[at] | m_fib[at + 1] << 8);
    }

    // Pieces.
    bool is_unicode(const SLoadedPiece& piece) const;
    std::uint64_t text_start(const SLoadedPiece& piece) const;
    std::uint64_t fc_of(std::size_t piece, std::uint64_t cp) const;

    // Formatting (ZubMSWordProperties.cpp).
    void read_bin_table(bool paragraphs);
    void read_style_sheet();
    void build_styles();
    void read_fonts();
    void apply_grpprl(SProperties& record, SStream& stream, std::uint64_t position,
                      std::uint64_t size);
    void apply_sprm(SProperties& record, std::uint16_t sprm, SReader& reader);
    void apply_prm(SProperties& record, std::uint16_t prm);
    const SProperties* style_record(std::uint16_t istd) const;
    // Finds the run of `kind` holding `fc` (loads its page); false when there is none.
    bool locate_run(bool paragraphs, std::uint64_t fc, SFkp& fkp);
    // The CP where the run after the located one starts, searching up to `piece_limit`
    // pieces from `piece`; NO_BOUNDARY when none.
    std::uint64_t next_boundary(bool paragraphs, std::size_t piece, std::uint64_t fc,
                                std::size_t piece_limit);
    void start_paragraph_run(std::size_t piece, std::uint64_t cp, bool first);
    void start_character_run(std::size_t piece, std::uint64_t cp);
    void walk(ContentHandler& handler, std::uint64_t first, std::uint64_t end);

    Zub::OLE::CompoundDocument m_document;
    SStream m_word;
    SStream m_table_own;
    SStream* m_table = nullptr; // m_table_own, or m_word for classes 0 and 1
    std::array<std::uint8_t, 32> m_fib{};
    int m_class = 2;
    std::uint32_t m_chs = 1252;
    std::uint32_t m_chs_tables = 1252;
    std::uint32_t m_fc_min = 0;
    std::uint32_t m_fc_mac = 0;
    std::uint32_t m_ccp_text = 0;
    std::array<std::uint32_t, ELocationCount> m_locations{};
    std::vector<SIndexedGrpPrl> m_grpprls;
    std::vector<SLoadedPiece> m_pieces;
    std::array<std::uint8_t, 22> m_stshi{};
    std::vector<SStyle> m_styles;
    SProperties m_null_style;
    std::vector<SFKPIndexEntry> m_bin_chp;
    std::vector<SFKPIndexEntry> m_bin_pap;
    std::vector<FFN> m_fonts;

    // Walk state.
    SFkp m_fkp_chp;
    SFkp m_fkp_pap;
    SProperties m_record; // the properties of the current run
    SProperties m_saved;  // those in force at the start of the paragraph run
};

} // namespace Zub::MSWord
