// Internal to the comparison builders: runs a step that throws and answers its ZubError
// code (0 on success, 1024 for an exhausted allocator), for the operations that report
// codes instead of throwing.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <new>
#include <type_traits>

namespace Zub::Diff
{
// `body` returns nothing (0 on success) or its own code.
template <class Body>
int code_of(Body&& body)
{
    try
    {
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            return 0;
        }
        else
            return body();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        return 1024;
    }
}
} // namespace Zub::Diff
