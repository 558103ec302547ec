// ZPSpecialFsUrl: the URL of an object of the special file system (standard input, output
// and error, the clipboard, a script variant, a named memory file); `ESpecialFsObject`
// names them.
#pragma once

#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class ZPSpecialFsPlugin;

// Which object a special URL designates; 6 is not used.
enum ESpecialFsObject : int
{
    kSpecialStdin = 0,
    kSpecialStdout = 1,
    kSpecialStderr = 2,
    kSpecialClipboard = 3,
    kSpecialVariant = 4,
    kSpecialMemory = 5,
    kSpecialNone = 7 // made by class name, before loading
};

// The scheme name ("stdin", ..., "memory", US-ASCII) and the untranslated label ("Standard
// Input", ..., "Memory") of an object; values outside 0 to 5 give the first entry.
const char* fnSpecialFsObjectName(int object);
const char* fnSpecialFsObjectLabel(int object);

// Never changes after construction except through the flag operations of the base; any
// thread may read it. The file system is the process's single special file system, not
// counted (it outlives every URL until the plug-ins are destroyed).
class ZPSpecialFsUrl : public IZPDCVFSUrl
{
public:
    // By class name: object none, no file system; loading it fails (1091).
    ZPSpecialFsUrl();
    // `name` is kept in UTF-8; only memory files have one. `drawn` marks a name the plug-in
    // drew itself (a new memory file nobody else can name).
    ZPSpecialFsUrl(ZPSpecialFsPlugin* fs, ESpecialFsObject object, const ZubDescStr& name,
                   const SFlags& flags, bool drawn = false);

    ESpecialFsObject get_object() const { return m_object; }
    const ZubDescStr& get_name() const { return m_name; }
    bool is_drawn_name() const { return m_drawn; }
    ZPSpecialFsPlugin* get_special_file_system() const { return m_fs; }

    // True for memory files only.
    bool has_path() const override;
    // Memory file: false, outputs untouched. Others: true; input for stdin, output for
    // stdout and stderr.
    bool points_to_well(bool* is_input, bool* is_output) const override;
    bool may_be_stored_in_mrus() const override { return false; }
    ZubDescStr get_long_path() const override { return get_browser_path(); }
    // The memory file's name; empty for the other objects.
    CZUBFileName get_path() const override { return m_name; }
    // "memory://" and the name for a memory file; empty for the other objects.
    CZUBFileName get_browser_path() const override;
    ZubSmartPtr<IZPDCFileSystem> get_file_system() const override;
    // Memory 0x281 (also read-only); stdin 0x200; stdout, stderr 0x201; the rest 0x401;
    // read-only clears 0x1 and 0x2 except for memory files.
    std::uint32_t get_capabilities() const override;
    // Another special URL with the same object and name.
    bool compare_values(const IZPDCVFSUrl& other) const override;
    // Only itself, and only with `or_equal`.
    bool contains(const IZPDCVFSUrl& other, bool or_equal) const override;
    unsigned hash() const override;
    ZPUrlPtr clone() const override;

    // "flags", then the attribute "object" (scheme name) and in report mode (1) "label"
    // (translated); the memory file's name is not written.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // 1091: a special URL does not survive a reload.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

private:
    ZPSpecialFsPlugin* m_fs = nullptr;
    ESpecialFsObject m_object = kSpecialNone;
    ZubDescStr m_name;
    bool m_drawn = false;

    wxDECLARE_DYNAMIC_CLASS(ZPSpecialFsUrl);
};
