// Binary comparison and binary file-type options: construction, comparison and XML.
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"

#include "Zub/zublib/sequence/DRHDiff.h"
#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"
#include "Zub/zublib/text/ZubHexBytes.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include <algorithm>
#include <vector>

// Keeps the settings for comparing binaries and for recognising a binary file type by a masked
// byte signature, with their equality, copying and XML. The comparison settings choose and
// configure the matching algorithm, and a change in them calls for a new comparison. For
// recognition, `matches_constraints` turns the hexadecimal signature into a bit table, keeps it
// while the texts stay the same, and lets `find_masked` scan the source's stream. In XML each
// object hands over to free functions, one pair per nested record, where a code of 1000 or more
// means failure; nested records are mostly read through a copy.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDBinaryDiffOptions, IZPConfigurationObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDBinaryFileTypeOptions, SZPVindleSpecificFileTypeOptions);
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDBinaryFileTypeOptions::SField, IZPConfigurationObject);

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// Savers and loaders share these defaults and must go on doing so: a value equal to its default
// may be left out on saving, and the loader then supplies it. An offsets base of 16 can be missing
// from the XML and still loads as 16.
const std::uint32_t hexadecimal_offsets = 16;
const bool yes = true;
const bool no = false;
const ZubDescStr empty_text;

// The numbers-only code page of a presentation.
constexpr EEncoding numbers_only = 65535;

bool same_texts(const CZUBList<ZubDescStr>& a, const CZUBList<ZubDescStr>& b)
{
    // The loop below tests only the end of `a`, so the counts must agree first, or `b` could be
    // read past its end.
    if (a.Count() != b.Count())
        return false;
    for (auto x = a.Begin(), y = b.Begin(); x != a.End(); ++x, ++y)
        if (x->compare(*y) != 0)
            return false;
    return true;
}

// Reads `record` through a copy, so that a nested record that fails stays as it was.
template <class Record, class Load>
int load_whole(Record& record, Load&& load)
{
    // Loaders write member by member, so a failure half way would leave a mix of old and new
    // values. Here the mix stays in the copy and is thrown away. An optional record that is absent
    // leaves the copy unchanged, and assigning it back has no effect.
    Record read = record;
    const int code = load(read);
    if (code < 1000)
        record = read;
    return code;
}
} // namespace

// ---- Objects -------------------------------------------------------------------------

ZPVDBinaryDiffOptions::ZPVDBinaryDiffOptions()
{
    // `final` is not part of the XML, so this is where it gets its value. Loading keeps it,
    // because the loader starts from a copy of the existing presentation and changes only the
    // members it reads.
    for (NQBinary::SDataPresentation* p :
         {&display.left_column_presentation, &display.right_column_presentation})
    {
        p->characters = -1;
        p->text_encoding = numbers_only;
        p->final = true;
    }
}

bool ZPVDBinaryDiffOptions::SComparison::operator==(const SComparison& other) const
{
    // The order of the ignored fields counts: the same names in another order are unequal, and
    // `involves_new_differentiation` then asks for a new comparison.
    return resync_after_change == other.resync_after_change &&
           max_resync_distance == other.max_resync_distance &&
           minimal_match == other.minimal_match &&
           same_texts(fields_to_ignore, other.fields_to_ignore);
}

bool ZPVDBinaryDiffOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVDBinaryDiffOptions& other = of_class<ZPVDBinaryDiffOptions>(object);
    return comparison == other.comparison && display == other.display;
}

// The assignment in the body picks the class's own copy assignment, which matches the argument's
// type better than this overload, so the function does not call itself.
IZPConfigurationObject& ZPVDBinaryDiffOptions::operator=(const IZPConfigurationObject& object)
{
    *this = of_class<ZPVDBinaryDiffOptions>(object);
    return IZPConfigurationObject::operator=(object);
}

