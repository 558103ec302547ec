/*
 * Walks a folder depth-first into a tree of search records, then turns the leaves of that tree
 * into full paths. Filters and the size bound are consulted while Scan runs, so they have to be
 * set before it; ListFiles only reads the finished tree. Nodes hold entry names rather than paths,
 * and both walks rebuild each path from m_root_path on the way down. Inside a scan, failures
 * travel as ZubError values or exceptions, and Scan hands both back as its return value.
 */
#include "Zub/zublib/core/CZUBFileTree.h"

#include "Zub/zublin/platform/CZUBSearchFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include <vector>

namespace
{
constexpr std::uint32_t kFolderAttribute = 0x10;
constexpr std::uint64_t kFourGiB = std::uint64_t(1) << 32;

// Recursing into these entries would scan the same folder again or climb to its parent.
bool is_dot_entry(const ZubDescStr& name)
{
    const std::size_t length = name.get_byte_length();
    const auto* bytes = name.get_data();
    return (length == 1 && bytes[0] == '.') || (length == 2 && bytes[0] == '.' && bytes[1] == '.');
}

// A path with `component` appended; ZubError 1001 when it cannot be formed.
CZUBFileName joined(const CZUBFileName& path, const ZubDescStr& component)
{
    CZUBFileName result(path);
    if (!result.Append(component))
        throw ZubError(1001, "in CZUBFileTree, cannot form the path of $0", component);
    return result;
}
} // namespace

// "/data/" is kept as "/data", while "/" stays whole because its separator is the root.
CZUBFileTree::CZUBFileTree(const CZUBFileName& root_path, bool flag)
    : m_root_path(root_path.WithoutTrailingSeparator()), m_flag(flag)
{
    m_tree.Root()->reset();
}

// The list holds raw pointers made by add_filter, and the tree object owns them.
CZUBFileTree::~CZUBFileTree()
{
    for (auto it = m_filters.Begin(); it != m_filters.End(); ++it)
        delete *it;
}

void CZUBFileTree::add_filter(const ZubDescStr& pattern, std::int32_t kind, bool applies_to_folders)
{
    auto* filter = new __SFilter;
    try
    {
        // Patterns are held in UTF-8 because wildcard_matches compares bytes with a name in UTF-8.
        filter->pattern = pattern.get_encoding() == ZubEnc::utf8 || pattern.is_empty()
                              ? pattern
                              : pattern.converted(ZubEnc::utf8, true);
        filter->kind = kind;
        filter->applies_to_folders = applies_to_folders;
        m_filters.AddTail(filter);
    }
    catch (...)
    {
        // The list does not own the filter until AddTail succeeds. The flags are set after this
        // block, so a failed call leaves them as they were.
        delete filter;
        throw;
    }
    (applies_to_folders ? m_folders_filtered : m_files_filtered) = true;
}

void CZUBFileTree::set_size_filter(std::int32_t mode, std::uint32_t lower, std::uint32_t upper)
{
    // A mode outside 1 to 4 switches the size test off.
    m_size_filter = mode >= 1 && mode <= 4;
    m_size_mode = m_size_filter ? mode : 0;
    m_lower = lower;
    m_upper = upper;
}

