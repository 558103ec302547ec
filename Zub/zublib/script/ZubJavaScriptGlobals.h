// The global functions of the language: parseInt, parseFloat, isNaN, isFinite, escape,
// unescape and the four URI coding functions, with the text codings they use.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

namespace ZubJavaScript
{
// The codings work on UTF-8 texts (others are converted first) and give UTF-8 texts
// (ASCII for the encoders). Each answers false for a text it cannot code, `out` then
// unchanged.

// escape: A-Z a-z 0-9 @*_+-./ kept; other code points as %XX below 256, %uXXXX below
// 65536, and above as the %uXXXX escapes of their UTF-16 surrogate pair. False for a text
// that is not valid in its encoding.
bool percent_escape(const ZubDescStr& text, ZubDescStr& out);
// unescape: %uXXXX and %XX (either case) give their code points (a surrogate pair of
// %u escapes one code point); a "%" that begins neither form is copied with the character
// after it. A text without "%" is shared unchanged. False when a lone surrogate would be
// written.
bool percent_unescape(const ZubDescStr& text, ZubDescStr& out);
// encodeURIComponent (`keep_reserved` false) and encodeURI (true: also ;/?:@&=+$,#): the
// unreserved A-Z a-z 0-9 -_.!~*'() kept, every other byte of the UTF-8 form as %XX. False
// for a text that is not valid UTF-8.
bool uri_encode(const ZubDescStr& text, bool keep_reserved, ZubDescStr& out);
// decodeURI and decodeURIComponent alike: every %XX (either case) gives its byte. False
// for a "%" without two hexadecimal digits after it, or when the bytes are not valid UTF-8.
// A text without "%" is shared unchanged.
bool uri_decode(const ZubDescStr& text, ZubDescStr& out);

// parseInt (`radix` 0: automatic) and parseFloat on a text, with the leading white space
// and one sign (white space may follow it) taken first.
double parse_int(const ZubDescStr& text, std::int32_t radix);
double parse_float(const ZubDescStr& text);
} // namespace ZubJavaScript

namespace ZubJavaScriptGlobals
{
// parseInt (121) and parseFloat (122).
RuntimeError parse_number(ZubScriptableObject* this_object, std::uint32_t argc,
                          ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                          bool as_constructor);
// isNaN (123) and isFinite (124); a failed conversion is returned, the exception pending.
RuntimeError number_test(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                         bool as_constructor);
// unescape (129) and escape (132); URIError with an empty message when the coding fails.
RuntimeError percent_coding(ZubScriptableObject* this_object, std::uint32_t argc,
                            ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                            bool as_constructor);
// decodeURI (127), decodeURIComponent (128), encodeURI (130), encodeURIComponent (131);
// URIError with an empty message when the coding fails.
RuntimeError uri_coding(ZubScriptableObject* this_object, std::uint32_t argc,
                        ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                        bool as_constructor);
} // namespace ZubJavaScriptGlobals
