// The editor-backed data provider.
#include "Zub/zublib/layout/BinaryDataProvider.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

namespace Zub::Text
{

// Presents a text editor's items to a view as bytes and relays the editor's splices to the
// registered listeners. Reads and the size go through the editor's enumerator, edits through the
// editor itself. The splice method tells no listener on its own: they hear of an edit when the
// editor's watcher calls tew_spliced.
BinaryDataProvider::BinaryDataProvider() : m_watcher(this) {}

void BinaryDataProvider::set_editor(int32_t tag, TextEditor* editor)
{
    m_tag = tag;
    // The previous editor is let go first, so a null argument leaves the provider without one.
    // Listeners stay registered and are not told of the change here.
    m_watcher.detach();
    m_watcher.set_receiver(this);
    m_watcher.set_tag(0);
    if (editor)
        m_watcher.set_watched_object(editor);
}

TextEditor& BinaryDataProvider::editor_or(int code) const
{
    TextEditor* editor = get_editor();
    if (!editor)
        throw ZubError(code);
    return *editor;
}

void BinaryDataProvider::read(uint64_t position, uint32_t length, uint8_t* buffer)
{
    uint32_t delivered = 0;
    editor_or(1005).get_enumerator().get_data_at_position(position, buffer, length, delivered);
    // A length of 0 passes this check, though it still needs an editor.
    if (delivered < length)
        throw ZubError(1005);
}

uint64_t BinaryDataProvider::get_size() const
{
    TextEditor* editor = get_editor();
    return editor ? editor->get_enumerator().get_length() : 0;
}

void BinaryDataProvider::splice(uint64_t position, uint64_t removed, const ZubDesc& inserted)
{
    TextEditor& editor = editor_or(1007);
    const ZubDescStr copy(inserted.get_data(), inserted.get_byte_length(),
                          editor.get_enumerator().get_encoding());
    editor.splice(TextEditor::Range{position, removed}, copy);
}

void BinaryDataProvider::tew_spliced(ZubWatcher<TextEditor>& watcher,
                                     const TextEditor::Range& range, std::uint64_t inserted_length)
{
    (void)watcher;
    m_listeners.spliced(range.start, range.length, inserted_length);
}

} // namespace Zub::Text
