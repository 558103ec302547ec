/*
 * Finds the MIME type of an item by asking a chain of recognisers in order and keeping the answer
 * with the lowest confidence number. The full search goes from cheap to costly: a stat that
 * settles directories, then a pass over the name, then, unless that was certain or the hints
 * forbid it, a pass over a sample of the content held in memory. Both passes share one loop, which
 * skips recognisers that fail. Codes from 1000 up are failures, and 1111 means that nothing was
 * recognised.
 */
#include "Zub/zublib/text/ZubMimeRecognition.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMimeSignatureExtensionRecognizer.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "Zub/zublib/text/ZubMimeTextSample.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZubMime
{

namespace
{

// Keeps the best answer of a chain pass: a certain answer ends the pass, otherwise only
// a strictly lower confidence replaces the kept one (the earlier recogniser wins a tie).
template <class Ask>
int run_chain(const Chain& chain, ZubDescStr& mime, Recognizer::EConfidence* confidence, Ask&& ask)
{
    Recognizer::EConfidence best = Recognizer::NotRecognized;
    ZubDescStr best_mime;
    bool found = false;
    for (auto it = chain.Begin(); it != chain.End(); ++it)
    {
        const Recognizer* recognizer = it->pointer();
        if (recognizer == nullptr)
            continue;
        Recognizer::EConfidence answer = Recognizer::NotRecognized;
        ZubDescStr answer_mime;
        int code;
        try
        {
            code = ask(*recognizer, answer, answer_mime);
        }
        catch (const ZubError& error)
        {
            // Text the recogniser cannot walk (a name that is not valid in its encoding):
            // no answer, like any other failure.
            code = error.code() >= 1000 ? error.code() : 1001;
        }
        // A failing recogniser does not end the pass, and its code is dropped: the caller sees 0
        // or 1111.
        if (code >= 1000)
            continue;
        if (answer == Recognizer::Certain)
        {
            mime = answer_mime;
            if (confidence)
                *confidence = answer;
            return 0;
        }
        // The first answer is kept even at NotRecognized, which is not below the starting value;
        // the check after the loop then turns it into 1111.
        if (!found || answer < best)
        {
            best = answer;
            best_mime = answer_mime;
            found = true;
        }
    }
    if (confidence)
        *confidence = found ? best : Recognizer::NotRecognized;
    // An answer with confidence 3 is no answer.
    if (!found || best >= Recognizer::NotRecognized)
    {
        ZubError::clear_thread_description();
        return 1111;
    }
    mime = best_mime;
    return 0;
}

// Closes a descriptor on every exit.
struct SDescriptor
{
    // -1 marks a failed open, for which there is nothing to close.
    int fd = -1;
    ~SDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the first SAMPLE_BYTES bytes of the regular file `bytes_path` into `sample`.
// `regular` is false (nothing read, code 0) when the item is no regular file, even when
// it was swapped for another kind between the check and the open: the open never
// blocks. Failures: the system error for `path`.
int read_regular_file_sample(const CZUBFileName& path, const std::string& bytes_path, bool& regular,
                             std::vector<std::uint8_t>& sample)
{
    regular = false;
    SDescriptor file;
    // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer. O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // executed programs.
    file.fd = ::open(bytes_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return ZubSystem::from_errno(errno, path).code();
    struct stat status;
    // Checks the opened descriptor, not the path, so the answer holds for the very item that is
    // read below.
    if (::fstat(file.fd, &status) != 0)
        return ZubSystem::from_errno(errno, path).code();
    if (!S_ISREG(status.st_mode))
        return 0;
    regular = true;
    sample.resize(SAMPLE_BYTES);
    std::size_t have = 0;
    while (have < sample.size())
    {
        // A read may deliver less than asked, so the loop goes on until the sample is full or a
        // read of 0 marks the end of the file. An interrupted read is simply repeated.
        const ssize_t got = ::read(file.fd, sample.data() + have, sample.size() - have);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return ZubSystem::from_errno(errno, path).code();
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    // Drops the unfilled tail: a file of 10 bytes leaves a sample of 10, an empty file an empty
    // one.
    sample.resize(have);
    return 0;
}

} // namespace

int recognize_by_name(const Chain& chain, const CZUBFileName& path, const SHints& hints,
                      ZubDescStr& mime, Recognizer::EConfidence* confidence)
{
    CZUBFileName name(path);
    // When the conversion fails, the path as given is used, so the name pass still runs.
    if (name.ConvertToSystem() >= 1000)
        name = path;
    return run_chain(
        chain, mime, confidence,
        [&](const Recognizer& recognizer, Recognizer::EConfidence& answer, ZubDescStr& answer_mime)
        { return recognizer.recognize_name(name, hints, answer, answer_mime); });
}

int recognize_by_content(const Chain& chain, ZubByteStream& stream, const SHints& hints,
                         ZubDescStr& mime, Recognizer::EConfidence* confidence)
{
    // One stream serves the whole chain, so a recogniser must not count on a read position left by
    // the one before; read_content_prefix always reads from offset 0.
    return run_chain(
        chain, mime, confidence,
        [&](const Recognizer& recognizer, Recognizer::EConfidence& answer, ZubDescStr& answer_mime)
        { return recognizer.recognize_content(stream, hints, answer, answer_mime); });
}

int recognize(const Chain& chain, const CZUBFileName& path, const SHints& hints, ZubDescStr& mime,
              Recognizer::EConfidence* confidence)
{
    std::string bytes_path;
    const int path_code = ZubFileSystem::get_system_path(path, bytes_path);
    struct stat status;
    const bool exists = path_code < 1000 && ::stat(bytes_path.c_str(), &status) == 0;
    // Saved at once because the name pass may overwrite errno before it is reported. It has
    // meaning only when stat itself ran and failed; a bad path is reported through path_code
    // first.
    const int stat_errno = errno;
    // A directory on disk is answered here without asking the chain, whatever kind the hints give.
    if (exists && S_ISDIR(status.st_mode))
    {
        mime = ZubDescStr("folder", ZUB_STR_END, ZubEnc::us_ascii);
        if (confidence)
            *confidence = Recognizer::Certain;
        return 0;
    }

    Recognizer::EConfidence best = Recognizer::NotRecognized;
    ZubDescStr best_mime;
    // The name pass comes before the checks for a bad path or missing item, so a certain name, or
    // any name with name_only set, is answered even when the item does not exist.
    const int name_code = recognize_by_name(chain, path, hints, best_mime, &best);
    if (name_code >= 1000)
        best = Recognizer::NotRecognized;

    // Content is read only when the hints allow it, and only from a regular file.
    if (!hints.name_only && best != Recognizer::Certain)
    {
        if (path_code >= 1000)
            return path_code;
        if (!exists)
            return ZubSystem::from_errno(stat_errno, path).code();
        // Devices, FIFOs and other special items keep the answer by name, if there is one.
        if (S_ISREG(status.st_mode))
        {
            bool regular = false;
            std::vector<std::uint8_t> sample;
            const int read_code = read_regular_file_sample(path, bytes_path, regular, sample);
            if (read_code >= 1000)
                return read_code;
            if (regular)
            {
                ZubByteStream stream;
                // The sample is declared before the stream and so outlives it. Recognisers see at
                // most SAMPLE_BYTES bytes, however large the file is.
                stream.attach_memory(sample.data(), sample.size());
                Recognizer::EConfidence answer = Recognizer::NotRecognized;
                ZubDescStr answer_mime;
                const int content_code =
                    recognize_by_content(chain, stream, hints, answer_mime, &answer);
                if (content_code >= 1000 && content_code != 1111)
                    return content_code;
                // On a tie the content wins, unlike inside a pass, where the earlier answer stays:
                // Possible (2) by name gives way to Possible by content, but not to an answer of
                // 3.
                if (content_code < 1000 && answer <= best)
                {
                    best = answer;
                    best_mime = answer_mime;
                }
            }
        }
    }

    if (best >= Recognizer::NotRecognized)
    {
        if (confidence)
            *confidence = Recognizer::NotRecognized;
        ZubError::clear_thread_description();
        return 1111;
    }
    mime = best_mime;
    if (confidence)
        *confidence = best;
    return 0;
}

void add_default_recognizers(Chain& chain)
{
    // Order matters, since the earlier recogniser wins a tie. Recognisers already in the chain
    // stay ahead of these.
    chain.AddTail(ZubSmartPtr<Recognizer>(new SystemRecognizer()));
    chain.AddTail(ZubSmartPtr<Recognizer>(new SimpleTextRecognizer()));
    auto* by_signature = new SignatureExtensionRecognizer();
    // The smart pointer takes the object before the associations are added, so it is not leaked if
    // adding one throws; the raw pointer keeps the derived type those calls need.
    ZubSmartPtr<Recognizer> holder(by_signature);
    const auto ascii = [](const char* text)
    { return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii); };
    by_signature->add_association({ascii("html"), ascii("text/html")});
    by_signature->add_association({ascii("htm"), ascii("text/html")});
    by_signature->add_association({ascii("xml"), ascii("text/xml")});
    // AnyFileRecognizer is not among the defaults, so a caller who wants its fallback answer has
    // to add it.
    chain.AddTail(holder);
}

} // namespace ZubMime
