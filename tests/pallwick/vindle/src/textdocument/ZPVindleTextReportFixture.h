// The fixture of the text report tests: text documents over files of a temporary folder,
// their XML report written by the base frame writer, and XPath answers of xmllint.
#pragma once

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace text_report_test
{
using namespace vindle_test;

inline ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

inline std::string bytes(const ZubDescStr& text)
{
    ZubDescStr utf8 = text;
    utf8.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_length());
}

struct TextReport : testing::Test
{
    TempDir dir;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
    NQNoUserInterface ui;
    int files = 0;

    TextReport()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
    }
    ~TextReport() override { IZPDCFileSystemPlugin::uninstall_all(); }

    SZPVindleTextFilesReportsOptions& reports() { return fnGetTextDiffOptions(*set)->reports; }

    std::string named_file(const std::string& name, const std::string& content)
    {
        const std::string path = dir.path + "/" + name;
        write_file(path, content);
        return path;
    }
    std::string file(const std::string& content)
    {
        const std::string path = dir.path + "/f" + std::to_string(files++) + ".txt";
        write_file(path, content);
        return path;
    }
    // A loaded document over texts (left, right[, ancestor]), in files named `names` when
    // given (else f0.txt, f1.txt, ...).
    ZubSmartPtr<ZPVindleTextDocument> open(std::int32_t gui, const std::vector<std::string>& texts,
                                           const std::vector<std::string>& names = {})
    {
        ZPVindleDocument::SOptions options(gui);
        for (std::size_t role = 0; role < texts.size(); ++role)
            options.get_source_w(std::int32_t(role)).url = IZPDCFileSystemPlugin::make_url(
                u8(role < names.size() ? named_file(names[role], texts[role])
                                       : file(texts[role])));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        EXPECT_EQ(0, document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                                   SMergeDocumentActivity(0, 9, false), false,
                                                   false, nullptr));
        EXPECT_EQ(0, document->load(&ui).code());
        return document;
    }
    // The report as written by the document's writer of format 4; `code` its outcome.
    std::string report(ZPVindleTextDocument& document, ZPVindleDocumentXmlExportOptions& options,
                       int* code = nullptr)
    {
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        const STargetDescription target;
        // The base writer of frames (the kind's own writer hands reports to it).
        const int result = document.ZPVindleDocument::serialize_output(position, 4, target, 0,
                                                                       &ui, &options, nullptr, 0)
                               .code();
        if (code)
            *code = result;
        else
            EXPECT_EQ(0, result);
        std::string out(position.get_position(), '\0');
        if (!out.empty())
        {
            EXPECT_TRUE(stream.read(0, out.data(), out.size()));
        }
        return out;
    }
    // xmllint's answer to an XPath expression over the report.
    std::string xpath(const std::string& xml, const std::string& expression)
    {
        const std::string path = dir.path + "/report.xml";
        write_file(path, xml);
        return run("xmllint --xpath " + shell_quoted(expression) + " " + path);
    }
};
} // namespace text_report_test
