// Entry lists of the role, encoding and line-end choices; encoding display names.
#include "pallwick/common/src/services/NQChoiceLists.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubEncodingNames.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <vector>

namespace
{
// Builds the label and code lists behind the role, encoding and line-end choices, and resolves
// clashes between chosen roles. Nothing here keeps state between calls; each list is made afresh
// and returned. The entry code, not the position in the list, identifies a choice, since masks and
// filters can leave entries out. For encodings an empty label means that no name is known, and the
// list builder uses it to drop the entry.
constexpr int kRoleCount = 4;
// Marks an entry still without a role inside `fnAssignDistinctRoles`. It lies below the valid
// range, so `available` rejects it.
constexpr E3WayDifferentiationRole kNoRole = static_cast<E3WayDifferentiationRole>(-1);

// Does not check the range: callers must make sure that `role` lies within the mask before asking.
bool allowed(const std::uint8_t* mask, std::int32_t role)
{
    return !mask || mask[role] != 0;
}

ZubDescStr utf8_literal(const char* text)
{
    ZubDescStr out(ZubEnc::utf8);
    out.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return out;
}

// The label of an encoding from its untranslated description.
ZubDescStr encoding_label(EEncoding encoding, const ZubDescStr& description, bool with_signature)
{
    // The description is translated in the library's own catalogue domain before it is placed in
    // the pattern.
    return fnFormatEncodingLabel(ZubMbcsTool::get_encoding_name(encoding),
                                 zub_translate_str(description, zub_catalog_domain), with_signature,
                                 ZubMbcsTool::is_unicode_encoding(encoding));
}
} // namespace

NQChoiceEntries fnGetRoleChoiceEntries(const std::uint8_t* mask)
{
    NQChoiceEntries entries;
    for (std::int32_t role = 0; role < kRoleCount; ++role) {
        // The code stays the role number when roles are left out: the mask {1, 0, 1, 1} gives
        // codes 0, 2 and 3.
        if (allowed(mask, role))
            entries.push_back({fnE3WayDifferentiationRole_to_label(role).to_wx(), wxUIntPtr(role)});
    }
    return entries;
}

// Works in two passes. The first settles which entries keep their roles, the second fills the
// gaps, so a gap never takes a role that a later entry validly holds.
bool fnAssignDistinctRoles(E3WayDifferentiationRole* roles, int count, const std::uint8_t* mask,
                           int mask_length, bool advance, const E3WayDifferentiationRole* order)
{
    std::vector<bool> taken(mask_length > 0 ? std::size_t(mask_length) : 0, false);
    const auto available = [&](std::int32_t role) {
        // The range tests must come first, as they protect the reads of `mask` and `taken`. With a
        // `mask_length` of 0 or less nothing is available.
        return role >= 0 && role < mask_length && allowed(mask, role) && !taken[std::size_t(role)];
    };
    // With four roles and no mask, {2, 2} becomes {2, -1} here and {2, 0} after the second pass;
    // {7, 0} becomes {-1, 0} and then {1, 0}.
    for (int i = 0; i < count; ++i) {
        if (available(roles[i]))
            taken[std::size_t(roles[i])] = true;
        else
            roles[i] = kNoRole;
    }
    // Need not move back: a position passed over was taken or not allowed, and roles are never
    // freed during the call.
    int search = 0;
    for (int i = 0; i < count; ++i) {
        if (roles[i] != kNoRole)
            continue;
        for (int position = search; position < mask_length; ++position) {
            const E3WayDifferentiationRole candidate =
                order ? order[position] : static_cast<E3WayDifferentiationRole>(position);
            // Also rejects a role from `order` that is out of range or repeated.
            if (!available(candidate))
                continue;
            roles[i] = candidate;
            taken[std::size_t(candidate)] = true;
            search = advance ? position + 1 : position;
            break;
        }
        if (roles[i] == kNoRole)
            return false;
    }
    return true;
}

bool fnAssignDistinctRolePair(E3WayDifferentiationRole& first, E3WayDifferentiationRole& second,
                              const std::uint8_t* mask)
{
    // Works on a copy because the call alters its array even when it fails. With the mask {0, 0,
    // 1, 0} and both roles 2, the second finds nothing and the caller's values stay.
    E3WayDifferentiationRole pair[2] = {first, second};
    if (!fnAssignDistinctRoles(pair, 2, mask, kRoleCount, true))
        return false;
    first = pair[0];
    second = pair[1];
    return true;
}

