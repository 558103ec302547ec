// Support of the image document's tests: pictures written by python3-pil
// (tests/data/imagedocument/make_pictures.py), an application object over a console shell in
// its own HOME, the image document type over the linked image library, and documents opened
// on local files.
#pragma once

#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vindle_test
{
// The registered image document type, its recogniser served by the linked image library.
inline const ZPVindleDocumentType& test_image_type()
{
    fnSetImageServices(fnLinkedImageServices());
    return ZPVindleImageDocumentType::instance();
}

inline std::string run_pictures_script(const std::string& arguments)
{
    int status = -1;
    const std::string out = run_command(
        "/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/imagedocument/make_pictures.py " +
            arguments,
        &status);
    EXPECT_EQ(0, status) << arguments << ": python3-pil writes the pictures";
    return out;
}

class EventRecorder : public IZubWatcher
{
public:
    std::vector<int> events;
    std::vector<ZPVindleDocument::SOptions> reopened;
    ZubWatcherBase watcher{this};
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        events.push_back(event.get_id());
        if (auto* r = dynamic_cast<const ZPVindleDocumentReopenedEvent*>(&event))
            reopened.push_back(r->previous_options);
    }
};

// Counts its after-load steps.
class CountingCoordinator : public ZPDiffCoordinator
{
public:
    int reloads = 0;
    int restored = 0;
    void before_load(ZPVDDocument&) override {}
    void after_load() override { ++reloads; }
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return {}; }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override { ++restored; }
    void document_notification(std::int32_t, bool) override {}
};

class ImageDocuments : public AppDocumentsFixture
{
protected:
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        ZPVindleImageDocument::set_image_document_type(&test_image_type());
        set = new SZPVindleAllDocumentsOptions();
    }
    void TearDown() override
    {
        set.empty();
        AppDocumentsFixture::TearDown();
    }

    // A picture of FORMAT (see make_pictures.py), its changed twin with `changes` > 0.
    std::string picture(const std::string& name, int width, int height, int seed, int changes = 0)
    {
        const std::string where = path(name);
        const std::string format = name.substr(name.rfind('.') + 1);
        run_pictures_script("picture " + where + " " + format + " " + std::to_string(width) +
                            " " + std::to_string(height) + " " + std::to_string(seed) + " " +
                            std::to_string(changes));
        return where;
    }

    // A document of that GUI type over the files (empty: no source), with the fixture's set.
    ZubSmartPtr<ZPVindleImageDocument> open(std::int32_t gui, const std::vector<std::string>& paths)
    {
        ZPVindleDocument::SOptions options(gui);
        for (std::size_t role = 0; role < paths.size(); ++role)
            if (!paths[role].empty())
                options.get_source_w(std::int32_t(role)).url = url(paths[role]);
        ZubSmartPtr<ZPVindleImageDocument> document(new ZPVindleImageDocument());
        EXPECT_EQ(0, document->initialize_document(app.get(), options, nullptr, set.pointer(),
                                                   view_usage(), false, false, nullptr));
        return document;
    }

    ZPVDImageDiffOptions& options_of(ZPVindleImageDocument& document)
    {
        ZPVDImageDiffOptions* options = fnGetImageDiffOptions(document);
        EXPECT_NE(nullptr, options);
        return *options;
    }

    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
};

// The text's UTF-8 bytes.
inline std::string str8(const ZubDescStr& text)
{
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}

// The member's value, -1 when unset.
inline std::int64_t member(const ZubDataSet& summary, std::uint32_t id)
{
    std::uint64_t value = 0;
    return summary.get_value(id, value) ? std::int64_t(value) : -1;
}
} // namespace vindle_test
