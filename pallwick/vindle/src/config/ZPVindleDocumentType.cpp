// The registry of handled document types.
#include "pallwick/vindle/src/config/ZPVindleDocumentType.h"

namespace
{
// The list is a function-local static, so it is built on the first call, even one made from
// another file's static initialiser. It stores bare pointers: a type must outlive its
// registration.
CZUBList<const ZPVindleDocumentType*>& handled()
{
    static CZUBList<const ZPVindleDocumentType*> types;
    return types;
}
} // namespace

// Counts through the labels from 0, so flag 1 gives the second; a negative or too large flag gives
// an empty string.
ZubDescStr ZPVindleDocumentType::get_label(int flag) const
{
    int n = 0;
    for (auto it = m_labels.Begin(); it != m_labels.End(); ++it, ++n)
        if (n == flag)
            return *it;
    return ZubDescStr(ZubEnc::utf8);
}

const CZUBList<const ZPVindleDocumentType*>& ZPVindleDocumentType::get_handled_list()
{
    return handled();
}

void ZPVindleDocumentType::register_type(const ZPVindleDocumentType* type)
{
    handled().AddTail(type);
}

void ZPVindleDocumentType::unregister_type(const ZPVindleDocumentType* type)
{
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if (*it == type)
        {
            handled().remove_node(it.node());
            // Only the first match goes; the loop must not advance from a removed node.
            return;
        }
}

const ZPVindleDocumentType* ZPVindleDocumentType::find_by_name(const ZubDescStr& name)
{
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if ((*it)->get_name().compare(name) == 0)
            return *it;
    return nullptr;
}
