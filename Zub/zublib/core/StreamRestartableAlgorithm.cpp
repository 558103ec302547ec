// Run-time class information of StreamRestartableAlgorithm::LastResult,
// registered under the name the rest of the system looks it up by.
#include "Zub/zublib/core/StreamRestartableAlgorithm.h"

namespace Zub
{

wxClassInfo StreamRestartableAlgorithm::LastResult::ms_classInfo(
    wxT("StreamRestartableAlgorithm::LastResult"), &AlgorithmSpecificInfo::ms_classInfo, nullptr,
    int(sizeof(StreamRestartableAlgorithm::LastResult)), nullptr);
wxClassInfo* StreamRestartableAlgorithm::LastResult::GetClassInfo() const
{
    return &ms_classInfo;
}

} // namespace Zub
