// The diff controller's editing interface at scale: n fields declared on two files (one side
// per file, as the binary document declares its structure fields) and removed again, and
// typing one unit at a time inside them; the time per field and per keystroke must stay flat
// as n grows.
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "tests/support/ZubTestText.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <random>
#include <string>

namespace
{
using namespace Zub::Differentiation::DynamicText;
using ull = unsigned long long;
using SCoord = SPositionedTextItem::SCoord;

constexpr ull kFieldLength = 8;
constexpr ull kFieldStride = 10;

struct Field : STextAssociationSide
{
    Field(ull id, ull start, ull end)
    {
        identifier = id;
        this->start.set_position(SCoord(nullptr, 0, start));
        this->end.set_position(SCoord(nullptr, 0, end));
    }
};

// Two files of n fields' length, compared as one pair.
class Fields : public DiffController
{
public:
    explicit Fields(ull n)
    {
        for (unsigned f = 0; f < 2; ++f)
        {
            editors[f] = new Zub::GapBufferTextEditor(ZubEnc::utf8);
            editors[f]->splice({0, 0}, vindle_test::utf8(std::string(n * kFieldStride, 'a')));
            set_file_text(f, ZubSmartPtr<ZubTextEnumerator>(editors[f].pointer()));
        }
        add_pair_record(0, 1, false);
    }
    void declare(ull n)
    {
        for (ull k = 0; k < n; ++k)
            for (unsigned f = 0; f < 2; ++f)
                set_association_side(f, Field(100 + k, k * kFieldStride,
                                              k * kFieldStride + kFieldLength));
    }
    void type(unsigned f, ull at)
    {
        editors[f]->splice({at, 0}, vindle_test::utf8("x"));
        splice(f, TextReplacement{(long long)at, 0, 1});
    }

    ZubSmartPtr<Zub::GapBufferTextEditor> editors[2];
};

void BM_DeclareAndRemoveFields(benchmark::State& state)
{
    const ull n = ull(state.range(0));
    wxInitializer wx; // the controller's pool
    for (auto _ : state)
    {
        Fields c(n);
        c.declare(n);
        for (ull k = 0; k < n; ++k)
            c.remove_object(100 + k, nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_TypingInsideFields(benchmark::State& state)
{
    const ull n = ull(state.range(0));
    wxInitializer wx; // the controller's pool
    Fields c(n);
    c.declare(n);
    std::mt19937 rng(164);
    for (auto _ : state)
        c.type(unsigned(rng() % 2), (rng() % n) * kFieldStride + 3);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_DeclareAndRemoveFields)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingInsideFields)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

} // namespace
