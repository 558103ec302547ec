// ZubEncodingNames: the name and description tables, their compile-time indexes, and the
// name and description operations of ZubMbcsTool.
#include "Zub/zublib/text/ZubEncodingNames.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <algorithm>
#include <array>

namespace
{

// clang-format off
constexpr ZubEncodingNameRow kNameRows[] = {
    {"US-ASCII", 20127}, {"ASCII", 20127}, {"ISO646-US", 20127}, {"ISO_646.IRV:1991", 20127},
    {"ISO-IR-6", 20127}, {"ANSI_X3.4-1968", 20127}, {"ANSI_X3.4-1986", 20127}, {"CP367", 20127},
    {"IBM367", 20127}, {"US", 20127}, {"CSASCII", 20127},
    {"UTF-8", 65001},
    {"UCS-2BE", 1201}, {"UNICODEBIG", 1201}, {"UNICODE-1-1", 1201}, {"CSUNICODE11", 1201},
    {"UCS-2-SWAPPED", 1201},
    {"UCS-2LE", 1200}, {"UNICODELITTLE", 1200}, {"UCS-2", 1200}, {"ISO-10646-UCS-2", 1200},
    {"CSUNICODE", 1200}, {"UCS-2-INTERNAL", 1200},
    {"UCS-4BE", 12001}, {"UCS-4-SWAPPED", 12001},
    {"UCS-4LE", 12000}, {"UCS-4", 12000}, {"ISO-10646-UCS-4", 12000}, {"CSUCS4", 12000},
    {"UCS-4-INTERNAL", 12000},
    {"UTF-16BE", 65564},
    {"UTF-16LE", 65563}, {"UTF-16", 65563},
    {"UTF-32BE", 65566},
    {"UTF-32LE", 65565}, {"UTF-32", 65565},
    {"UTF-7", 65000}, {"UNICODE-1-1-UTF-7", 65000}, {"CSUNICODE11UTF7", 65000},
    {"C99", 65561},
    {"JAVA", 65562},
    {"ISO-8859-1", 28591}, {"ISO_8859-1", 28591}, {"ISO_8859-1:1987", 28591}, {"ISO-IR-100", 28591},
    {"CP819", 28591}, {"IBM819", 28591}, {"LATIN1", 28591}, {"L1", 28591}, {"CSISOLATIN1", 28591},
    {"ISO8859-1", 28591},
    {"ISO-8859-2", 28592}, {"ISO_8859-2", 28592}, {"ISO_8859-2:1987", 28592}, {"ISO-IR-101", 28592},
    {"LATIN2", 28592}, {"L2", 28592}, {"CSISOLATIN2", 28592}, {"ISO8859-2", 28592},
    {"ISO-8859-3", 28593}, {"ISO_8859-3", 28593}, {"ISO_8859-3:1988", 28593}, {"ISO-IR-109", 28593},
    {"LATIN3", 28593}, {"L3", 28593}, {"CSISOLATIN3", 28593}, {"ISO8859-3", 28593},
    {"ISO-8859-4", 28594}, {"ISO_8859-4", 28594}, {"ISO_8859-4:1988", 28594}, {"ISO-IR-110", 28594},
    {"LATIN4", 28594}, {"L4", 28594}, {"CSISOLATIN4", 28594}, {"ISO8859-4", 28594},
    {"ISO-8859-5", 28595}, {"ISO_8859-5", 28595}, {"ISO_8859-5:1988", 28595}, {"ISO-IR-144", 28595},
    {"CYRILLIC", 28595}, {"CSISOLATINCYRILLIC", 28595}, {"ISO8859-5", 28595},
    {"ISO-8859-6", 28596}, {"ISO_8859-6", 28596}, {"ISO_8859-6:1987", 28596}, {"ISO-IR-127", 28596},
    {"ECMA-114", 28596}, {"ASMO-708", 28596}, {"ARABIC", 28596}, {"CSISOLATINARABIC", 28596},
    {"ISO8859-6", 28596},
    {"ISO-8859-7", 28597}, {"ISO_8859-7", 28597}, {"ISO_8859-7:1987", 28597}, {"ISO-IR-126", 28597},
    {"ECMA-118", 28597}, {"ELOT_928", 28597}, {"GREEK8", 28597}, {"GREEK", 28597},
    {"CSISOLATINGREEK", 28597}, {"ISO8859-7", 28597},
    {"ISO-8859-8", 28598}, {"ISO_8859-8", 28598}, {"ISO_8859-8:1988", 28598}, {"ISO-IR-138", 28598},
    {"HEBREW", 28598}, {"CSISOLATINHEBREW", 28598}, {"ISO8859-8", 28598},
    {"ISO-8859-9", 28599}, {"ISO_8859-9", 28599}, {"ISO_8859-9:1989", 28599}, {"ISO-IR-148", 28599},
    {"LATIN5", 28599}, {"L5", 28599}, {"CSISOLATIN5", 28599}, {"ISO8859-9", 28599},
    {"ISO-8859-10", 28600}, {"ISO_8859-10", 28600}, {"ISO_8859-10:1992", 28600},
    {"ISO-IR-157", 28600}, {"LATIN6", 28600}, {"L6", 28600}, {"CSISOLATIN6", 28600},
    {"ISO8859-10", 28600},
    {"ISO-8859-13", 28603}, {"ISO_8859-13", 28603}, {"ISO-IR-179", 28603}, {"LATIN7", 28603},
    {"L7", 28603}, {"ISO8859-13", 28603},
    {"ISO-8859-14", 28604}, {"ISO_8859-14", 28604}, {"ISO_8859-14:1998", 28604},
    {"ISO-IR-199", 28604}, {"LATIN8", 28604}, {"L8", 28604}, {"ISO-CELTIC", 28604},
    {"ISO8859-14", 28604},
    {"ISO-8859-15", 28605}, {"ISO_8859-15", 28605}, {"ISO_8859-15:1998", 28605},
    {"ISO-IR-203", 28605}, {"ISO8859-15", 28605},
    {"ISO-8859-16", 28606}, {"ISO_8859-16", 28606}, {"ISO_8859-16:2000", 28606},
    {"ISO-IR-226", 28606}, {"ISO8859-16", 28606},
    {"KOI8-R", 20866}, {"CSKOI8R", 20866},
    {"KOI8-U", 21866},
    {"KOI8-RU", 65559},
    {"CP1250", 1250}, {"WINDOWS-1250", 1250}, {"MS-EE", 1250},
    {"CP1251", 1251}, {"WINDOWS-1251", 1251}, {"MS-CYRL", 1251},
    {"CP1252", 1252}, {"WINDOWS-1252", 1252}, {"MS-ANSI", 1252},
    {"CP1253", 1253}, {"WINDOWS-1253", 1253}, {"MS-GREEK", 1253},
    {"CP1254", 1254}, {"WINDOWS-1254", 1254}, {"MS-TURK", 1254},
    {"CP1255", 1255}, {"WINDOWS-1255", 1255}, {"MS-HEBR", 1255},
    {"CP1256", 1256}, {"WINDOWS-1256", 1256}, {"MS-ARAB", 1256},
    {"CP1257", 1257}, {"WINDOWS-1257", 1257}, {"WINBALTRIM", 1257},
    {"CP1258", 1258}, {"WINDOWS-1258", 1258},
    {"CP850", 850}, {"IBM850", 850}, {"850", 850}, {"CSPC850MULTILINGUAL", 850},
    {"CP862", 862}, {"IBM862", 862}, {"862", 862}, {"CSPC862LATINHEBREW", 862},
    {"CP866", 866}, {"IBM866", 866}, {"866", 866}, {"CSIBM866", 866},
    {"MACROMAN", 10000}, {"MACINTOSH", 10000}, {"MAC", 10000}, {"CSMACINTOSH", 10000},
    {"MACCENTRALEUROPE", 10029},
    {"MACICELAND", 10079},
    {"MACCROATIAN", 10082},
    {"MACROMANIA", 10010},
    {"MACCYRILLIC", 10007},
    {"MACUKRAINE", 10017},
    {"MACGREEK", 10006},
    {"MACTURKISH", 10081},
    {"MACHEBREW", 10005},
    {"MACARABIC", 10004},
    {"MACTHAI", 10021},
    {"HP-ROMAN8", 65544}, {"ROMAN8", 65544}, {"R8", 65544}, {"CSHPROMAN8", 65544},
    {"NEXTSTEP", 65545},
    {"ARMSCII-8", 65546},
    {"GEORGIAN-ACADEMY", 65547},
    {"GEORGIAN-PS", 65548},
    {"KOI8-T", 65549},
    {"MULELAO-1", 65550},
    {"CP1133", 65551}, {"IBM-CP1133", 65551},
    {"TIS-620", 65552}, {"TIS620", 65552}, {"TIS620-0", 65552}, {"TIS620.2529-1", 65552},
    {"TIS620.2533-0", 65552}, {"TIS620.2533-1", 65552}, {"ISO-IR-166", 65552},
    {"CP874", 874}, {"WINDOWS-874", 874},
    {"VISCII", 65553}, {"VISCII1.1-1", 65553}, {"CSVISCII", 65553},
    {"TCVN", 65554}, {"TCVN-5712", 65554}, {"TCVN5712-1", 65554}, {"TCVN5712-1:1993", 65554},
    {"JIS_C6220-1969-RO", 65555}, {"ISO646-JP", 65555}, {"ISO-IR-14", 65555}, {"JP", 65555},
    {"CSISO14JISC6220RO", 65555},
    {"JIS_X0201", 65556}, {"JISX0201-1976", 65556}, {"X0201", 65556},
    {"CSHALFWIDTHKATAKANA", 65556},
    {"JIS_X0208", 20932}, {"JIS_X0208-1983", 20932}, {"JIS_X0208-1990", 20932}, {"JIS0208", 20932},
    {"X0208", 20932}, {"ISO-IR-87", 20932}, {"JIS_C6226-1983", 20932}, {"CSISO87JISX0208", 20932},
    {"JIS_X0212", 65557}, {"JIS_X0212.1990-0", 65557}, {"JIS_X0212-1990", 65557}, {"X0212", 65557},
    {"ISO-IR-159", 65557}, {"CSISO159JISX02121990", 65557},
    {"GB_1988-80", 65558}, {"ISO646-CN", 65558}, {"ISO-IR-57", 65558}, {"CN", 65558},
    {"CSISO57GB1988", 65558},
    {"GB_2312-80", 20936}, {"ISO-IR-58", 20936}, {"CSISO58GB231280", 20936}, {"CHINESE", 20936},
    {"ISO-IR-165", 65540}, {"CN-GB-ISOIR165", 65540},
    {"KSC_5601", 65539}, {"KS_C_5601-1987", 65539}, {"KS_C_5601-1989", 65539},
    {"ISO-IR-149", 65539}, {"CSKSC56011987", 65539}, {"KOREAN", 65539},
    {"EUC-JP", 51932}, {"EUCJP", 51932}, {"EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE", 51932},
    {"CSEUCPKDFMTJAPANESE", 51932},
    {"SHIFT_JIS", 65560}, {"SHIFT-JIS", 65560}, {"SJIS", 65560}, {"MS_KANJI", 65560},
    {"CSSHIFTJIS", 65560},
    {"CP932", 932},
    {"ISO-2022-JP", 50220}, {"CSISO2022JP", 50220},
    {"ISO-2022-JP-1", 65542},
    {"ISO-2022-JP-2", 65543}, {"CSISO2022JP2", 65543},
    {"EUC-CN", 51936}, {"EUCCN", 51936}, {"GB2312", 51936}, {"CN-GB", 51936}, {"CSGB2312", 51936},
    {"GBK", 936}, {"CP936", 936},
    {"GB18030", 54936},
    {"ISO-2022-CN", 50227}, {"CSISO2022CN", 50227},
    {"ISO-2022-CN-EXT", 65541},
    {"HZ", 52936}, {"HZ-GB-2312", 52936},
    {"EUC-TW", 51950}, {"EUCTW", 51950}, {"CSEUCTW", 51950},
    {"BIG5", 65537}, {"BIG-5", 65537}, {"BIG-FIVE", 65537}, {"BIGFIVE", 65537}, {"CN-BIG5", 65537},
    {"CSBIG5", 65537},
    {"CP950", 950},
    {"BIG5-HKSCS", 65538}, {"BIG5HKSCS", 65538},
    {"EUC-KR", 51949}, {"EUCKR", 51949}, {"CSEUCKR", 51949},
    {"CP949", 949}, {"UHC", 949},
    {"JOHAB", 1361}, {"CP1361", 1361},
    {"ISO-2022-KR", 50225}, {"CSISO2022KR", 50225},
};

constexpr ZubEncodingDescriptionRow kDescriptionRows[] = {
    {437, "IBM- US"},
    {708, "ASMO 708"},
    {709, "ASMO 709, BCON V4"},
    {710, "Transparent arabic"},
    {720, "Transparent ASMO"},
    {737, "IBM- GREEK"},
    {775, "IBM- BALTIC"},
    {850, "IBM- Multilingual Latin 1"},
    {852, "IBM- Latin 2"},
    {855, "IBM- Cyrillic (was Russian)"},
    {857, "IBM- Turkish"},
    {858, "IBM- Multilingual Latin 1+Euro"},
    {860, "IBM- Portuguese"},
    {861, "IBM- Icelandic"},
    {862, "IBM- Hebrew"},
    {863, "IBM- Canadian French"},
    {864, "IBM- Arabic"},
    {865, "IBM- Nordic"},
    {866, "IBM- Russian"},
    {869, "IBM- Modern Greek"},
    {874, "Thai - Microsoft"},
    {932, "Shift JIS - Microsoft"},
    {936, "Chinese"},
    {949, "Korean - Microsoft"},
    {950, "BIG5 - Microsoft"},
    {1200, "UCS2 (truncation of UCS4 code) Little endian"},
    {1201, "UCS2 (truncation of UCS4 code) Big endian"},
    {1250, "Central European - ANSI"},
    {1251, "Cyrillic - ANSI"},
    {1252, "Latin 1 - ANSI"},
    {1253, "Greek - ANSI"},
    {1254, "Turkish - ANSI"},
    {1255, "Hebrew - ANSI"},
    {1256, "Arabic - ANSI"},
    {1257, "Baltic - ANSI"},
    {1258, "Vietnamese - ANSI/OEM"},
    {1361, "Korean"},
    {10000, "Roman"},
    {10001, "Japanese"},
    {10002, "Traditional Chinese (Big5)"},
    {10003, "Korean"},
    {10004, "Arabic"},
    {10005, "Hebrew"},
    {10006, "Greek 1"},
    {10007, "Cyrillic"},
    {10008, "Simplified Chinese (GB 2312)"},
    {10010, "Romania"},
    {10017, "Ukraine"},
    {10021, "Thai"},
    {10029, "Latin 2"},
    {10079, "Icelandic"},
    {10081, "Turkish"},
    {10082, "Croatia"},
    {12000, "Unicode UCS-4 Little-Endian"},
    {12001, "Unicode UCS-4 Big-Endian"},
    {20000, "Taiwan - CNS"},
    {20001, "Taiwan - TCA"},
    {20002, "Taiwan - Eten"},
    {20003, "Taiwan - IBM5550"},
    {20004, "Taiwan - TeleText"},
    {20005, "Taiwan - Wang"},
    {20105, "IA5 International Alphabet n°5: IRV"},
    {20106, "IA5 German"},
    {20107, "IA5 Swedish"},
    {20108, "IA5 Norwegian"},
    {20127, "US-ASCII"},
    {20261, "Teletext"},
    {20269, "ISO 6937 Non-Spacing Accent"},
    {20866, "Russian"},
    {20932, "Japanese JIS X 0208-1990 & 0121-1990"},
    {20936, "Simplified Chinese"},
    {21027, "Extended Alpha Lowercase"},
    {21866, "Ukrainian"},
    {28591, "Latin 1"},
    {28592, "Latin 2 - Central Europe"},
    {28593, "Latin 3"},
    {28594, "Baltic"},
    {28595, "Cyrillic"},
    {28596, "Arabic"},
    {28597, "Greek"},
    {28598, "Hebrew"},
    {28599, "Latin 5"},
    {28600, "Latin 6"},
    {28601, "Thai"},
    {28602, "ISO 8859-12"},
    {28603, "Latin 7 "},
    {28604, "Latin 8"},
    {28605, "Latin 9"},
    {28606, "Latin 10"},
    {29001, "Europa 3"},
    {38598, "Hebrew"},
    {50220, "Japanese with no halfwidth Katakana"},
    {50221, "Japanese with halfwidth Katakana"},
    {50222, "Japanese JIS X 0201-1989"},
    {50225, "Korean"},
    {50227, "Simplified Chinese"},
    {50229, "Traditional Chinese"},
    {50930, "Japanese (Katakana) Extended"},
    {50931, "US/Canada and Japanese"},
    {50933, "Korean Extended and Korean"},
    {50935, "Simplified Chinese Extended and Simplified Chinese"},
    {50936, "Simplified Chinese"},
    {50937, "US/Canada and Traditional Chinese"},
    {50939, "Japanese (Latin) Extended and Japanese"},
    {51932, "Japanese"},
    {51936, "Simplified Chinese"},
    {51949, "Korean"},
    {51950, "Traditional Chinese"},
    {52936, "Simplified Chinese - GB2312"},
    {54936, "Simplified Chinese (Windows XP: 4 Byte)"},
    {57002, "Devanagari - ISCII"},
    {57003, "Bengali - ISCII"},
    {57004, "Tamil - ISCII"},
    {57005, "Telugu - ISCII"},
    {57006, "Assamese - ISCII"},
    {57007, "Oriya - ISCII"},
    {57008, "Kannada - ISCII"},
    {57009, "Malayalam - ISCII"},
    {57010, "Gujarati - ISCII"},
    {57011, "Punjabi - ISCII"},
    {65000, "Unicode 7 bits"},
    {65001, "Unicode 8 bits"},
    {65537, "Chinese BIG5"},
    {65538, "Hongkong Chinese"},
    {65539, "Korean"},
    {65540, "Chinese CCITT"},
    {65541, "Chinese"},
    {65542, "Japanese"},
    {65543, "Japanese"},
    {65544, "HP Roman 8"},
    {65545, "NextStep"},
    {65546, "Armenian"},
    {65547, "Georgian"},
    {65548, "Georgian"},
    {65549, "Tajik"},
    {65550, "Laotian"},
    {65551, "Laotian"},
    {65552, "Thai"},
    {65553, "Vietnamese"},
    {65554, "Vietnamese"},
    {65555, "Japanese"},
    {65556, "Japanese"},
    {65557, "Japanese"},
    {65558, "Chinese"},
    {65559, "Russian"},
    {65560, "Shift JIS standard"},
    {65563, "Unicode 16 bits, little endian"},
    {65564, "Unicode 16 bits, big endian"},
    {65565, "Unicode 32 bits, little endian"},
    {65566, "Unicode 32 bits, big endian"},
};
// clang-format on

constexpr std::size_t kNameCount = std::size(kNameRows);
constexpr std::size_t kDescriptionCount = std::size(kDescriptionRows);
static_assert(kNameCount == 322);
static_assert(kDescriptionCount == 150);

// Row indexes sorted by name, for a binary search by exact name.
constexpr auto kByName = []
{
    std::array<std::uint16_t, kNameCount> order{};
    for (std::size_t i = 0; i < kNameCount; ++i)
        order[i] = static_cast<std::uint16_t>(i);
    std::sort(order.begin(), order.end(),
              [](std::uint16_t a, std::uint16_t b)
              { return kNameRows[a].name < kNameRows[b].name; });
    return order;
}();

// One entry per encoding that has names: its first row and its number of rows, sorted
// by encoding.
struct EncodingRows
{
    EEncoding encoding;
    std::uint16_t first_row;
    std::uint16_t count;
};

constexpr std::size_t count_encodings()
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < kNameCount; ++i)
        if (i == 0 || kNameRows[i].encoding != kNameRows[i - 1].encoding)
            ++count;
    return count;
}

