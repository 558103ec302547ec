// Zub::IProgressW, Zub::NoLockProgress and Zub::NoLockProgressList: progress values written
// by one working thread and read by any thread without a lock and without torn values.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/INoLockProgress.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>

namespace Zub
{

// The write side of a progress value.
class IProgressW
{
public:
    virtual void set_value(uint64_t value) = 0;

protected:
    virtual ~IProgressW() = default;
};

// One progress value kept in a single 32-bit word: the value shifted right by `shift`, the
// bit length of the maximum's high 32-bit word, so that maximum >> shift fits. Reads give
// the value with its lowest `shift` bits cleared (exact below 2^32). One thread writes, any
// thread reads: each access is one relaxed 32-bit atomic load or store.
class NoLockProgress : public INoLockProgress, public IProgressW
{
public:
    // `maximum` set before the object is published; the value starts at 0.
    explicit NoLockProgress(uint64_t maximum = 0) { set_maximum(maximum); }

    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    int32_t get_ref_count(int n = 0) const override;
    uint64_t get_value() const override
    {
        return uint64_t(m_stored.load(std::memory_order_relaxed)) << m_shift;
    }
    uint64_t get_maximum() const override { return m_maximum; }
    void set_value(uint64_t value) override
    {
        m_stored.store(uint32_t(value >> m_shift), std::memory_order_relaxed);
    }

    // Resets maximum, shift and value; only by the owner while nobody reads.
    void set_maximum(uint64_t maximum);
    uint32_t get_shift() const { return m_shift; }

private:
    std::atomic<int32_t> m_ref_count{0};
    uint64_t m_maximum = 0;
    std::atomic<uint32_t> m_stored{0};
    uint32_t m_shift = 0;
};

// The weighted sum of progress values. Parts and weight are changed only by the owner
// between reads; the list takes no lock.
class NoLockProgressList : public INoLockProgress
{
public:
    static constexpr uint64_t no_fixed_maximum = ~uint64_t(0);

    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    int32_t get_ref_count(int n = 0) const override;
    // The sum of the parts' values (wrapping) times the weight, truncated.
    uint64_t get_value() const override;
    // The fixed maximum, or without one the sum of the parts' maxima.
    uint64_t get_maximum() const override;

    CZUBList<ZubSmartPtr<INoLockProgress>> parts;
    uint64_t fixed_maximum = no_fixed_maximum;
    double weight = 1.0;
    bool equal_weights = true;

private:
    ~NoLockProgressList() override = default;

    std::atomic<int32_t> m_ref_count{0};
};

} // namespace Zub
