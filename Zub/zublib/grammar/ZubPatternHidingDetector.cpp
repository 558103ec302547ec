#include "Zub/zublib/grammar/ZubPatternHidingDetector.h"

#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubDifferentiation.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cstring>
#include <new>

namespace
{
// The wildcard placeholder of samples, U+E000, in UTF-8.
constexpr char k_placeholder[] = "\xEE\x80\x80";

// The encodings a record is set up in: those that can hold the placeholder. Texts of any
// other encoding are set up from their UTF-32 copy.
bool holds_placeholder(EEncoding encoding)
{
    return encoding == ZubEnc::utf8 || encoding == ZubEnc::utf16_le ||
           encoding == ZubEnc::utf16_be || encoding == ZubEnc::utf32_le ||
           encoding == ZubEnc::utf32_be;
}

// Replaces every occurrence of the ASCII `search` in `text` by the UTF-8 `replacement`.
void replace_all(ZubDescStr& text, const char* search, const char* replacement)
{
    if (!text.replace(search, std::strlen(search), ZubEnc::utf8, replacement,
                      std::strlen(replacement), ZubEnc::utf8))
        throw ZubError(1024, "in Zub::PatternHidingDetector, cannot replace in pattern");
}

// Unit index just after the last "/" of `text`, or -1 when there is none.
std::int32_t after_last_slash(const ZubDescStr& text)
{
    std::uint64_t position;
    if (!text.rfind_char('/', position))
        return -1;
    return static_cast<std::int32_t>(position + 1);
}

// One character of a text: its code point and where its units lie.
struct SCharacter
{
    std::uint32_t code_point;
    std::uint32_t start;
    std::uint32_t width;
};

// The distinct characters of `text` except "*" and "?", ascending by code point, each
// appended with its own units to an empty string of the text's encoding. A character cut
// by the end of the text, and an invalid sequence (one unit shorter than its lead claims),
// are left out: the walk over the result steps by the lead's claim and must stay inside.
ZubDescStr sorted_characters(const ZubDescStr& text)
{
    const std::uint64_t length = text.get_length();
    FixedStorageS<SCharacter> characters;
    if (!characters.allocate(static_cast<std::uint32_t>(length)))
        throw ZubError(1024, "in Zub::PatternHidingDetector, cannot list characters");
    int count = 0;
    for (std::uint64_t position = 0; position < length;)
    {
        std::int32_t width;
        const std::uint32_t code_point = text.get_char_at(position, &width);
        if (width <= 0)
            break;
        ZubDescStr::Iterator step(text, position);
        ++step;
        const bool well_formed = step.get_unit_position() == position + static_cast<std::uint32_t>(width);
        if (well_formed && code_point != '*' && code_point != '?')
            characters[count++] = {code_point, static_cast<std::uint32_t>(position),
                                   static_cast<std::uint32_t>(width)};
        position += static_cast<std::uint32_t>(width);
    }

    const ZubComparator<unsigned int> compare;
    auto order = [&compare](const SCharacter& a, const SCharacter& b)
    { return compare(a.code_point, b.code_point); };
    quick_sort(characters, count, order, ZubAssignSwapper<SCharacter>());

    ZubDescStr result(text.get_encoding());
    for (int k = 0; k < count; ++k)
    {
        if (k > 0 && characters[k].code_point == characters[k - 1].code_point)
            continue;
        if (!result.concatc_units(text, characters[k].start, characters[k].width))
            throw ZubError(1024, "in Zub::PatternHidingDetector, cannot list characters");
    }
    return result;
}
} // namespace

