// The image content of XML and HTML reports: statistics, options, the sources with their
// sizes and pictures, the couples with their difference pictures, PSNR and MSE. Pictures are
// scaled and encoded by the image library and written as PNG side files through the file
// system's stream of their URL, so that a file they replace is replaced only once complete.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPFitSize.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int report_mode = 1;
// Export numbers of the roles left, right, ancestor, result.
constexpr std::int32_t export_numbers[kRoleCount] = {1, 2, 0, 3};
const char* const couple_roles_text[3] = {"0,1", "0,2", "1,2"};

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}

ZubDescStr formatted(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return utf8(buffer);
}

// `size` fitted into `box`, or `size` itself for a box with a zero dimension.
wxSize fit_into(const wxSize& size, const wxSize& box)
{
    if (box.GetWidth() == 0 || box.GetHeight() == 0)
        return size;
    return fnFitSizeKeepingRatio(size.GetWidth(), size.GetHeight(), box);
}

// The unique name of the picture requested as `stem` (a path; its last component is the
// name without extension): the counter that makes it unique goes before ".png"
// ("photo_left_1.png"), so that every side file keeps the extension by which browsers and
// image tools know it. The same request gets the same name again.
ZubDescStr png_name(SReportFilesFolder& folder, const std::string& stem)
{
    ZubDescStr name = folder.get_unique_file_name(utf8(stem), true);
    name += utf8(".png");
    return name;
}

// The picture, fitted into `box` when both its dimensions are non-zero, as the PNG side file
// `name` of `folder`. 1001 "Could not save image %s.\n" with the file's path when it cannot
// be written.
int write_report_picture(SReportFilesFolder& folder, const ZubDescStr& name,
                         const ZPPicture& picture, const wxSize& box, NQUserInterface* ui)
{
    const ZPUrlPtr url = folder.get_file_url(name);
    if (!url)
        return ZubError(1023, "no URL for a report picture").code();
    const wxSize target = fit_into(
        picture.is_ok() ? wxSize(picture.width(), picture.height()) : wxSize(0, 0), box);
    std::vector<unsigned char> png;
    const ZPPicture scaled = picture.scaled(std::max(target.GetWidth(), 1),
                                            std::max(target.GetHeight(), 1));
    const int code = ZPPictureCodecs::encode_png(scaled, png)
                         ? IZPDCFileSystem::save_bytes(url.pointer(), ui, png.data(), png.size(),
                                                       kWrite | kCreateAlways)
                         : 1001;
    if (code < 1000)
        return code;
    std::string message = bytes_of(zub_translate("Could not save image %s.\n"));
    if (const std::size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, bytes_of(url->get_path()));
    return ZubError(1001, utf8(message)).code();
}

// The attribute `attribute` of `element` naming the side file `name` as the report refers
// to it.
int write_picture_attribute(XmlSerializer& serializer, XmlSerializer::Element element,
                            const char* attribute, const SReportFilesFolder& folder,
                            const ZubDescStr& name)
{
    const ZPUrlPtr url = folder.get_file_url(name);
    if (!url)
        return ZubError(1023, "no URL for a report picture").code();
    return serializer.SetAttribute(element, utf8(attribute), folder.reference_from_report(name));
}
} // namespace

