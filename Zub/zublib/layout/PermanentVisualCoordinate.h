// Zub::Text::PermanentVisualCoordinate: a coordinate that keeps designating the same place of
// a document while the document is edited; annotation providers hand them out and convert
// them back. Zub::Text::TrivialVisualCoordinate is the one of providers that neither fold nor
// place: a fixed document position. Both are registered in wxWidgets' class information.
#pragma once

#include <wx/object.h>

#include <cstdint>

namespace Zub::Text
{

// Held through ZubSmartPtr<PermanentVisualCoordinate>. The count is a plain integer:
// coordinates are created, shared and dropped on the thread of the view that holds them.
class PermanentVisualCoordinate : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(PermanentVisualCoordinate);

public:
    PermanentVisualCoordinate() = default;
    PermanentVisualCoordinate(const PermanentVisualCoordinate&) = delete;
    PermanentVisualCoordinate& operator=(const PermanentVisualCoordinate&) = delete;
    ~PermanentVisualCoordinate() override = default;

    // The document position (items) designated now.
    virtual uint64_t get_doc_position() const = 0;
    // Negative, zero or positive when this designates a place before, at or after other's.
    virtual int compare(const PermanentVisualCoordinate& other) const = 0;

    // The holder protocol of ZubSmartPtr (n is ignored); release deletes the object through
    // its virtual destructor when the last holder drops it and then answers true.
    void add_ref(int n = 0)
    {
        (void)n;
        ++m_ref_count;
    }
    bool release(int n = 0)
    {
        (void)n;
        if (--m_ref_count != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count() const { return m_ref_count; }

private:
    int32_t m_ref_count = 0;
};

class TrivialVisualCoordinate final : public PermanentVisualCoordinate
{
    wxDECLARE_ABSTRACT_CLASS(TrivialVisualCoordinate);

public:
    explicit TrivialVisualCoordinate(uint64_t doc_position) : m_doc_position(doc_position) {}

    uint64_t get_doc_position() const override { return m_doc_position; }
    // -1, 0 or 1 by the unsigned comparison of the two document positions.
    int compare(const PermanentVisualCoordinate& other) const override;

private:
    const uint64_t m_doc_position;
};

} // namespace Zub::Text
