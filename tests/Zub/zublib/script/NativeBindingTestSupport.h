// Helpers of the native binding's tests: a structured object over a test structure, the leaf
// paths a walk steps through, and the ids an object lists.
#pragma once

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubStructuredObject.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace script_test
{
// A structured object over a structure the test owns.
class TestStructure : public ZubInterpreter::StructuredObject
{
public:
    TestStructure(void* native_object, const ZubInterpreter::SNativeTypeDesc* description)
    {
        set_native(native_object, description);
    }
};

inline std::string utf8_of(const ZubDescStr& text)
{
    if (text.is_empty())
        return std::string();
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// The paths from the walk's start (mode -2 or 2) stepping with `step` (1 or -1) until
// nothing follows; at most 10 001 (a cycle stops there).
inline std::vector<std::string> walk(const ZubInterpreter::SNativeTypeDesc& type, void* object,
                                     int start, int step)
{
    using ZubInterpreter::SNativeTypeDesc;
    std::vector<std::string> paths;
    SNativeTypeDesc::SResolved found;
    if (!SNativeTypeDesc::resolve_path(type, object, ZubDescStr(), found, start))
        return paths;
    while (paths.size() <= 10000)
    {
        paths.push_back(utf8_of(found.path));
        const ZubDescStr last = found.path;
        if (!SNativeTypeDesc::resolve_path(type, object, last, found, step))
            break;
    }
    return paths;
}

// The names of the ids an object lists (ordinary enumeration).
inline std::vector<std::string> listed_paths(ZubPrototypedScriptableObject& object,
                                             ZubInterpretStack& stack)
{
    CombStorage<SZubSOI> list;
    EXPECT_EQ(0, object.fill_local_members_map(stack, list, false));
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
        paths.push_back(utf8_of(list[i].get_name()));
    return paths;
}
} // namespace script_test
