// The filtered input in identity mode over a UTF-16LE text made by iconv: the lower text's
// length, encoding and blocks, the identity space and its applicability, the shared empty
// change list, the restartable stream's answers, preparation through the lower input, and
// the chain connected by set_source_input.
#include "Zub/zublib/sequence/TextFilteredInput.h"

#include "Zub/zublib/sequence/NullChangeList.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/Zub/zublib/sequence/SeqInputTestSupport.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace Zub::Differentiation::Seq;
using ull = unsigned long long;
using vindle_test::LowerInput;

// Steps through the filtered text and the lower text together, one stop per block, then reads the
// whole range at once, so both the block path and get_text are held to the bytes iconv wrote.
TEST(TextFilteredInputTest, ShowsTheLowerTextUnchanged)
{
    vindle_test::TempFile source(std::string("Grüße, vindle — ") + std::string(40000, 'x') + "ende\n");
    int status = -1;
    const std::string utf16 = vindle_test::run_command(
        "iconv -f UTF-8 -t UTF-16LE " + source.path, &status);
    ASSERT_EQ(status, 0);
    // The 40,000 x's alone take 80,000 bytes in UTF-16LE, so passing this bound shows that iconv
    // did convert. An empty text would let the loop below succeed without comparing anything.
    ASSERT_GT(utf16.size(), 80000u);
    // Blocks of 4,096 units, so the text spans several.
    auto* lower_text = new vindle_test::BytesEnumerator(utf16, ZubEnc::utf16_le, 4096, true);
    ZubSmartPtr<ZubTextEnumerator> lower(lower_text);
    const ZubSmartPtr<TextFilteredInput> input = vindle_test::filtered_input(lower);
    const ZubSmartPtr<ZubTextEnumerator> text = input->get_enumerator();

    // Lengths and positions count two-byte units, hence half the byte count.
    EXPECT_EQ(text->get_length(), utf16.size() / 2);
    EXPECT_EQ(text->get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(input->get_item_size(), 2u);
    EXPECT_EQ(input->get_kind(), 2);
    EXPECT_FALSE(input->create_similar());
    // The step goes from block start to block start. About 40,020 units in blocks of 4,096 make
    // ten rounds, the last on a partly filled block.
    for (std::uint64_t p = 0; p < text->get_length(); p = text->get_position_in_next_block(p))
    {
        ZubDescStr block, expected;
        std::uint32_t offset = 0, expected_offset = 0;
        text->get_block_containing_position(p, block, offset);
        lower->get_block_containing_position(p, expected, expected_offset);
        ASSERT_EQ(offset, expected_offset);
        ASSERT_TRUE(block == expected) << p;
        ASSERT_EQ(text->get_position_in_previous_block(p), lower->get_position_in_previous_block(p));
    }
    EXPECT_EQ(vindle_test::bytes_of(text->get_text(0, text->get_length())), utf16);
}

// The steps share one input and depend on their order: prepared with nothing below it, connected,
// reconnected to lower inputs with chosen codes, and disconnected at the end.
TEST(TextFilteredInputTest, IdentitySpaceStreamAndPreparation)
{
    const ZubSmartPtr<ZubTextEnumerator> bytes = vindle_test::byte_text("0123456789");
    ZubSmartPtr<LowerInput> lower(new LowerInput(bytes, 0));
    ZubSmartPtr<TextFilteredInput> input(new TextFilteredInput());
    EXPECT_EQ(input->prepare(Zub::SRange1<ull>(0, 10), nullptr).code(), 0); // no lower input
    // The reference count lives in the object, so a second smart pointer may be made from the raw
    // pointer and shares ownership with `lower`.
    input->set_source_input(ZubSmartPtr<TextSeqInput>(lower.pointer()));

    FilteredTextEnumerator& enumerator = input->filtered_enumerator();
    EXPECT_EQ(enumerator.get_source().pointer(), bytes.pointer());
    const ZubSmartPtr<ICoordinateSpace> space = input->get_coordinate_space();
    // The enumerator is its own coordinate space. The cast picks the address of that base, which
    // can differ from the object's address when there are several bases.
    ASSERT_EQ(space.pointer(), static_cast<ICoordinateSpace*>(&enumerator));
    EXPECT_EQ(space->get_base_coordinate_space().pointer(), lower->get_coordinate_space().pointer());
    // Identity over ten units: both sides start at 0 and end at 10.
    EXPECT_EQ(space->get_applicability_range(), Zub::SRange2<ull>(0, 0, 10, 10));
    // Addresses are compared, not contents: the answer has to be the shared instance, which is why
    // must_free_local_changes says no below. A caller that deleted the list would destroy it for
    // other users.
    EXPECT_EQ(space->get_changes(), &NullChangeList::instance());
    EXPECT_EQ(space->get_local_changes(), &NullChangeList::instance());
    EXPECT_FALSE(space->must_free_local_changes());
    EXPECT_FALSE(space->is_grouping());
    EXPECT_TRUE(space->is_identity());
    // Starts false so that the true seen afterwards can only come from the call. The return value
    // and the flag are two separate answers.
    bool flag = false;
    EXPECT_FALSE(space->might_operate_replacements(flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(enumerator.cached_block_count(), 0u);

    // One count behind the three bases.
    const int count = enumerator.ZubTextEnumerator::get_ref_count();
    {
        // One handle through the space base and one through the text base raise the same count by
        // two, whichever base reports it. Leaving the scope gives both back.
        ZubSmartPtr<ICoordinateSpace> more = space;
        ZubSmartPtr<ZubTextEnumerator> again = input->get_enumerator();
        EXPECT_EQ(enumerator.ZubTextEnumerator::get_ref_count(), count + 2);
        EXPECT_EQ(more->get_ref_count(0), count + 2);
    }
    EXPECT_EQ(enumerator.ZubTextEnumerator::get_ref_count(), count);

    Zub::StreamRestartableAlgorithm& stream = enumerator;
    std::uint64_t position = 3;
    Zub::StreamRestartableAlgorithm::SRestartState state;
    EXPECT_FALSE(stream.fill_restart_state(position, state));
    EXPECT_FALSE(stream.is_restart_friendly());
    ZubSmartPtr<Zub::IOnDemandStreamRestartStates> provider(
        new Zub::AlgorithmSpecificInfoRefCount<Zub::IOnDemandStreamRestartStates>());
    // The input passes the index and the provider on to its enumerator, where the next two lines
    // find them.
    input->set_restart_points_provider(3, provider);
    EXPECT_EQ(enumerator.get_restart_index(), 3u);
    EXPECT_EQ(enumerator.get_restart_points_provider().pointer(), provider.pointer());

    // Preparation answers the lower input's code, failures included.
    for (int code : {0, 7, 1000, 1090})
    {
        // A new lower input for each code, so that `prepared` counts this round's call alone.
        ZubSmartPtr<LowerInput> coded(new LowerInput(bytes, code));
        input->set_source_input(ZubSmartPtr<TextSeqInput>(coded.pointer()));
        EXPECT_EQ(input->prepare(Zub::SRange1<ull>(0, 10), nullptr).code(), code);
        EXPECT_EQ(coded->prepared, 1);
    }
    // Disconnected: an empty text, nothing to read.
    input->set_source_input(ZubSmartPtr<TextSeqInput>());
    EXPECT_EQ(input->get_enumerator()->get_length(), 0u);
    // Success again, as before the first connection: having no lower input is not an error here.
    EXPECT_EQ(input->prepare(Zub::SRange1<ull>(0, 10), nullptr).code(), 0);
}

} // namespace
