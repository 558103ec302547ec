// Safe replacement of a configuration file: the new content goes to a scratch file in the
// same folder, reaches the disk, and only then is renamed over the target, so a crash or a
// full disk never loses the previous file.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>

// Writes `length` bytes at `bytes` to the local file `path`: a scratch file "<path>.<32 hex
// digits>.tmp" is created exclusively, narrowed to the permission bits `permissions` (for
// example 0600) before anything is written, written, flushed to disk (fsync) and closed,
// then moved over `path`. On any failure the scratch file is removed, `path` is left as it
// was and the failure's code is returned (its description pending); 0 on success. A `path`
// that is not a regular file (a device, a pipe) is refused with 1040 before anything is made.
ZubError fnSaveFileSafely(const ZubDescStr& path, const void* bytes, std::uint64_t length,
                          std::uint32_t permissions);

// Copies the local file `path` to `backup` (an existing backup is replaced) and narrows
// the copy to `permissions`. 0, or the copy's or the narrowing's failure.
ZubError fnKeepBackupCopy(const ZubDescStr& path, const ZubDescStr& backup,
                          std::uint32_t permissions);

// Permission bits as a ZubFileSystem attribute word and its mask.
constexpr std::uint32_t zp_permission_attribute_mask = 0xFFFu << 18;
constexpr std::uint32_t zp_permission_attributes(std::uint32_t permissions)
{
    return (permissions & 0xFFFu) << 18;
}
