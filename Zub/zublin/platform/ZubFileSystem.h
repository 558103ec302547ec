// ZubFileSystem: the static operations on local files and folders (attributes, metadata,
// folder creation, moves, removal, temporary files, absolute paths, links, roots).
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ALFindFileData;
class ZubRunnableBreaker;

// Paths: ZubDescStr values in any encoding; they reach the system converted to the
// file-system encoding (UTF-8, 65001). A path already tagged 65001 goes byte for byte, so
// a name read from the system (possibly not valid UTF-8) always reaches its item.
//
// Attribute word (u32): 0x2 hidden (the last component begins with "."), 0x10 folder,
// 0x3FFC0000 the twelve permission bits (mode & 0xFFF) << 18, 0x40000000 a symbolic link
// whose target does not exist (a live link is described by its target). Other bits 0.
//
// Threads: every function may run on any thread; nothing is shared or locked.
//
// Failure: functions return a ZubError code (0 success, 1000 and above failure). A "system
// error for the item" is ZubSystem::from_errno (item): errno mapped by
// ZubSystem::map_system_error and described "System error ($0) for item $1". While the
// attribute, metadata, folder-creation, move and removal operations run, wxWidgets' logging
// is off for the calling thread (restored on every exit).
class ZubFileSystem
{
public:
    // The bits of the attribute word.
    static constexpr std::uint32_t attribute_hidden = 0x00000002;
    static constexpr std::uint32_t attribute_folder = 0x00000010;
    static constexpr std::uint32_t attribute_permissions = 0x3FFC0000;
    static constexpr std::uint32_t attribute_permission_shift = 18;
    static constexpr std::uint32_t attribute_dangling_link = 0x40000000;

    // The platform separator "/" as a code point.
    static std::uint32_t get_path_separator() noexcept { return '/'; }
    // "/" as a one-character string tagged 65001.
    static ZubDescStr get_path_separator_string();
    // The path's bytes for system calls: UTF-8 (other encodings converted strictly). 0, or
    // 1023 for a path holding a zero byte, or the conversion's failure (pending description
    // cleared).
    static int get_system_path(const ZubDescStr& path, std::string& bytes);

    // The attribute word built from a stat mode and the item's name (last component).
    static std::uint32_t attributes_from_mode(std::uint32_t mode, const ZubDescStr& name);

    // True when the path is a symbolic link that leads to the folder holding it or to a
    // folder above it (same device and inode): listing through it would repeat those
    // folders without end. False for anything else, and when the path cannot be read.
    static bool is_link_to_enclosing_folder(const ZubDescStr& path);

    // `stat` on the path (links followed): the attribute word. Failure: system error for
    // the item (`attributes` unchanged).
    static ZubError get_attributes(const ZubDescStr& path, std::uint32_t& attributes);
    // New word = (values & mask) | (current & ~mask); `chmod` with its permission field
    // (always called, also with mask 0). Failures: those of `get_attributes`; a path that
    // cannot be converted to UTF-8 gives its conversion code described
    // "ZubFileSystem::set_file_attributes($0)"; `chmod` failure: system error for the item.
    static ZubError set_file_attributes(const ZubDescStr& path, std::uint32_t mask,
                                        std::uint32_t values);
    // The bits `set_file_attributes` can change: always 0x3FFC0000, code 0.
    static ZubError get_changeable_attributes(std::uint32_t& mask);

    // Fills `data` for the item (links followed; a dangling link describes the link itself
    // with the link bit and size 0). A missing item gives 1064 (described for the path)
    // and yet fills the name, attributes 0, size 0 and three dates of day 25569; any other
    // failure is described for the path and leaves `data` as it was.
    // With `mark_links` every symbolic link, live or dangling, carries 0x40000000, a live one
    // with its target's other fields (so a link to a folder is both); the file system's own
    // reads and listings use it, so that no walk goes through a link unawares.
    static ZubError get_item_metadata(const ZubDescStr& path, ALFindFileData& data,
                                      bool mark_links = false);
    // `get_item_metadata` for `name` relative to the open folder `folder` (a descriptor, or
    // AT_FDCWD), whose file type a folder listing gave as `type` (a dirent DT_ value,
    // DT_UNKNOWN when not known): one status call, and one more only for a symbolic link.
    // Returns 0 or the mapped code (1064 fills the defaults as above); no description.
    static int get_metadata_at(int folder, const char* name, unsigned char type,
                               ALFindFileData& data, bool mark_links = false);
    // The item's size in bytes through `get_item_metadata` (its failure returned).
    static ZubError get_size(const ZubDescStr& path, std::uint64_t& size);
    // Whether the item is a folder (links followed) through `get_item_metadata`; the code
    // tells whether the item exists (1064 when not). `folder` may be null.
    static ZubError is_folder(const ZubDescStr& path, bool* folder = nullptr);
    // Whether a writer may put a new file in place of `path`: 0 when nothing is there, or a
    // regular file or a folder (links followed; a folder has its own answers), else 1040
    // described "$0 is not a regular file: it is left untouched" (a device, a pipe, a
    // socket is never replaced nor truncated).
    static ZubError check_replaceable(const ZubDescStr& path);

