// Private helpers of the RegExpr sources: the translation of memory exhaustion into
// ZubError 1024. Not part of the public contract.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <new>

namespace Zub::Compiler::RegExpr::detail
{
// Runs `body`; std::bad_alloc (the numeric set and the node allocations) leaves as ZubError
// 1024 naming `where`. Other exceptions pass unchanged.
template <class Body>
decltype(auto) out_of_memory_as_error(const char* where, Body&& body)
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024, where);
    }
}
} // namespace Zub::Compiler::RegExpr::detail
