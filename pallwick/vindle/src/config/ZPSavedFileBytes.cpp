// The bytes a settings file got when last loaded or saved.
#include "pallwick/vindle/src/config/ZPSavedFileBytes.h"

namespace
{
std::string utf8_of(const ZubDescStr& text)
{
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}
} // namespace

void ZPSavedFileBytes::remember(const ZubDescStr& path, const std::string& bytes)
{
    m_path = utf8_of(path);
    m_bytes = bytes;
    m_known = true;
}

void ZPSavedFileBytes::forget()
{
    m_known = false;
    m_path.clear();
    m_bytes.clear();
}

bool ZPSavedFileBytes::holds(const ZubDescStr& path, const std::string& bytes) const
{
    return m_known && m_bytes == bytes && m_path == utf8_of(path);
}