constexpr auto kByEncoding = []
{
    std::array<EncodingRows, count_encodings()> rows{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kNameCount; ++i)
    {
        if (i == 0 || kNameRows[i].encoding != kNameRows[i - 1].encoding)
            rows[n++] = {kNameRows[i].encoding, static_cast<std::uint16_t>(i), 0};
        ++rows[n - 1].count;
    }
    std::sort(rows.begin(), rows.end(),
              [](const EncodingRows& a, const EncodingRows& b) { return a.encoding < b.encoding; });
    return rows;
}();

constexpr bool table_is_well_formed()
{
    // Every encoding's rows are consecutive (no encoding appears twice in kByEncoding),
    // every name is unique and within the lookup's length and byte limits, and the
    // descriptions are sorted for the binary search.
    for (std::size_t i = 1; i < kByEncoding.size(); ++i)
        if (kByEncoding[i - 1].encoding == kByEncoding[i].encoding)
            return false;
    for (std::size_t i = 1; i < kNameCount; ++i)
        if (kNameRows[kByName[i - 1]].name == kNameRows[kByName[i]].name)
            return false;
    for (const ZubEncodingNameRow& row : kNameRows)
    {
        if (row.name.size() < 2 || row.name.size() > ZubEncodingNames::max_name_length)
            return false;
        for (char c : row.name)
            if (c < 0x2D || c > 0x5F)
                return false;
    }
    for (std::size_t i = 1; i < kDescriptionCount; ++i)
        if (kDescriptionRows[i - 1].encoding >= kDescriptionRows[i].encoding)
            return false;
    return true;
}
static_assert(table_is_well_formed());

