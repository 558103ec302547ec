// The workspaces-and-sessions file reader over arbitrary text: whatever loads must save, and
// the saved text must load back into a store that saves the same text.
//
// Input: the whole input is the file's XML text (the root "workspaces-and-sessions").
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"

#include <string>

namespace
{

ZubDescStr saved_text(const ZPVindleWorkspacesSessions& store)
{
    XmlSerializer xml;
    vindle_fuzz::check(xml.Clear(true) < 1000, "clear");
    const int code = store.save_to_xml(xml, nullptr, 0);
    vindle_fuzz::check(code < 1000, "a loaded store saves", code);
    return xml.GetXML();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZubDescStr text(reinterpret_cast<const char*>(data), size, ZubEnc::utf8);
    XmlSerializer xml;
    if (xml.Parse(text) >= 1000)
        return 0;
    ZPVindleWorkspacesSessions store;
    if (store.load_from_xml(xml, nullptr) >= 1000)
        return 0;
    const ZubDescStr first = saved_text(store);
    if (!vindle_fuzz::xml_representable(first))
        return 0;
    XmlSerializer again;
    vindle_fuzz::check(again.Parse(first) < 1000, "the saved text parses");
    ZPVindleWorkspacesSessions reloaded;
    const int code = reloaded.load_from_xml(again, nullptr);
    vindle_fuzz::check(code < 1000, "the saved text loads", code);
    vindle_fuzz::check(first.compare(saved_text(reloaded)) == 0,
                       "the reloaded store saves the same");
    ZubError::clear_thread_description();
    return 0;
}
