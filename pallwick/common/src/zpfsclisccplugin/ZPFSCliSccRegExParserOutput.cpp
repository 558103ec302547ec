// The description-driven family reading its tools' outputs: folder listings into the job's
// private cache, folder tests as item events, fetched files moved into place.
//
// Names and folder paths come from outside: an entry named "", "." or "..", or holding NUL,
// is skipped, and a folder path with a "." or ".." step (or NUL) is never entered, the lines
// placed under it adding nothing, so every listed URL stays under the listed root.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubEscapeSequences.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPFSCacheListFeederTool.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccPathSteps.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Scc = IZPFSCliScc;
using Regex = Zub::RegularExpression;

// Marks a size the tool did not give. signal_item_state() leaves the size out of its record on
// this value, and a listed entry gets it as its size unchanged.
constexpr std::uint64_t no_size = ~std::uint64_t(0);

ZubDescStr u8(const std::string& bytes)
{
    return ZPLaunch::utf8_text(bytes);
}

std::string bytes_of(const ZubDescStr& text)
{
    return ZPLaunch::utf8_bytes(text);
}

// Turns a failed compilation into an error 1001 that carries the pattern. Listing compiles empty
// patterns too, so before searching with one it first checks that the command really set it.
ZubError compile(Regex& expression, const ZubDescStr& pattern)
{
    if (expression.compile(pattern).is_failure())
        return ZubError(1001, u8("invalid regular expression: $0"), pattern);
    return ZubError(0);
}

// The text of group `index` of a match over `line` (empty when it did not take part).
std::string group(const std::string& line, const Regex::Ranges& ranges, std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= std::size_t(ranges.nb_elem()))
        return std::string();
    const Regex::Range& range = ranges[std::size_t(index)];
    // The start is tested first so that the subtraction after it cannot wrap: with a line of 5
    // bytes, start 4 and length 3 fails because 3 > 5 - 4.
    if (range.start > line.size() || range.length > line.size() - range.start)
        return std::string();
    return line.substr(std::size_t(range.start), std::size_t(range.length));
}

bool valid_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

// A folder path relative to the listed root without "." or ".." steps (or NUL).
bool valid_folder(const std::string& path)
{
    return path.find('\0') == std::string::npos &&
           fnForEachCliSccPathStep(path, [](std::string_view step)
                                   { return step != "." && step != ".."; });
}

