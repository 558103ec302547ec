// ZubSystemEncoding: the locale's encoding, read once from the environment.
#include "Zub/zublib/text/ZubSystemEncoding.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <atomic>
#include <langinfo.h>
#include <locale.h>

namespace
{

// 0xFFFF until computed.
constinit std::atomic<EEncoding> s_locale_encoding{ZubEnc::unknown};

// Never returns ZubEnc::unknown: that value marks the cache as empty, so each failure path ends in
// UTF-8 instead and one completed call is enough to fill the cache.
EEncoding read_locale_encoding()
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return ZubEnc::utf8;
    const char* codeset = nl_langinfo_l(CODESET, locale);
    ZubDescStr name;
    if (codeset)
        name.set_static(codeset, ZUB_STR_END, ZubEnc::utf8);
    const EEncoding encoding =
        codeset ? ZubMbcsTool::get_encoding_from_name(name) : ZubEnc::unknown;
    // Freed only after the name has been looked up, because the codeset string belongs to the
    // locale object and may vanish with it.
    freelocale(locale);
    return encoding == ZubEnc::unknown ? ZubEnc::utf8 : encoding;
}

} // namespace

EEncoding ZubSystemEncoding::get_locale_encoding()
{
    EEncoding encoding = s_locale_encoding.load(std::memory_order_acquire);
    if (encoding == ZubEnc::unknown)
    {
        encoding = read_locale_encoding();
        // The store needs no lock or compare-exchange: a thread that still sees unknown just
        // computes the value itself and returns its own result.
        s_locale_encoding.store(encoding, std::memory_order_release);
    }
    return encoding;
}
