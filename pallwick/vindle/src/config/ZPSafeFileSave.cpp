// Safe replacement of a configuration file.
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"

#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include <string>

namespace
{
ZubDescStr scratch_name_for(const ZubDescStr& path)
{
    ZubGuid unique;
    unique.generate();
    char digits[ZubGuid::digit_count];
    unique.to_hex(digits);
    const ZubDescStr u = path.converted(ZubEnc::utf8, false);
    std::string name(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
    name += '.';
    name.append(digits, sizeof digits);
    name += ".tmp";
    return ZubDescStr(name.data(), name.size(), ZubEnc::utf8);
}

ZubError narrow(const ZubDescStr& path, std::uint32_t permissions)
{
    return ZubFileSystem::set_file_attributes(path, zp_permission_attribute_mask,
                                              zp_permission_attributes(permissions));
}
} // namespace

ZubError fnSaveFileSafely(const ZubDescStr& path, const void* bytes, std::uint64_t length,
                          std::uint32_t permissions)
{
    if (const ZubError refused = ZubFileSystem::check_replaceable(path); refused.is_failure())
        return refused;
    const ZubDescStr scratch = scratch_name_for(path);
    CZUBFile file(scratch);
    ZubError error = file.Open(CZUBFile::access_write | CZUBFile::flag_create_new);
    if (error.code() >= 1000)
        return error;
    error = narrow(scratch, permissions);
    if (error.code() < 1000 && length > 0)
        error = file.Write(bytes, length);
    if (error.code() < 1000)
        error = file.Flush();
    const ZubError closed = file.Close();
    if (error.code() < 1000)
        error = closed;
    if (error.code() < 1000)
        error = ZubFileSystem::move(scratch, path, true);
    if (error.code() >= 1000)
    {
        // The failure's description stays the pending one.
        ZubError::Description pending = ZubError::get_thread_description();
        ZubFileSystem::remove(scratch, false, false);
        ZubError::set_thread_description(pending);
        return error;
    }
    return ZubError();
}

ZubError fnKeepBackupCopy(const ZubDescStr& path, const ZubDescStr& backup,
                          std::uint32_t permissions)
{
    const ZubError copied = ZubFileSystem::copy_file(path, backup, true, false);
    if (copied.code() >= 1000)
        return copied;
    return narrow(backup, permissions);
}
