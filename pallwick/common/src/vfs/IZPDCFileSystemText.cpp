// Whole texts read from and written to files of any file system, through their streams.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

namespace
{
// The byte stream's failure with its description, made pending again.
ZubError stream_failure(const ZubByteStream& bytes)
{
    return ZubError(ZubDescriptiveError(bytes.get_error().code(), bytes.get_error_description()));
}

// Makes an error from a bare code after removing the thread's pending description, so that the
// text of an earlier, unrelated failure is not shown with it.
ZubError cleared(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}
} // namespace

// Goes from URL to item to file interface to stream, then decodes through a byte stream and a text
// reader. Each missing link has its code: 1064 for no URL, item or stream, 1040 for an item that
// is not usable as a file. Errors thrown on the way are caught and returned as codes, so callers
// test the result and need no handler for `ZubError`.
int IZPDCFileSystem::load_text(const IZPDCVFSUrl* url, NQUserInterface* ui, ZubDescStr& text,
                               EEncoding encoding, bool detect_signature, bool& signature_found,
                               std::uint64_t at_most)
{
    // Set before the first return, so the caller never reads an old value after an early failure.
    signature_found = false;
    try
    {
        if (!url)
            return cleared(1064);
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        if (!item)
            return cleared(1064);
        IZPDCFile* file = item->get_file_interface();
        if (!file)
            return cleared(1040);
        const ZubSmartPtr<IZPDCFileStream> stream =
            file->open(kRead | kOpenExisting | kShareRead, ui, nullptr);
        if (!stream)
            return cleared(1064);
        ZubByteStream bytes(stream.pointer(), false);
        ZubTextStreamReader reader(&bytes, 0, encoding, detect_signature);
        const bool read = reader.read_text(text, at_most);
        // Taken before the failure tests, so the caller learns about the signature even when
        // reading fails afterwards.
        signature_found = reader.is_signature_found();
        if (!read)
        {
            const ZubDescriptiveError failure = reader.get_first_error();
            // A false answer from the reader is a failure only with a code of 1000 or more; with a
            // lower one the text read so far is kept and the byte stream is tested next.
            if (failure.code() >= 1000)
                return failure.as_error();
        }
        if (!bytes.is_ok())
            return stream_failure(bytes);
        // Copied before `clear()`, since this is the code to return. The result of `Close` is
        // dropped because the outcome of a read is settled by now.
        const ZubError closing = bytes.get_error();
        bytes.clear();
        (void)stream->Close();
        return closing;
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

namespace
{
// Writes through a stream of a file created at `url` with `open_mode`: `write` fills the byte
// stream; a failure aborts the stream (an existing file stays as it was) and is returned;
// otherwise the stream's `Close`.
template <class Writer>
int save_through_stream(const IZPDCVFSUrl* url, NQUserInterface* ui, int open_mode,
                        const Writer& write)
{
    // Saving reports a missing URL, file system or stream as 1023, where loading uses 1064 for its
    // missing links.
    if (!url)
        return cleared(1023);
    const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
    if (!fs)
        return cleared(1023);
    try
    {
        ZubSmartPtr<IZPDCFileStream> stream;
        // The stream comes back through the argument; whether it is null is what decides if the
        // file could be created.
        fs->create_file(*url, open_mode, false, ui, stream, nullptr);
        if (!stream)
            return cleared(1023);
        ZubByteStream bytes(stream.pointer(), false);
        ZubDescriptiveError failure;
        // The inner try turns a throw from `write` or the flush into `failure`, so thrown and
        // recorded errors both reach the `Abort` below. Left to the outer handler, a throw would
        // skip it.
        try
        {
            ZubByteStreamIter output = bytes.begin_write();
            write(output);
            // Flushed before the test, so that errors from data still held in the buffer are seen
            // while the file can still be aborted.
            bytes.flush(true);
            if (!bytes.is_ok())
                failure = ZubDescriptiveError(stream_failure(bytes));
        }
        catch (const ZubError& error)
        {
            failure = ZubDescriptiveError(error);
        }
        if (failure.code() >= 1000)
        {
            // Whatever reached the stream is discarded: an existing file stays as it was.
            bytes.clear();
            (void)stream->Abort();
            return failure.as_error();
        }
        bytes.clear();
        // The code of `Close` is the result of the save, because a file system may report a failed
        // write only at this point.
        return stream->Close();
    }
    catch (const ZubError& error)
    {
        return error;
    }
}
} // namespace

int IZPDCFileSystem::save_text(const IZPDCVFSUrl* url, NQUserInterface* ui, const ZubDescStr& text,
                               EEncoding encoding, bool with_signature, int open_mode)
{
    // The captures are by reference, which works because `save_through_stream` calls the lambda
    // before it returns and does not keep it.
    return save_through_stream(url, ui, open_mode,
                               [&](ZubByteStreamIter& output)
                               {
                                   ZubTextStreamIter writer(&output, encoding, with_signature);
                                   // The signature has to precede the text, as it marks the start
                                   // of the file.
                                   if (with_signature)
                                       writer.write_signature();
                                   writer.write(text);
                               });
}

int IZPDCFileSystem::save_bytes(const IZPDCVFSUrl* url, NQUserInterface* ui, const void* bytes,
                                std::uint64_t length, int open_mode)
{
    // Writes the bytes as given, with no encoding or signature, under the same abort-on-failure
    // rule as `save_text`.
    return save_through_stream(url, ui, open_mode,
                               [&](ZubByteStreamIter& output) { output.write(bytes, length); });
}
