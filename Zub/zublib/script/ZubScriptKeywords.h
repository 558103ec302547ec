// ZubJavaScript keywords: the 60 reserved words of scripts and their numbers.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstddef>

namespace ZubJavaScript
{
// Reserved words are numbered 1 ("break") to 60 ("public"); the lexer hands keyword k on
// as token 1000 + k.
inline constexpr int keyword_count = 60;

// The number of the keyword whose text equals `length` bytes at `bytes` exactly (case
// counts); false and id -1 otherwise. A candidate shorter than 2 or longer than 13 bytes,
// or holding a byte outside "_" to "z", is refused without looking at the table.
bool find_keyword(const char* bytes, std::size_t length, int& id);

// `find_keyword` on a text in any encoding: at most 13 units, each a character in "_" to
// "z" (other texts are no keyword).
bool get_keyword_id(const ZubDescStr& text, int& id);

// The text of keyword `id` (1 to 60) as a US-ASCII text borrowing a literal; any other
// number gives false and leaves `text` unchanged.
bool get_keyword_text(int id, ZubDescStr& text);
} // namespace ZubJavaScript
