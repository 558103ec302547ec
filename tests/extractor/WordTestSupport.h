// What the Word parser and extractor tests share: texts compared without white space.
#pragma once

#include <string>

namespace extractor_test
{
// `text` without white space and control characters (bytes up to 0x20, and 0x7F).
inline std::string without_space(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        if (c > 0x20 && c != 0x7F)
            out += static_cast<char>(c);
    return out;
}
} // namespace extractor_test
