// The entry lists of the shared role, encoding and line-end choices, and the encoding display
// names that documents, properties and reports show. Pure functions: any thread (the labels
// go through the translation lookup, which is thread-safe once the catalogues are loaded).
// The GUI library puts these lists into controls (NQChoiceFillers.h).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/text/EEncoding.h"
#include "pallwick/common/src/services/SNQChoiceEntry.h"

#include <cstdint>

struct ZubEncodingDescriptionRow;

// ---- Roles ----------------------------------------------------------------------------------
// A role mask holds one byte per role in role order (left, right, ancestor, result); a
// non-zero byte allows the role. The role choices use masks of 4 bytes; a null mask allows
// every role.

// The labels of left, right, ancestor and result (foundation library's domain), each with
// its role number as code, in role order; a role whose byte of `mask` (4 bytes) is 0 is left
// out.
NQChoiceEntries fnGetRoleChoiceEntries(const std::uint8_t* mask);

// Makes the `count` roles valid and distinct, in place. An entry keeps its role when the role
// lies in [0, mask_length), is allowed by `mask` and was not kept by an earlier entry; every
// other entry is given the first allowed, free role found by scanning positions from a search
// position (starting at 0, never moving back) up to `mask_length`, where position p tries
// `order[p]` (an array of `mask_length` roles) or p itself when `order` is null. `advance`
// moves the search position past each found role; taken roles are skipped either way, so the
// result is the same. False at the first entry that finds no role: that entry is -1, the
// entries before it keep their new values and the later ones may still be -1.
bool fnAssignDistinctRoles(E3WayDifferentiationRole* roles, int count, const std::uint8_t* mask,
                           int mask_length, bool advance,
                           const E3WayDifferentiationRole* order = nullptr);

// `fnAssignDistinctRoles` on the two roles with the 4-byte `mask`, the advance flag set and no
// order. Both are written back only when it succeeds; false leaves them unchanged.
bool fnAssignDistinctRolePair(E3WayDifferentiationRole& first, E3WayDifferentiationRole& second,
                              const std::uint8_t* mask);

// The first role of 0 to 3 other than `role` that the 4-byte `mask` allows; 5 (no role) when
// there is none. The role a choice takes when the other choice of its pair took its role.
E3WayDifferentiationRole fnGetRoleApartFrom(std::int32_t role, const std::uint8_t* mask);

// ---- Encodings ------------------------------------------------------------------------------
// Encoding entries carry the code page, the code page with bit 28 (kChoiceFlagOffBit) set for
// the form without signature (byte-order mark), or 0xFFFF for the system default.

constexpr wxUIntPtr kSystemDefaultEncodingCode = 0xFFFF;

// "$0 ($1)" (untranslated), or the translated "$0 ($1) - without signature" when
// `with_signature` is false and the encoding has a signature form; $0 is the description, $1
// the canonical name. Empty when `canonical_name` is empty.
ZubDescStr fnFormatEncodingLabel(const ZubDescStr& canonical_name, const ZubDescStr& description,
                                 bool with_signature, bool has_signature_form);
// The label of `encoding`: its description from the built-in table ("unknown" when it has
// none) translated in the foundation library's domain, its canonical name (empty label when
// it has none), and a signature form for the Unicode encodings (65000, 65001, 65563-65566).
ZubDescStr fnGetEncodingLabel(EEncoding encoding, bool with_signature);
// The same for a row of the built-in table of 150 encodings, with the row's description.
ZubDescStr fnGetEncodingTableEntryLabel(const ZubEncodingDescriptionRow& entry, bool with_signature);
// The translated "System default ($0)", $0 the canonical name of the system's default
// single-byte encoding; empty when that encoding has no name.
ZubDescStr fnGetSystemDefaultEncodingLabel();

// Decides whether the encoding choice lists a form of an encoding: `with_signature` is true
// for the plain item and false for the variant without signature.
using NQEncodingChoiceFilter = bool (*)(EEncoding encoding, bool with_signature, void* user_data);

// The entries of an encoding choice, unsorted: for each row of the built-in table in table
// order (rows whose label is empty skipped) the plain entry, then, when `offer_variants`, the
// entry without signature, each only when `filter` (null accepts all) accepts it; last the
// 0xFFFF entry, labelled `default_label`, or the system default label when `default_label` is
// empty (no entry when that label is empty too). The two labels of an encoding without a
// signature form are equal, so a sorted fill keeps only its plain entry.
NQChoiceEntries fnGetEncodingChoiceEntries(bool offer_variants, const wxString& default_label,
                                           NQEncodingChoiceFilter filter = nullptr,
                                           void* user_data = nullptr);

// ---- Line ends ------------------------------------------------------------------------------
// Line-end entries carry the line-delimiter kinds (ZubTextStreamIter): 0 system default,
// 1 CR LF, 2 CR, 3 LF, and 100 to keep the existing line ends.

constexpr wxUIntPtr kKeepLineEndsCode = 100;

// The translated "System default ($0)", $0 the delimiter of `kind` (0: the encoding's default
// kind) in `encoding` as shown to a user ("LF", "CR LF", ...). Throws ZubError 1023 for the
// encoding 0xFFFF.
ZubDescStr fnGetLineEndDefaultLabel(EEncoding encoding, int kind);
// The same for the system's default kind in its default single-byte encoding:
// "System default (LF)" here.
ZubDescStr fnGetLineEndDefaultLabel();

// The line-end entries in the order shown: "Keeping existing" (translated, 100) when
// `offer_keep`, the system default label (0), "Unix (LF)" (3), "Windows/MS-DOS (CR LF)" (1),
// "Mac OS (CR)" (2).
NQChoiceEntries fnGetLineEndChoiceEntries(bool offer_keep);
