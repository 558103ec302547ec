// The "/"-separated steps of a path, for the checks that keep tool paths and names inside
// their folders.
#pragma once

#include <string_view>

// Calls `visit` with each step of `path` (empty steps included), front to back, until it
// answers false; true when every step was visited.
template <class Visit>
bool fnForEachCliSccPathStep(std::string_view path, Visit&& visit)
{
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!visit(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}
