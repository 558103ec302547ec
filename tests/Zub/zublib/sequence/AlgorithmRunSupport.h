// What the matchers' tests watch a run through: a progress receiver keeping every value, a
// breaker refusing at a given poll, the thread's description, and a filtered input that
// counts its forward run measurements and may fail them.
#pragma once

#include "Zub/zublib/sequence/TextFilteredInput.h"

#include <cstdint>
#include <vector>

namespace vindle_test
{

class RecordingProgress final : public Zub::IProgressW
{
public:
    void set_value(uint64_t value) override { values.push_back(value); }
    std::vector<uint64_t> values;
};

// Answers false at poll number `refuse_at` (1-based; -1: never).
class RefusingBreaker final : public ZubRunnableBreaker
{
public:
    explicit RefusingBreaker(int refuse_at = -1) : m_refuse_at(refuse_at) {}
    bool vrb_yield() override { return ++asked != m_refuse_at; }
    int asked = 0;

private:
    int m_refuse_at;
};

inline bool description_is_clear()
{
    return ZubError::get_thread_description().message.is_empty();
}

// Fails forward measurements with `fail_with` (with a description): from measurement
// number `fail_from` on (1-based).
class CountingInput final : public Zub::Differentiation::Seq::TextFilteredInput
{
public:
    using ull = unsigned long long;

    ZubError count_equal_forward(Context& mine, Input* other, Context& others, ull start0,
                                 ull start1, ull& length, Zub::IProgressW* progress,
                                 ZubRunnableBreaker* breaker, const ull* limits) override
    {
        ++measurements;
        if (fail_with && measurements >= fail_from)
            return ZubError(fail_with, "measurement failed");
        return TextFilteredInput::count_equal_forward(mine, other, others, start0, start1, length,
                                                      progress, breaker, limits);
    }
    int measurements = 0;
    int fail_with = 0;
    int fail_from = 1;
};

} // namespace vindle_test
