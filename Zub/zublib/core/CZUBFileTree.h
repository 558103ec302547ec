// CZUBFileTree: a local folder listed into an n-ary tree of metadata records, to a chosen
// depth, filtered by size and by wildcard name patterns.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTree.h"
#include "Zub/zublin/platform/ALFindFileData.h"

#include <cstdint>

// The root node holds an empty record (ALFindFileData::reset); every other node holds one
// listed item, under the node of its folder, in the order the system lists the folder.
//
// Entry filter: a folder passes unfiltered unless some name filter applies to folders.
// Then the size filter (when on) and the name filters (see `filter_entry`) decide.
// Name patterns match the whole name byte by byte in UTF-8, case-sensitively: "*" any run
// of bytes including none, "?" exactly one byte, any other byte itself.
//
// Ownership: the object owns its tree, its filter records and its root path. Threads: no
// locking; one object is used by one thread at a time.
class CZUBFileTree
{
public:
    using Tree = ZubTree<ALFindFileData>;

    // One name filter.
    struct __SFilter
    {
        // The wildcard pattern, in UTF-8.
        ZubDescStr pattern;
        // 0 include, 1 exclude.
        std::int32_t kind = 0;
        // Applies to folders (else to files).
        bool applies_to_folders = false;
    };

    // A root node with an empty record; `root_path` is kept without trailing separator.
    // `flag` is kept for the caller (`GetFlag`). No filters, size filter off.
    explicit CZUBFileTree(const CZUBFileName& root_path, bool flag = false);
    ~CZUBFileTree();
    CZUBFileTree(const CZUBFileTree&) = delete;
    CZUBFileTree& operator=(const CZUBFileTree&) = delete;

    // Appends a name filter (kind 0 include, 1 exclude) and marks folders or files as
    // filtered. The pattern is kept converted to UTF-8; a conversion failure is thrown as
    // its ZubError (1000 or more) and nothing is added.
    void add_filter(const ZubDescStr& pattern, std::int32_t kind, bool applies_to_folders);
    // Size filter on the byte size of entries: mode 1 passes sizes at or above `lower`,
    // 2 at or below `upper`, 3 equal to `upper`, 4 between both, bounds included. Sizes of
    // 4 GiB and more are above every bound. Any other mode turns the filter off.
    void set_size_filter(std::int32_t mode, std::uint32_t lower, std::uint32_t upper);

    // Lists the root path under the root node, adding to what the tree holds. Depth 0
    // lists the root item itself, 1 its children, n down to n levels; all bits set means
    // no limit. Returns 0 at the normal end; else the first failure (1000 or more) of the
    // folder search (a folder that cannot be opened or read, a metadata failure), of a
    // sub-folder, or 1001 when a path cannot be formed. The nodes added before a failure
    // stay.
    ZubError Scan(std::uint32_t depth);
    // Entries are described with every symbolic link marked (ZubFileSystem's `mark_links`);
    // a marked link to a folder is then listed but never entered.
    void set_mark_links(bool mark) { m_mark_links = mark; }

    // Appends to `paths` the full path of every node without children, in tree order:
    // files, empty folders, and the root path alone when the tree is empty. Throws ZubError
    // 1001 when a path cannot be formed.
    void ListFiles(CZUBList<CZUBFileName>& paths) const;

    // Whether the record passes the size filter and the name filters.
    bool filter_entry(const ALFindFileData& record) const;
    // Whole-name wildcard match of UTF-8 bytes (see the class comment). Backtracking
    // returns to the latest "*" only, so time is bounded by the product of the lengths and
    // the number of "*" is not limited.
    static bool wildcard_matches(const std::uint8_t* pattern, std::size_t pattern_length,
                                 const std::uint8_t* name, std::size_t name_length);

    Tree& GetTree() { return m_tree; }
    const Tree& GetTree() const { return m_tree; }
    const CZUBFileName& GetRootPath() const { return m_root_path; }
    bool GetFlag() const { return m_flag; }

private:
    ZubError scan(const CZUBFileName& path, const Tree::Iterator& parent, std::uint32_t depth);
    void list_files(const Tree::Iterator& node, const CZUBFileName& path,
                    CZUBList<CZUBFileName>& paths) const;
    bool size_passes(std::uint64_t size) const;

    Tree m_tree;
    CZUBFileName m_root_path;
    bool m_flag = false;
    bool m_mark_links = false;
    bool m_size_filter = false;
    bool m_folders_filtered = false;
    bool m_files_filtered = false;
    std::int32_t m_size_mode = 0;
    std::uint32_t m_lower = 0;
    std::uint32_t m_upper = 0;
    // Owned records.
    CZUBList<__SFilter*> m_filters;
};
