// Locating the fixture files under tests/data.
#pragma once

#include <string>

namespace vindle_test
{
// Absolute path of a fixture below tests/data ("" gives the folder itself).
std::string data_path(const std::string& relative);
} // namespace vindle_test
