// The configuration file's loader over arbitrary text: it never throws, always ends with
// version 6 and a default options set, and a configuration it read in full saves into a
// file that loads again in full, and once reloaded saves a document of the same size
// (dictionary order may differ).
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const std::string_view text = input.rest();
    ZPClientConfiguration config;
    const ZubError loaded = config.load_text(vindle_fuzz::text_of(text, ZubEnc::utf8));
    vindle_fuzz::check(config.version == 6, "a load ends with version 6");
    vindle_fuzz::check(config.get_options_set(config.default_session_name, false) != nullptr,
                       "a load ends with a default options set");
    if (loaded.code() != 0 || config.is_backup_pending())
        return 0;
    std::string bytes;
    if (config.write_document(bytes) != 0)
        return 0;
    const ZubDescStr saved = vindle_fuzz::text_of(bytes, ZubEnc::utf8);
    if (!vindle_fuzz::xml_representable(saved) || !vindle_fuzz::is_strict_utf8(bytes))
        return 0;
    // A first round may complete what the model leaves to the application (an empty
    // favourite-languages element gets the default labels); the next one changes nothing.
    std::string previous = bytes;
    for (int round = 0; round < 2; ++round)
    {
        ZPClientConfiguration again;
        vindle_fuzz::check(again.load_text(vindle_fuzz::text_of(previous, ZubEnc::utf8)).code() ==
                               0,
                           "a saved configuration loads");
        std::string next;
        vindle_fuzz::check(again.write_document(next) == 0, "a reloaded configuration saves");
        if (round == 1)
            vindle_fuzz::check(next.size() == previous.size(),
                               "a reloaded configuration keeps its size");
        previous = std::move(next);
    }
    return 0;
}
