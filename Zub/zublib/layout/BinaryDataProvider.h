// Zub::Text::BinaryDataProvider: the items of a text editor as a view's data, following the
// editor's edits: every splice of the editor, whoever made it, reaches the provider's
// listeners.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/layout/DataProvider.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/TextEditor.h"

#include <cstdint>

namespace Zub::Text
{

// Items are the editor's code units (bytes for the single-byte texts of binary documents).
// The editor is not owned: the provider watches it and forgets it when it is destroyed.
// Without an editor the size is 0, `read` raises ZubError 1005 with nothing read and `splice`
// raises 1007. Views' thread only.
class BinaryDataProvider : public DataProvider, public ITextEditorWatcher
{
public:
    BinaryDataProvider();

    // Stores the tag and watches `editor` (may be null) in place of the previous one.
    void set_editor(int32_t tag, TextEditor* editor);
    // The watched editor, null when none.
    TextEditor* get_editor() const { return m_watcher.get_watched_object(); }

    // The same listener may be registered twice; it is then told twice.
    void register_events(DataEvents* listener) override { m_listeners.add(listener); }
    // Removes the first registration of the listener; nothing when it has none.
    void unregister_events(DataEvents* listener) override { m_listeners.remove(listener); }
    // Reads through the editor's enumerator; ZubError 1005 when fewer than `length` items are
    // delivered (the buffer holds those that were) or when the editor throws it.
    void read(uint64_t position, uint32_t length, uint8_t* buffer) override;
    uint64_t get_size() const override;
    // Gives the editor a copy of the inserted bytes, tagged with its own encoding so that
    // nothing is converted; the editor's failures pass through unchanged.
    void splice(uint64_t position, uint64_t removed, const ZubDesc& inserted) override;
    // The tag given to set_editor (0 at first); nothing here reads it.
    virtual int32_t get_tag() const { return m_tag; }

    // Passes the editor's splice on to every listener, the inserted count whole.
    void tew_spliced(ZubWatcher<TextEditor>& watcher, const TextEditor::Range& range,
                     std::uint64_t inserted_length) override;

private:
    // Non-null editor or ZubError `code`.
    TextEditor& editor_or(int code) const;

    int32_t m_tag = 0;
    ZubWatcher<TextEditor> m_watcher;
    DataEventsListeners m_listeners;
};

} // namespace Zub::Text