bool ZPVDBinaryDiffOptions::is_subpart_equal(const IZPConfigurationObject& object, int part) const
{
    // The class is tested before the cast below, so an object of another kind is just unequal.
    if (!object.IsKindOf(wxCLASSINFO(ZPVDBinaryDiffOptions)))
        return false;
    if (part == 0)
        return *this == object;
    // Part 1 is the comparison settings alone, so objects differing only in display are equal for
    // it. A part other than 0 and 1 is never equal.
    return part == 1 && comparison == static_cast<const ZPVDBinaryDiffOptions&>(object).comparison;
}

ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm>
ZPVDBinaryDiffOptions::get_differentiation_algorithm(
    ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>& space) const
{
    using namespace Zub::Differentiation::Seq;
    // The caller's pointer is replaced by a fresh match space whichever algorithm is chosen.
    space = ZubSmartPtr<IndirectMatchSpace>(new IndirectMatchSpace());
    // `minimal_match` is used by both algorithms, but `max_resync_distance` only by the
    // resynchronising one. Changing the distance while resynchronisation is off therefore has no
    // effect on the algorithm returned.
    if (comparison.resync_after_change)
    {
        ZubSmartPtr<DRHDiff> matcher(new DRHDiff());
        ZubSmartPtr<DRHDiff::SParameters> parameters(new DRHDiff::SParameters());
        parameters->max_resync_distance = comparison.max_resync_distance;
        parameters->minimal_match = comparison.minimal_match;
        matcher->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(parameters.pointer()));
        return ZubSmartPtr<DiffAlgorithm>(matcher.pointer());
    }
    ZubSmartPtr<PositionalMatchDiffAlgorithm> matcher(new PositionalMatchDiffAlgorithm());
    ZubSmartPtr<PositionalMatchDiffAlgorithm::SParameters> parameters(
        new PositionalMatchDiffAlgorithm::SParameters());
    parameters->min_matched_units = comparison.minimal_match;
    matcher->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(parameters.pointer()));
    return ZubSmartPtr<DiffAlgorithm>(matcher.pointer());
}

bool ZPVDBinaryDiffOptions::involves_new_differentiation(const SZPVindleAllDocumentsOptions& before,
                                                         const SZPVindleAllDocumentsOptions& after)
{
    // The shared options are compared first, and a difference there decides the answer whatever
    // the binary settings say.
    if (!before.shared_options_cache.equals(after.shared_options_cache))
        return true;
    // Stands in for a set without binary options, and must outlive the lambda's results, which may
    // point into it. If one set has no such options and the other has them with default comparison
    // values, no new comparison is needed.
    const ZPVDBinaryDiffOptions defaults;
    const auto comparison_of = [&defaults](const SZPVindleAllDocumentsOptions& set)
    {
        const auto* options =
            dynamic_cast<const ZPVDBinaryDiffOptions*>(set.get_document_type_options(utf8("binaries"), false));
        return options ? &options->comparison : &defaults.comparison;
    };
    // Display settings are left out on purpose of the result: bytes per line or the offsets base
    // may change without comparing again.
    return !(*comparison_of(before) == *comparison_of(after));
}

int ZPVDBinaryDiffOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                       Element parent, int mode) const
{
    return SaveBinaryDiffOptionsToXML(serializer, parent, name, *this, mode);
}

int ZPVDBinaryDiffOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                         Element parent)
{
    return LoadBinaryDiffOptionsFromXML(serializer, parent, name, *this);
}

bool ZPVDBinaryFileTypeOptions::SField::operator==(const IZPConfigurationObject& object) const
{
    const SField& other = of_class<SField>(object);
    return name.compare(other.name) == 0 && role.compare(other.role) == 0 &&
           start == other.start && length == other.length && dynamic == other.dynamic;
}

IZPConfigurationObject& ZPVDBinaryFileTypeOptions::SField::operator=(
    const IZPConfigurationObject& object)
{
    const SField& other = of_class<SField>(object);
    name = other.name;
    role = other.role;
    start = other.start;
    length = other.length;
    dynamic = other.dynamic;
    return IZPConfigurationObject::operator=(object);
}

bool ZPVDBinaryFileTypeOptions::SField::is_subpart_equal(const IZPConfigurationObject& object,
                                                        int) const
{
    // The class test comes first and stops the comparison for an object of another kind. The part
    // number plays no role, since a field has no separate parts.
    return object.IsKindOf(wxCLASSINFO(SField)) && *this == object;
}

int ZPVDBinaryFileTypeOptions::SField::save_to_xml(XmlSerializer& serializer,
                                                   const ZubDescStr& name, Element parent,
                                                   int mode) const
{
    return SaveBinaryFieldToXML(serializer, parent, name, *this, mode);
}

