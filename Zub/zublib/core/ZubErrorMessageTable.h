// The library's built-in error messages: the untranslated message id of each code that
// has one.
#pragma once

// The message id (UTF-8 English text, to be translated in the domain "nordtafel-zub") of
// `code`, or null when the code has no built-in message. The text is a static literal.
// Any thread.
const char* zub_builtin_error_message(int code);
