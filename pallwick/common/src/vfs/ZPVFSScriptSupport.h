// Helpers shared by the files of the file system's script side (URL objects, metadata
// objects, the "VFS" functions); not for use elsewhere.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

class ZubInterpretHeap;
namespace ZubInterpreter
{
struct SObjectDesc;
}

namespace vfs_script
{
inline ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The member id of an ASCII name.
inline SZubSOI id(const char* name)
{
    SZubSOI result;
    result.assign(ascii(name));
    return result;
}

// A status of a file-system call as a script status: 0 for success and warnings, the
// script failure unchanged (2000 and above), any other failure raised as a script
// exception carrying the thread's pending description.
inline RuntimeError fail(ZubInterpretStack& stack, int code)
{
    if (code < 1000)
        return 0;
    if (code >= 2000)
        return code;
    return stack.throw_error_from(ZubDescriptiveError(ZubError(code)));
}

// The "VFS" object: its 13 functions and 27 constants (ZPVFSScriptFunctions.cpp).
const ZubInterpreter::SObjectDesc& vfs_object_description();
// Fills the metadata member table (IZPDCFileSystemItemMetadataScripter.cpp).
void fill_tables(ZubInterpretHeap* heap);
} // namespace vfs_script