ZubError ZPVindleImageDocument::export_to_xml(std::int32_t, XmlSerializer& serializer,
                                              XmlSerializer::Element root, const ZPUrlPtr& output,
                                              NQUserInterface* ui,
                                              ZPVindleDocumentXmlExportOptions* options,
                                              SReportFilesFolder* folder)
{
    if (!is_comparing_gui_type())
        return ZubError(1003, "should not call to generate XML/HTML export for a single document.");
    const bool statistics_only = options && options->statistics_only;
    int code = fnWriteReportFrameStart(serializer, root, "image-file", options);
    if (code >= 1000)
        return ZubError(code);

    SComparisonSummary summary;
    if (const ZubError summarized = get_comparison_summary(summary, ui); summarized.is_failure())
        return summarized;
    if ((code = fnSaveStatisticsToXml(summary, serializer, utf8("statistics"), root,
                                      report_mode)) >= 1000)
        return ZubError(code);
    if (const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro())
        if ((code = set->save_to_xml_for_document_type(serializer, utf8("options"), root,
                                                       report_mode, fnImageOptionsKey())) >= 1000)
            return ZubError(code);
    if (statistics_only)
        return ZubError();

    XmlSerializer::Element details = nullptr;
    if ((code = serializer.AddElement(root, utf8("details"), details)) >= 1000)
        return ZubError(code);
    serializer.WriteElementStart(details);
    std::unique_ptr<SReportFilesFolder> own;
    if (!folder)
    {
        own = std::make_unique<SReportFilesFolder>();
        const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
        try
        {
            own->setup(output, !set || set->reports_options.generate_subdocuments_in_subfolder);
        }
        catch (const ZubError& error)
        {
            return error;
        }
        folder = own.get();
    }
    code = folder->ensure_created(ui);
    for (std::int32_t role = 0; role < kRoleCount && code < 1000; ++role)
        if (has_role(role))
            code = export_source(serializer, details, role, *folder, ui);

    const ZPVDImageDiffOptions& image = current_options();
    if (code < 1000 && image.details)
        for (std::int32_t couple = is_three_way() ? 0 : 2; couple < kCoupleCount && code < 1000;
             ++couple)
        {
            XmlSerializer::Element pair = nullptr;
            if ((code = serializer.AddElement(details, utf8("pair"), pair)) >= 1000)
                break;
            code = serializer.SetAttribute(pair, utf8("roles"), utf8(couple_roles_text[couple]));
            const ZPImagesDiff::SDiffResult& result = m_state.infos.couples[couple].result;
            const bool identical = m_state.couple_state[couple] == couple_identical;
            const bool shown =
                image.display_difference_image == ZPVDImageDiffOptions::display_difference_always ||
                (image.display_difference_image ==
                     ZPVDImageDiffOptions::display_difference_if_different &&
                 !identical);
            if (code < 1000 && result.image.is_ok() && shown)
            {
                // Requested under the couple's sources, so that another comparison's
                // difference picture in the same folder gets a name of its own.
                const ZubDescStr name = png_name(
                    *folder, source_stem(first_role(couple)) + "|" + source_stem(second_role(couple)) +
                                 "/diff-" + bytes_of(fnE3WayDifferentiationCouple_to_name(couple)));
                code = write_picture_attribute(serializer, pair, "preview", *folder, name);
                if (code < 1000)
                    code = write_report_picture(*folder, name, result.image, image.limit_inside, ui);
            }
            if (code < 1000 && image.diff_options.compute_psnr)
                code = serializer.SetAttribute(pair, utf8("psnr"), formatted(result.psnr));
            if (code < 1000 && image.diff_options.compute_psnr)
                code = serializer.SetAttribute(pair, utf8("mse"), formatted(result.mse));
            serializer.CloseElement(pair);
        }
    serializer.CloseElement(details);
    return ZubError(code);
}

std::string ZPVindleImageDocument::source_stem(std::int32_t role) const
{
    const ZPUrlPtr& url = get_document_options().get_source(role).url;
    if (!url)
        return "image";
    CZUBFileName path(url->get_path());
    return bytes_of(path.GetFolder(true)) + bytes_of(path.GetName(false));
}

int ZPVindleImageDocument::export_source(XmlSerializer& serializer, XmlSerializer::Element details,
                                         std::int32_t role, SReportFilesFolder& folder,
                                         NQUserInterface* ui) const
{
    const ZPVDImageDiffOptions& image = current_options();
    const SVDImageInfo& info = m_state.infos.infos[role];
    XmlSerializer::Element source = nullptr;
    int code = serializer.AddElement(details, utf8("source"), source);
    if (code >= 1000)
        return code;
    code = serializer.WriteInt(source, utf8("role"), export_numbers[role], report_mode);
    const bool valid = info.image.is_ok();
    const wxSize size = info.get_size();
    const wxSize miniature = fit_into(size, image.limit_miniatures_inside);
    const wxSize preview = fit_into(size, image.limit_inside);
    const bool with_miniature = valid && image.show_miniatures;
    const bool with_preview = valid && image.show_images_aside_diff && image.details;
    // The attribute goes before the children, so the file is named first and written last.
    ZubDescStr name;
    if (code < 1000 && (with_miniature || with_preview))
    {
        name = png_name(folder, source_stem(role) + "_" +
                                    bytes_of(fnE3WayDifferentiationRole_to_name(role)));
        code = write_picture_attribute(serializer, source, "src", folder, name);
    }
    if (code < 1000)
        code = SaveErrorCodeToXML(serializer, source, utf8("state"),
                                  ZubError(m_state.sources[role].load_error.code()), report_mode);
    if (code < 1000 && valid)
        code = SaveSizeToXML(serializer, source, utf8("size"), size, report_mode);
    if (code < 1000 && with_miniature)
        code = SaveSizeToXML(serializer, source, utf8("miniature-size"), miniature, report_mode);
    if (code < 1000 && with_preview)
        code = SaveSizeToXML(serializer, source, utf8("preview-size"), preview, report_mode);
    serializer.CloseElement(source);
    if (code < 1000 && !name.is_empty())
        code = write_report_picture(folder, name, info.image,
                                    miniature.GetWidth() < preview.GetWidth() ? preview : miniature,
                                    ui);
    return code;
}