// Counts code points in UTF-8 by leaving out continuation bytes (10xxxxxx): "é" is the two bytes
// C3 A9 and counts as one.
std::size_t characters(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c)
                                     { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A path that ends in '/' gives an empty name, which valid_name() then refuses, so such a line
// adds no entry.
std::string last_component(const std::string& path)
{
    const std::size_t at = path.find_last_of('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The path without its first `count` components.
std::string without_leading(const std::string& path, std::size_t count)
{
    std::size_t at = 0;
    while (count > 0 && at < path.size())
    {
        // A run of slashes counts as one separator, as in component_count(). With "/a//b/c" and
        // count 2, the first round stops after "/a/", the second after "/b/", and "c" is left.
        // Asking for more components than there are gives an empty path.
        while (at < path.size() && path[at] == '/')
            ++at;
        const std::size_t next = path.find('/', at);
        at = next == std::string::npos ? path.size() : next + 1;
        --count;
    }
    return path.substr(std::min(at, path.size()));
}

// Counts runs of characters between slashes, so leading, doubled and trailing slashes add nothing:
// "/a//b/" has 2 components.
std::size_t component_count(const std::string& path)
{
    std::size_t count = 0;
    bool in_component = false;
    for (const char c : path)
    {
        if (c == '/')
            in_component = false;
        else if (!in_component)
        {
            in_component = true;
            ++count;
        }
    }
    return count;
}

// Quotes, escapes and invalid sequences of a listed name, in the output's encoding.
std::string decoded_name(std::string name, std::int32_t mode, EEncoding encoding)
{
    // Mode 1 decodes escapes, mode 2 takes the quotes off first, and any other mode keeps the name
    // as it was printed.
    if (name.empty() || (mode != 1 && mode != 2))
        return name;
    if (mode == 2)
    {
        // In mode 2 an unquoted name is returned whole, with its backslashes untouched, because
        // there the opening quote is the sign that the tool escaped the name.
        if (characters(name) <= 2 || (name.front() != '"' && name.front() != '\''))
            return name;
        name = name.substr(1, name.size() - 2);
    }
    try
    {
        // The name goes back to the output's own encoding before its escapes are read, so bytes
        // spelled by escapes are understood in that encoding; the result returns to UTF-8 at the
        // end.
        const ZubDescStr source = u8(name).converted(encoding, false);
        ZubDescStr decoded;
        if (!decode_escape_sequences(source, decoded))
            decoded = source;
        // Decoded escapes can yield bytes that are not valid in the encoding, so these are
        // replaced before the conversion to UTF-8.
        if (!decoded.check_encoding())
            decoded = replace_invalid_sequences(decoded, u8("X"));
        return bytes_of(decoded.converted(ZubEnc::utf8, false));
    }
    catch (const ZubError&)
    {
        // A name that cannot be converted is kept undecoded rather than failing the listing, and
        // the swallowed error must not stay behind as the thread's description.
        ZubError::clear_thread_description();
        return name;
    }
}

// The root of the site the URL belongs to: parent steps until none remains.
ZPUrlPtr site_root(const ZPUrlPtr& url)
{
    ZPUrlPtr current = url;
    // The step limit ends the walk even if parents never run out. A failed parent request (code
    // 1000 or more) counts as having reached the root, and a null URL comes back null.
    for (int steps = 0; current && steps < 4096; ++steps)
    {
        ZPUrlPtr parent;
        if (IZPDCVFSUrl::get_parent_url(*current, parent) >= 1000 || !parent)
            break;
        current = parent;
    }
    ZubError::clear_thread_description();
    return current;
}

// One listing: the lines of the output into the operation's cache.
class Listing
{
public:
    // The action and command are held by reference and must outlive the listing. An object serves
    // one run(), since the level, step and folder state is not reset between runs.
    Listing(const Scc::SActionInfo& action, const Scc::SCommandDescription& command,
            EEncoding encoding)
        : m_action(action), m_command(command), m_encoding(encoding)
    {
    }

    ZubError run(const std::string& text)
    {
        if (const ZubError code = compile(m_accepted, m_command.accepted_lines); code.is_failure())
            return code;
        if (const ZubError code = compile(m_specific, m_command.specific_lines); code.is_failure())
            return code;
        if (const ZubError code = compile(m_folder_change, m_command.folder_change_lines);
            code.is_failure())
            return code;

        // When folder lines name paths from the site's root, the feeder starts there instead of at
        // the listed URL, so that set_folder() receives paths relative to its own root.
        const bool rooted =
            m_command.folder_change_rooted || m_command.folder_change_database_rooted;
        const ZPUrlPtr root = rooted ? site_root(m_action.url) : m_action.url;
        // Paths on entry lines then begin with the database path, which entry() cuts off. For a
        // database "/srv/repo" the count is 2, and "srv/repo/src/a.c" is placed in "src".
        if (m_command.folder_change_database_rooted && m_action.site_options)
            m_skipped_components = component_count(bytes_of(m_action.site_options->database));
        ZPFSCache::ListFeederTool feeder(root, m_action.listing_cache,
                                         m_command.ignore_before_folder_change);
        // The feeder is local to this call, so entry() may use the pointer only while run() is
        // working.
        m_feeder = &feeder;
        bool started = !m_command.ignore_before_folder_change;

        std::size_t start = 0;
        while (start < text.size())
        {
            // Either character ends a line, so "a\r\nb" yields "a", an empty line and "b"; the
            // empty one is skipped below.
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.empty())
                continue;
            if (!m_command.folder_change_lines.is_empty())
            {
                Regex::Ranges ranges;
                if (m_folder_change.search(u8(line), &ranges))
                {
                    // Element 0 is the whole match, so a pattern with one group gives two
                    // elements. Fewer means the configured pattern has no group for the folder,
                    // which fails the whole listing.
                    if (std::size_t(ranges.nb_elem()) < 2)
                        return ZubError(1001, u8("not enough extracted values in $0"),
                                        m_command.folder_change_lines);
                    const std::string folder = group(line, ranges, 1);
                    // After a refused folder the feeder still stands in the previous one. This
                    // flag makes entry() drop lines until a valid folder line arrives, otherwise
                    // they would be listed in the wrong folder.
                    m_folder_valid = valid_folder(folder);
                    if (m_folder_valid)
                        (void)feeder.set_folder(u8(folder), false);
                    started = true;
                    continue;
                }
            }
            // Lines ahead of the first folder line, such as a banner, are dropped when the command
            // asks for it.
            if (!started)
                continue;
            if (const ZubError code = entry(line); code.is_failure())
                return code;
        }
        return ZubError(0);
    }

private:
    // Handles one line that is not a folder line. A line that is merely skipped returns 0; an
    // error code ends the listing.
    ZubError entry(const std::string& line)
    {
        // Without an accepted_lines pattern the whole line is the name, and date and size stay
        // unknown.
        std::string name = line;
        ZubDate date;
        std::uint64_t size = no_size;
        if (!m_command.accepted_lines.is_empty())
        {
            Regex::Ranges ranges;
            if (!m_accepted.search(u8(line), &ranges))
                return ZubError(0);
            const std::int32_t highest =
                std::max({m_command.field_order_name, m_command.field_order_date,
                          m_command.field_order_size});
            // Group numbers start at 1 after the whole match, so a highest field of 3 needs at
            // least 4 elements. A shortfall is an error in the pattern, unlike a line that does
            // not match, which is just skipped.
            if (highest >= 0 && std::size_t(ranges.nb_elem()) <= std::size_t(highest))
                return ZubError(1001, u8("not enough extracted values in $0"),
                                m_command.accepted_lines);
            name = group(line, ranges, m_command.field_order_name);
            if (m_command.field_order_date != -1)
            {
                try
                {
                    // Works on a copy because convert_to() changes the text in place and the
                    // command description is shared and const.
                    ZubDescStr format = m_command.date_format;
                    if (format.convert_to(ZubEnc::us_ascii, true) >= 1000 ||
                        ZubDate::parse_format(
                            date, format, u8(group(line, ranges, m_command.field_order_date))) >=
                            1000)
                        date = ZubDate();
                }
                catch (const ZubError&)
                {
                    // An unreadable date does not cost the entry: it is listed with a default
                    // date.
                    date = ZubDate();
                }
                ZubError::clear_thread_description();
            }
            if (m_command.field_order_size != -1)
            {
                std::uint64_t value = 0;
                // A size that does not parse as a decimal number leaves no_size in place instead
                // of a false 0.
                if (u8(group(line, ranges, m_command.field_order_size)).to_uint64(10, value))
                    size = value;
            }
        }
        // Decoding comes before the path is split and checked, so a '/' or ".." that appears only
        // after decoding goes through the same checks as a plain one.
        name = decoded_name(name, m_command.decode_names, m_encoding);

        bool placed = true;
        // Here each line carries its own path: "src/lib/a.c" moves the feeder to "src/lib" and
        // leaves "a.c" as the name. A line whose last part is no valid name must not move the
        // feeder, as it adds no entry.
        if (m_command.folder_each_line && valid_name(last_component(name)))
        {
            const std::size_t at = name.find_last_of('/');
            const std::string folder = without_leading(
                at == std::string::npos ? std::string() : name.substr(0, at), m_skipped_components);
            placed = valid_folder(folder);
            // Consecutive lines mostly share a folder, so the feeder is moved just when the path
            // differs from its current one.
            if (placed && folder != bytes_of(m_feeder->get_path()))
                (void)m_feeder->set_folder(u8(folder), m_command.folder_side_effect);
        }
        name = last_component(name);

        const bool special =
            !m_command.specific_lines.is_empty() && m_specific.search(u8(line), nullptr);
        // The flag says what a matching line means. If set, matches are folders and the rest
        // files; if clear, matches are files and the rest folders. With no pattern nothing
        // matches, so a clear flag makes every entry a folder.
        const bool folder = special == m_command.specific_lines_are_folders;

        if (m_command.folders_by_indentation)
        {
            // A line made up of nothing but indentation counts with its full length, since no
            // other character ends the count.
            const std::size_t count =
                line.find_first_not_of(m_command.identation_char) == std::string::npos
                    ? line.size()
                    : line.find_first_not_of(m_command.identation_char);
            if (std::int64_t(count) < m_command.min_indentation_level)
                return ZubError(0);
            // Levels start at 0: with a minimum of 2, a line indented by 3 characters is at level
            // 1.
            const std::int64_t level = std::int64_t(count) - m_command.min_indentation_level;
            // One level deeper means the line lies inside the entry before it. The first line at
            // level 0 also comes here, as m_level starts at -1; no folder precedes it, so it is
            // recorded as step_stayed.
            if (level == m_level + 1)
            {
                // Below a folder whose name was refused, or anywhere deeper, the feeder does not
                // move. The level is still recorded so that the way back up stays in balance.
                if (m_blocked > 0 || !m_last_folder_valid)
                {
                    m_steps.push_back(step_blocked);
                    ++m_blocked;
                }
                else if (m_last_folder.empty())
                    m_steps.push_back(step_stayed);
                else
                {
                    // The feeder enters a folder only now that a line below it has appeared; a
                    // folder without children is never entered.
                    if (const int code = m_feeder->go_down(u8(m_last_folder)); code >= 1000)
                        return ZubError(code);
                    m_steps.push_back(step_moved);
                }
                m_level = level;
            }
            else if (level > m_level + 1)
                return ZubError(1090, u8("unexpectedly indented line $0"), u8(line));
            // Undoes one recorded step per level left, calling go_up() just for steps that really
            // went down. m_steps holds m_level + 1 steps and level is at least 0, so it cannot run
            // empty here.
            while (m_level > level)
            {
                const Step step = m_steps.back();
                m_steps.pop_back();
                if (step == step_blocked)
                    --m_blocked;
                else if (step == step_moved)
                    if (const int code = m_feeder->go_up(); code >= 1000)
                        return ZubError(code);
                --m_level;
            }
            // Remembered for the next line, which may turn out to lie inside this entry. A file
            // leaves the name empty, so deeper lines after it stay in the same folder.
            m_last_folder = folder ? name : std::string();
            m_last_folder_valid = !folder || valid_name(name);
            // This return must follow the bookkeeping above. With folders "a", then ".." inside
            // it, then "x" inside that, "x" is dropped here; a following "b" at the level of ".."
            // unblocks and is listed under "a".
            if (m_blocked > 0)
                return ZubError(0);
        }

        // A refused name, path or folder line drops just this entry; the listing goes on.
        if (!placed || !m_folder_valid || !valid_name(name))
            return ZubError(0);
        ALFindFileData found;
        found.reset();
        found.attributes = folder ? kFileAttrDirectory : kFileAttrNormal;
        found.modification_date = date;
        found.name = u8(name);
        found.size = size;
        m_feeder->add_entry(found, false);
        return ZubError(0);
    }

    // What was done on entering a level, so that leaving it undoes exactly that: step_moved needs
    // a go_up(), step_blocked lowers m_blocked, and step_stayed needs nothing.
    enum Step
    {
        step_moved,
        step_stayed,
        step_blocked
    };

    const Scc::SActionInfo& m_action;
    const Scc::SCommandDescription& m_command;
    EEncoding m_encoding;
    Regex m_accepted;
    Regex m_specific;
    Regex m_folder_change;
    ZPFSCache::ListFeederTool* m_feeder = nullptr;
    std::size_t m_skipped_components = 0;
    // Result of the last folder line; true at first, so listings without such lines are not held
    // back.
    bool m_folder_valid = true;
    std::int64_t m_level = -1;
    std::vector<Step> m_steps;
    // Number of step_blocked entries in m_steps; while it is above 0, lines are followed for their
    // level but not listed.
    int m_blocked = 0;
    std::string m_last_folder;
    bool m_last_folder_valid = true;
};
} // namespace

void ZPFSCliSccRegExParser::signal_item_state(const ZPUrlPtr& url, bool deleted, bool folder,
                                              std::uint64_t size)
{
    if (!url)
        return;
    IZPDCFileSystemItem::SFileMetaData record;
    using Meta = IZPDCFileSystemItem::SFileMetaData;
    record.path = url->get_path().GetName(true);
    record.deleted = deleted;
    // The flags tell which fields of the record hold a value; whatever is not known stays
    // unflagged, such as the folder state of a deleted item.
    record.flags = Meta::present_path | Meta::present_deleted;
    if (!deleted)
    {
        record.is_folder = folder;
        record.flags |= Meta::present_folder;
    }
    if (!folder && size != no_size)
    {
        // A double holds whole numbers exactly up to 2^53 bytes; larger sizes are rounded.
        record.size = double(size);
        record.flags |= Meta::present_size;
    }
    try
    {
        const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
        if (!fs)
            return;
        ZPUrlPtr parent;
        // An item without a parent, such as a root, is reported against itself.
        if (IZPDCVFSUrl::get_parent_url(*url, parent) >= 1000 || !parent)
            parent = url;
        // An event of kind 1: the parent's entry is made when it is not cached yet, so that
        // a folder test of an item whose folder was never listed is remembered.
        fs->signal_system_event(*parent, true, record, true, false);
    }
    catch (const ZubError&)
    {
    }
    // The event is a side notice: if sending it fails, the operation that produced it still
    // succeeds, and no error text is left on the thread.
    ZubError::clear_thread_description();
}

ZubError ZPFSCliSccRegExParser::parse_output(SActionInfo& action, ProcessHolders& holders)
{
    // What the text layers throw (a regular expression running out of its allowance on an
    // odd line, memory) fails the operation instead of leaving the working thread.
    try
    {
        return read_outputs(action, holders);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

ZubError ZPFSCliSccRegExParser::read_outputs(SActionInfo& action, ProcessHolders& holders)
{
    if (!action.site_options)
        return ZubError(1001, "unknown command");
    static const SCommandBehaviour no_operation;
    // find_command() gives back its second argument when the operation is not described, so
    // comparing addresses tells "not found" apart from a described operation that happens to be
    // empty.
    const SCommandBehaviour& operation =
        get_tool_behaviour(action.site_options->tool_id)
            .find_command(get_operation_name(action.command_kind, action.scc_action), no_operation);
    if (&operation == &no_operation)
        return ZubError(1001, "unknown command");

    // Every output is decoded before anything is listed.
    struct SOutput
    {
        const SCommandDescription* command;
        ProcessHolder* holder;
        std::string text;
        EEncoding encoding;
    };
    std::vector<SOutput> outputs;
    auto holder_it = holders.Begin();
    for (auto it = operation.commands.Begin(); it != operation.commands.End(); ++it)
    {
        // Holders are matched to commands by position; commands beyond the last holder are left
        // out.
        if (holder_it == holders.End())
            break;
        SOutput output{&*it, holder_it->pointer(), std::string(), ZubEnc::utf8};
        ++holder_it;
        // For kind 4 the output is not decoded as text; the second loop just clears the stream. A
        // missing holder or unused stdout leaves the text empty.
        if (action.command_kind != 4 && it->use_stdout && output.holder)
        {
            ZPCliSccCommandVariables variables;
            // The variables are filled in only when the choice of encoding depends on them.
            if (!it->stdout_encoding.use_utf_if.is_empty())
                (void)set_command_variables(variables, action, false);
            output.encoding = it->stdout_encoding.resolve(variables.values);
            // A leading signature decides; otherwise the chosen encoding, never a guess.
            ZubTextStreamReader reader(&output.holder->output_stream, 0, output.encoding, true);
            // The signature is looked for first and the encoding read back afterwards, because a
            // signature may have changed it. The result is kept for decoded_name(), which needs
            // the encoding the tool really wrote.
            reader.detect_signature(output.encoding);
            reader.set_detect_signature(false);
            output.encoding = reader.get_encoding();
            ZubDescStr text;
            ZubDescriptiveError failure;
            if (!reader.read_text(text))
                failure = reader.get_first_error();
            else if (const int code = text.convert_to(ZubEnc::utf8, true); code >= 1000)
                failure = ZubDescriptiveError(ZubError(code));
            if (failure.code() >= 1000)
                return ZubError(1001, u8("Error $1 happened while reading command standard output"),
                                ZubDescStr(), failure.get_full_text());
            output.text = bytes_of(text);
        }
        outputs.push_back(std::move(output));
    }

    // Works through the commands in order and stops at the first error; what earlier commands
    // listed or moved is not undone.
    for (SOutput& output : outputs)
    {
        const SCommandDescription& command = *output.command;
        if (action.command_kind == 4)
        {
            if (output.holder)
                output.holder->output_stream.clear();
            ZPUrlPtr destination;
            try
            {
                // For kind 4 the action's argument is the URL where the fetched file must end up.
                destination = IZPDCFileSystemPlugin::make_url(action.argument);
            }
            catch (const ZubError& error)
            {
                return error;
            }
            if (!destination)
                return ZubError(1002, u8("no file system plugin defined to handle url $0"),
                                action.argument);
            NQNoUserInterface silent;
            if (!command.need_temp_dir.is_empty())
            {
                ZPCliSccCommandVariables variables;
                (void)set_command_variables(variables, action, false);
                ZubDescStr name;
                // Without a configured file name, the tool is taken to have written the file under
                // the item's own name.
                const ZubDescStr name_template =
                    command.temp_file_name.is_empty() ? u8("$(name)") : command.temp_file_name;
                if (const ZubError code =
                        fnExpandCliSccMacros(variables.values, name_template, name);
                    code.is_failure())
                    return code;
                const std::string bytes = bytes_of(name);
                // The name is appended to the temporary folder, so it must be a single step:
                // "a.txt" passes, "sub/a.txt" and ".." are refused.
                if (!valid_name(bytes) || bytes.find('/') != std::string::npos)
                    return ZubError(1042, u8("the produced file is not named by one component: $0"),
                                    name);
                if (!action.temp_folder_url)
                    return ZubError(1042, u8("the produced file is not named by one component: $0"),
                                    name);
                try
                {
                    const ZubSmartPtr<IZPDCFileSystem> fs =
                        action.temp_folder_url->get_file_system();
                    if (!fs)
                        return ZubError(1003, "URL with no file system associated");
                    ZPUrlPtr produced;
                    if (const int code = fs->append_path(*action.temp_folder_url, name, produced);
                        code >= 1000)
                        return ZubError(code);
                    // The destination is reached by this move alone, so a failure is returned at
                    // once, before any rights are changed.
                    if (const int code = fs->move_sync(*produced, *destination, true, &silent);
                        code >= 1000)
                        return ZubError(code);
                }
                catch (const ZubError& error)
                {
                    return error;
                }
            }
            try
            {
                // The file is made readable and writable once in place, also when no temporary
                // folder was used. A destination that binds to no item is passed over.
                if (const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*destination))
                    if (const int code = item->change_access_rights(kFileAttrReadWrite,
                                                                    kFileAttrReadWrite, nullptr);
                        code >= 1000)
                        return ZubError(code);
            }
            catch (const ZubError& error)
            {
                return error;
            }
        }
        else if (action.command_kind == 11)
        {
            bool answer = false;
            // The folder test is answered either by the exit code or by a pattern found in the
            // output. A tool without a holder counts as a failed test.
            if (command.is_dir_success)
                answer =
                    output.holder && output.holder->get_exit_code() == command.success_return_code;
            else
            {
                Regex expression;
                if (const ZubError code = compile(expression, command.is_dir_matches);
                    code.is_failure())
                    return code;
                answer = expression.search(u8(output.text), nullptr);
            }
            // The flag tells what a positive answer means: if set, a match says folder; if clear,
            // a match says file and no match says folder.
            signal_item_state(action.url, false, command.is_dir_matches_folder ? answer : !answer,
                              no_size);
        }
        else if (action.command_kind == 1)
        {
            Listing listing(action, command, output.encoding);
            if (const ZubError code = listing.run(output.text); code.is_failure())
                return code;
            // Sent after the listing has succeeded: an item that could be listed is itself known
            // to be a folder.
            signal_item_state(action.url, false, true, no_size);
        }
    }
    // Other command kinds have nothing to read here and succeed, though an undecodable stdout has
    // already failed them in the first loop.
    return ZubError(0);
}
