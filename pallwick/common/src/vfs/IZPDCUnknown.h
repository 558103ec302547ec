// IZPDCUnknown: the reference-counted base of the virtual file system's interfaces (plug-ins,
// file systems, items, folder contents, streams).
#pragma once

#include <wx/object.h>

#include <atomic>
#include <cstdint>

// A wxObject with an atomic reference count, 0 at construction. The last `release` deletes
// the object through its virtual destructor. Held through `ZubSmartPtr<T>`; counts may change
// on any thread. The int arguments are ignored.
class IZPDCUnknown : public wxObject
{
public:
    IZPDCUnknown() = default;
    IZPDCUnknown(const IZPDCUnknown&) = delete;
    IZPDCUnknown& operator=(const IZPDCUnknown&) = delete;
    ~IZPDCUnknown() override = default;

    virtual void add_ref(int n = 0)
    {
        (void)n;
        m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    // True when this was the last reference and the object was deleted.
    virtual bool release(int n = 0)
    {
        (void)n;
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    std::int32_t get_ref_count() const { return m_ref_count.load(std::memory_order_acquire); }

private:
    std::atomic<std::int32_t> m_ref_count{0};

    wxDECLARE_ABSTRACT_CLASS(IZPDCUnknown);
};