int ZPVDBinaryFileTypeOptions::SField::load_from_xml(XmlSerializer& serializer,
                                                     const ZubDescStr& name, Element parent)
{
    return LoadBinaryFieldFromXML(serializer, parent, name, *this);
}

// A script holding `fields` holds the whole object.
ZPVDBinaryFileTypeOptions::ZPVDBinaryFileTypeOptions()
{
    fields.set_numbered(true);
    fields.set_embedding_owner(this);
}

ZPVDBinaryFileTypeOptions::ZPVDBinaryFileTypeOptions(const ZPVDBinaryFileTypeOptions& other)
    : ZPCounted<SZPVindleSpecificFileTypeOptions>(other), signature(other.signature),
      dynamic_fields_script(other.dynamic_fields_script), fields(other.fields)
{
    // The copied list must name this object as its holder, not the one it was copied from. The
    // compiled signature is not copied either; the copy builds its own on the first match.
    fields.set_embedding_owner(this);
}

ZubDescStr ZPVDBinaryFileTypeOptions::get_document_type_name() const
{
    return utf8("binaries");
}

bool ZPVDBinaryFileTypeOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVDBinaryFileTypeOptions& other = of_class<ZPVDBinaryFileTypeOptions>(object);
    // The compiled signature is left out, as it is derived from the texts: an object that has
    // already matched a file equals one that has not.
    return signature == other.signature &&
           dynamic_fields_script.compare(other.dynamic_fields_script) == 0 &&
           fields.equals(other.fields);
}

IZPConfigurationObject& ZPVDBinaryFileTypeOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPVDBinaryFileTypeOptions& other = of_class<ZPVDBinaryFileTypeOptions>(object);
    // Assigning an object to itself skips the copying and so keeps its compiled signature.
    if (&other != this)
    {
        fields = other.fields;
        signature = other.signature;
        // The table belongs to the old signature. Dropping it makes the next `matches_constraints`
        // compile again.
        m_compiled = SCompiledSignature();
        dynamic_fields_script = other.dynamic_fields_script;
    }
    return IZPConfigurationObject::operator=(object);
}

bool ZPVDBinaryFileTypeOptions::is_subpart_equal(const IZPConfigurationObject& object, int) const
{
    return *this == object;
}

namespace
{
// Two digits per byte, high half first; false for another character or an odd count
// (fnHexDecodeBytes reads any character as a digit).
bool decode_hexadecimal(const ZubDescStr& text, std::string& bytes)
{
    // An empty text has an even count and decodes to no bytes, which counts as success. "4D5a"
    // gives the two bytes 4D and 5A, and "4D5" is refused.
    const std::uint64_t count = text.get_char_count();
    if (count % 2)
        return false;
    std::string digits;
    digits.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::uint32_t c = text.get_char_at(i);
        // Only ASCII digits and letters pass, so the narrowing to `char` below loses nothing.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
        digits += char(c);
    }
    // The output is touched only after the whole text has been checked, so a refused text leaves
    // it as it was.
    bytes.resize(count / 2);
    fnHexDecodeBytes(digits.data(), bytes.data(), bytes.size());
    return true;
}