// Upper-cases ASCII letters only, so that the result does not depend on the C locale
// (a Turkish locale would turn 'i' into a non-ASCII byte).
constexpr char ascii_upper(std::uint32_t c)
{
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

} // namespace

std::span<const ZubEncodingNameRow> ZubEncodingNames::get_name_rows()
{
    return kNameRows;
}

std::span<const ZubEncodingDescriptionRow> ZubEncodingNames::get_description_rows()
{
    return kDescriptionRows;
}

EEncoding ZubEncodingNames::find_name(std::string_view upper_name)
{
    const auto it = std::lower_bound(kByName.begin(), kByName.end(), upper_name,
                                     [](std::uint16_t row, std::string_view name)
                                     { return kNameRows[row].name < name; });
    if (it == kByName.end() || kNameRows[*it].name != upper_name)
        return ZubEnc::unknown;
    return kNameRows[*it].encoding;
}

int ZubEncodingNames::find_first_row(EEncoding encoding, int* count)
{
    const auto it =
        std::lower_bound(kByEncoding.begin(), kByEncoding.end(), encoding,
                         [](const EncodingRows& rows, EEncoding e) { return rows.encoding < e; });
    const bool found = it != kByEncoding.end() && it->encoding == encoding;
    if (count)
        *count = found ? it->count : 0;
    return found ? it->first_row : -1;
}

