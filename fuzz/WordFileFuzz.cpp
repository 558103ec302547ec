// The wordfile reader over arbitrary bytes read as UTF-8 text, lenient and strict, each with
// an observer. Checks: the result is 0 or a failure code (1090, or an engine or decoding
// failure); a strict read reports nothing to the observer; the records keep their
// invariants (at most two block-comment pairs, words and extensions not empty and without
// spaces).
#include "fuzz/FuzzSupport.h"

#include "extractor/WordFileReader.h"

namespace
{
using namespace RadOrideDuve::WordFile;
using vindle_fuzz::check;

class Counter : public IWordFileObserver
{
public:
    int reports = 0;
    void report(int level, const ZubDescStr&) override
    {
        check(level == 1 || level == 2, "observer levels are 1 and 2", level);
        ++reports;
    }
};

void check_piece(const ZubDescStr& text)
{
    std::uint64_t position = 0;
    check(!text.is_empty(), "split pieces are not empty");
    check(!text.find_char(' ', position), "split pieces hold no space");
}

void check_languages(const CZUBList<SLanguage>& languages)
{
    for (auto language = languages.Begin(); language != languages.End(); ++language)
    {
        check(language->block_comments.Count() <= 2, "at most two block-comment pairs");
        for (auto list = language->word_lists.Begin(); list != language->word_lists.End(); ++list)
            for (auto word = list->words.Begin(); word != list->words.End(); ++word)
                check_piece(word->text);
        for (auto it = language->file_extensions.Begin(); it != language->file_extensions.End(); ++it)
            check_piece(it->text);
        for (auto it = language->keyword_prefixes.Begin(); it != language->keyword_prefixes.End(); ++it)
            check_piece(it->text);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const ZubDescStr text =
        vindle_fuzz::text_of(std::string_view(reinterpret_cast<const char*>(data), size), ZubEnc::utf8);
    static Reader reader;
    for (bool strict : {false, true})
    {
        CZUBList<SLanguage> languages;
        Counter counter;
        const int code = reader.read(text, languages, strict, &counter).code();
        check(code == 0 || code >= 1000, "a read succeeds or fails", code);
        check(!strict || counter.reports == 0, "a strict read reports nothing");
        check_languages(languages);
    }
    return 0;
}