    // Creates the folder (permissions `mode`, 0777 by default, before the umask; ancestors
    // made on the way get 0777). `create_parents` creates the
    // missing ancestors first (those made stay on a later failure; an existing ancestor
    // that is no folder gives 1036 and creates nothing). `accept_existing` makes an
    // existing folder a success; otherwise an existing item gives 1049. Failures are
    // described for the item.
    static ZubError create_folder(const ZubDescStr& path, bool create_parents,
                                  bool accept_existing, unsigned mode = 0777);
    // Renames (across file systems: copies the file, then removes the source). Without
    // `overwrite` an existing destination of any kind gives 1049. Every failure is
    // described "Move of $0 to $1 failed because of system error ($2).".
    static ZubError move(const ZubDescStr& source, const ZubDescStr& destination, bool overwrite);
    // Copies the content of the file `source` (links followed) to `destination` with the
    // source's permission bits and, with `keep_date`, its modification date (to the
    // nanosecond; the access date is the copy's own). The copy has mode 0600 until it is
    // complete. A destination that does not exist is created exclusively and written in
    // place (a failure removes it). An existing destination is replaced only with
    // `overwrite` (else 1049 before anything is written), and then by a new file in its
    // folder, flushed to disk and renamed over it once complete: a failure, a full disk or a
    // kill in mid-copy leaves it as it was, and a failure leaves no new file behind. A
    // folder as source gives 1040. Failures: the system error for the source (opening or
    // reading it) or for the destination (everything else).
    static ZubError copy_file(const ZubDescStr& source, const ZubDescStr& destination,
                              bool overwrite, bool keep_date);
    // Removes the item. A folder with `recursive` is emptied first, entry by entry in
    // listing order; symbolic links are removed as links and never followed, so nothing
    // outside the tree is touched. `breaker` (optional) is asked before each entry is
    // listed: false stops with 1004 and nothing further removed. The first failure stops
    // and is returned (entries removed so far stay gone). A folder that cannot be removed
    // as a folder, and any other item, is unlinked: failure is the system error for the
    // item (1040 for a non-empty folder removed without `recursive`).
    static ZubError remove(const ZubDescStr& path, bool is_folder, bool recursive,
                           ZubRunnableBreaker* breaker = nullptr);

    // Creates a new empty file named "zub..." (exclusively, mode 0600) in the process's
    // private temporary folder and returns its full path (65001). Throws the mapped errno as
    // ZubError (pending description cleared) when none can be made. The caller removes the
    // file.
    static ZubDescStr get_temporary_file_name();
    // The process's private temporary folder, made on first use (thread-safe) with mkdtemp
    // (mode 0700) under $TMPDIR when it is an absolute path, else /tmp: no other user can
    // plant a file or link in it. Without trailing separator. Throws like the above.
    static ZubDescStr get_private_temporary_folder();
    static std::string get_private_temporary_folder_bytes();
    // Removes the private folder with its content (links removed as links); the next use
    // makes a new one. At the end of the run.
    static void remove_private_temporary_folder();

    // Makes the path absolute: a path beginning with "/" is unchanged; a first component
    // of exactly "~" stands for $HOME (the user's home folder); anything else is taken
    // relative to the working directory. "." and ".." are resolved; going above the root
    // gives 1042 (path unchanged). The result is in the path's encoding.
    static ZubError make_absolute(CZUBFileName& path);
    // Applies the "/"-separated steps of `relative` (bytes) to `components`: empty steps and
    // "." are dropped, ".." removes the previous one; false when ".." would climb above the
    // root. Only "/" separates. The views point into the caller's texts.
    static bool apply_path_steps(std::vector<std::string_view>& components,
                                 std::string_view relative);
    // A symbolic link: the path becomes its target text verbatim (relative or not), tagged
    // 65001, code 0. Anything else: `make_absolute` of the path.
    static ZubError resolve_link(CZUBFileName& path);
    // Empties `roots` and adds the single root "/"; 0 (1024 when memory runs out).
    static ZubError get_roots(CZUBList<ZubDescStr>& roots);
};
