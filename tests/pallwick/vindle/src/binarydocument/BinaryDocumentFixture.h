// Support of the binary content document's tests: files of seeded bytes written by python3 in
// the fixture's folder, documents over them, a recorder of the events of a document and of its
// facade in one sequence, and the bytes read back through the facade.
#pragma once

#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/binarydocument/IZPBinaryDocumentEvents.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/TestProcess.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vindle_test
{
// Events as texts, in arrival order: "2004", "2002", "85:start,length>new", "2106:start,end",
// "0" (document destroyed), "0f" (facade destroyed).
class BinaryEventsRecorder : public IZPBinaryDocumentEvents, public Zub::ITextEditorWatcher
{
public:
    std::vector<std::string> events;
    ZubWatcher<ZPVDDocument> document_watcher{static_cast<IZPBinaryDocumentEvents*>(this)};
    ZubWatcher<Zub::TextEditor> facade_watcher{static_cast<Zub::ITextEditorWatcher*>(this)};

    void watch(ZPBinaryDocument& document)
    {
        document_watcher.set_watched_object(&document);
        facade_watcher.set_watched_object(document.get_facade().pointer());
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        if (watcher == &facade_watcher)
        {
            if (event.get_id() == 0)
                events.push_back("0f");
            else
                Zub::ITextEditorWatcher::vw_process_event(watcher, event);
            return;
        }
        switch (event.get_id())
        {
        case 0:
        case 2002:
        case 2003:
        case 2004:
            events.push_back(std::to_string(event.get_id()));
            break;
        default:
            IZPBinaryDocumentEvents::vw_process_event(watcher, event);
        }
    }
    void bide_presentation_data_changed(ZubWatcherBase*,
                                        const ZPBinaryPresentationDataEvent& event) override
    {
        events.push_back("2106:" + std::to_string(event.get_start()) + "," +
                         std::to_string(event.get_end()));
    }
    void tew_spliced(ZubWatcher<Zub::TextEditor>&, const Zub::TextEditor::Range& range,
                     std::uint64_t inserted) override
    {
        events.push_back("85:" + std::to_string(range.start) + "," + std::to_string(range.length) +
                         ">" + std::to_string(inserted));
    }
};

class BinaryDocuments : public AppDocumentsFixture
{
protected:
    // The memory files of the header streams too.
    void SetUp() override
    {
        AppDocumentsFixture::SetUp();
        IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory,
                                               &fnDestroySpecialFsPlugin);
    }
    // A file of `size` seeded random bytes (python3).
    std::string random_file(const std::string& name, std::uint64_t size, int seed = 1)
    {
        const std::string where = path(name);
        run("/usr/bin/python3 -c 'import random,sys; random.seed(" + std::to_string(seed) +
            "); sys.stdout.buffer.write(random.randbytes(" + std::to_string(size) + "))' > " +
            shell_quoted(where));
        return where;
    }
    ZubSmartPtr<ZPBinaryDocument> open(const std::string& local)
    {
        SSourceDescription description;
        if (!local.empty())
            description.url = url(local);
        return open(description);
    }
    ZubSmartPtr<ZPBinaryDocument> open(const SSourceDescription& description)
    {
        ZubSmartPtr<ZPBinaryDocument> document(new ZPBinaryDocument());
        document->initialise_base_document(app.get(), description,
                                           ZPBaseDocument::SIdentification(), false, nullptr);
        return document;
    }
    // The whole content read through the enumerator in blocks of `block` bytes.
    static std::string read_all(ZubTextEnumerator& text, std::uint32_t block = 16384)
    {
        std::string out;
        std::string buffer(block, '\0');
        for (std::uint64_t at = 0;;)
        {
            std::uint32_t read = 0;
            text.get_data_at_position(at, buffer.data(), block, read);
            if (read == 0)
                return out;
            out.append(buffer.data(), read);
            at += read;
        }
    }
    // GNU cmp's verdict on a dump of `bytes` against the file.
    std::string cmp_with(const std::string& bytes, const std::string& file)
    {
        const std::string dump = path("dump.bin");
        std::ofstream(dump, std::ios::binary) << bytes;
        int status = -1;
        const std::string out =
            run_command("cmp " + shell_quoted(dump) + " " + shell_quoted(file) + " 2>&1", &status);
        return status == 0 ? "same" : out;
    }
};
} // namespace vindle_test