std::string_view ZubEncodingNames::find_description(EEncoding encoding)
{
    const auto it = std::lower_bound(
        std::begin(kDescriptionRows), std::end(kDescriptionRows), encoding,
        [](const ZubEncodingDescriptionRow& row, EEncoding e) { return row.encoding < e; });
    if (it == std::end(kDescriptionRows) || it->encoding != encoding)
        return "unknown";
    return it->description;
}

EEncoding ZubMbcsTool::get_encoding_from_name(const ZubDescStr& name_text)
{
    const EEncoding name_encoding = name_text.get_encoding();
    if (is_ebcdic_encoding(name_encoding))
        return ZubEnc::unknown;
    const std::string_view name(reinterpret_cast<const char*>(name_text.get_data()),
                                name_text.get_byte_length());
    const std::size_t unit = static_cast<std::size_t>(get_code_unit_size(name_encoding));
    if (name.size() % unit != 0 || name.size() / unit > ZubEncodingNames::max_name_length)
        return ZubEnc::unknown;

    char upper[ZubEncodingNames::max_name_length];
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    if (unit == 1)
    {
        for (char c : name)
            upper[length++] = ascii_upper(static_cast<std::uint8_t>(c));
    }
    else
    {
        // Wider units: only UTF-16 and UTF-32 have a decoder; every character must be ASCII.
        if (name_encoding < ZubEnc::utf16_le || name_encoding > ZubEnc::utf32_be)
            return ZubEnc::unknown;
        const IZubCPIteratorBase* iterator = get_table(name_encoding)->iterator;
        for (std::size_t at = 0; at < name.size();)
        {
            std::uint32_t step = 0;
            if (name.size() - at < 4 && iterator->inc(bytes + at) > name.size() - at)
                return ZubEnc::unknown;
            const std::uint32_t c = iterator->safe_at(bytes + at, step);
            if (c > 0x7F)
                return ZubEnc::unknown;
            upper[length++] = ascii_upper(c);
            at += step;
        }
    }

    // The byte limits let no name with a space, a non-ASCII byte or a lower-case
    // letter left over by the upper-casing reach the table.
    if (length < 2)
        return ZubEnc::unknown;
    for (std::size_t i = 0; i < length; ++i)
        if (upper[i] < 0x2D || upper[i] > 0x5F)
            return ZubEnc::unknown;
    return ZubEncodingNames::find_name(std::string_view(upper, length));
}

ZubDescStr ZubMbcsTool::get_encoding_name(EEncoding encoding)
{
    return get_encoding_aliases(encoding);
}

ZubDescStr ZubMbcsTool::get_encoding_aliases(EEncoding encoding, int* count, int* first_row)
{
    const int row = ZubEncodingNames::find_first_row(encoding, count);
    if (first_row)
        *first_row = row;
    ZubDescStr name(ZubEnc::us_ascii);
    if (row >= 0)
        name.set_static(kNameRows[row].name.data(), kNameRows[row].name.size(), ZubEnc::us_ascii);
    return name;
}

ZubDescStr ZubMbcsTool::get_encoding_description(EEncoding encoding)
{
    const std::string_view description = ZubEncodingNames::find_description(encoding);
    ZubDescStr text;
    text.set_static(description.data(), description.size(), ZubEnc::utf8);
    return text;
}
