// The recently-used part of the configuration and the import of older recently-used elements.
#include "pallwick/vindle/src/config/SZPVindleConfigMRUs.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::utf8;

// Reads the texts of the legacy list `name` under parent and adds them to `target`, the last
// text with the date now - n days up to the first with now - 1 day, so the first text ends
// first. Texts that make no URL are skipped.
int import_legacy_list(XmlSerializer& s, Element parent, const char* name, ZPUrlMru& target)
{
    CZUBList<ZubDescStr> texts;
    const int code = LoadFromXMLObject(s, parent, utf8(name), texts, utf8("item"));
    if (code >= 1000)
        return code;
    const ZubDate now = ZubDate::now();
    int days = texts.Count();
    for (auto it = texts.Last(); it != texts.End(); --it, --days)
    {
        SNQUrlMruEntry entry;
        try
        {
            entry.url = IZPDCFileSystemPlugin::make_url(*it);
        }
        catch (const ZubError&)
        {
            // A stale path that no file system takes any more.
            ZubError::clear_thread_description();
            continue;
        }
        if (!entry.url)
            continue;
        entry.date = now + static_cast<double>(-days);
        target.add(entry);
    }
    return 0;
}

// Step 1 and 3 of the import: a record for `key` from the element `element`'s "file0" to
// "file3", added only when complete and when the key has none yet.
int import_legacy_record(SZPVindleConfigMRUs::MRUDictionary& mrus, XmlSerializer& s,
                         Element configuration, const ZubDescStr& key, const char* element)
{
    if (mrus.Find(key) != mrus.End())
        return 0;
    Element e = nullptr;
    if (s.GetElement(configuration, utf8(element), e) != 0)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    SZPVindleMRU record(mrus.default_value());
    ZPUrlMru* lists[4] = {&record.url0, &record.url1, &record.url2, &record.url3};
    const char* names[4] = {"file0", "file1", "file2", "file3"};
    for (int i = 0; i < 4; ++i)
    {
        const int code = import_legacy_list(s, e, names[i], *lists[i]);
        if (code >= 1000)
            return code;
    }
    mrus.Add(key, record);
    return 0;
}
} // namespace

SZPVindleMRU& SZPVindleConfigMRUs::get_mru(const ZubDescStr& key)
{
    return *mrus.FindAlways(key.converted(ZubEnc::utf8, false));
}

SZPVindleMRU& SZPVindleConfigMRUs::get_url_mru(const ZubDescStr& key)
{
    return get_mru(key);
}

int SZPVindleConfigMRUs::import_legacy_mrus(XmlSerializer& s, Element configuration)
{
    const ZubDescStr texts = utf8("texts");
    int code = import_legacy_record(mrus, s, configuration, texts, "most_recently_used");
    if (code >= 1000)
        return code;

    auto found = mrus.Find(texts);
    if (found == mrus.End() || found->url_single.is_empty())
    {
        Element e = nullptr;
        code = s.GetElement(configuration, utf8("edit_mode_configuration"), e);
        if (code == ZPXmlItem::absent_code)
        {
            ZubError::clear_thread_description();
        }
        else if (code >= 1000)
        {
            return code;
        }
        else
        {
            code = import_legacy_list(s, e, "edit_files_mru", get_mru(texts).url_single);
            if (code >= 1000)
                return code;
        }
    }
    return import_legacy_record(mrus, s, configuration, utf8("folders"), "most_recently_used_dirs");
}