// Whether the compiled pattern occurs at an offset from `first` to `last` of the bytes
// `stream` holds from offset 0, reading no byte past last + width. Shift-and: bit k of the
// state is set while the last k + 1 bytes read equal the first k + 1 pattern bytes under
// the mask, so each byte costs one word per 64 bytes of mask whatever the bytes are (a
// comparison at each offset would cost the mask's length wherever the header nearly
// matches).
bool find_masked(CZUBIODesc& stream, const std::vector<std::uint64_t>& table, std::uint64_t width,
                 std::uint64_t first, std::uint64_t last)
{
    // One state word holds 64 mask bytes, rounded up: a width of 64 needs one word and 65 needs
    // two. The width must be at least 1, since there would be no last word to test otherwise; the
    // caller deals with an empty mask.
    const std::size_t words = std::size_t((width + 63) / 64);
    // The bit of the last pattern byte, within the last word. For a width of 70 that is bit 5 of
    // the second word, because 69 % 64 is 5.
    const std::uint64_t found = std::uint64_t(1) << ((width - 1) % 64);
    if (stream.Seek(std::int64_t(first), CFileSeekFromStart).code() >= 1000)
        return false;
    // The bytes from the first offset to the end of a match starting at the last one. With first
    // 0, last 3 and width 2 that is 5 bytes, offsets 0 to 4. `last` must not be below `first`, or
    // the subtraction wraps.
    std::uint64_t left = last - first + width;
    std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(left, 1u << 16)));
    // The state lives outside the read loop, so a match that begins in one block and ends in the
    // next is still found.
    std::vector<std::uint64_t> state(words, 0);
    while (left != 0)
    {
        std::uint64_t read = 0;
        // A stream that ends early gives a read of 0 and no match. A short read is fine: its bytes
        // are scanned and the rest is asked for again.
        if (stream.Read(block.data(), std::min<std::uint64_t>(left, block.size()), &read).code() >=
                1000 ||
            read == 0)
            return false;
        left -= read;
        if (words == 1)
        {
            // The usual signature, below 65 bytes: one word, kept in a register.
            std::uint64_t bits = state[0];
            for (std::size_t i = 0; i < read; ++i)
            {
                // Shifting extends each partial match by one byte, the added 1 starts a new one,
                // and the row removes those the byte does not fit. For pattern 4D 5A with mask FF
                // FF, byte 4D gives 1, then 5A gives (2 | 1) & 2 = 2, which is `found`.
                bits = ((bits << 1) | 1) & table[block[i]];
                if (bits & found)
                    return true;
            }
            state[0] = bits;
            continue;
        }
        for (std::size_t i = 0; i < read; ++i)
        {
            const std::uint64_t* row = table.data() + std::size_t(block[i]) * words;
            std::uint64_t carry = 1; // a match may begin at every byte
            for (std::size_t j = 0; j < words; ++j)
            {
                // The top bit must be saved before the word is overwritten. It becomes bit 0 of
                // the next word, which is how a match goes on from pattern byte 63 to byte 64.
                const std::uint64_t next = state[j] >> 63;
                state[j] = ((state[j] << 1) | carry) & row[j];
                carry = next;
            }
            // Tested only after all words have been updated, since the last word depends on the
            // carry from those before it.
            if (state[words - 1] & found)
                return true;
        }
    }
    return false;
}
} // namespace

bool ZPVDBinaryFileTypeOptions::matches_constraints(SSourceCachedInformation& source) const
{
    // A type without a signature puts no condition on the content, so it accepts a source even
    // without a stream.
    if (signature.signature.is_empty())
        return true;
    // The texts act as the key of the compiled table, so a signature changed directly, as the XML
    // loader does, is noticed without a reset. Start and end are not part of the key because the
    // table does not depend on them.
    if (!m_compiled.ready || m_compiled.mask_text.compare(signature.mask) != 0 ||
        m_compiled.pattern_text.compare(signature.signature) != 0)
    {
        // Decoding precedes the stream test and lies outside the try below, so a malformed
        // signature throws to the caller even when there is nothing to read. `m_compiled` is not
        // assigned in that case, and the next call tries and throws again.
        std::string mask, pattern;
        if (!decode_hexadecimal(signature.mask, mask) ||
            !decode_hexadecimal(signature.signature, pattern))
            throw ZubError(1003, "compile_signature");
        SCompiledSignature compiled;
        compiled.ready = true;
        compiled.mask_text = signature.mask;
        compiled.pattern_text = signature.signature;
        // Nothing past the pattern is compared: a longer mask never matches.
        compiled.matchable = mask.size() <= pattern.size();
        // The mask sets the width, so pattern bytes beyond a shorter mask are not compared.
        compiled.width = mask.size();
        if (compiled.matchable)
        {
            // Row b: bit k set when byte b equals pattern byte k under mask byte k.
            const std::size_t words = (mask.size() + 63) / 64;
            // One row of `words` entries for each byte value: a mask of 4 bytes takes 256 words,
            // one of 65 bytes takes 512.
            compiled.table.assign(256 * words, 0);
            // A bit is set when byte and pattern agree wherever the mask has ones. With mask F0
            // and pattern 50 the bit is set in rows 50 to 5F, and a mask byte of 00 sets it in all
            // 256 rows.
            for (std::size_t b = 0; b < 256; ++b)
                for (std::size_t k = 0; k < mask.size(); ++k)
                    if ((std::uint8_t(mask[k]) & (b ^ std::uint8_t(pattern[k]))) == 0)
                        compiled.table[b * words + k / 64] |= std::uint64_t(1) << (k % 64);
        }
        // Stored only when complete, so an exception while building cannot leave a partial table
        // marked as ready.
        m_compiled = std::move(compiled);
    }
    // `end` is exclusive, so equal values leave no offset to try. This test also guarantees that
    // the last offset passed on is not below the first.
    if (!source.stream || !m_compiled.matchable || signature.end <= signature.start)
        return false;
    // An empty mask compares nothing and matches any source that has a stream. It has to return
    // here because `find_masked` needs a width of at least 1.
    if (m_compiled.width == 0)
        return true;
    try
    {
        // The last offset tried is `end` - 1. With start 0 and end 1 the signature is accepted
        // only at the very beginning.
        return find_masked(*source.stream, m_compiled.table, m_compiled.width, signature.start,
                           std::uint64_t(signature.end) - 1);
    }
    catch (const ZubError&)
    {
        // A header that cannot be read is not recognised.
        ZubError::clear_thread_description();
        return false;
    }
}

