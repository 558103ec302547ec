// WordFile::Reader: reads the text of an UltraEdit wordfile (line-oriented syntax-highlighting
// definitions) into SLanguage records. No command of the extractor calls it; it is offered to
// code that links the extractor library.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "extractor/WordFileLanguage.h"

namespace RadOrideDuve::WordFile
{
// Receives what the reader does not understand. Level 1: unrecognized commands of a settings
// line, lines ignored as probable comments; level 2: words before any word list, a line
// comment shorter than its stated length. Messages are UTF-8 texts with the parameters filled.
class IWordFileObserver
{
public:
    virtual void report(int level, const ZubDescStr& message) = 0;
    virtual ~IWordFileObserver() = default;
};

// Compiles its 33 patterns once (case-insensitive, every search anchored at the first
// character of the text searched) and reuses them for every read. One thread at a time.
class Reader
{
public:
    // Throws the ZubError of a pattern that does not compile.
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads `text` (any encoding the library decodes; CR LF, CR and LF line ends) and appends
    // its languages to `languages`, leaving those already there alone. Each read starts a new
    // language at line 1. Lines it does not understand go to `observer` (may be null); with
    // `strict` the first of them ends the read with 1090 instead. Returns 0, or 1090 with the
    // message as the thread's description when a line is meaningless (a number that does not
    // fit 32 bits, an odd marker string, a bad column list); a failure of the regular-expression
    // engine or of decoding the text ends it with that error's code. Languages read before an
    // error stay in the list.
    ZubError read(const ZubDescStr& text, CZUBList<SLanguage>& languages, bool strict,
                  IWordFileObserver* observer);

    struct SImpl;

private:
    SImpl* m_impl;
};
} // namespace RadOrideDuve::WordFile
