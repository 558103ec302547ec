// The check and dump of one file's positioned items: dumps compared with
// golden files through GNU diff -u, the debug message of a decreasing
// segmentation and the silence of a sound or empty one.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <wx/log.h>

using namespace dynobj_test;

namespace
{
using Traits = SPositionedTextItem::CoordTraits;

// The differences between a golden file and the text, as diff -u shows them.
std::string differences(const std::string& golden, const std::string& text)
{
    // The text goes to a file because diff compares files; the object must live until the command
    // has run.
    vindle_test::TempFile actual(text);
    int status = -1;
    const std::string out = vindle_test::run_command(
        "diff -u '" + vindle_test::data_path("dynamic/" + golden) + "' '" + actual.path + "'",
        &status);
    // Equal files give an empty string, so a test expects "" and a failure prints the diff itself.
    // A failing status without output, as when the golden file cannot be read and diff reports
    // only on its error stream, becomes "diff failed" and cannot pass for equality.
    return status == 0 ? "" : out.empty() ? "diff failed" : out;
}

// An item derived straight from the base class, neither association, link nor demand, to show how
// the dump treats a kind it has no case for.
class Unknown : public SPositionedTextItem
{
public:
    Unknown() : at(SCoord(this, 0, 90)) {}
    // An empty range at 90, the position of its one coordinate, whatever segment is asked for.
    Zub::SRange1<unsigned long long> get_range(int, const SCoord&) const override
    {
        return Zub::SRange1<unsigned long long>(90, 90);
    }
    bool is_automatic() const override { return false; }

    SegmentedCoord at;
};

// Overrides wxLog at the record level, where the message still comes with its level and origin and
// has no time stamp or prefix added.
class CapturedLog : public wxLog
{
public:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override
    {
        // The function and file names may be null in a record, which a std::string cannot be built
        // from, so null becomes empty.
        records.push_back({level, text.utf8_string(), info.func ? info.func : "",
                           info.filename ? info.filename : ""});
    }
    struct Record
    {
        wxLogLevel level;
        std::string text, function, source;
    };
    std::vector<Record> records;
};

// Routes wxWidgets' log to a capture, every level enabled, for its lifetime.
struct LogCapture
{
    // Members are initialised in this order: the capture exists before it is installed, and the
    // old level is saved before the constructor body raises it.
    CapturedLog* log = new CapturedLog();
    wxLog* previous = wxLog::SetActiveTarget(log);
    wxLogLevel level = wxLog::GetLogLevel();
    LogCapture() { wxLog::SetLogLevel(wxLOG_Max); }
    ~LogCapture()
    {
        wxLog::SetLogLevel(level);
        // The old target goes back before the capture is deleted, so wxWidgets never holds a
        // pointer to a deleted log.
        wxLog::SetActiveTarget(previous);
        delete log;
    }
};
} // namespace

TEST(PositionedItemsCheck, DumpsNestedItems)
{
    TestController controller(6);
    const int pair = controller.add_pair_record(2, 5, false);
    Association* a = controller.create_association(1);
    Association* b = controller.create_association(2);
    Association* c = controller.create_association(3);
    add_side(controller, *a, 2, 0, 100);
    add_side(controller, *a, 5, 0, 100);
    add_side(controller, *b, 2, 10, 50, a);
    // This side carries the inapplicable bit, so the dump covers such a side next to plain ones.
    add_side(controller, *c, 2, 60, 70, a, STextAssociationSide::inapplicable_bit);

    auto* link = new Link();
    link->identifier = 7;
    link->set_files_pair(pair);
    // Position 20 in file 2 lies inside b (10 to 50). In file 5 only a has a side, so a contains
    // position 30 there.
    link->first_container = b;
    link->second_container = a;
    place(link->first_side, 20);
    place(link->second_side, 30);
    controller.files_pairs[uint32_t(pair)].links.AddTail(link);
    controller.segmentation(2).register_position(&link->first_side);
    controller.segmentation(5).register_position(&link->second_side);

    Demand demand;
    demand.identifier = 8;
    // The demand runs from 30 to 40, inside b. The end bit marks the second coordinate as the
    // closing one.
    demand.start.set_position(SCoord(&demand, 0, 30));
    demand.end.set_position(SCoord(&demand, SCoord::end_bit, 40));
    controller.segmentation(2).register_position(&demand.start);
    controller.segmentation(2).register_position(&demand.end);
    // A coordinate made from a key alone, with no item behind it.
    SegmentedCoord bare(Traits::key(80));
    controller.segmentation(2).register_position(&bare);
    Unknown unknown;
    unknown.identifier = 9;
    controller.segmentation(2).register_position(&unknown.at);

    EXPECT_EQ("", differences("positioned-items-file2.txt", controller.dump(2)));
    EXPECT_EQ("", differences("positioned-items-file5.txt", controller.dump(5)));

    // The check of a sound segmentation says nothing, whatever its nesting.
    LogCapture capture;
    DiffController::check_positioned_items(controller.files[2], 2, controller, nullptr);
    EXPECT_TRUE(capture.log->records.empty());
}

TEST(PositionedItemsCheck, DecreasingPositions)
{
    TestController controller(2);
    SegmentedCoord c10(Traits::key(10)), c20(Traits::key(20)), c5(Traits::key(5));
    auto& seg = controller.segmentation(0);
    seg.register_position(&c10);
    seg.register_position(&c20);
    const auto end = seg.end();
    seg.register_position(&c5, &end); // the hint vouches for a wrong order
    // Taken before the check, as the message must quote this dump and the check must leave the
    // segmentation as it is.
    const std::string before = controller.dump(0);
    EXPECT_EQ("", differences("positioned-items-decreasing.txt", before));

    LogCapture capture;
    DiffController::check_positioned_items(controller.files[0], 0, controller, nullptr);
    // Stops the test here if there is no record, since the next line reads the first one.
    ASSERT_EQ(1u, capture.log->records.size());
    const auto& record = capture.log->records[0];
    EXPECT_EQ(wxLOG_Debug, record.level);
    // The positions are 10, 20, 5, so index 2 is the first one below its predecessor.
    EXPECT_EQ("segmentation not in increasing order near index 2, in:\n" + before + "\n",
              record.text);
    EXPECT_EQ("check", record.function);
    EXPECT_EQ("zubdyntextdiff", record.source);
    EXPECT_EQ(before, controller.dump(0));

    // An empty segmentation: an empty dump and no message.
    EXPECT_EQ("", controller.dump(1));
    DiffController::check_positioned_items(controller.files[1], 1, controller, nullptr);
    // The capture still holds the earlier message, so a count of 1 means the empty file added
    // none.
    EXPECT_EQ(1u, capture.log->records.size());
}
