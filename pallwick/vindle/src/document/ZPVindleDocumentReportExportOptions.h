// The options of the XML and HTML comparison reports (formats 4 and 5): where the report
// goes, its titles, how a folder report carries its file reports, the stylesheet that
// post-processes the XML, the written file's extension and the folder report's artwork.
// Stored under "xml_export" and "html_export" of the options set's export options.
// Main thread; reference counted like every export options object.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

class ZPVindleDocumentXmlExportOptions : public ZPVindleDocumentExportOptions
{
public:
    SInOutLocation location;
    ZubDescStr folder_report_title;
    ZubDescStr file_report_title;
    // The options serve a folder report.
    bool for_folders = false;
    // EMergeDocumentFormat of the file reports inside a folder report; 9 none.
    std::int32_t sub_reports_format = 4;
    bool embed_file_reports = false;
    // Stylesheet run on the written XML ("$(app_path)" and "$(language)" replaced first);
    // empty for none.
    ZubDescStr post_process_with_xsl;
    // Extension of the written file, with or without its dot; empty: the format's.
    ZubDescStr natural_extension;
    bool generate_artwork = true;
    // Transient: the report holds the statistics only. Never saved.
    bool statistics_only = false;

    // Format 4 (the class created by name).
    ZPVindleDocumentXmlExportOptions() : ZPVindleDocumentXmlExportOptions(4) {}
    // `unique_format` and `sub_reports_format` take `format`; exports handled.
    explicit ZPVindleDocumentXmlExportOptions(std::int32_t format);
    ZPVindleDocumentXmlExportOptions(const ZPVindleDocumentXmlExportOptions& other);

    // `folder_report_title` for folders, else `file_report_title`.
    const ZubDescStr& get_report_title() const { return get_report_title_for(for_folders); }
    void set_report_title(const ZubDescStr& title)
    {
        (for_folders ? folder_report_title : file_report_title) = title;
    }
    const ZubDescStr& get_report_title_for(bool folders) const
    {
        return folders ? folder_report_title : file_report_title;
    }
    bool uses_own_format_for_sub_reports() const { return sub_reports_format == unique_format; }

    // Every field but `unique_format` (for_folders and statistics_only included); 1029
    // thrown for an object that is not of this class.
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // A new XML options object (also for HTML options) with every field.
    ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> clone() const override;
    // The subset, location, titles, sub-reports format, embedding, stylesheet, extension
    // and artwork of report options; nothing from other classes.
    void doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other) override;
    using ZPVindleDocumentExportOptions::doc_to_doc_transfer;
    bool is_transferable_to_other_doc() const override { return true; }
    // `natural_extension` with a dot in front unless it has one; empty: the format's.
    ZubDescStr get_file_extension(std::int32_t format) const override;
    // Interaction 0: the location checked for output; else `show_options_box` (1007).
    ZubError ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                             void* unused_a, void* unused_b, ZPVDDocument* document,
                             wxWindow* parent, std::int32_t& out_format) override;
    ZubError set_location_information(std::int32_t access_mode,
                                      const SSourceDescription& description) override;
    std::int32_t get_access_mode(std::int32_t) const override { return location.access_mode; }
    // Export: the location's targets; import: 1007.
    ZubError get_target_descriptions(bool is_export, std::int32_t format,
                                     CZUBList<STargetDescription>& list) const override;
    // Export and 4 or 5 when `unique_format` is 9, else the format equal to it.
    bool handles_format(bool is_export, std::int32_t format) const override;
    // Same class (HTML counts as XML), access modes and locations, titles, sub-reports
    // and unique formats, embedding, stylesheet, extension and artwork.
    bool is_equal(const ZPVindleDocumentExportOptions& other) const override;
    ZubError set_sub_reports_format(std::int32_t format) override;
    std::int32_t get_sub_reports_format() const override { return sub_reports_format; }
    ZubError set_embed_file_reports(bool embed) override;
    bool should_embed_file_reports() const override { return embed_file_reports; }
    void set_for_files(bool for_files) override;
    ZubDescStr get_stylesheet() const override { return post_process_with_xsl; }

    // Script members "embed_file_reports", "files_title", "folders_title",
    // "statistics_only", "sub_reports_format" (a format name), "subset", "to" (the
    // location) and "xsl".
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override
    {
        return const_cast<ZPVindleDocumentXmlExportOptions*>(this);
    }

    // "output_options", "folder_report_title", "file_report_title", "for_folders",
    // "sub_reports_format" (required: 1116, the later keys keep their values), then
    // "embed_file_reports" (false when absent), "post_process_with_xsl",
    // "natural_extension", "generate_artwork" (optional). A complete read clears
    // `statistics_only`.
    int save_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element,
                      int mode) const override;
    int load_specific(XmlSerializer& serializer, const ZubDescStr& name, Element element) override;

    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentXmlExportOptions);
};

// The HTML report: XML options for format 5, post-processed with
// "$(app_path)/$(language)/report.xsl" into a ".html" file.
class ZPVindleDocumentHtmlExportOptions : public ZPVindleDocumentXmlExportOptions
{
public:
    ZPVindleDocumentHtmlExportOptions();

    wxDECLARE_DYNAMIC_CLASS(ZPVindleDocumentHtmlExportOptions);
};
