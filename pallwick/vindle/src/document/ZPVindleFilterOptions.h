// ZPVindleFilterOptions: the options of one pre-comparison filter (a text filter that
// rewrites a loaded text, or a converter that runs a program over a source file), the filter
// object made for one application, the side effects one run leaves for a later one, and the
// per-role collection of those side effects.
//
// Ownership: options, filters and side effects are reference counted (atomically) and held
// through ZubSmartPtr or ZPConfig members. Threads: the thread that owns the document (as a
// rule the main thread).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubMimeHints.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <atomic>
#include <cstdint>

class SSourceDescription;
class ZPConfig;
class ZPVindleApp;
class ZPVindleDocumentType;
class ZubByteStream;
class ZubTextFilter;
class wxWindow;
struct SFiltersSideEffectsByRole;

// The atomic count of a filter or side-effects class: the release that brings the count to 0
// deletes the object; copies start at 0.
template <class Base>
class ZPVindleFilterCounted : public Base
{
public:
    using Base::Base;

    void add_ref(int n = 0) override
    {
        (void)n;
        m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n = 0) override
    {
        (void)n;
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    std::int32_t get_ref_count(int n = 0) const override
    {
        (void)n;
        return m_ref_count.load(std::memory_order_acquire);
    }

private:
    std::atomic<std::int32_t> m_ref_count{0};
};

// What one filter run learned (the XML filter's untouched tags), kept for a later run.
class ZPVindleFilterSideEffects : public wxObject
{
public:
    virtual void add_ref(int n = 0) = 0;
    virtual bool release(int n = 0) = 0;
    virtual std::int32_t get_ref_count(int n = 0) const = 0;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleFilterSideEffects);
};

// The filter made for one application of its options.
class ZPVindleFilter : public wxObject
{
public:
    virtual void add_ref(int n = 0) = 0;
    virtual bool release(int n = 0) = 0;
    virtual std::int32_t get_ref_count(int n = 0) const = 0;
    // What the run learned, once the filter has been applied; null in the base.
    virtual ZubSmartPtr<ZPVindleFilterSideEffects> get_side_effects() const { return {}; }

    wxDECLARE_ABSTRACT_CLASS(ZPVindleFilter);
};

// A filter that rewrites a text through a ZubTextFilter, which it owns.
class ZPVindleTextFilter : public ZPVindleFilterCounted<ZPVindleFilter>
{
public:
    // The text filter doing the rewrite (owned by this object); null when it offers none.
    virtual ZubTextFilter* get_text_filter() = 0;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleTextFilter);
};

// The side effects of the filters of one document, per role (0 left, 1 right, 2 ancestor,
// 3 result).
struct SFiltersSideEffectsByRole
{
    struct SEntry
    {
        // In the order the filters produced them.
        CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>> list;
        // How many leading entries came from the loading filters.
        std::int32_t loading_count = 0;
    };
    SEntry roles[4];
};

class ZPVindleFilterOptions : public IZPConfigurationObject
{
public:
    // The question whether a filter applies is asked for this.
    struct SApplicationCtxt
    {
        // The expected document type; null when none is requested.
        const ZPVindleDocumentType* document_type = nullptr;
        // The comparison is an item inside a folder comparison.
        bool as_sub_doc = false;

        bool operator==(const SApplicationCtxt& other) const = default;
    };

    // `active` values.
    static constexpr std::int32_t active_off = 0;
    static constexpr std::int32_t active_on = 1;
    static constexpr std::int32_t active_undetermined = 2;

    ZPVindleFilterOptions() = default;
    ZPVindleFilterOptions(const ZPVindleFilterOptions& other) = default;

    // 0 off, 1 on, 2 undetermined (each kind decides what 2 means).
    std::int32_t get_active() const { return m_active; }
    void set_active(std::int32_t active) { m_active = active; }
    // Any value but 0 counts as active for the list comparisons and copies.
    bool is_active() const { return m_active != active_off; }

