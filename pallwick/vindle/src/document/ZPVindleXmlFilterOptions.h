// ZPVindleXmlFilterOptions: the XML reformatting filter. Type 0 ("pretty-print-xml", in the
// loading filters) puts the markup of an XML text on indented lines before comparison;
// type 1 ("compact-xml", in the saving filters) joins it again when a text is saved. The
// tags that pretty printing left untouched are remembered per role as side effects, so that
// the compaction of a later save leaves the same elements untouched.
#pragma once

#include "Zub/zublib/text/ZubXmlPrettyPrintTextFilter.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include <cstdint>
#include <functional>

class ZPVindleXmlFilterOptions : public ZPCounted<ZPVindleFilterOptions>
{
public:
    enum EFilterType : std::int32_t
    {
        type_pretty_print = 0,
        type_compact = 1
    };

    // The values the options dialog edits; true when the user confirmed with OK.
    struct SDialogValues
    {
        std::int32_t filter_type = type_pretty_print;
        // The remembered tags of the four roles, joined with ",".
        ZubDescStr remembered_tags;
        ZubDescStr tags_not_to_reformat;
        bool reformat_all_tags = false;
        bool do_not_indent = false;
        bool remember_untouched_tags = true;
    };
    using Dialog = std::function<bool(wxWindow* parent, SDialogValues& values)>;
    // The modal dialog the GUI installs; without one show_options_box answers 1091.
    static void set_dialog(Dialog dialog);

    // For creation by name before a load: `active` 2, type 0, empty tag list, reformat all
    // false, do not indent false, remember untouched tags true.
    ZPVindleXmlFilterOptions();
    // `active` 2; the stored name follows the type.
    ZPVindleXmlFilterOptions(std::int32_t filter_type, const ZubDescStr& tags_not_to_reformat,
                             bool reformat_all_tags, bool do_not_indent,
                             bool remember_untouched_tags);
    ZPVindleXmlFilterOptions(const ZPVindleXmlFilterOptions& other) = default;

    std::int32_t get_filter_type() const { return m_filter_type; }
    const ZubDescStr& get_tags_not_to_reformat() const { return m_tags_not_to_reformat; }
    bool get_reformat_all_tags() const { return m_reformat_all_tags; }
    bool get_do_not_indent() const { return m_do_not_indent; }
    bool get_remember_untouched_tags() const { return m_remember_untouched_tags; }
    // The stored name (scripts may change it; the type keeps its own name).
    const ZubDescStr& get_stored_name() const { return m_name; }

    // Compare or copy `active`, the type, the tag list (exactly) and the three flags (the
    // copies also the stored name); ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;

    // With `active` 2: when the content's text begins (after white space, ignoring case)
    // with "<?xml"; with 1: any text; with 0, or content that is not text (or none): no.
    bool should_apply(ZPVindleApp* app, const SSourceDescription& source, ZubByteStream* content,
                      const ZubMime::SHints& hints, const SApplicationCtxt& context,
                      E3WayDifferentiationRole role,
                      SFiltersSideEffectsByRole& side_effects) override;
    // A ZPVindleXmlFilter; a compaction filter that remembers untouched tags receives the
    // remembered tags of the four roles.
    ZubSmartPtr<ZPVindleFilter> create_filter(E3WayDifferentiationRole role,
                                              SFiltersSideEffectsByRole& side_effects) override;
    // The dialog with the remembered tags; OK stores the tag list and the three flags (0),
    // else 1004 and nothing changes.
    int show_options_box(ZPVindleApp* app, wxWindow* parent,
                         SFiltersSideEffectsByRole& side_effects) override;
    // "pretty-print-xml" for type 0, "compact-xml" for type 1; other types throw ZubError
    // 1003 "Bad filter type for XML filter options".
    ZubDescStr get_name() const override;

    // Scripts see `active` (tri-state), `do_not_indent`, `name` (the stored text only),
    // `reformat_all_tags`, `remember_untouched_tags` and `tags_not_to_reformat`.
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPVindleXmlFilterOptions*>(this); }

    // The texts of the role lists' XML side effects that are not empty, in role order 0 to 3
    // and list order, joined with ",".
    static ZubDescStr remembered_tags(const SFiltersSideEffectsByRole& side_effects);

protected:
    // "filter_type", "tags_not_to_reformat", "reformat_all_tags", "do_not_indent",
    // "remember_untouched_tags", all always written and all required (1116), malformed 1090.
    int save_specific(XmlSerializer& serializer, Element element, int mode) const override;
    int load_specific(XmlSerializer& serializer, Element element) override;

private:
    void copy_fields(const ZPVindleXmlFilterOptions& other);

    std::int32_t m_filter_type = type_pretty_print;
    ZubDescStr m_tags_not_to_reformat;
    bool m_reformat_all_tags = false;
    bool m_do_not_indent = false;
    bool m_remember_untouched_tags = true;
    ZubDescStr m_name;

    friend struct ZPVindleXmlFilterOptionsScript;
    wxDECLARE_DYNAMIC_CLASS(ZPVindleXmlFilterOptions);
};

// The filter of one application: the printer configured from the options, and the tags it
// left untouched (filled while it formats when the options remember them).
class ZPVindleXmlFilter : public ZPVindleTextFilter
{
public:
    // `remembered`: tags appended to the configured list (after a ",").
    ZPVindleXmlFilter(ZPVindleXmlFilterOptions* options, const ZubDescStr& remembered);

    ZubTextFilter* get_text_filter() override { return &m_printer; }
    // A new side effect holding the untouched tags when there are any; else null.
    ZubSmartPtr<ZPVindleFilterSideEffects> get_side_effects() const override;
    // The tag list handed to the printer.
    const ZubDescStr& get_tag_list() const { return m_tag_list; }
    const ZubDescStr& get_untouched_tags() const { return m_untouched; }

private:
    ZubSmartPtr<ZPVindleXmlFilterOptions> m_options;
    ZubDescStr m_untouched;
    ZubDescStr m_tag_list;
    ZubXmlPrettyPrintTextFilter m_printer;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleXmlFilter);
};

// The tags one pretty-print run left untouched, comma-separated.
class ZPVindleXmlFilterSideEffects : public ZPVindleFilterCounted<ZPVindleFilterSideEffects>
{
public:
    explicit ZPVindleXmlFilterSideEffects(const ZubDescStr& untouched_tags = ZubDescStr())
        : untouched_tags(untouched_tags)
    {
    }

    ZubDescStr untouched_tags;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleXmlFilterSideEffects);
};
