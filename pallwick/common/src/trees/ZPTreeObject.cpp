// The default answers of tree objects.
#include "pallwick/common/src/trees/ZPTreeObject.h"

// Each of the four forms answers false without touching its output argument, so a caller must test
// the result before reading the value. A derived class overrides the forms whose value type it can
// supply.
bool ZPTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&, EInformation,
                                   ZubDescStr&) const
{
    return false;
}

bool ZPTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&, EInformation,
                                   double&) const
{
    return false;
}

bool ZPTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&, EInformation,
                                   ZubGuid&) const
{
    return false;
}

bool ZPTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext&, EInformation,
                                   ZubDate&) const
{
    return false;
}