    // Creates or reuses the element `name` (empty: parent itself), writes "active" (decimal,
    // always), then save_specific. The first code of 1000 or more.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // Finds the element (1116 when absent), reads "active" (absent: kept; malformed: 1090),
    // then load_specific, whose code is returned.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // Part 1: equality with `active` ignored; other parts: operator==. Throws 1029 when
    // `other` is not of this object's class.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // The filter for one application (may be null).
    virtual ZubSmartPtr<ZPVindleFilter> create_filter(E3WayDifferentiationRole role,
                                                      SFiltersSideEffectsByRole& side_effects) = 0;
    // Edits the options in a dialog: 0, or 1004 when the user cancels.
    virtual int show_options_box(ZPVindleApp* app, wxWindow* parent,
                                 SFiltersSideEffectsByRole& side_effects) = 0;
    // The name by which the filter lists find the filter.
    virtual ZubDescStr get_name() const = 0;
    // Throws ZubError 1091 ("The functionality is not supported") in the base.
    virtual void set_name(const ZubDescStr& name);
    // Whether the filter applies to `source` (its URL may be absent); `content` reads the
    // source's bytes (the loaded text for text filters; may be null for converters). The base:
    // true when `active` is exactly 1.
    virtual bool should_apply(ZPVindleApp* app, const SSourceDescription& source,
                              ZubByteStream* content, const ZubMime::SHints& hints,
                              const SApplicationCtxt& context, E3WayDifferentiationRole role,
                              SFiltersSideEffectsByRole& side_effects);

protected:
    // Writes / reads the kind's own keys in the element the base prepared.
    virtual int save_specific(XmlSerializer& serializer, Element element, int mode) const = 0;
    virtual int load_specific(XmlSerializer& serializer, Element element) = 0;

    // Copies `active` (for the kinds' operator=).
    void assign_base(const ZPVindleFilterOptions& other) { m_active = other.m_active; }
    // The offset of `active` in a kind's object, for its script member table (a tri-state:
    // undefined for 2, true for 1, false otherwise; undefined assigned stores 2).
    template <class Kind>
    static std::uint32_t active_offset()
    {
        return ZubInterpreter::native_offset(static_cast<std::int32_t Kind::*>(&ZPVindleFilterOptions::m_active));
    }

private:
    std::int32_t m_active = active_undetermined;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleFilterOptions);
};

// ---- Helpers of the filter lists (numbered ZPConfig of ZPVindleFilterOptions) ---------------

// The first member from "0" in number order whose get_name equals `name` exactly; null when
// none (the lower key wins among equal names).
ZPVindleFilterOptions* fnFindFilterByName(const ZubDescStr& name, const ZPConfig& filters);
// `active_only` false: deep equality (ZPConfig::equals). True: the members whose `active` is
// not 0, taken in key order, are pairwise equal (their keys and GUIDs do not matter).
bool fnFilterListsEqual(const ZPConfig& first, const ZPConfig& second, bool active_only);
// Every member of `target` takes the `active` of the member of `previous` with its GUID.
void fnRestoreActivation(ZPConfig& target, const ZPConfig& previous);
// Merges `source`'s members into `target` by name (ZPConfig::merge_members with the four
// member callbacks): added members are copies switched off, marked temporary with
// `mark_temporary`.
void fnMergeFilterLists(ZPConfig& target, ZPConfig& source, bool mark_temporary);
// Loading true: drops the entries of the previous loading pass and sets the loading count to
// 0. False: drops every entry after the loading ones (those of a saving pass).
void fnResetSideEffects(SFiltersSideEffectsByRole::SEntry& entry, bool loading);
// Appends to `into` the side effects of class `info` (or derived) of the roles in order 0 to
// 3 and list order; with `role_mask` (four bytes) only the roles whose byte is not 0.
void fnCollectSideEffects(const SFiltersSideEffectsByRole& by_role,
                          CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>>& into,
                          const wxClassInfo* info, const std::uint8_t* role_mask = nullptr);
// The filter as a text filter when its class is or derives from ZPVindleTextFilter; else null.
ZPVindleTextFilter* fnAsTextFilter(ZPVindleFilter* filter);

// Runs the text filters of `filters` (an options set's loading list with `loading`, else its
// saving list) over `text` in key order, the way the text documents apply them: the role's
// side effects of the same kind of pass are dropped first; each member whose should_apply
// accepts the current text (a byte stream over it, with `hints`) makes a filter for `role`,
// whose text filter rewrites the whole text and whose side effect, if any, joins the role's
// list. A loading pass then records the list's length as the role's loading count; a saving
// pass drops what it added. Converters (no text filter) are skipped. 0, 1003 for a text
// filter object without a ZubTextFilter, or a filter's failure (its description pending);
// `text` then holds what the filters before gave.
// Roles outside 0..3 keep no side effects.
int fnApplyTextFilters(ZPVindleApp* app, const ZPConfig& filters, bool loading,
                       const SSourceDescription& source, const ZubMime::SHints& hints,
                       const ZPVindleFilterOptions::SApplicationCtxt& context,
                       E3WayDifferentiationRole role, SFiltersSideEffectsByRole& side_effects,
                       ZubDescStr& text);
