// The side document of binary comparisons over real binary content documents: its fixed
// answers, the parts made and refreshed through the application with the order of the events,
// the bytes read through the editor (GNU cmp), the relayed and shifted events, bookmarks over
// several parts against a python3 model of the content map, the exchange of two sides, the
// dynamic fields and the splice guard.
#include "pallwick/vindle/src/binarydocument/ZPGuiCompositeBinaryDocument.h"
#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/CombStorage.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "tests/pallwick/vindle/src/binarydocument/BinaryDocumentFixture.h"
#include "tests/support/DocumentTypeDefinition.h"

#include <sstream>

using namespace vindle_test;

namespace
{
// The side's events and its editor's, in one sequence ("2005" added to the recorder's).
class SideRecorder : public BinaryEventsRecorder
{
public:
    // Points the two watchers inherited from the recorder at the side and at its editor, so one
    // list shows how both event sequences interleave. Calling it again moves the watchers to
    // another side; what the former side still sent stays in the list until taken.
    void watch_side(ZPGuiCompositeBinaryDocument& side)
    {
        document_watcher.set_watched_object(&side);
        facade_watcher.set_watched_object(side.get_editor().pointer());
    }
    // A 2005 is written down here only when it comes through the document watcher. Every other
    // event, including a 2005 from the editor, goes to the base recorder and gets its usual text
    // form.
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        if (watcher == &document_watcher && event.get_id() == 2005)
            events.push_back("2005");
        else
            BinaryEventsRecorder::vw_process_event(watcher, event);
    }
};

// The bookmarks arrive one by one through the push adaptor into the library storage. They are then
// copied in the same order to a std::vector, which the tests can compare directly with an expected
// list.
std::vector<unsigned long long> listed(ZPGuiCompositeBinaryDocument& side, std::uint64_t start,
                                       std::uint64_t end)
{
    CombStorage<unsigned long long> found;
    CollectionPushAdaptor<unsigned long long, CombStorage<unsigned long long>> push(&found);
    side.get_bookmarks_list({start, end}, push);
    std::vector<unsigned long long> out;
    for (std::uint32_t i = 0; i < found.nb_elem(); ++i)
        out.push_back(found[i]);
    return out;
}

// A side whose kind gives a content scripter, counting the requests.
class ScriptedSide : public ZPGuiCompositeBinaryDocument
{
public:
    int made = 0;
    // The address is made up, so a test may compare the pointer but must not dereference it.
    ZubScriptableObject* object = reinterpret_cast<ZubScriptableObject*>(0x1000);
    ZubScriptableObject* get_new_content_scripter() override
    {
        ++made;
        return object;
    }
};

// The length is passed explicitly and the text is marked as raw bytes, so a zero byte inside it
// does not end the string.
ZubDescStr bytes(const std::string& text)
{
    return ZubDescStr(text.data(), std::uint32_t(text.size()), ZubEnc::raw_bytes);
}

using Side = ZubSmartPtr<ZPGuiCompositeBinaryDocument>;
using Strings = std::vector<std::string>;
} // namespace

