// Algorithm-specific info and restartable algorithms: the default
// answers of the interface, taking a restart state, cloning infos, and the
// wxWidgets run-time class information of the three registered classes.
#include "Zub/zublib/core/StreamRestartableAlgorithm.h"

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"

#include <gtest/gtest.h>
#include <wx/object.h>

namespace
{

using Zub::AlgorithmSpecificInfo;
using Zub::AlgorithmSpecificInfoRefCount;
using Zub::StreamRestartableAlgorithm;
using SRestartState = StreamRestartableAlgorithm::SRestartState;
using InfoPtr = ZubSmartPtr<AlgorithmSpecificInfo, 0>;

int g_live_infos = 0;

// A data class as the system's algorithms write them: a payload, the shared
// count, and asi_clone through the copy constructor.
class Payload : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
{
public:
    explicit Payload(int v) : value(v) { ++g_live_infos; }
    Payload(const Payload& other)
        : AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>(other), value(other.value)
    {
        ++g_live_infos;
    }
    ~Payload() override { --g_live_infos; }

    InfoPtr asi_clone() const override { return InfoPtr(new Payload(*this)); }

    int value;
};

// A class derived from LastResult with class information of its own.
class BreakerLastResult
    : public AlgorithmSpecificInfoRefCount<StreamRestartableAlgorithm::LastResult>
{
    wxDECLARE_ABSTRACT_CLASS(BreakerLastResult);

public:
    InfoPtr asi_clone() const override { return InfoPtr(new BreakerLastResult(*this)); }
};
wxIMPLEMENT_ABSTRACT_CLASS(BreakerLastResult, Zub::StreamRestartableAlgorithm::LastResult);

// An algorithm that overrides only what it must.
class PlainAlgorithm : public StreamRestartableAlgorithm
{
public:
    void apply_restart_state(uint64_t position, const SRestartState& state) override
    {
        applied_position = position;
        applied_word1 = state.word1;
    }
    uint64_t applied_position = 0;
    uint64_t applied_word1 = 0;
};

TEST(StreamRestartableAlgorithm, DefaultsAnswerFalseEvenForIdenticalStates)
{
    PlainAlgorithm algorithm;
    EXPECT_FALSE(algorithm.is_restart_friendly());

    uint64_t position = 77;
    SRestartState state;
    state.word1 = 1;
    state.word2 = 2;
    state.word3 = 3;
    EXPECT_FALSE(algorithm.fill_restart_state(position, state));
    EXPECT_EQ(position, 77u);
    EXPECT_EQ(state.word1, 1u);
    EXPECT_EQ(state.word2, 2u);
    EXPECT_EQ(state.word3, 3u);

    EXPECT_FALSE(algorithm.are_states_equal(5, state, 5, state));
    SRestartState same = state;
    EXPECT_FALSE(algorithm.are_states_equal(5, state, 5, same));

    StreamRestartableAlgorithm& base = algorithm;
    base.apply_restart_state(12, state);
    EXPECT_EQ(algorithm.applied_position, 12u);
    EXPECT_EQ(algorithm.applied_word1, 1u);
}

TEST(SRestartState, ANewStateIsCleared)
{
    SRestartState state;
    EXPECT_EQ(state.word1, 0u);
    EXPECT_EQ(state.word2, 0u);
    EXPECT_EQ(state.word3, 0u);
    EXPECT_EQ(state.info.pointer(), nullptr);
}

TEST(SRestartState, TakingMovesTheInfoAndMarksTheSource)
{
    Payload* moved = new Payload(1);
    Payload* replaced = new Payload(2);
    const int live_before = g_live_infos;
    {
        InfoPtr keeper(moved); // an outside holder, so the count is observable
        SRestartState source;
        source.word1 = 10;
        source.word2 = 20;
        source.word3 = 30;
        source.info = moved;
        const int count_before = moved->get_ref_count(0);
        ASSERT_EQ(count_before, 2);

        SRestartState target;
        target.word3 = 99;
        target.info = replaced; // only holder: released by the taking
        target = std::move(source);

        EXPECT_EQ(target.word1, 10u);
        EXPECT_EQ(target.word2, 20u);
        EXPECT_EQ(target.word3, 30u);
        EXPECT_EQ(target.info.pointer(), moved);
        EXPECT_EQ(moved->get_ref_count(0), count_before);
        EXPECT_EQ(g_live_infos, live_before - 1); // the replaced info is gone

        EXPECT_EQ(source.word1, 0u);
        EXPECT_EQ(source.word2, 0u);
        EXPECT_EQ(source.word3, ~uint64_t(0));
        EXPECT_EQ(source.info.pointer(), nullptr);

        // Taking from itself changes nothing.
        SRestartState& alias = target;
        target = std::move(alias);
        EXPECT_EQ(target.word3, 30u);
        EXPECT_EQ(target.info.pointer(), moved);
        EXPECT_EQ(moved->get_ref_count(0), count_before);

        // Construction by taking leaves the source the same way.
        SRestartState taken(std::move(target));
        EXPECT_EQ(taken.word1, 10u);
        EXPECT_EQ(taken.info.pointer(), moved);
        EXPECT_EQ(target.word3, ~uint64_t(0));
        EXPECT_EQ(target.info.pointer(), nullptr);
        EXPECT_EQ(moved->get_ref_count(0), count_before);
    }
    EXPECT_EQ(g_live_infos, live_before - 2);
}

TEST(SRestartState, CopyingSharesTheInfoAndClearReleasesIt)
{
    SRestartState a;
    a.word2 = 5;
    a.info = new Payload(3);
    SRestartState b = a;
    EXPECT_EQ(b.word2, 5u);
    EXPECT_EQ(b.info.pointer(), a.info.pointer());
    EXPECT_EQ(a.info->get_ref_count(0), 2);
    b.clear();
    EXPECT_EQ(b.word2, 0u);
    EXPECT_EQ(b.info.pointer(), nullptr);
    EXPECT_EQ(a.info->get_ref_count(0), 1);
}

TEST(AlgorithmSpecificInfo, CloneIsDistinctHeldOnceAndOutlivesTheOriginal)
{
    const int live_before = g_live_infos;
    InfoPtr original(new Payload(42));
    InfoPtr clone = original->asi_clone();
    ASSERT_NE(clone.pointer(), nullptr);
    EXPECT_NE(clone.pointer(), original.pointer());
    EXPECT_EQ(clone->get_ref_count(0), 1);
    EXPECT_EQ(original->get_ref_count(0), 1);
    EXPECT_TRUE(clone->IsKindOf(wxCLASSINFO(Zub::AlgorithmSpecificInfo)));

    original.empty();
    EXPECT_EQ(g_live_infos, live_before + 1);
    EXPECT_EQ(static_cast<Payload*>(clone.pointer())->value, 42);
    clone.empty();
    EXPECT_EQ(g_live_infos, live_before);
}

TEST(AlgorithmSpecificInfo, ReleaseTellsWhenItDestroyed)
{
    const int live_before = g_live_infos;
    Payload* info = new Payload(1);
    info->add_ref(0);
    info->add_ref(0);
    EXPECT_EQ(info->get_ref_count(0), 2);
    EXPECT_FALSE(info->release(0));
    EXPECT_TRUE(info->release(0));
    EXPECT_EQ(g_live_infos, live_before);
}

TEST(AlgorithmSpecificInfo, ClassesAreRegisteredByNameAndNotCreatable)
{
    struct Row
    {
        const wxChar* name;
        const wxChar* base;
        const wxClassInfo* info;
    };
    const Row rows[] = {
        {wxT("AlgorithmSpecificInfoNC"), wxT("wxObject"),
         wxCLASSINFO(Zub::AlgorithmSpecificInfoNC)},
        {wxT("AlgorithmSpecificInfo"), wxT("AlgorithmSpecificInfoNC"),
         wxCLASSINFO(Zub::AlgorithmSpecificInfo)},
        {wxT("StreamRestartableAlgorithm::LastResult"), wxT("AlgorithmSpecificInfo"),
         wxCLASSINFO(Zub::StreamRestartableAlgorithm::LastResult)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(wxString(row.name).utf8_string());
        const wxClassInfo* found = wxClassInfo::FindClass(row.name);
        EXPECT_EQ(found, row.info);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(wxString(found->GetBaseClassName1()), wxString(row.base));
        EXPECT_EQ(found->GetBaseClass2(), nullptr);
        EXPECT_FALSE(found->IsDynamic());
        EXPECT_EQ(wxCreateDynamicObject(row.name), nullptr);
    }
}

TEST(StreamRestartableAlgorithm, LastResultDerivedObjectsAreKindOfAllThree)
{
    ZubSmartPtr<BreakerLastResult> result(new BreakerLastResult);
    for (const wxChar* name : {wxT("AlgorithmSpecificInfoNC"), wxT("AlgorithmSpecificInfo"),
                               wxT("StreamRestartableAlgorithm::LastResult"), wxT("wxObject")})
    {
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr) << wxString(name).utf8_string();
        EXPECT_TRUE(result->IsKindOf(info)) << wxString(name).utf8_string();
    }
    EXPECT_EQ(wxString(result->GetClassInfo()->GetClassName()), wxString(wxT("BreakerLastResult")));
    // Not the other way round: a plain info is no LastResult.
    InfoPtr plain(new Payload(0));
    EXPECT_FALSE(plain->IsKindOf(wxCLASSINFO(Zub::StreamRestartableAlgorithm::LastResult)));
    EXPECT_TRUE(plain->IsKindOf(wxCLASSINFO(Zub::AlgorithmSpecificInfoNC)));
}

TEST(StreamRestartableAlgorithm, LastResultCarriesOne64BitValueOrTwoHalves)
{
    BreakerLastResult result;
    EXPECT_EQ(result.get_u64(), 0u);
    result.set_u32(0, 0x11223344u);
    result.set_u32(1, 0xAABBCCDDu);
    EXPECT_EQ(result.get_u64(), 0xAABBCCDD11223344ull);
    result.set_u64(0x0102030405060708ull);
    EXPECT_EQ(result.get_u32(0), 0x05060708u);
    EXPECT_EQ(result.get_u32(1), 0x01020304u);
    // A clone copies the value.
    InfoPtr clone = result.asi_clone();
    EXPECT_EQ(static_cast<BreakerLastResult*>(clone.pointer())->get_u64(), 0x0102030405060708ull);
}

} // namespace
