// Helpers shared by the output stages of ZPVDDocumentOutputs (folders, preparation, writing);
// private to those sources.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <string>

class NQUserInterface;

namespace ZPVDOutputs
{
// The application's message catalogue.
extern const char* const domain;

// Logs the translation of `format` with each "%s" replaced, in order, by `p0` and `p1`, at
// `level` with the current date; nothing without a user interface.
void log(NQUserInterface* ui, int level, const char* format, const ZubDescStr& p0,
         const ZubDescStr& p1 = ZubDescStr());

// A UTF-8 text of `bytes`, and the UTF-8 bytes of `text`.
ZubDescStr utf8_text(const std::string& bytes);
std::string utf8_bytes(const ZubDescStr& text);

// A new, empty file beside `target` (".<name>.<random>", created exclusively) with the
// target's permission bits (a new file's default ones when there is no target). Empty when
// none could be made; `code` then holds the failure (its description pending).
std::string make_sibling(const std::string& target, int& code);

// The breaker through which synchronous loops wait: the user interface, or without one a
// breaker that always goes on and, on the main thread, runs the main thread's runnables.
ZubRunnableBreaker* wait_breaker(NQUserInterface* ui);
} // namespace ZPVDOutputs
