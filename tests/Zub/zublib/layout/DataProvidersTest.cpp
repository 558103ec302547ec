// The data and annotation providers: the rows and coordinates of a text shown unchanged, the
// registration of listeners through it, and the bytes of a text editor with its edits passed
// on to the listeners.
#include "Zub/zublib/layout/BinaryDataProvider.h"
#include "Zub/zublib/layout/NoAnnotationProvider.h"

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "tests/support/ErrorCodeOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Zub::Text;

// Bytes of every value, zeros included.
std::string binary_bytes(size_t count)
{
    // The factor 37 is odd, so any 256 bytes in a row hold each value exactly once, and a read
    // that is off by a few bytes cannot match by chance.
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(char((i * 37 + 11) & 0xFF));
    return bytes;
}

// Windows-1252 uses one byte for each character, so positions in the editor are byte positions.
ZubSmartPtr<Zub::GapBufferTextEditor> editor_with(const std::string& bytes)
{
    ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(ZubEnc::windows_1252));
    editor->set_text(ZubDescStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                ZubEnc::windows_1252));
    return editor;
}

std::string editor_text(Zub::GapBufferTextEditor& editor)
{
    // The bytes are copied by length, not up to a zero, because the test data contains zeros.
    const ZubDescStr text = editor.get_text(0, editor.get_length());
    return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

// One notification together with the name of the listener that got it. The comparison covers all
// four fields, so whole logs can be compared at once.
struct Splice
{
    std::string who;
    uint64_t position;
    uint64_t removed;
    uint64_t inserted;
    bool operator==(const Splice&) const = default;
};

// Appends every splice it is told to a log shared with other listeners.
class LoggingListener final : public DataProvider::DataEvents
{
public:
    LoggingListener(std::string name, std::vector<Splice>& log) : m_name(std::move(name)), m_log(log) {}
    void spliced(uint64_t position, uint64_t removed, uint64_t inserted) override
    {
        m_log.push_back({m_name, position, removed, inserted});
    }

private:
    std::string m_name;
    // Shared by reference, so the log also shows the order in which the listeners were told. It
    // must outlive them.
    std::vector<Splice>& m_log;
};

// A data provider of a fixed size that counts the registrations it receives.
class CountingDataProvider final : public DataProvider
{
public:
    // The size is all the provider under test can learn from here: reads and splices do nothing.
    explicit CountingDataProvider(uint64_t size) : m_size(size) {}
    void register_events(DataEvents* listener) override
    {
        ++registered;
        last = listener;
    }
    void unregister_events(DataEvents* listener) override
    {
        ++unregistered;
        last = listener;
    }
    void read(uint64_t, uint32_t, uint8_t*) override {}
    uint64_t get_size() const override { return m_size; }
    void splice(uint64_t, uint64_t, const ZubDesc&) override {}

    int registered = 0;
    int unregistered = 0;
    // Tells who registered, which lets a test see that the provider put itself forward and not its
    // listener.
    DataEvents* last = nullptr;

private:
    uint64_t m_size;
};

using vindle_test::error_code_of;

// One run is expected for every request, even an empty one. Its extent is the requested range cut
// at the data's end: 90 to 120 of 100 bytes gives 10 rows. For 120 to 130 a plain 100 − 120 would
// wrap around, so the extent must come out as 0.
TEST(NoAnnotationProvider, PresentsOneRunClippedToTheData)
{
    CountingDataProvider data(100);
    NoAnnotationProvider provider;
    provider.set_data_provider(&data);
    struct Case
    {
        uint64_t start;
        uint64_t end;
        uint64_t extent_rows;
    } cases[] = {
        {90, 120, 10}, {0, 0, 0}, {0, 100, 100}, {5, 7, 2},
        // A request past the data gives an empty run, not a wrapped-around extent.
        {120, 130, 0},
    };
    for (const Case& c : cases)
    {
        CombStorage<SPresentedItems> runs;
        CollectionPushAdaptor<SPresentedItems, CombStorage<SPresentedItems>> push(&runs);
        // Any value but 0 will do, so that the 0 expected below must have been written by the
        // call.
        uint32_t generation = 77;
        // The third value lies five past the end, and the expected extents show that it does not
        // widen the run.
        provider.get_presented_items({c.start, c.end, c.end + 5}, push, &generation);
        ASSERT_EQ(1u, runs.nb_elem()) << c.start;
        const SPresentedItems& run = std::as_const(runs)[0];
        // The start is passed on as requested, even when it lies past the data.
        EXPECT_EQ(c.start, run.text_start);
        // A row is 1 << 16 units of a visual position, so 10 rows are 655360.
        EXPECT_EQ(int64_t(c.extent_rows << 16), run.visual_extent.value) << c.start;
        EXPECT_EQ(0u, run.folded_length);
        EXPECT_EQ(0u, generation);
    }
    EXPECT_EQ(100u, provider.get_visual_length());
    EXPECT_TRUE(provider.is_rendered());
    EXPECT_EQ(nullptr, provider.get_placement_coordinator());
    EXPECT_EQ(&data, provider.get_data_provider());

    // Without a data provider there is nothing to show.
    NoAnnotationProvider bare;
    EXPECT_EQ(0u, bare.get_visual_length());
    CombStorage<SPresentedItems> runs;
    CollectionPushAdaptor<SPresentedItems, CombStorage<SPresentedItems>> push(&runs);
    // The generation output may be null.
    bare.get_presented_items({3, 9, 9}, push, nullptr);
    EXPECT_EQ(0, std::as_const(runs)[0].visual_extent.value);
}

TEST(NoAnnotationProvider, CoordinatesAreTrivialRows)
{
    NoAnnotationProvider provider;
    // Starts as true, so the false checked below has to come from the provider, which has no
    // folds.
    bool in_fold = true;
    const auto from_visual =
        provider.get_permanent_visual_pos_from_visual(SVisualPosition::rows(7, 0x8000), true, &in_fold);
    ASSERT_TRUE(from_visual);
    EXPECT_FALSE(in_fold);
    EXPECT_TRUE(from_visual->IsKindOf(wxCLASSINFO(TrivialVisualCoordinate)));
    EXPECT_EQ(7u, from_visual->get_doc_position());
    EXPECT_EQ(SVisualPosition::rows(7), provider.get_visual_position(from_visual));

    in_fold = true;
    const auto from_doc = provider.get_permanent_visual_pos_from_doc(42, 1, true, &in_fold);
    EXPECT_FALSE(in_fold);
    EXPECT_EQ(42u, from_doc->get_doc_position());
    EXPECT_EQ(SVisualPosition::rows(42), provider.get_visual_position(from_doc));
    // The fold flag is optional here too.
    EXPECT_NE(nullptr, provider.get_permanent_visual_pos_from_doc(3, 0, false, nullptr).pointer());

    // Of a point with several values the first one, 5, gives the coordinate.
    Zub::SPointDyn<unsigned long long> point;
    ASSERT_TRUE(point.allocate(2));
    ASSERT_TRUE(point.set(0, 5));
    ASSERT_TRUE(point.set(1, 9));
    // A second holder of the same values, read again after the call to show that the conversion
    // changed nothing in them.
    const Zub::SPointDyn<unsigned long long> shared = point;
    EXPECT_EQ(5u, provider.get_permanent_visual_pos_from_doc(point)->get_doc_position());
    EXPECT_EQ(9u, shared[1]);

    // Caller errors are reported, not read through.
    EXPECT_EQ(1003, error_code_of([&] { provider.get_permanent_visual_pos_from_doc(Zub::SPointDyn<unsigned long long>()); }));
    EXPECT_EQ(1003, error_code_of([&] { provider.get_visual_position(ZubSmartPtr<PermanentVisualCoordinate>()); }));
}

// However many listeners it has, the provider registers itself once with its data. It does so with
// the first listener and withdraws with the last.
TEST(NoAnnotationProvider, RegistersItselfOnceForAllItsListeners)
{
    std::vector<Splice> log;
    LoggingListener first("first", log);
    LoggingListener second("second", log);
    CountingDataProvider data(10);
    NoAnnotationProvider provider;
    provider.set_data_provider(&data);

    provider.register_events(&first);
    provider.register_events(&second);
    EXPECT_EQ(1, data.registered);
    EXPECT_EQ(static_cast<DataProvider::DataEvents*>(&provider), data.last);
    provider.unregister_events(&first);
    LoggingListener stranger("stranger", log);
    // Removing a listener that never registered must not count against those present, or the
    // provider would leave while second still listens.
    provider.unregister_events(&stranger);
    EXPECT_EQ(0, data.unregistered);
    provider.unregister_events(&second);
    EXPECT_EQ(1, data.unregistered);
    // A repeated removal finds an empty list and must not withdraw from the data again.
    provider.unregister_events(&second);
    EXPECT_EQ(1, data.unregistered);

    // A new data provider takes over the registration of the listeners present.
    provider.register_events(&first);
    CountingDataProvider other(20);
    // first is still registered, so the change withdraws from the old data, bringing both of its
    // counts to 2, and registers with the new one at once.
    provider.set_data_provider(&other);
    EXPECT_EQ(2, data.registered);
    EXPECT_EQ(2, data.unregistered);
    EXPECT_EQ(1, other.registered);
    EXPECT_EQ(20u, provider.get_visual_length());
    provider.unregister_events(&first);
    EXPECT_EQ(1, other.unregistered);
}

// A listener registered twice is told twice, in the order of registration.
TEST(NoAnnotationProvider, EditsOfTheEditorReachEveryRegistration)
{
    auto editor = editor_with(binary_bytes(64));
    BinaryDataProvider data;
    data.set_editor(0, editor.pointer());
    NoAnnotationProvider provider;
    provider.set_data_provider(&data);
    std::vector<Splice> log;
    LoggingListener first("first", log);
    LoggingListener second("second", log);
    provider.register_events(&first);
    provider.register_events(&second);
    provider.register_events(&first);

    ZubDesc inserted;
    ASSERT_TRUE(inserted.append("abc", 3));
    data.splice(10, 4, inserted);
    const std::vector<Splice> expected = {{"first", 10, 4, 3}, {"second", 10, 4, 3}, {"first", 10, 4, 3}};
    EXPECT_EQ(expected, log);
    // 64 bytes less the 4 removed plus the 3 inserted.
    EXPECT_EQ(63u, provider.get_visual_length());

    // Takes away one registration, the earliest. That is why the next log has second before first.
    provider.unregister_events(&first);
    log.clear();
    // Edits the editor directly, not through the provider, and the listeners still hear of it.
    editor->remove({0, 1});
    const std::vector<Splice> after = {{"second", 0, 1, 0}, {"first", 0, 1, 0}};
    EXPECT_EQ(after, log);
}

// Follows one provider through reads, an edit, a refused edit and a change of editor, keeping the
// same two listeners to the end.
TEST(BinaryDataProvider, ReadsAndEditsTheEditorsBytes)
{
    const std::string bytes = binary_bytes(300);
    auto editor = editor_with(bytes);
    BinaryDataProvider provider;
    provider.set_editor(4, editor.pointer());
    EXPECT_EQ(4, provider.get_tag());
    EXPECT_EQ(300u, provider.get_size());

    uint8_t buffer[16];
    provider.read(100, 16, buffer);
    EXPECT_EQ(bytes.substr(100, 16), std::string(reinterpret_cast<char*>(buffer), 16));

    // Short of data: 1005, with the bytes that were there.
    std::fill(std::begin(buffer), std::end(buffer), uint8_t(0xEE));
    // Only 10 of the 16 bytes exist. They are delivered before the error is raised, and the rest
    // of the buffer keeps its filling.
    EXPECT_EQ(1005, error_code_of([&] { provider.read(290, 16, buffer); }));
    EXPECT_EQ(bytes.substr(290, 10), std::string(reinterpret_cast<char*>(buffer), 10));
    EXPECT_EQ(0xEE, buffer[10]);
    // A start past the end of the 300 bytes gives the same error as a short read.
    EXPECT_EQ(1005, error_code_of([&] { provider.read(301, 1, buffer); }));

    std::vector<Splice> log;
    LoggingListener first("first", log);
    LoggingListener second("second", log);
    provider.register_events(&first);
    provider.register_events(&second);
    // Bytes above 0x7F and zeros go in as they are.
    const std::string insert("\x00\xFF\x80z", 4);
    ZubDesc inserted;
    ASSERT_TRUE(inserted.append(insert.data(), 4));
    provider.splice(7, 3, inserted);
    // Bytes 7 to 9 are replaced, so the old text goes on at 10. The size becomes 300 − 3 + 4 =
    // 301.
    EXPECT_EQ(bytes.substr(0, 7) + insert + bytes.substr(10), editor_text(*editor));
    EXPECT_EQ(301u, provider.get_size());
    const std::vector<Splice> expected = {{"first", 7, 3, 4}, {"second", 7, 3, 4}};
    EXPECT_EQ(expected, log);

    // The editor's own refusal passes through, nothing told.
    log.clear();
    // Position 400 lies beyond the 301 bytes.
    EXPECT_EQ(1005, error_code_of([&] { provider.splice(400, 0, inserted); }));
    EXPECT_TRUE(log.empty());

    // Another editor: the first one's edits reach nobody any more.
    auto other = editor_with("0123456789");
    // The listeners belong to the provider, not to an editor, so they need not register again.
    provider.set_editor(0, other.pointer());
    EXPECT_EQ(0, provider.get_tag());
    editor->remove({0, 5});
    EXPECT_TRUE(log.empty());
    other->insert(2, ZubDescStr("xy", 2, ZubEnc::windows_1252));
    const std::vector<Splice> from_other = {{"first", 2, 0, 2}, {"second", 2, 0, 2}};
    EXPECT_EQ(from_other, log);

    provider.unregister_events(&first);
    // The second removal finds nothing and must leave the registration of second alone.
    provider.unregister_events(&first);
    log.clear();
    other->remove({0, 1});
    EXPECT_EQ((std::vector<Splice>{{"second", 0, 1, 0}}), log);
}

// Calls the notification directly, since a real text of this size is not practical. Cut to 32
// bits, the count would arrive as 5 and the position as 0.
TEST(BinaryDataProvider, PassesTheInsertedCountWhole)
{
    auto editor = editor_with("abc");
    BinaryDataProvider provider;
    provider.set_editor(0, editor.pointer());
    std::vector<Splice> log;
    LoggingListener listener("listener", log);
    provider.register_events(&listener);
    // What an editor of a text beyond 4 GiB reports for a large insertion.
    ZubWatcher<Zub::TextEditor> watcher;
    const uint64_t inserted = (uint64_t(1) << 32) + 5;
    provider.tew_spliced(watcher, {uint64_t(1) << 33, 7}, inserted);
    EXPECT_EQ((std::vector<Splice>{{"listener", uint64_t(1) << 33, 7, inserted}}), log);
}

// With no editor the provider acts like empty data: size 0 and reads that fail with 1005 and leave
// the buffer alone. A splice is refused with its own code, 1007.
TEST(BinaryDataProvider, WithoutAnEditor)
{
    BinaryDataProvider provider;
    uint8_t buffer[4] = {1, 2, 3, 4};
    ZubDesc inserted;
    EXPECT_EQ(0u, provider.get_size());
    EXPECT_EQ(1005, error_code_of([&] { provider.read(0, 4, buffer); }));
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(1007, error_code_of([&] { provider.splice(0, 0, inserted); }));
    EXPECT_EQ(nullptr, provider.get_command_processor());

    // An editor destroyed while watched is forgotten.
    {
        // The smart pointer in this block is the only holder. The provider watches the editor
        // without keeping it alive, so leaving the block destroys it.
        auto editor = editor_with("abcdef");
        provider.set_editor(0, editor.pointer());
        EXPECT_EQ(6u, provider.get_size());
    }
    EXPECT_EQ(nullptr, provider.get_editor());
    EXPECT_EQ(0u, provider.get_size());

    // Clearing the editor stops the watch.
    auto editor = editor_with("abcdef");
    provider.set_editor(0, editor.pointer());
    std::vector<Splice> log;
    LoggingListener listener("listener", log);
    provider.register_events(&listener);
    // The listener stays registered, but later edits of the old editor, which is still alive, must
    // no longer reach it.
    provider.set_editor(0, nullptr);
    editor->remove({0, 2});
    EXPECT_TRUE(log.empty());

    NoDataProvider none;
    // Unlike the provider without an editor, this one accepts reads and splices without an error.
    // The read leaves the buffer as it was.
    none.read(0, 4, buffer);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(0u, none.get_size());
    none.splice(0, 3, inserted);
}
} // namespace
