// The lexers of report printers: a registry keyed by the lexer names of the syntax-colouring
// file ("cpp" and its C-family kin, "xml" and "hypertext", "props"/"properties", "null").
// Each fills one syntax style per byte of UTF-8 text with the style numbers the viewer's
// lexer of that name uses, so a report's "styles" element describes its spans. Pure
// functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ZPTextLexerKeywords = std::array<std::vector<std::string>, 10>;
// Writes styles[i] for every byte i of `text` (styles has text.size() entries).
using ZPTextLexerFunction = void (*)(std::string_view text, const ZPTextLexerKeywords& keywords,
                                     std::uint8_t* styles);

// The lexer registered under `name` (compared ignoring ASCII case), or null.
ZPTextLexerFunction fnFindTextLexer(std::string_view name);
