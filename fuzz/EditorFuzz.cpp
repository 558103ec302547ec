// The two text editors (Zub::GapBufferTextEditor, Zub::PatchingTextEditor) against a plain
// string model, under random splices.
// Input: byte 0 = editor: bit 0 patching (else gap buffer); byte 1 = encoding (UTF-8,
// UTF-16 LE, UTF-32 LE, Windows-1252); byte 2 = length of the first text (units) and its
// bytes (the gap buffer gets it by set_text, the patching editor as its base); then
// splices until the input ends, each: 2 bytes start, 1 byte length, 1 byte length of the
// inserted text (units) and its bytes, 1 byte read position, 1 byte read count.
// Checks: every splice changes the editor as the model's string replacement (the gap
// buffer refuses ranges past the end with 1005 and changes nothing; the patching editor
// clamps them); exactly one event per splice, with the range and inserted length of the
// change; the text, the length, bounded reads and block reads agree with the model after
// every step.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/PatchingTextEditor.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;
using Range = Zub::TextEditor::Range;

struct SEvent
{
    uint64_t start;
    uint64_t length;
    uint64_t inserted;
    bool operator==(const SEvent&) const = default;
};

class RecordingWatcher : public Zub::ITextEditorWatcher
{
public:
    explicit RecordingWatcher(Zub::TextEditor* editor) : watcher(this, editor) {}
    void tew_spliced(ZubWatcher<Zub::TextEditor>&, const Range& range, uint64_t inserted) override
    {
        events.push_back({range.start, range.length, inserted});
    }
    ZubWatcher<Zub::TextEditor> watcher;
    std::vector<SEvent> events;
};

void check_reads(ZubTextEnumerator& text, const std::string& model, uint32_t unit,
                 uint64_t position, uint32_t count)
{
    const uint64_t length = model.size() / unit;
    check(text.get_length() == length, "the editor's length is the model's");
    check(vindle_fuzz::read_all(text) == model, "the editor's text is the model's");
    if (length == 0)
        return;
    position %= length;
    std::vector<uint8_t> buffer((size_t(count) + 1) * unit, 0xA5);
    uint32_t read = 0;
    text.get_data_at_position(position, buffer.data(), count, read);
    check(read == std::min<uint64_t>(count, length - position), "a bounded read copies what is there");
    check(std::memcmp(buffer.data(), model.data() + position * unit, size_t(read) * unit) == 0,
          "a bounded read copies the model's units");
    check(buffer[size_t(count) * unit] == 0xA5, "a bounded read writes no more than asked");

    ZubDescStr block;
    uint32_t offset = 0;
    text.get_block_containing_position(position, block, offset);
    const std::string bytes = bytes_of(block);
    check(offset <= position && offset < block.get_length(), "a block holds its position");
    check(model.compare((position - offset) * unit, bytes.size(), bytes) == 0,
          "a block holds the model's units");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const bool patching = input.flag();
    static const EEncoding kEncodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf32_le,
                                           ZubEnc::windows_1252};
    const EEncoding encoding = kEncodings[input.pick(4)];
    const uint32_t unit = ZubDescStr(encoding).get_unit_size();
    std::string model(input.take(size_t(input.byte()) * unit));
    model.resize(model.size() / unit * unit);

    ZubSmartPtr<ZubTextEnumerator> keep;
    Zub::TextEditor* editor = nullptr;
    if (patching)
    {
        auto* made = new Zub::PatchingTextEditor(ZubSmartPtr<ZubTextEnumerator>(
            new ZubDescStrTextEnumerator(vindle_fuzz::text_of(model, encoding))));
        keep.set(made);
        editor = made;
    }
    else
    {
        auto* made = new Zub::GapBufferTextEditor(encoding);
        keep.set(made);
        editor = made;
        made->set_text(vindle_fuzz::text_of(model, encoding));
    }
    RecordingWatcher watcher(editor);
    check_reads(*keep, model, unit, 0, 8);

    while (!input.at_end())
    {
        uint64_t start = input.u16();
        uint64_t length = input.byte();
        std::string inserted(input.take(size_t(input.byte() % 64) * unit));
        inserted.resize(inserted.size() / unit * unit);
        const uint64_t read_position = input.byte();
        const uint32_t read_count = input.byte() % 64;

        const uint64_t units = model.size() / unit;
        start %= units + 3;
        watcher.events.clear();
        const bool past_end = start > units || start + length > units;
        if (patching)
        {
            start = std::min(start, units);
            length = std::min(length, units - start);
        }
        try
        {
            const uint64_t count =
                editor->splice(Range{start, length}, vindle_fuzz::text_of(inserted, encoding));
            check(!past_end || patching, "the gap buffer refuses a range past the end");
            check(count == inserted.size() / unit, "a splice returns the units inserted");
            model.replace(start * unit, length * unit, inserted);
            check(watcher.events == std::vector<SEvent>{{start, length, count}},
                  "a splice sends one event with its range and inserted length");
        }
        catch (const ZubError& error)
        {
            check(!patching && past_end && error.code() == 1005,
                  "only a range past the end is refused (1005)", error.code());
            check(watcher.events.empty(), "a refused splice sends no event");
        }
        check_reads(*keep, model, unit, read_position, read_count);
    }
    return 0;
}
