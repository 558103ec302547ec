// Real repositories for the source-control tests, made from a folder of files by the tools
// themselves (each step checked).
#pragma once

#include "tests/support/TestProcess.h"

#include <string>

namespace vindle_test
{
// A git repository at `repository` with one commit of the files of `files`.
inline void make_git_repository(const std::string& files, const std::string& repository)
{
    run("git init -q " + shell_quoted(repository) + " && cp -r " + shell_quoted(files) + "/. " +
        shell_quoted(repository) + " && git -C " + shell_quoted(repository) + " add . && git -C " +
        shell_quoted(repository) + " -c user.name=t -c user.email=t@t commit -q -m m");
}

// A Subversion repository at `repository` into which `files` is imported at its root.
inline void make_svn_repository(const std::string& files, const std::string& repository)
{
    run("svnadmin create " + shell_quoted(repository) + " && svn import -q -m m " +
        shell_quoted(files) + " " + shell_quoted("file://" + repository));
}
// A Mercurial repository at `repository` with one commit of the files of `files`.
inline void make_hg_repository(const std::string& files, const std::string& repository)
{
    run("hg init " + shell_quoted(repository) + " && cp -r " + shell_quoted(files) + "/. " +
        shell_quoted(repository) + " && hg -R " + shell_quoted(repository) + " addremove -q && hg -R " +
        shell_quoted(repository) + " commit -q -u t -m m");
}
} // namespace vindle_test
