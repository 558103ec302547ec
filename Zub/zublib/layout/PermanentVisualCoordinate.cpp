// Registration of the visual coordinates under their qualified names.
#include "Zub/zublib/layout/PermanentVisualCoordinate.h"

wxIMPLEMENT_ABSTRACT_CLASS(Zub::Text::PermanentVisualCoordinate, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(Zub::Text::TrivialVisualCoordinate, Zub::Text::PermanentVisualCoordinate);

namespace Zub::Text
{

int TrivialVisualCoordinate::compare(const PermanentVisualCoordinate& other) const
{
    const uint64_t theirs = other.get_doc_position();
    if (m_doc_position == theirs)
        return 0;
    return m_doc_position < theirs ? -1 : 1;
}

} // namespace Zub::Text
