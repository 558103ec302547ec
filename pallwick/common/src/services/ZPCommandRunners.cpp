/*
 * Runs external commands on a one-slot process list and turns the outcome into an error code, an
 * exit status and a text. The command-line overload only wraps its text in a task and hands it to
 * the task overload, which does the run. The stylesheet runner first builds its task without
 * running anything, publishes the display form of the command, then goes through the same task
 * overload and judges the exit status itself. A task built this way carries two forms of one
 * command: the argument vector and an escaped line for showing.
 */
#include "pallwick/common/src/services/ZPCommandRunners.h"

#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <string>
#include <vector>

namespace
{
// A relative path that would read as an option gets "./" in front; it names the same file.
std::string as_path_argument(const std::string& path)
{
    // A path such as "-in.xml" becomes "./-in.xml"; an empty path passes unchanged.
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

} // namespace

ZubError fnRunCommand(const ZPProcessParams& task, NQUserInterface* ui,
                      std::int32_t& exit_status, ZubDescStr& output)
{
    ZPFixedProcessList list(1);
    list.items[0].params = task;
    IZPProcessList* const lists[] = {&list};
    ZubRunnableBreaker* const breaker = ui;
    const ZubError code = fnRunProcessLists(lists, 1, true, 1, breaker);
    // Status and output are copied before the code is looked at, so the caller receives them on
    // failure too.
    exit_status = list.items[0].returned_exit_status;
    output = list.items[0].output;
    if (code == 0)
        return ZubError(0);
    // Without output there is no better message to attach, so the code goes back as the runner
    // gave it.
    if (output.is_empty())
        return code;
    return ZubError(code.code(), output);
}

ZubError fnRunCommand(const ZubDescStr& command_line, NQUserInterface* ui,
                      std::int32_t& exit_status, ZubDescStr& output)
{
    ZPProcessParams task;
    task.command_line = command_line;
    return fnRunCommand(task, ui, exit_status, output);
}

ZPProcessParams fnStylesheetProcessorTask(const ZubDescStr& input, const ZubDescStr& stylesheet,
                                          const ZubDescStr& output,
                                          const ZubDescStr& command_template,
                                          const ZubDescStr& executable_folder)
{
    std::string pattern;
    std::string program;
    if (command_template.is_empty())
    {
        program = "xsltproc";
        // No network access and no folder creation for a stylesheet named by a comparison
        // file; "--nowrite" would forbid the processor its own "-o" file.
        pattern = "$0 --nonet --nomkdir -o $3 $2 $1";
    }
    else
    {
        program = ZPLaunch::utf8_bytes(executable_folder);
        // The placeholders are renamed in a copy, so that both forms of the command can be filled
        // by the same numbered parameters.
        ZubDescStr renamed = command_template;
        renamed.replace(ZPLaunch::utf8_text("$(input)"), ZPLaunch::utf8_text("$1"));
        renamed.replace(ZPLaunch::utf8_text("$(xsl)"), ZPLaunch::utf8_text("$2"));
        renamed.replace(ZPLaunch::utf8_text("$(output)"), ZPLaunch::utf8_text("$3"));
        pattern = ZPLaunch::utf8_bytes(renamed);
    }
    const std::string values[4] = {program, as_path_argument(ZPLaunch::utf8_bytes(input)),
                                   as_path_argument(ZPLaunch::utf8_bytes(stylesheet)),
                                   as_path_argument(ZPLaunch::utf8_bytes(output))};

    // Values go inside single arguments after splitting, each token filled in one pass.
    ZubDescStr raw[4];
    ZubDescStr shown[4];
    for (int i = 0; i < 4; ++i)
    {
        raw[i] = ZPLaunch::utf8_text(values[i]);
        shown[i] = ZPLaunch::utf8_text(fnEscapeCommandArgumentUtf8(values[i]));
    }
    ZPProcessParams task;
    // Splitting comes before filling, so blanks and quotes inside a path never split an argument:
    // with the input "/a b/in.xml" the token "$1" becomes the single argument "/a b/in.xml".
    for (const std::string& token : ZPLaunch::split_command_line(pattern))
        task.texts.AddTail(ZPLaunch::utf8_text(token).parameterize(raw, 4));
    task.command_line = ZPLaunch::utf8_text(pattern).parameterize(shown, 4);
    return task;
}

ZubError fnRunStylesheetProcessor(const ZubDescStr& input, const ZubDescStr& stylesheet,
                                  const ZubDescStr& output, NQUserInterface* ui,
                                  std::int32_t& exit_status, ZubDescStr& command_template)
{
    const ZPProcessParams task =
        fnStylesheetProcessorTask(input, stylesheet, output, command_template,
                                  ZubDescStr(fnGetExecutableFolder(), ZubEnc::utf8));
    // Set before the run, so the caller can show the command even when it fails. The caller's
    // template is overwritten here and has to be supplied afresh for another run.
    command_template = task.command_line;

    ZubDescStr processor_output;
    const ZubError code = fnRunCommand(task, ui, exit_status, processor_output);
    if (code.is_failure())
        return code;
    // Reached only when the run itself did not fail; the processor's own verdict counts from here
    // on.
    if (exit_status != 0)
        return ZubError(1109, processor_output);
    return ZubError(0);
}

std::string fnEscapeCommandArgumentUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        if (c == ' ' || c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out;
}

wxString fnEscapeCommandArgument(const wxString& text)
{
    return wxString::FromUTF8(fnEscapeCommandArgumentUtf8(text.utf8_string()));
}