// Gives each test a document type whose plain class is the binary content document and whose
// sub-document class is the composite side. With that type set, a side can have its parts made by
// the application instead of by the test.
class CompositeBinarySides : public BinaryDocuments
{
protected:
    void SetUp() override
    {
        BinaryDocuments::SetUp();
        ZPVindleDocumentType::SDefinition definition =
            document_type_definition("binary-test", "Binary", nullptr, nullptr, true);
        definition.plain_document_class = wxCLASSINFO(ZPBinaryDocument);
        definition.sub_document_class = wxCLASSINFO(ZPGuiCompositeBinaryDocument);
        type = std::make_unique<ZPVindleDocumentType>(definition);
        // The document class receives a plain pointer while the fixture keeps ownership, so the
        // type must stay alive as long as the pointer is set.
        ZPBinaryDocument::set_binary_document_type(type.get());
    }
    void TearDown() override
    {
        // The pointer is cleared before the type is destroyed; the other order would leave the
        // document class pointing at freed memory for a moment.
        ZPBinaryDocument::set_binary_document_type(nullptr);
        type.reset();
        BinaryDocuments::TearDown();
    }
    // Answers a side that has its application and options but no parts and is not loaded. A caller
    // may pass its own object, which the returned smart pointer then holds; with null a plain side
    // is made.
    Side new_side(ZPGuiCompositeBinaryDocument* made = nullptr)
    {
        Side side(made ? made : new ZPGuiCompositeBinaryDocument());
        side->set_application(app.get(), false);
        side->set_composite_options(&app->get_config(0)->shared_documents_options, false);
        return side;
    }
    // A loaded side over the file at `local` ("" for none).
    Side loaded_side(const std::string& local)
    {
        Side side = new_side();
        // The side is loaded while still empty, so that its loaded flag is already set when the
        // source arrives. The part is then loaded as it is put in, and callers can read bytes
        // without another load.
        EXPECT_EQ(0, side->load(&ui).code());
        if (!local.empty())
        {
            EXPECT_EQ(0, side->initialize_composite(description_of(local), nullptr, &ui).code());
        }
        return side;
    }
    // A loaded side over parts of the given lengths, built directly.
    Side side_of_parts(const std::vector<std::uint64_t>& lengths)
    {
        Side side = new_side();
        EXPECT_EQ(0, side->load(&ui).code());
        ZPGuiCompositeBinaryDocument::Parts parts;
        // Each part is filled with its own letter, so a byte shows which part it came from:
        // lengths {10, 20} give ten 'a' and then twenty 'b'. Giving the list to the side directly
        // also allows several parts, where a single source description leads to one.
        for (std::size_t i = 0; i < lengths.size(); ++i)
            parts.push_back(open(file("part" + std::to_string(i) + "-" + std::to_string(++files),
                                      std::string(std::size_t(lengths[i]), char('a' + i)))));
        side->replace_parts(std::move(parts), &ui);
        return side;
    }
    SSourceDescription description_of(const std::string& local)
    {
        SSourceDescription description;
        description.url = url(local);
        return description;
    }

    std::unique_ptr<ZPVindleDocumentType> type;
    // Counts the part files written during a test. It goes into their names, so a later layout
    // does not overwrite the files that parts of an earlier one may still be reading.
    int files = 0;
};

// Fixed answers of the side, whatever its source, and the content scripter made once.
TEST_F(CompositeBinarySides, FixedAnswersAndContentScripter)
{
    Side side = new_side();
    EXPECT_TRUE(side->is_mono_file());
    EXPECT_FALSE(side->is_read_only());
    EXPECT_EQ(0, side->get_format_to_save_on_close());
    EXPECT_EQ(nullptr, side->get_command_processor());
    EXPECT_EQ(type.get(), side->get_document_type());
    EXPECT_EQ(ZubDescStr(), side->get_output_display_name(true, 0));
    EXPECT_TRUE(side->has_at_most_one_source());
    ZubByteStreamIter* no_writer = nullptr;
    EXPECT_EQ(1002, side->serialize_output(*no_writer, 2, STargetDescription(), 0, &ui, nullptr,
                                           nullptr, 0)
                        .code());
    CZUBList<STargetDescription> targets;
    EXPECT_EQ(1002, side->get_output_targets(true, 2, targets, nullptr).code());
    std::int32_t effective = 0;
    bool handled = false;
    EXPECT_EQ(1002, side->prepare_load_or_save(true, 0, 2, nullptr, &ui, effective, nullptr,
                                               handled)
                        .code());
    ZubSmartPtr<ZPVDDocument> found;
    EXPECT_EQ(1002, side->find_document_for_format(true, 2, nullptr, &ui, nullptr, found).code());

    // The same questions are asked again with a part present, to show that the answers do not
    // depend on it. The source count is the exception: none or one part answers true, two parts
    // answer false.
    side = side_of_parts({3});
    EXPECT_TRUE(side->is_mono_file());
    EXPECT_FALSE(side->is_read_only());
    EXPECT_TRUE(side->has_at_most_one_source());
    EXPECT_FALSE(side_of_parts({3, 4})->has_at_most_one_source());

    ZubSmartPtr<ScriptedSide> scripted(new ScriptedSide());
    EXPECT_EQ(scripted->object, scripted->get_content_scripter());
    EXPECT_EQ(scripted->object, scripted->get_content_scripter());
    // The second call answered with the object kept from the first, so the virtual maker ran once.
    EXPECT_EQ(1, scripted->made);
    scripted->object = nullptr; // never handed to a heap
}

