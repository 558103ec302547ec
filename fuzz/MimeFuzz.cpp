// MIME recognition (ZubMime) by name, by content, and of a file on disk, with the default
// chain of recognisers; by name and by content also with the image document type's
// recogniser over the image library.
// Input: byte 0 = mode (0 by name, 1 by content, 2 a file written to the temporary folder
// and recognised there); byte 1 = hinted encoding (0 none, else index - 1 into
// all_encodings); byte 2 = flags: bit 0 retry without version-control decorations, bit 1
// name only; byte 3 = length of the name; the name's bytes (UTF-8 tagged; for a file, "/"
// and NUL become "_"); the rest = the content.
// Checks: nothing throws; a recognition answers 0 with a MIME type, or 1111; a file that
// exists and reads is never a failure, whatever bytes its name holds.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMimeRecognition.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocumentType.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

#include <cstdio>
#include <string>

namespace
{
using vindle_fuzz::check;

const ZubMime::Chain& default_chain()
{
    static const ZubMime::Chain* chain = []
    {
        auto* made = new ZubMime::Chain;
        ZubMime::add_default_recognizers(*made);
        return made;
    }();
    return *chain;
}

const ZPVindleImageRecognizer& image_recognizer()
{
    static const ZPVindleImageRecognizer* recognizer = []
    {
        fnSetImageServices(fnLinkedImageServices());
        return new ZPVindleImageRecognizer();
    }();
    return *recognizer;
}

void check_answer(int code, const ZubDescStr& mime, const char* what)
{
    check(code == 0 || code == 1111, what, code);
    if (code == 0)
        check(!mime.is_empty(), "a recognised item has a MIME type");
}

// The name as a file name of the temporary folder: "/" and NUL replaced, never "." or "..".
std::string file_name_of(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c == '/' || c == '\0')
            c = '_';
    if (out.empty() || out == "." || out == "..")
        out = "f" + out;
    return out;
}

void check_file(std::string_view name, std::string_view content, const ZubMime::SHints& hints)
{
    const std::string path = vindle_fuzz::scratch_folder() + "/" + file_name_of(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    ZubDescStr mime;
    const int code = ZubMime::recognize(default_chain(),
                                        CZUBFileName(vindle_fuzz::text_of(path, ZubEnc::utf8)),
                                        hints, mime);
    std::remove(path.c_str());
    check_answer(code, mime, "a readable file is recognised or not recognised, never a failure");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(3);
    const size_t choice = input.pick(vindle_fuzz::all_encodings.size() + 1);
    const uint8_t flags = input.byte();
    const std::string_view name = input.take(input.byte());
    const std::string_view content = input.rest();

    ZubMime::SHints hints;
    hints.encoding = choice == 0 ? ZubEnc::unknown : vindle_fuzz::all_encodings[choice - 1];
    hints.try_without_decorations = flags & 1;
    hints.name_only = flags & 2;
    hints.name = CZUBFileName(vindle_fuzz::text_of(name, ZubEnc::utf8));
    try
    {
        ZubDescStr mime;
        ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
        if (mode == 0)
        {
            check_answer(ZubMime::recognize_by_name(default_chain(), hints.name, hints, mime), mime,
                         "recognition by name answers 0 or 1111");
            ZubDescStr image;
            check_answer(image_recognizer().recognize_name(hints.name, hints, confidence, image),
                         image, "the image recogniser by name answers 0 or 1111");
        }
        else if (mode == 1)
        {
            ZubByteStream stream;
            stream.attach_memory(content.data(), content.size());
            check_answer(ZubMime::recognize_by_content(default_chain(), stream, hints, mime), mime,
                         "recognition by content answers 0 or 1111");
            ZubDescStr image;
            check_answer(image_recognizer().recognize_content(stream, hints, confidence, image),
                         image, "the image recogniser by content answers 0 or 1111");
        }
        else
            check_file(name, content, hints);
    }
    catch (const ZubError& error)
    {
        check(false, "recognition throws nothing", error.code());
    }
    return 0;
}
