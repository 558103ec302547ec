// Command lines of source-control tools as argument vectors: a template is split into words
// by the process layer's rules (blanks, quotes, backslashes; ZPLaunch::split_command_line)
// before anything is substituted, a macro "$(" … ")" counting as ordinary characters even
// when it holds blanks or quotes; each word is then expanded and becomes one argument,
// whatever the values hold. Nothing is ever split after substitution.
//
// Variables may hold word lists (a command's own part, the keyed flags): standing alone as
// an unquoted word, such a variable gives its words; inside a larger word, or elsewhere, it
// gives its words joined by one blank.
//
// Threads: values, used by one thread at a time.
#pragma once

#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ZPCliSccCommandVariables
{
    ZPCliSccMacroVariables values;
    // UTF-8 name to words (UTF-8), for the variables that hold word lists.
    std::map<std::string, std::vector<std::string>> words;

    // A plain value, replacing any earlier value or word list.
    void set(const ZubDescStr& name, const ZubDescStr& value);
    // A word list; the plain value becomes the words joined by one blank.
    void set_words(const ZubDescStr& name, std::vector<std::string> list);
};

// One word of a template: a template of its own for the macro expander (literal dollar
// signs written "$($)"), whether quotes took part in it, and the variable name when the word
// is an unquoted, unescaped lone "$(name)".
struct ZPCliSccTemplateWord
{
    std::string text;
    bool quoted = false;
    std::string lone_variable;
};

// The words of a UTF-8 template. Without macros the words' texts are exactly the arguments
// of ZPLaunch::split_command_line. A macro without ")" runs to the end of the template.
// Linear in the template.
std::vector<ZPCliSccTemplateWord> fnSplitCliSccTemplate(std::string_view utf8_template);

// The arguments (UTF-8) of a template: first the whole template is expanded once, so that a
// malformed template fails with the expander's message about the whole of it; then each word
// is expanded as one argument (escaping functions leave values unchanged), a lone word-list
// variable gives its words, and an unquoted word that expands to nothing disappears.
ZubError fnExpandCliSccWords(const ZPCliSccCommandVariables& variables,
                             const ZubDescStr& template_text, std::vector<std::string>& out);

// The one-line form of an argument vector for users: each argument with a backslash before
// every blank, backslash and single quote, joined by blanks.
ZubDescStr fnCliSccDisplayLine(const std::vector<std::string>& arguments);