// `role` may lie outside 0 to 3; it then excludes nothing and the first allowed role is returned.
// Without a mask, role 0 gives 1 and any other role gives 0.
E3WayDifferentiationRole fnGetRoleApartFrom(std::int32_t role, const std::uint8_t* mask)
{
    for (std::int32_t other = 0; other < kRoleCount; ++other) {
        if (other != role && allowed(mask, other))
            return static_cast<E3WayDifferentiationRole>(other);
    }
    return E3WayUndefined;
}

ZubDescStr fnFormatEncodingLabel(const ZubDescStr& canonical_name, const ZubDescStr& description,
                                 bool with_signature, bool has_signature_form)
{
    if (canonical_name.is_empty())
        return ZubDescStr(ZubEnc::utf8);
    const ZubDescStr pattern = !with_signature && has_signature_form
                                   ? zub_translate("$0 ($1) - without signature")
                                   : utf8_literal("$0 ($1)");
    // The arguments follow the placeholders, not the parameter list: description first as $0,
    // canonical name second as $1.
    return pattern.parameterize(2, description, canonical_name);
}

ZubDescStr fnGetEncodingLabel(EEncoding encoding, bool with_signature)
{
    return encoding_label(encoding, ZubMbcsTool::get_encoding_description(encoding), with_signature);
}

ZubDescStr fnGetEncodingTableEntryLabel(const ZubEncodingDescriptionRow& entry, bool with_signature)
{
    const ZubDescStr description(entry.description.data(), entry.description.size(), ZubEnc::utf8);
    return encoding_label(entry.encoding, description, with_signature);
}

ZubDescStr fnGetSystemDefaultEncodingLabel()
{
    const ZubDescStr name = ZubMbcsTool::get_encoding_name(ZubSystem::get_ansi_encoding());
    if (name.is_empty())
        return ZubDescStr(ZubEnc::utf8);
    return zub_translate("System default ($0)").parameterize(name);
}

NQChoiceEntries fnGetEncodingChoiceEntries(bool offer_variants, const wxString& default_label,
                                           NQEncodingChoiceFilter filter, void* user_data)
{
    NQChoiceEntries entries;
    for (const ZubEncodingDescriptionRow& row : ZubEncodingNames::get_description_rows()) {
        // Built before the filter is asked, because an empty label drops the whole row, variant
        // included.
        const ZubDescStr plain = fnGetEncodingTableEntryLabel(row, true);
        if (plain.is_empty())
            continue;
        if (!filter || filter(row.encoding, true, user_data))
            entries.push_back({plain.to_wx(), wxUIntPtr(row.encoding)});
        // The variant is judged by its own filter call, so it can be listed even when the plain
        // form was refused. The filter is not asked about variants that are not offered.
        if (!offer_variants || (filter && !filter(row.encoding, false, user_data)))
            continue;
        const ZubDescStr variant = fnGetEncodingTableEntryLabel(row, false);
        // The flag bit lies above the code page numbers, so both can be read back: 65001 becomes
        // 268435456 + 65001 = 268500457.
        if (!variant.is_empty())
            entries.push_back({variant.to_wx(), wxUIntPtr(row.encoding) | kChoiceFlagOffBit});
    }
    // A label from the caller replaces only the text; the code remains the system default's.
    const wxString label =
        default_label.empty() ? fnGetSystemDefaultEncodingLabel().to_wx() : default_label;
    if (!label.empty())
        entries.push_back({label, kSystemDefaultEncodingCode});
    return entries;
}

ZubDescStr fnGetLineEndDefaultLabel(EEncoding encoding, int kind)
{
    return zub_translate("System default ($0)")
        .parameterize(ZubTextStreamIter::get_line_delimiter_display(encoding, kind));
}

ZubDescStr fnGetLineEndDefaultLabel()
{
    return fnGetLineEndDefaultLabel(ZubSystem::get_ansi_encoding(), ZubTextStreamIter::ELineDelimDefault);
}

NQChoiceEntries fnGetLineEndChoiceEntries(bool offer_keep)
{
    NQChoiceEntries entries;
    // The code 100 lies outside the delimiter kinds 0 to 3, so keeping line ends cannot be
    // mistaken for one of them.
    if (offer_keep)
        entries.push_back({zub_translate("Keeping existing").to_wx(), kKeepLineEndsCode});
    entries.push_back({fnGetLineEndDefaultLabel().to_wx(), ZubTextStreamIter::ELineDelimDefault});
    // The order shown is not the numeric one: after the default come the kinds 3, 1 and 2, so a
    // list position must not be used as a kind.
    entries.push_back({"Unix (LF)", ZubTextStreamIter::ELineDelimUnix});
    entries.push_back({"Windows/MS-DOS (CR LF)", ZubTextStreamIter::ELineDelimDos});
    entries.push_back({"Mac OS (CR)", ZubTextStreamIter::ELineDelimMacos});
    return entries;
}
