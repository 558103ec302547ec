// Remote addresses and settings over arbitrary XML and stored-password texts: whatever loads
// saves, loads back and saves the same text; a report never holds a password; a stored
// password that reads back is stored again to the same password.
//
// Input: the whole input is the XML text, whose elements "u" (a URI), "s" (a site
// definition) and "o" (the remote-site options) are read from the root; it is also given
// whole to the reader of stored passwords.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzXmlRecord.h"
#include "pallwick/common/src/remote/ZPFSCUrlRemoteSiteOptions.h"

#include <string>

namespace
{
using vindle_fuzz::check;
using ZPXmlItem::utf8;

template <class Record>
int save_record(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                const Record& record, int mode)
{
    return record.save_to_xml(s, name, parent, mode);
}

template <class Record>
int load_record(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                Record& record)
{
    return record.load_from_xml(s, name, parent);
}

template <class Record>
void check_record(XmlSerializer& xml, const char* name)
{
    vindle_fuzz::round_trip_saved_text<Record>(xml, name, &save_record<Record>,
                                               &load_record<Record>);
    Record record;
    if (record.load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return;
    XmlSerializer report;
    check(record.save_to_xml(report, utf8(name), nullptr, 1) == 0, "a loaded record reports");
    check(vindle_fuzz::bytes_of(report.GetXML()).find(" password=\"") == std::string::npos,
          "a report holds no password");
    check(!report.HoldsSecret(), "a report holds no secret");
}

// The options are reference counted: they live on the heap.
struct SOptionsHolder
{
    ZubSmartPtr<ZPFSCUrlRemoteSiteOptions> options{new ZPFSCUrlRemoteSiteOptions()};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    ZubDescStr password;
    const ZubDescStr stored = vindle_fuzz::text_of(bytes, ZubEnc::utf8);
    if (fnUnprotectPassword(stored, password).code() == 0)
    {
        check(password.check_encoding(), "a read password is UTF-8");
        ZubDescStr again;
        ZubDescStr back;
        check(fnProtectPassword(password, again).code() == 0, "a read password is stored");
        check(fnUnprotectPassword(again, back).code() == 0 && back.compare(password) == 0,
              "a stored password reads back");
    }

    XmlSerializer xml;
    if (xml.Parse(stored) != 0)
        return 0;
    check_record<NQUri>(xml, "u");
    check_record<SRemoteSiteDefinition>(xml, "s");

    SOptionsHolder holder;
    if (holder.options->load_from_xml(xml, utf8("o"), nullptr) < 1000)
    {
        XmlSerializer saved;
        check(holder.options->save_to_xml(saved, utf8("o"), nullptr, 0) == 0, "options save");
        XmlSerializer report;
        check(holder.options->save_to_xml(report, utf8("o"), nullptr, 1) == 0, "options report");
        check(vindle_fuzz::bytes_of(report.GetXML()).find(" password=\"") == std::string::npos,
              "a report holds no password");
        if (vindle_fuzz::xml_representable(saved.GetXML()))
        {
            XmlSerializer reread;
            check(reread.Parse(saved.GetXML()) == 0, "saved options parse");
            SOptionsHolder back;
            check(back.options->load_from_xml(reread, utf8("o"), nullptr) == 0,
                  "saved options load");
            XmlSerializer again;
            check(back.options->save_to_xml(again, utf8("o"), nullptr, 0) == 0,
                  "reloaded options save");
            check(again.GetXML().compare(saved.GetXML()) == 0, "options keep their values");
            check(*back.options == *holder.options, "options load back equal");
        }
    }
    return 0;
}
