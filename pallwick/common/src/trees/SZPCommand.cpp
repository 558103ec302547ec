/*
 * Compares two menu commands field by field, the first difference deciding the sign, so that
 * sorted trees can place entries and recognise equal ones.
 */
#include "pallwick/common/src/trees/SZPCommand.h"

int SZPCommand::Comparator::operator()(const SZPCommand& a, const SZPCommand& b) const
{
    if (a.order != b.order)
        return a.order < b.order ? -1 : 1;
    if (const int by_label = a.label.compare(b.label, 1))
        return by_label;
    if (a.id != b.id)
        return a.id < b.id ? -1 : 1;
    return 0;
}
