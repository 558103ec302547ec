// The round trip that the configuration targets run on a record saved and loaded by free
// functions (the SaveXToXML / LoadXFromXML pairs).
#pragma once

#include "Zub/zublib/xml/XmlSerializer.h"
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

namespace vindle_fuzz
{
template <class Record>
using SaveRecord = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, const Record&,
                           int);
template <class Record>
using LoadRecord = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, Record&);

// Loads the record `name` (UTF-8) from the root of `xml`; when that succeeds, the record
// saves in the report and storage modes, and its storage text, when XML can carry it, loads
// back to a record that saves the same text (the values themselves may differ where the
// writer leaves an unset value out). `may_write_nothing`: an empty storage text (an empty
// list) ends the check instead of failing the parse.
template <class Record>
void round_trip_saved_text(XmlSerializer& xml, const char* name, SaveRecord<Record> save,
                           LoadRecord<Record> load, bool may_write_nothing = false)
{
    using ZPXmlItem::utf8;
    Record record;
    if (load(xml, nullptr, utf8(name), record) >= 1000)
        return;
    XmlSerializer report;
    check(save(report, nullptr, utf8(name), record, 1) == 0, "a record reports");
    XmlSerializer saved;
    check(save(saved, nullptr, utf8(name), record, 0) == 0, "a loaded record saves");
    if ((may_write_nothing && saved.GetXML().is_empty()) || !xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    check(reread.Parse(saved.GetXML()) == 0, "a saved record parses");
    Record back;
    check(load(reread, nullptr, utf8(name), back) == 0, "a saved record loads");
    XmlSerializer again;
    check(save(again, nullptr, utf8(name), back, 0) == 0, "a reloaded record saves");
    check(again.GetXML().compare(saved.GetXML()) == 0, "a record keeps its values");
}
} // namespace vindle_fuzz
