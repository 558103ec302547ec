// Run-time class information of the algorithm-specific info bases, registered
// under the names the rest of the system looks them up by (not the C++ names).
#include "Zub/zublib/core/AlgorithmSpecificInfo.h"

namespace Zub
{

wxClassInfo AlgorithmSpecificInfoNC::ms_classInfo(wxT("AlgorithmSpecificInfoNC"),
                                                  &wxObject::ms_classInfo, nullptr,
                                                  int(sizeof(AlgorithmSpecificInfoNC)), nullptr);
wxClassInfo* AlgorithmSpecificInfoNC::GetClassInfo() const
{
    return &ms_classInfo;
}

wxClassInfo AlgorithmSpecificInfo::ms_classInfo(wxT("AlgorithmSpecificInfo"),
                                                &AlgorithmSpecificInfoNC::ms_classInfo, nullptr,
                                                int(sizeof(AlgorithmSpecificInfo)), nullptr);
wxClassInfo* AlgorithmSpecificInfo::GetClassInfo() const
{
    return &ms_classInfo;
}

} // namespace Zub
