// The hand-over message read from the per-user socket (ZPVindleHandOverReceiver::parse_message).
// Input: the whole message.
// Checks: an accepted message holds at most 4096 paths, none empty or holding NUL, and
// rebuilding it from them gives the input back.
#include "fuzz/FuzzSupport.h"

#include "pallwick/vindle/src/desktop/ZPVindleHandOver.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const std::string message(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    if (!ZPVindleHandOverReceiver::parse_message(message, paths)) {
        vindle_fuzz::check(paths.size() <= ZPVindleHandOverReceiver::max_paths, "bounded on refusal");
        return 0;
    }
    vindle_fuzz::check(paths.size() <= ZPVindleHandOverReceiver::max_paths, "at most 4096 paths");
    std::string rebuilt("odoc\0", 5);
    for (const std::string& path : paths) {
        vindle_fuzz::check(!path.empty() && path.find('\0') == std::string::npos, "paths are records");
        rebuilt += path + '\0';
    }
    vindle_fuzz::check(rebuilt + '\0' == message, "the message is its paths");
    return 0;
}
