// error_code_of: the ZubError code an action throws, 0 when it throws none.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <functional>

namespace vindle_test
{

inline int error_code_of(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}

} // namespace vindle_test