// Setting a source: the part made through the application and the events of the change.
TEST_F(CompositeBinarySides, SetSourceMakesOnePartThroughTheApplication)
{
    Side side = new_side();
    SideRecorder events;
    events.watch_side(*side);
    EXPECT_EQ(0, side->initialize_composite(SSourceDescription(), nullptr, &ui).code());
    EXPECT_TRUE(events.take().empty()) << "no part and no URL: nothing";

    ASSERT_EQ(0, side->load(&ui).code());
    const std::string first = file("first.bin", "0123456789");
    ASSERT_EQ(0, side->initialize_composite(description_of(first), nullptr, &ui).code());
    ASSERT_EQ(1u, side->get_parts().size());
    EXPECT_EQ(wxCLASSINFO(ZPBinaryDocument), side->get_parts().front()->GetClassInfo());
    // Nothing was taken since the load of the empty side, so this list covers both the load and
    // the new source. In "85:0,0>10" the editor reports a splice at 0 that replaces 0 bytes by the
    // file's 10.
    EXPECT_EQ((Strings{"2004", "2004", "85:0,0>10", "2005"}), events.take());

    // A copy, because the side answers with a reference to its part's own description. The call
    // below is thus given an equal but separate object, and it is the comparison of values that
    // makes it do nothing.
    const SSourceDescription same = side->get_source_description();
    EXPECT_EQ(0, side->initialize_composite(same, nullptr, &ui).code());
    EXPECT_TRUE(events.take().empty()) << "an equal description changes nothing";

    const std::string second = file("second.bin", "abc");
    ASSERT_EQ(0, side->initialize_composite(description_of(second), nullptr, &ui).code());
    // The new part replaces the old one in a single splice from 10 to 3 bytes. There is one 2004
    // more than in the removal of the source further down, where no new part has to be loaded.
    EXPECT_EQ((Strings{"2004", "2004", "85:0,10>3", "2005"}), events.take());

    // A creation error is answered and the part stays.
    const ZPBinaryDocument* kept = side->get_parts().front().pointer();
    // Without a document type the application cannot make the new part. The type is put back right
    // after the call, since the later steps of the test and other parts depend on it.
    ZPBinaryDocument::set_binary_document_type(nullptr);
    EXPECT_EQ(1003, side->initialize_composite(description_of(first), nullptr, &ui).code());
    ZPBinaryDocument::set_binary_document_type(type.get());
    ASSERT_EQ(1u, side->get_parts().size());
    EXPECT_EQ(kept, side->get_parts().front().pointer());
    EXPECT_TRUE(events.take().empty());

    // A description without a URL does nothing on a side that has no part, as seen at the start,
    // but here it removes the existing part and announces the loss of its 3 bytes.
    EXPECT_EQ(0, side->initialize_composite(SSourceDescription(), nullptr, &ui).code());
    EXPECT_TRUE(side->get_parts().empty());
    EXPECT_EQ((Strings{"2004", "85:0,3>0", "2005"}), events.take());
    EXPECT_EQ(0u, side->get_editor()->get_length());
}

