// Zub::ITextEditorWatcher: the receiver of the events of watched text editors.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/TextEditorSplicedEvent.h"

#include <cstdint>

namespace Zub
{

// Receives id 85 (spliced) as `tew_spliced` and id 0 (the editor is being destroyed) as
// `vw_destroyed` from editors watched through a ZubWatcher<Zub::TextEditor>; every other id
// is ignored. Same ownership and thread rules as IZubWatcher.
class ITextEditorWatcher : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        if (event.get_id() == TextEditorSplicedEvent::EIdSpliced)
        {
            // An id-85 event that is not a TextEditorSplicedEvent carries no range.
            if (const auto* spliced = dynamic_cast<const TextEditorSplicedEvent*>(&event))
                tew_spliced(*static_cast<ZubWatcher<TextEditor>*>(watcher), spliced->get_range(),
                            spliced->get_inserted_length());
        }
        else if (event.get_id() == ZubWatcherEvent::EIdDestroyed)
        {
            vw_destroyed(watcher);
        }
    }
    void vw_destroyed(ZubWatcherBase* watcher) override { (void)watcher; }
    // The editor watched through `watcher` replaced `range` (positions before the change) by
    // `inserted_length` units. Base: nothing. Exceptions thrown here are swallowed.
    virtual void tew_spliced(ZubWatcher<TextEditor>& watcher, const TextEditor::Range& range,
                             std::uint64_t inserted_length)
    {
        (void)watcher;
        (void)range;
        (void)inserted_length;
    }
};

} // namespace Zub
