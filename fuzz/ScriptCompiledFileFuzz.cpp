// The compiled script reader over arbitrary bytes: it must answer without crashing, hanging
// or allocating beyond what the bytes announce; a file it accepts must save again and load
// back to the same bytes.
//
// Input: a ".nqit" file.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

namespace
{
std::vector<std::uint8_t> saved(const ZubInterpretText& script)
{
    ZubByteStream stream;
    ZubByteStreamIter out = stream.begin_write();
    vindle_fuzz::check(script.save(out, ZubEnc::utf8) == 0, "an accepted script does not save");
    std::vector<std::uint8_t> bytes(out.get_position());
    ZubByteStreamConstIter in = stream.begin_read();
    if (!bytes.empty())
        in.read(bytes.data(), bytes.size());
    return bytes;
}

int load(ZubInterpretText& script, const std::uint8_t* data, std::size_t size)
{
    ZubByteStream stream;
    stream.attach_memory(data, size);
    ZubByteStreamConstIter in = stream.begin_read();
    return script.load(in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    ZubInterpretText script;
    const int result = load(script, data, size);
    vindle_fuzz::check(result == 0 || result >= 1000, "load answered a warning");
    if (result != 0)
        return 0;
    const std::vector<std::uint8_t> first = saved(script);
    ZubInterpretText again;
    vindle_fuzz::check(load(again, first.data(), first.size()) == 0,
                       "a saved script does not load");
    vindle_fuzz::check(saved(again) == first, "save, load and save differ");
    return 0;
}