// The tree is not emptied first, and entries added before a failure stay in it.
ZubError CZUBFileTree::Scan(std::uint32_t depth)
{
    try
    {
        return scan(m_root_path, m_tree.Root(), depth);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

ZubError CZUBFileTree::scan(const CZUBFileName& path, const Tree::Iterator& parent,
                            std::uint32_t depth)
{
    CZUBSearchFile search;
    search.set_mark_links(m_mark_links);
    ALFindFileData record;
    // Depth 0 looks up the path itself; any other depth lists its contents. Depth 2 gives the
    // root's entries and those of its direct subfolders.
    ZubError code = search.FindFirst(
        depth != 0 ? joined(path, ZubDescStr("*", 1, ZubEnc::utf8)) : path, record);
    while (code.code() < 1000)
    {
        // A rejected folder gets no node and is not entered, so its contents are left out too.
        if (!is_dot_entry(record.name) && filter_entry(record))
        {
            Tree::Iterator node = m_tree.AddNode(parent, record);
            if ((record.attributes & kFolderAttribute) != 0 && depth > 1 &&
                (record.attributes & ZubFileSystem::attribute_dangling_link) == 0)
            {
                const ZubError sub = scan(joined(path, record.name), node, depth - 1);
                if (sub.is_failure())
                    return sub;
            }
        }
        code = search.FindNext(record);
    }
    // Code 1123 ends the loop but counts as success.
    return code.code() == 1123 ? ZubError(0) : code;
}

bool CZUBFileTree::size_passes(std::uint64_t size) const
{
    // Sizes of 4 GiB and more are above every 32-bit bound.
    const bool huge = size >= kFourGiB;
    switch (m_size_mode)
    {
    case 1:
        return huge || size >= m_lower;
    case 2:
        return !huge && size <= m_upper;
    case 3:
        // The exact match uses the upper bound; the lower one is ignored here.
        return !huge && size == m_upper;
    case 4:
        return !huge && size >= m_lower && size <= m_upper;
    default:
        return true;
    }
}

bool CZUBFileTree::filter_entry(const ALFindFileData& record) const
{
    const bool folder = (record.attributes & kFolderAttribute) != 0;
    // Without folder patterns, folders pass before the size test, so a size bound does not cut off
    // the files below them.
    if (folder && !m_folders_filtered)
        return true;
    if (m_size_filter && !size_passes(record.size))
        return false;
    if (m_filters.is_empty())
        return true;
    if (!folder && !m_files_filtered)
        return true;

    ZubDescStr name = record.name;
    if (name.get_encoding() != ZubEnc::utf8 && !name.is_empty())
        name.convert_to(ZubEnc::utf8, false);
    const std::uint8_t* name_bytes = name.get_data();
    const std::size_t name_length = name.get_byte_length();

    bool included = false;
    for (auto it = m_filters.Begin(); it != m_filters.End(); ++it)
    {
        const __SFilter& filter = **it;
        if (filter.applies_to_folders != folder)
            continue;
        // Once included, an entry can only be turned down by a kind 1 pattern, whatever the order
        // of the list.
        if (filter.kind != 1 && included)
            continue;
        if (!wildcard_matches(filter.pattern.get_data(), filter.pattern.get_byte_length(),
                              name_bytes, name_length))
            continue;
        if (filter.kind == 1)
            return false;
        included = true;
    }
    return included;
}

// Matches bytes, case-sensitively, and returns to the latest "*" on a mismatch. With "*.txt" and
// "a.b.txt", the star first takes "a", fails at "b" against "t", then grows to "a.b" and the rest
// matches.
bool CZUBFileTree::wildcard_matches(const std::uint8_t* pattern, std::size_t pattern_length,
                                    const std::uint8_t* name, std::size_t name_length)
{
    std::size_t p = 0;
    std::size_t n = 0;
    // The latest "*": the pattern position after it and the name position it took up to.
    bool have_star = false;
    std::size_t star_p = 0;
    std::size_t star_n = 0;
    while (n < name_length)
    {
        if (p < pattern_length && pattern[p] == '*')
        {
            have_star = true;
            star_p = ++p;
            star_n = n;
        }
        else if (p < pattern_length && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (have_star)
        {
            // The latest "*" takes one byte more.
            p = star_p;
            n = ++star_n;
        }
        else
            return false;
    }
    // Remaining stars may match nothing, so "a*" accepts "a".
    while (p < pattern_length && pattern[p] == '*')
        ++p;
    return p == pattern_length;
}

void CZUBFileTree::ListFiles(CZUBList<CZUBFileName>& paths) const
{
    Tree& tree = const_cast<Tree&>(m_tree);
    list_files(tree.Root(), m_root_path, paths);
}

void CZUBFileTree::list_files(const Tree::Iterator& node, const CZUBFileName& path,
                              CZUBList<CZUBFileName>& paths) const
{
    // A node without children is listed whatever it is, including an empty or unentered folder; an
    // empty tree yields the root path.
    if (node.GetChildrenCount() == 0)
    {
        paths.AddTail(path);
        return;
    }
    for (Tree::Iterator child = m_tree.FirstSonIterator(node); !child.IsEnd(); ++child)
        list_files(child, joined(path, child->name), paths);
}