std::uint64_t ZPVDBinaryFileTypeOptions::get_binary_header_maximal_length() const
{
    if (signature.signature.is_empty())
        return 0;
    // An upper bound on the bytes matching may read: the scan stops at `end` - 1 plus the mask's
    // width, and a usable mask is no longer than the pattern. For end 1 and signature "4D5A" this
    // gives 3, while the scan reads at most 2.
    return std::uint64_t(signature.end) + signature.signature.get_char_count() / 2;
}

int ZPVDBinaryFileTypeOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                           Element parent, int mode) const
{
    Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // The record and the fields go into the same element, which `load_from_xml` relies on when it
    // reads both from one.
    code = chain([&] { return SaveBinaryFileTypeOptionsToXML(serializer, e, ZubDescStr(), *this, mode); },
                 [&] { return fields.save_to_xml(serializer, utf8("fields"), e, mode); });
    if (code >= 1000)
        return code;
    // Reached only when both parts were written; after a failure the code is returned without
    // closing the element.
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int ZPVDBinaryFileTypeOptions::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                             Element parent)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            // The fields are read last, so if they fail the signature and script have already been
            // replaced. A caller that needs all or nothing must load into a copy.
            return chain(
                [&] { return LoadBinaryFileTypeOptionsFromXML(serializer, e, ZubDescStr(), *this); },
                [&] { return fields.load_from_xml(serializer, utf8("fields"), e); });
        });
}

// ---- Records -------------------------------------------------------------------------

int SaveDataPresentationToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              const NQBinary::SDataPresentation& p, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // No defaults are given because the loader requires each of these members. `final` is
            // not written.
            return chain([&] { return s.WriteUInt(e, utf8("base"), p.base, mode); },
                         [&] { return s.WriteBool(e, utf8("with_sign"), p.with_sign, mode); },
                         [&] { return s.WriteBool(e, utf8("floating"), p.floating, mode); },
                         [&] { return s.WriteBool(e, utf8("little_endian"), p.little_endian, mode); },
                         [&] { return s.WriteUInt(e, utf8("unit"), p.unit, mode); },
                         [&] { return s.WriteInt(e, utf8("characters"), p.characters, mode); },
                         [&]
                         { return s.WriteEncoding(e, utf8("text_encoding"), p.text_encoding, mode); });
        });
}

int LoadDataPresentationFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                NQBinary::SDataPresentation& p)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Members are stored one at a time, so a missing one leaves the earlier ones changed.
            // `LoadBinaryDisplayOptionsFromXML` therefore calls this through `load_whole`.
            return chain(
                [&] { return required(s.ReadUInt(e, utf8("base"), p.base)); },
                [&] { return required(s.ReadBool(e, utf8("with_sign"), p.with_sign)); },
                [&] { return required(s.ReadBool(e, utf8("floating"), p.floating)); },
                [&] { return required(s.ReadBool(e, utf8("little_endian"), p.little_endian)); },
                [&] { return required(s.ReadUInt(e, utf8("unit"), p.unit)); },
                [&] { return required(s.ReadInt(e, utf8("characters"), p.characters)); },
                [&]
                {
                    // The number is read into a plain integer because the member has an
                    // enumeration type, and it is converted only when reading succeeded.
                    std::int32_t encoding = 0;
                    const int code = required(s.ReadInt(e, utf8("text_encoding"), encoding));
                    if (code < 1000)
                        p.text_encoding = static_cast<EEncoding>(encoding);
                    return code;
                });
        });
}

int SaveBinaryDisplayOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                  const ZPVDBinaryDiffOptions::SDisplay& d, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteInt(e, utf8("columns_fit_algo"), d.columns_fit_algo, mode); },
                [&] { return s.WriteUInt(e, utf8("bytes_per_line"), d.bytes_per_line, mode); },
                [&]
                {
                    // The key's spelling belongs to the file format and must stay the same as in
                    // the loader, which fails when the record is not found.
                    return SaveDataPresentationToXML(s, e, utf8("left_column_presentiation"),
                                                     d.left_column_presentation, mode);
                },
                [&]
                {
                    return SaveDataPresentationToXML(s, e, utf8("right_column_presentiation"),
                                                     d.right_column_presentation, mode);
                },
                [&] { return s.WriteBool(e, utf8("show_right_column"), d.show_right_column, mode); },
                [&]
                {
                    // The last two members have defaults here and in the loader, so XML without
                    // them is accepted; the members above must be present.
                    return s.WriteUInt(e, utf8("offsets_base"), d.offsets_base, mode,
                                       &hexadecimal_offsets);
                },
                [&] { return s.WriteBool(e, utf8("show_offsets"), d.show_offsets, mode, &yes); });
        });
}

int LoadBinaryDisplayOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    ZPVDBinaryDiffOptions::SDisplay& d)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Both columns share this: the record must exist, and a failure in it leaves that
            // column's presentation as it was. The other members of `d` have no such protection
            // here and depend on the caller passing a copy.
            auto presentation = [&](const char* key, NQBinary::SDataPresentation& p)
            {
                return load_whole(p, [&](NQBinary::SDataPresentation& read)
                                  { return required(LoadDataPresentationFromXML(s, e, utf8(key), read)); });
            };
            return chain(
                [&] { return required(s.ReadInt(e, utf8("columns_fit_algo"), d.columns_fit_algo)); },
                [&] { return required(s.ReadUInt(e, utf8("bytes_per_line"), d.bytes_per_line)); },
                [&] { return presentation("left_column_presentiation", d.left_column_presentation); },
                [&] { return presentation("right_column_presentiation", d.right_column_presentation); },
                [&] { return required(s.ReadBool(e, utf8("show_right_column"), d.show_right_column)); },
                [&]
                {
                    return s.ReadUInt(e, utf8("offsets_base"), d.offsets_base,
                                      &hexadecimal_offsets);
                },
                [&] { return s.ReadBool(e, utf8("show_offsets"), d.show_offsets, &yes); });
        });
}

int SaveBinaryComparisonOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     const ZPVDBinaryDiffOptions::SComparison& c, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return s.WriteBool(e, utf8("resync_after_change"), c.resync_after_change, mode); },
                [&]
                { return s.WriteUInt(e, utf8("max_resync_distance"), c.max_resync_distance, mode); },
                [&] { return s.WriteUInt(e, utf8("minimal_match"), c.minimal_match, mode); },
                [&]
                {
                    return SaveToXMLObject(s, e, utf8("fields_to_ignore"), c.fields_to_ignore, mode,
                                           utf8("item"));
                });
        });
}

int LoadBinaryComparisonOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                       ZPVDBinaryDiffOptions::SComparison& c)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // The three settings must be present, and the first one missing ends the reading
            // before the list is touched. Earlier members are changed by then, which is why the
            // options loader passes a copy.
            return chain(
                [&]
                { return required(s.ReadBool(e, utf8("resync_after_change"), c.resync_after_change)); },
                [&]
                { return required(s.ReadUInt(e, utf8("max_resync_distance"), c.max_resync_distance)); },
                [&] { return required(s.ReadUInt(e, utf8("minimal_match"), c.minimal_match)); },
                [&]
                {
                    // The item name has to be the one used by the saver, as it tells the list's
                    // entries apart.
                    return LoadFromXMLObject(s, e, utf8("fields_to_ignore"), c.fields_to_ignore,
                                             utf8("item"));
                });
        });
}

int SaveBinaryDiffOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               const ZPVDBinaryDiffOptions& o, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return SaveBinaryDisplayOptionsToXML(s, e, utf8("display"), o.display, mode); },
                [&]
                {
                    return SaveBinaryComparisonOptionsToXML(s, e, utf8("comparison"), o.comparison,
                                                            mode);
                });
        });
}

int LoadBinaryDiffOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 ZPVDBinaryDiffOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                {
                    // A missing "display" keeps the current display settings, but a present one
                    // that is incomplete fails as a whole. The same holds for "comparison" below,
                    // and a display read successfully stays in place even if the comparison then
                    // fails.
                    return load_whole(o.display,
                                      [&](ZPVDBinaryDiffOptions::SDisplay& read)
                                      {
                                          return optional(LoadBinaryDisplayOptionsFromXML(
                                              s, e, utf8("display"), read));
                                      });
                },
                [&]
                {
                    return load_whole(o.comparison,
                                      [&](ZPVDBinaryDiffOptions::SComparison& read)
                                      {
                                          return optional(LoadBinaryComparisonOptionsFromXML(
                                              s, e, utf8("comparison"), read));
                                      });
                });
        });
}

int SaveBinarySignatureToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const ZPVDBinaryFileTypeOptions::SSignature& g, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // All four members are written because the loader requires all four. Mask and
            // signature are stored as hexadecimal text just as given; their form is checked only
            // when a source is matched.
            return chain([&] { return s.WriteString(e, utf8("mask"), g.mask, mode); },
                         [&] { return s.WriteString(e, utf8("signature"), g.signature, mode); },
                         [&] { return s.WriteUInt(e, utf8("start"), g.start, mode); },
                         [&] { return s.WriteUInt(e, utf8("end"), g.end, mode); });
        });
}

int LoadBinarySignatureFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               ZPVDBinaryFileTypeOptions::SSignature& g)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return required(s.ReadString(e, utf8("mask"), g.mask)); },
                         [&] { return required(s.ReadString(e, utf8("signature"), g.signature)); },
                         [&] { return required(s.ReadUInt(e, utf8("start"), g.start)); },
                         [&] { return required(s.ReadUInt(e, utf8("end"), g.end)); });
        });
}

int SaveBinaryFieldToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                         const ZPVDBinaryFileTypeOptions::SField& f, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // Role and dynamic may be left out at their defaults, while name, start and length
            // have none and must be present on loading.
            return chain([&] { return s.WriteString(e, utf8("name"), f.name, mode); },
                         [&] { return s.WriteString(e, utf8("role"), f.role, mode, &empty_text); },
                         [&] { return s.WriteUInt(e, utf8("start"), f.start, mode); },
                         [&] { return s.WriteUInt(e, utf8("length"), f.length, mode); },
                         [&] { return s.WriteBool(e, utf8("dynamic"), f.dynamic, mode, &no); });
        });
}

int LoadBinaryFieldFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                           ZPVDBinaryFileTypeOptions::SField& f)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return required(s.ReadString(e, utf8("name"), f.name)); },
                         [&] { return s.ReadString(e, utf8("role"), f.role, &empty_text); },
                         [&] { return required(s.ReadUInt(e, utf8("start"), f.start)); },
                         [&] { return required(s.ReadUInt(e, utf8("length"), f.length)); },
                         [&] { return s.ReadBool(e, utf8("dynamic"), f.dynamic, &no); });
        });
}

int SaveBinaryFileTypeOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const ZPVDBinaryFileTypeOptions& o, int mode)
{
    Element e = nullptr;
    const int code = s.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // The element is not closed here, because `save_to_xml` still has the fields to write after
    // this returns and closes its own element last.
    return chain(
        [&] { return SaveBinarySignatureToXML(s, e, utf8("signature"), o.signature, mode); },
        [&]
        { return s.WriteString(e, utf8("dynamic_fields_script"), o.dynamic_fields_script, mode); });
}

int LoadBinaryFileTypeOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     ZPVDBinaryFileTypeOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                {
                    // Unlike the script below, the signature must be present. If it is missing or
                    // incomplete, loading fails and the old signature stays whole.
                    return load_whole(o.signature,
                                      [&](ZPVDBinaryFileTypeOptions::SSignature& read)
                                      {
                                          return required(LoadBinarySignatureFromXML(
                                              s, e, utf8("signature"), read));
                                      });
                },
                [&]
                {
                    // Without this attribute the object keeps the script it already had; it is not
                    // emptied.
                    return optional(s.ReadString(e, utf8("dynamic_fields_script"),
                                                 o.dynamic_fields_script));
                });
        });
}