// Source description, cache and header stream follow the parts.
TEST_F(CompositeBinarySides, SourceCacheAndHeaderStreamOfTheParts)
{
    Side side = new_side();
    EXPECT_FALSE(side->get_source_description().url);
    // With no part to ask, the side falls back to the cache of its base class. The qualified call
    // bypasses the override, so the two addresses really compare the base's cache with the
    // override's answer.
    EXPECT_EQ(&side->ZPGuiCompositeDocument::get_source_cache(), &side->get_source_cache());
    EXPECT_FALSE(side->get_binary_header_stream(&ui));

    side = loaded_side(file("one.bin", "header bytes"));
    ZPBinaryDocument& part = *side->get_parts().front();
    // Addresses are compared, not values: the side hands out the part's own objects, so what the
    // part later changes in them is visible through the side. Such references must not be kept
    // once the part is replaced.
    EXPECT_EQ(&part.get_source_description(), &side->get_source_description());
    EXPECT_EQ(&part.get_source_cache(), &side->get_source_cache());
    // Read through the base class, as the dynamic document does.
    ZPGuiCompositeDocument& base = *side;
    EXPECT_EQ(&part.get_source_cache(), &base.get_source_cache());
    EXPECT_TRUE(side->get_binary_header_stream(&ui));

    side = side_of_parts({1, 2});
    try
    {
        (void)side->get_source_description();
        ADD_FAILURE() << "two parts have no single description";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
}

// The editor over one and two parts: lengths, bytes (cmp), constants.
TEST_F(CompositeBinarySides, EditorReadsTheConcatenation)
{
    Side empty = new_side();
    EXPECT_EQ(0u, empty->get_editor()->get_length());
    EXPECT_EQ("", read_all(*empty->get_editor()));

    // The first file lies below the one-million-byte threshold and is held in memory, the second
    // lies above it and stays on disk, so the reads cross from one mode to the other. The boundary
    // at 40000 is no multiple of the 0x4000 block size and so falls inside a block.
    const std::string a = random_file("a.bin", 40000, 3);
    const std::string b = random_file("b.bin", 1000001, 4); // read from disk
    Side side = loaded_side(a);
    // The list is copied and extended, so the loaded first part is kept and put back together with
    // the new one. As the side is already loaded, the total of 40000 + 1000001 bytes is known
    // right after the replacement.
    ZPGuiCompositeBinaryDocument::Parts parts = side->get_parts();
    parts.push_back(open(b));
    side->replace_parts(parts, &ui);
    ZPGuiCompositeBinaryDocument::Editor& editor = *side->get_editor();
    EXPECT_EQ(1040001u, editor.get_length());
    run("cat " + shell_quoted(a) + " " + shell_quoted(b) + " > " + shell_quoted(path("ab.bin")));
    EXPECT_EQ("same", cmp_with(read_all(editor), path("ab.bin")));
    // A read of 7001 bytes that starts at 35005 runs past the boundary at 40000, so its bytes have
    // to be joined from both parts.
    EXPECT_EQ("same", cmp_with(read_all(editor, 7001), path("ab.bin"))) << "reads across parts";
    // The snapshot is the editor itself and not a frozen copy, so an edit made later shows through
    // it.
    EXPECT_EQ(&editor, editor.get_snapshot_enumerator().pointer());
    EXPECT_EQ(0x4000u, editor.get_approximate_block_factor());
    EXPECT_EQ(0x10020u, std::uint32_t(editor.get_encoding()));
}

// The parts' events reach the side's watchers translated.
TEST_F(CompositeBinarySides, RelaysThePartsEventsShifted)
{
    Side side = new_side();
    ZPGuiCompositeBinaryDocument::Parts parts{open(file("p1", std::string(10, 'x'))),
                                              open(file("p2", std::string(20, 'y')))};
    side->replace_parts(parts, &ui);
    // The recorder is attached after the parts are in place, so the lists below hold only what the
    // parts' own loads and edits cause.
    SideRecorder events;
    events.watch_side(*side);
    // The part's load moves its entry, which starts at 0 while the first part is not loaded.
    (void)parts[1]->refresh(false, &ui);
    EXPECT_EQ((Strings{"2004", "85:0,0>20"}), events.take())
        << "reloads only once the side is loaded";

    ASSERT_EQ(0, side->load(&ui).code());
    // Only the first part still had to be loaded. The second, loaded before, sends nothing again,
    // although its entry now starts at 10 instead of 0.
    EXPECT_EQ((Strings{"2004", "85:0,0>10"}), events.take());
    (void)parts[1]->refresh(false, &ui);
    // The same refresh as before now reports its splice at 10, the start of the second part, and
    // 2002 and 2003 are passed on because the side is loaded.
    EXPECT_EQ((Strings{"2002", "2004", "85:10,20>20", "2003"}), events.take());

    parts[1]->add_bookmark(4);
    // Position 4 in the second part is 10 + 4 = 14 in the side, and the end of the notified range
    // is shifted in the same way to 15.
    EXPECT_EQ((Strings{"2106:14,15"}), events.take());

    // A splice in part 2 resizes its entry and is re-sent shifted by its start.
    parts[1]->get_facade()->splice(Zub::TextEditor::Range{2, 3}, bytes("12345678"));
    EXPECT_EQ((Strings{"85:12,3>8"}), events.take());
    // The 30 bytes lost 3 and gained 8. The entry has to be resized along with the relayed event,
    // or lengths and reads after it would be wrong.
    EXPECT_EQ(35u, side->get_editor()->get_length());
    parts[0]->get_facade()->splice(Zub::TextEditor::Range{0, 10}, bytes("ab"));
    EXPECT_EQ((Strings{"85:0,10>2"}), events.take());
    EXPECT_EQ(27u, side->get_editor()->get_length());
    // The first part shrank from 10 to 2 bytes, so the second one starts at 2, although nothing in
    // it changed.
    EXPECT_EQ(2u, side->get_editor()->get_content_map()[1]->start);
    EXPECT_EQ("ab" + std::string(2, 'y') + "12345678" + std::string(15, 'y'),
              read_all(*side->get_editor()));
}

// Bookmarks over parts of 10 and 20 bytes, then random layouts against the python3 model.
TEST_F(CompositeBinarySides, BookmarksTranslateToTheParts)
{
    Side side = side_of_parts({10, 20});
    side->add_bookmark(15);
    // The side keeps no position of its own here: 15 minus the start 10 is stored as 5 in the
    // second part.
    EXPECT_EQ(5u, side->get_parts()[1]->goto_next_bookmark(0, 0));
    EXPECT_EQ(15u, side->goto_next_bookmark(1, 3));
    side->add_bookmark(30); // the total length: the last part
    // Position 30 lies one past the last byte, yet it is accepted and given to the last part as
    // 20, which equals that part's length.
    EXPECT_EQ(20u, side->get_parts()[1]->goto_next_bookmark(0, 6));
    side->add_bookmark(2);
    // The bookmarks were added as 15, 30, 2 but are listed in ascending order across the parts; 30
    // lies outside the range asked for.
    EXPECT_EQ((std::vector<unsigned long long>{2, 15}), listed(*side, 0, 29));
    side->delete_bookmark(15);
    // With 15 deleted, 2 and 30 remain. The search from 3 finds nothing in the first part and has
    // to go on into the second, whose local 20 is turned back into 30.
    EXPECT_EQ(30u, side->goto_next_bookmark(1, 3));
    side->clear_all_bookmarks();
    EXPECT_EQ(IZPBookmarkHandler::no_bookmark, side->goto_next_bookmark(1, 0));
    EXPECT_EQ(IZPBookmarkHandler::no_bookmark, new_side()->goto_next_bookmark(1, 0));

    const std::string model = std::string(VINDLE_SOURCE_DIR) +
                              "/tests/data/binarydocument/composite_map_model.py";
    std::istringstream script(run_command("/usr/bin/python3 " + shell_quoted(model) + " 7 60"));
    std::string line;
    // Compared with the 60 layouts requested from the model. Without this count, a script that
    // failed to run or stopped early would leave the loop with little to check and the test would
    // still pass.
    int layouts = 0;
    while (std::getline(script, line))
    {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string word;
        in >> word;
        // Holds the numbers after the first word. They are read as unsigned, so the lines that
        // need a signed value or named fields are parsed once more below.
        std::vector<unsigned long long> numbers;
        for (unsigned long long n; in >> n;)
            numbers.push_back(n);
        if (word == "parts")
        {
            // Each layout gets a new side with new parts, so bookmarks of the previous layout
            // cannot influence the next answers.
            side = side_of_parts(std::vector<std::uint64_t>(numbers.begin(), numbers.end()));
            ++layouts;
        }
        else if (word == "add")
            side->add_bookmark(numbers[0]);
        else if (word == "find")
        {
            std::uint64_t start = 0;
            std::size_t index = 0;
            ZPBinaryDocument* part = side->find_part(numbers[0], start, &index);
            // The line holds a position, the expected part index and the position inside that
            // part. The index is negative when no part is expected, so it is read again as signed,
            // from character 5, just after "find ".
            std::istringstream again(line.substr(5));
            long long p = 0, k = 0, local = 0;
            again >> p >> k >> local;
            if (k < 0)
                EXPECT_EQ(nullptr, part);
            else
            {
                ASSERT_NE(nullptr, part);
                EXPECT_EQ(std::size_t(k), index);
                // The start filled in by the search is what turns a side position into a local
                // one: with parts of 10 and 20 bytes, position 15 has start 10 and local position
                // 5.
                EXPECT_EQ(std::uint64_t(local), numbers[0] - start);
            }
        }
        else if (word == "next")
        {
            // The line gives the direction, the position to search from and the expected answer,
            // in the order in which they are read here.
            std::istringstream again(line.substr(5));
            int direction = 0;
            unsigned long long p = 0, expected = 0;
            again >> direction >> p >> expected;
            EXPECT_EQ(expected, side->goto_next_bookmark(direction, p));
        }
        else if (word == "list")
        {
            // The first two numbers are the range and the rest are the expected bookmarks. When
            // none follow, the expected list is empty and the side must report nothing.
            EXPECT_EQ(std::vector<unsigned long long>(numbers.begin() + 2, numbers.end()),
                      listed(*side, numbers[0], numbers[1]));
        }
    }
    EXPECT_EQ(60, layouts);
}

// Two sides swap their whole content for a role swap.
TEST_F(CompositeBinarySides, ExchangeSwapsPartsFlagsAndOptions)
{
    Side left = loaded_side(file("left.bin", "LEFT-BYTES"));
    Side right = loaded_side(file("right.bin", "rr"));
    left->add_bookmark(3);
    ZubSmartPtr<IZPConfigurationObject> options(new ZPVDBinaryFileTypeOptions());
    left->set_file_type_options(options);
    SideRecorder left_events, right_events;
    left_events.watch_side(*left);
    right_events.watch_side(*right);

    left->exchange_content(*right);
    // Each editor announces its whole content as replaced, from its own old length to the other's,
    // so the two splices mirror each other. There is a single 2004 because the parts that arrive
    // are already loaded.
    EXPECT_EQ((Strings{"2004", "85:0,10>2", "2005"}), left_events.take());
    EXPECT_EQ((Strings{"2004", "85:0,2>10", "2005"}), right_events.take());
    // The very same options object has moved to the other side, and the left side received the
    // right one's empty pointer in return.
    EXPECT_EQ(options.pointer(), right->get_file_type_options().pointer());
    EXPECT_FALSE(left->get_file_type_options());
    EXPECT_EQ("rr", read_all(*left->get_editor()));
    EXPECT_EQ("LEFT-BYTES", read_all(*right->get_editor()));
    // Bookmarks are stored in the parts, so they travel with the bytes they mark.
    EXPECT_EQ(3u, right->goto_next_bookmark(1, 0));
    EXPECT_EQ(IZPBookmarkHandler::no_bookmark, left->goto_next_bookmark(1, 0));

    // With a side never loaded: the loaded flags change places too.
    Side unloaded = new_side();
    left->exchange_content(*unloaded);
    EXPECT_FALSE(left->is_composite_loaded());
    EXPECT_TRUE(unloaded->is_composite_loaded());
    EXPECT_EQ("rr", read_all(*unloaded->get_editor()));
}

// Refresh keeps an unchanged part, replaces a changed one and stops at an error.
TEST_F(CompositeBinarySides, RefreshKeepsUnchangedPartsAndReplacesChangedOnes)
{
    const std::string local = file("refreshed.bin", "0123456789");
    Side side = loaded_side(local);
    side->add_bookmark(4);
    const ZPBinaryDocument* first = side->get_parts().front().pointer();
    SideRecorder events;
    events.watch_side(*side);
    EXPECT_EQ(0, side->refresh(true, &ui).code());
    // The pair 2002 and 2003 is sent even when nothing changed. No load or splice lies between
    // them, and the part is kept together with its bookmark.
    EXPECT_EQ((Strings{"2002", "2003"}), events.take());
    EXPECT_EQ(first, side->get_parts().front().pointer());
    EXPECT_EQ(4u, side->goto_next_bookmark(1, 0));

    write_file(local, "a longer content");
    EXPECT_EQ(0, side->refresh(true, &ui).code());
    // A changed file gives the same sequence as setting a new source, enclosed by 2002 and 2003,
    // with a splice from the old 10 bytes to the new 16.
    EXPECT_EQ((Strings{"2002", "2004", "2004", "85:0,10>16", "2005", "2003"}), events.take());
    EXPECT_NE(first, side->get_parts().front().pointer());
    EXPECT_EQ("a longer content", read_all(*side->get_editor()));

    // The application cannot make a part (no document type): the error is answered, the
    // parts kept.
    side = side_of_parts({3, 4});
    const ZPBinaryDocument* kept = side->get_parts().front().pointer();
    events.watch_side(*side);
    events.take(); // the previous side's end
    EXPECT_EQ(1003, side->refresh(false, &ui).code());
    // A refresh that fails still sends the closing 2003, so watchers that began something at 2002
    // can finish it. No splice comes between, as the content stays the same.
    EXPECT_EQ((Strings{"2002", "2003"}), events.take());
    EXPECT_EQ(kept, side->get_parts().front().pointer());
}

// Dynamic fields start empty and are replaced as a whole.
TEST_F(CompositeBinarySides, DynamicFieldsAreReplacedAsAWhole)
{
    Side side = new_side();
    ASSERT_TRUE(side->get_dynamic_fields());
    EXPECT_EQ(0, side->get_dynamic_fields()->count());
    ZPGuiCompositeBinaryDocument::TDynamicFields fields;
    ZubSmartPtr<ZPVDBinaryFileTypeOptions::SField> field(new ZPVDBinaryFileTypeOptions::SField());
    field->name = ZubDescStr("magic");
    fields.set_member(ZubDescStr("magic"), field.pointer());
    side->set_dynamic_fields(fields);
    // The map is asked for again after every change instead of being kept in a variable, so each
    // check sees the side's current fields.
    ASSERT_EQ(1, side->get_dynamic_fields()->count());
    const auto member = side->get_dynamic_fields()->get_member(ZubDescStr("magic"), false);
    const auto* copied = dynamic_cast<const ZPVDBinaryFileTypeOptions::SField*>(member.pointer());
    ASSERT_NE(nullptr, copied);
    EXPECT_NE(field.pointer(), copied) << "deep: a new member object";
    EXPECT_EQ(ZubDescStr("magic"), copied->name);
    // Setting an empty map removes the field set before, which shows that the new fields replace
    // the old ones and are not merged into them.
    side->set_dynamic_fields(ZPGuiCompositeBinaryDocument::TDynamicFields());
    EXPECT_EQ(0, side->get_dynamic_fields()->count());
}

// The splice guard runs before the part changes; a throwing guard stops the splice.
TEST_F(CompositeBinarySides, SpliceGuardRunsFirstAndCanStopTheSplice)
{
    Side side = loaded_side(file("guarded.bin", "0123456789"));
    SideRecorder events;
    events.watch_side(*side);
    std::vector<std::uint64_t> seen;
    // The guard receives the side and notes its length at that moment. It holds a reference to the
    // vector, which must therefore live as long as this guard can be called.
    side->set_splice_guard([&seen](ZPGuiCompositeBinaryDocument& guarded)
                           { seen.push_back(guarded.get_editor()->get_length()); });
    side->get_editor()->splice(Zub::TextEditor::Range{2, 2}, bytes("x"));
    EXPECT_EQ((std::vector<std::uint64_t>{10}), seen) << "called before the bytes change";
    // Two bytes at position 2, "23", became one, so the content is now 9 bytes long; the guard saw
    // 10.
    EXPECT_EQ((Strings{"85:2,2>1"}), events.take());
    EXPECT_EQ("01x456789", read_all(*side->get_editor()));

    // This guard takes the place of the former one. Its error passes through the splice to the
    // caller before the part is touched, so there is no event and the 9 bytes stay as they were.
    side->set_splice_guard([](ZPGuiCompositeBinaryDocument&) { throw ZubError(1004); });
    EXPECT_THROW(side->get_editor()->splice(Zub::TextEditor::Range{0, 1}, bytes("y")),
                 ZubError);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ("01x456789", read_all(*side->get_editor()));
}