namespace Zub
{
void PatternHidingDetector::SPatternProperties::setup(const ZubDescStr& source)
{
    text = source;

    // "/" is one code unit in every encoding a record is set up in.
    const std::uint64_t length = text.get_length();
    folder = length > 0 && text.get_char_at(length - 1) == '/';
    if (folder)
        text.assign_left(text, length - 1);

    name_start = after_last_slash(text);
    if (name_start == 3 && text.compare("///", 3, ZubEnc::utf8, 0, true) == 0)
    {
        // «///name» is the name-only pattern «name».
        text.assign_from(text, 3);
        name_start = -1;
    }

    sample = text;
    replace_all(sample, "?", k_placeholder);
    replace_all(sample, "*", k_placeholder);
    replace_all(sample, "///", k_placeholder);

    sample_name_start = -1;
    if (name_start != -1)
    {
        sample_name_start = after_last_slash(sample);
        if (sample_name_start == -1)
            sample_name_start = 0;
    }

    characters = sorted_characters(text);
}

PatternHidingDetector::PatternHidingDetector() : m_cache(SPatternProperties(), 80, 4) {}

void PatternHidingDetector::detect(const Patterns& patterns, Pairs& pairs)
{
    pairs.empty();
    clear_used_marks();

    const std::uint32_t count = patterns.nb_elem();
    FixedStorageS<std::uint8_t> hidden;
    // The record of each position once looked up, so that a pattern costs one look-up a run.
    FixedStorageS<SPatternProperties*> records;
    if (!hidden.allocate_zero(count) || !records.allocate_zero(count))
        throw ZubError(1024, "in Zub::PatternHidingDetector::detect, cannot allocate flags");
    auto record_of = [&](std::uint32_t index) -> SPatternProperties&
    {
        if (!records[index])
            records[index] = &get_properties(patterns[index]);
        return *records[index];
    };

    try
    {
        for (std::uint32_t p = 0; p < count; ++p)
        {
            if (hidden[p])
                continue;
            // An empty pattern is never a hider (the loop below flags it when it comes later).
            if (patterns[p].is_empty())
                continue;
            for (std::uint32_t i = p + 1; i < count; ++i)
            {
                if (patterns[i].is_empty())
                {
                    hidden[i] = 1;
                    continue;
                }
                const SPatternProperties& later = record_of(i);
                SPatternProperties& earlier = record_of(p);
                if (!hides(earlier, later))
                    continue;
                if (SHidingPair* pair = pairs.new_top())
                    *pair = {p, i};
                hidden[i] = 1;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024, "in Zub::PatternHidingDetector::detect, out of memory");
    }
    prune_cache();
}

PatternHidingDetector::SPatternProperties&
PatternHidingDetector::get_properties(const ZubDescStr& pattern)
{
    ZubDescStr normalised(pattern);
    replace_all(normalised, "\\", "/");
    const ZubDescStrE<ZubEnc::wide> key(normalised);

    bool found = false;
    Cache::Iterator position = m_cache.FindAlways(key, &found);
    SPatternProperties& record = *position;
    record.used = true;
    if (!found)
    {
        try
        {
            const ZubDescStr& source = key;
            record.setup(holds_placeholder(normalised.get_encoding()) ? normalised : source);
        }
        catch (...)
        {
            m_cache.Remove(position);
            throw;
        }
    }
    return record;
}

bool PatternHidingDetector::hides(SPatternProperties& earlier, const SPatternProperties& later)
{
    if (earlier.folder != later.folder)
        return false;
    if (earlier.name_start != -1 && later.name_start == -1)
        return false;

    SConstantCharDiff missing;
    ZubDifferentiation::ordered_set_differentiation(
        ZubDescStr::Iterator(earlier.characters, 0),
        ZubDescStr::Iterator(earlier.characters, earlier.characters.get_length()),
        ZubDescStr::Iterator(later.characters, 0),
        ZubDescStr::Iterator(later.characters, later.characters.get_length()), missing,
        ZubComparator<unsigned int>());
    if (missing.missing)
        return false;

    ZubMaskList& masks = earlier.masks;
    if (masks.is_empty())
    {
        masks.set_anchored(true);
        masks.add(earlier.text);
    }
    if (masks.is_dirty())
    {
        ++m_compilations;
        const ZubError result = masks.compile();
        if (result.is_failure())
            throw result;
    }

    if (earlier.name_start != -1 || later.name_start == -1)
        return masks.matches(later.sample);
    return masks.matches(later.sample.mid(static_cast<std::uint64_t>(later.sample_name_start)));
}

void PatternHidingDetector::clear_used_marks()
{
    for (Cache::Iterator it = m_cache.Begin(); it != m_cache.End(); ++it)
        it->used = false;
}

void PatternHidingDetector::prune_cache()
{
    for (Cache::Iterator it = m_cache.Begin(); it != m_cache.End();)
    {
        Cache::Iterator current = it;
        ++it;
        if (!current->used)
            m_cache.Remove(current);
    }
}
} // namespace Zub
