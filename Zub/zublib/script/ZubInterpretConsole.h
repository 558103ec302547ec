// ZubInterpretConsole: the script class System.Console, the process's standard streams for
// scripts: write and write_error (unbuffered, to descriptors 1 and 2), readline (from
// descriptor 0) and the three encodings they convert with.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/text/EEncoding.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublin/platform/CZUBFile.h"

#include <cstdint>

// The console object is the registered prototype of "System.Console", one per environment;
// its members input_encoding (uid 0), output_encoding (uid 1) and error_encoding (uid 2) are
// not enumerable, cannot be deleted, and read and write encoding names (an unknown name
// raises SyntaxError "bad encoding string '$0'"). They start as the platform's single-byte
// encoding (1252) when the object is added to a heap. Other members behave as on a plain
// object. The input reader is made on the first readline, with the input encoding of that
// moment, and kept. Belongs to the thread of its heap.
class ZubInterpretConsole : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubInterpretConsole);

public:
    enum EMember : std::int32_t
    {
        member_input_encoding = 0,
        member_output_encoding = 1,
        member_error_encoding = 2
    };

    // Unattached, encodings 1252; the member table is filled when it joins a heap.
    ZubInterpretConsole();
    ~ZubInterpretConsole() override;

    EEncoding get_encoding(EMember which) const { return m_encodings[which]; }
    void set_encoding(EMember which, EEncoding encoding) { m_encodings[which] = encoding; }

    ZubDescStr get_class() const override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    // The class System.Console (this object as prototype, methods beep, write, write_error,
    // readline) and the global function object Console that cannot be called.
    static const ZubInterpreter::SModuleDesc& module_description();
    // Text from outside the process (UTF-8 by tag) as script text: sequences that are not
    // UTF-8 become U+FFFD, so that no script string holds invalid text.
    static ZubDescStr outside_text(const ZubDescStr& text);
    // Makes a write to a pipe without reader fail with EPIPE instead of ending the process:
    // SIGPIPE is ignored when it still has its default action (left alone otherwise).
    static void ignore_broken_pipe();

    // beep (): nothing; undefined.
    static RuntimeError beep(ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                             bool as_constructor);
    // write (...) with selector 1, write_error (...) with selector 2: each argument's text,
    // converted to the output (error) encoding, written whole to descriptor 1 (2) before the
    // next is converted; no separator, no line end. A conversion status of 1000 or more, or
    // a failed write (EPIPE included), raises Error and writes nothing more. Undefined.
    static RuntimeError write(ZubScriptableObject* this_object, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                              bool as_constructor);
    // readline (keep_line_end): the next line of standard input as a string, its CR, LF or
    // CR LF kept when keep_line_end is true; the empty string at the end of the input. A
    // read or conversion failure raises Error; bytes invalid in UTF-8 input read as U+FFFD.
    static RuntimeError readline(ZubScriptableObject* this_object, std::uint32_t argc,
                                 ZubInterpretStack& stack, ZubVariant& result,
                                 std::uint32_t selector, bool as_constructor);

private:
    // Attaches standard input and sets up the reader on the first call; the attach failure
    // (the reader is then not ready and the next call tries again).
    ZubError prepare_reader();

    EEncoding m_encodings[3];
    // Declared here, destroyed in reverse: the reader first, then the stream, the file and
    // the table.
    SZubSOITable m_members;
    CZUBFile m_input;
    bool m_reader_ready = false;
    ZubByteStream m_input_stream;
    ZubTextStreamReader m_reader;
};
