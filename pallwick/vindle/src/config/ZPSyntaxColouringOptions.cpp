// Syntax-colouring options: reading the file, the indexes and the queries.
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"

#include "Zub/zublib/text/ZubTextFile.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// The same constant is the default in the font saver and in the font loader, so a value skipped on
// saving is put back on loading. An unset colour, alpha 0, is not written either, so a font saved
// with {0, 0, 0, 0} comes back as opaque black {0, 0, 0, 255}.
const ZubColour black{0, 0, 0, 255};
const ZubColour white{255, 255, 255, 255};
const bool no = false;
const ZubDescStr empty_text;

// Bucket counts of the indexes.
constexpr int named_styles_buckets = 80;
constexpr int lexer_buckets = 200;
constexpr int association_buckets = 400;

// Calls read (item) for a new tail item of `list` per child `name` of e; the first failure.
template <class T, class Read>
int read_children(XmlSerializer& s, Element e, const char* name, CZUBList<T>& list, Read&& read)
{
    // Items of an earlier read are dropped first, so reading twice does not append.
    list.Empty();
    // The new item is linked into the list before it is read. A child that fails therefore stays
    // at the tail half filled, and a caller that gets a code of 1000 or more must not use the list
    // as complete.
    return ZPXmlItem::for_each_child(s, e, utf8(name), [&](Element child)
                                     { return read(child, list.NewEmptyTail()->value); });
}

int read_keywords(XmlSerializer& s, Element e, SZPSyntaxColouringKeywords& keywords)
{
    // The set's number is an attribute and must be present, while the words are the text inside
    // the element.
    return chain(
        [&] { return required(s.ReadInt(e, utf8("list-index"), keywords.list_index)); },
        [&] { return s.GetElementText(e, keywords.keywords); });
}

int read_association(XmlSerializer& s, Element e, SZPSyntaxColouringAssociation& association)
{
    // An association without extensions still loads, since its text defaults to empty, but one
    // without a language fails because the language is its key in the index.
    return chain(
        [&] { return s.ReadString(e, utf8("extensions"), association.extensions, &empty_text); },
        [&] { return required(s.ReadString(e, utf8("language"), association.language)); },
        [&]
        {
            return read_children(s, e, "keywords", association.keywords,
                                 [&](Element child, SZPSyntaxColouringKeywords& keywords)
                                 { return read_keywords(s, child, keywords); });
        });
}

int read_lexer(XmlSerializer& s, Element e, SZPSyntaxColouringLexer& lexer)
{
    // The `lexer` back pointers are not set here. `build_indexes` fills them once all lexers are
    // read, so nothing may follow them during loading.
    return chain(
        [&] { return required(s.ReadString(e, utf8("name"), lexer.name)); },
        [&]
        {
            return read_children(s, e, "association", lexer.associations,
                                 [&](Element child, SZPSyntaxColouringAssociation& association)
                                 { return read_association(s, child, association); });
        },
        [&]
        {
            // Each child is itself the style's element, so the loader gets it as the parent with
            // an empty name instead of looking for a further child.
            return read_children(s, e, "style", lexer.styles,
                                 [&](Element child, SZPSyntaxColouringStyle& style)
                                 { return required(style.load_from_xml(s, ZubDescStr(), child)); });
        });
}
} // namespace

// ---- Style and font XML --------------------------------------------------------------

int SaveSyntaxColouringFontToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                 const SZPSyntaxColouringFont& font, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteColour(e, utf8("color"), font.color, mode, &black); },
                         [&]
                         { return s.WriteColour(e, utf8("bgcolor"), font.bgcolor, mode, &white); },
                         [&] { return s.WriteBool(e, utf8("bold"), font.bold, mode, &no); },
                         [&] { return s.WriteBool(e, utf8("italic"), font.italic, mode, &no); });
        });
}

int LoadSyntaxColouringFontFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   SZPSyntaxColouringFont& font)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.ReadColour(e, utf8("color"), font.color, &black); },
                         [&] { return s.ReadColour(e, utf8("bgcolor"), font.bgcolor, &white); },
                         [&] { return s.ReadBool(e, utf8("bold"), font.bold, &no); },
                         [&] { return s.ReadBool(e, utf8("italic"), font.italic, &no); });
        });
}

int SaveSyntaxColouringStyleToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                  const SZPSyntaxColouringStyle& style, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // The index is passed without a default because the loader rejects a style that lacks
            // it. A default added here alone would produce XML that cannot be read back.
            return chain(
                [&] { return s.WriteInt(e, utf8("index"), style.index, mode); },
                [&] { return s.WriteString(e, utf8("label"), style.label, mode, &empty_text); },
                [&] { return SaveSyntaxColouringFontToXML(s, e, utf8("font"), style.font, mode); });
        });
}

int LoadSyntaxColouringStyleFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    SZPSyntaxColouringStyle& style)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Index and label are read straight into the style, so a failure in the font leaves
            // these two already changed. Only the font is protected by a copy.
            return chain(
                [&] { return required(s.ReadInt(e, utf8("index"), style.index)); },
                [&] { return s.ReadString(e, utf8("label"), style.label, &empty_text); },
                [&]
                {
                    // Read into a copy: a font that fails part-way stays as it was.
                    SZPSyntaxColouringFont font = style.font;
                    // An absent font is no failure: the copy then still equals the style's font
                    // and assigning it back changes nothing.
                    const int code =
                        optional(LoadSyntaxColouringFontFromXML(s, e, utf8("font"), font));
                    if (code < 1000)
                        style.font = font;
                    return code;
                });
        });
}

int SaveSyntaxColouringStylesToXML(XmlSerializer& s, Element parent,
                                   const SZPSyntaxColouringStyleList& styles, int mode)
{
    for (auto it = styles.Begin(); it != styles.End(); ++it)
    {
        // The first failure ends the loop, and the elements already written stay under the parent.
        const int code = SaveSyntaxColouringStyleToXML(s, parent, utf8("style"), *it, mode);
        if (code >= 1000)
            return code;
    }
    return 0;
}

int SZPSyntaxColouringStyle::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                         Element parent, int mode) const
{
    return SaveSyntaxColouringStyleToXML(serializer, parent, name, *this, mode);
}

int SZPSyntaxColouringStyle::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                           Element parent)
{
    return LoadSyntaxColouringStyleFromXML(serializer, parent, name, *this);
}

// ---- The base: no answers ------------------------------------------------------------

void SZPSyntaxColouringOptions::get_named_styles_list(SZPSyntaxColouringStyleList& styles,
                                                      const ZubDescStr&) const
{
    // The output is emptied even though there is no answer, so a caller that reuses its list does
    // not see results of an earlier query.
    styles.Empty();
}

void SZPSyntaxColouringOptions::get_languages_list(CZUBList<ZubDescStr>& languages) const
{
    languages.Empty();
}

void SZPSyntaxColouringOptions::get_styles_list(const ZubDescStr&,
                                                const SZPSyntaxColouringStyleList*& styles) const
{
    styles = nullptr;
}

void SZPSyntaxColouringOptions::get_keywords_list(
    const ZubDescStr&, const SZPSyntaxColouringKeywordsList*& keywords) const
{
    keywords = nullptr;
}

void SZPSyntaxColouringOptions::get_languages_per_filename(const ZubDescStr&,
                                                           CZUBList<ZubDescStr>& languages) const
{
    languages.Empty();
}

ZubDescStr SZPSyntaxColouringOptions::get_lexer_for_language(const ZubDescStr&) const
{
    return ZubDescStr(ZubEnc::utf8);
}

bool SZPSyntaxColouringOptions::set_style(const SZPSyntaxColouringStyle&)
{
    return false;
}

// ---- The options in use --------------------------------------------------------------

ZPSyntaxColouringOptions::ZPSyntaxColouringOptions()
    : m_named_styles(CZUBList<SZPSyntaxColouringStyle*>(), named_styles_buckets, 1),
      m_lexer_index(nullptr, lexer_buckets, 1),
      m_association_index(nullptr, association_buckets, 1)
{
}

const SZPSyntaxColouringAssociation*
ZPSyntaxColouringOptions::find_association(const ZubDescStr& language) const
{
    try
    {
        // The key is built inside the try because converting the text to UTF-8 can throw.
        const auto it = m_association_index.Find(Key(language));
        return it == m_association_index.End() ? nullptr : *it;
    }
    catch (const ZubError&)
    {
        // A text that has no UTF-8 form names no language.
        ZubError::clear_thread_description();
        return nullptr;
    }
}

void ZPSyntaxColouringOptions::get_named_styles_list(SZPSyntaxColouringStyleList& styles,
                                                     const ZubDescStr& lexer_name) const
{
    styles.Empty();
    if (lexer_name.is_empty())
    {
        // Each entry is the list of all styles under one label, in load order. Its first style is
        // copied, so a label used by three lexers gives one result here.
        for (auto it = m_named_styles.Begin(); it != m_named_styles.End(); ++it)
            if (!it->is_empty())
                styles.AddTail(**it->Begin());
        return;
    }
    const SZPSyntaxColouringLexer* lexer = nullptr;
    try
    {
        // An unknown lexer and a name that cannot be converted both leave `lexer` null, and the
        // caller gets an empty list, not an error.
        const auto it = m_lexer_index.Find(Key(lexer_name));
        if (it != m_lexer_index.End())
            lexer = *it;
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
    }
    if (!lexer)
        return;
    for (auto it = lexer->styles.Begin(); it != lexer->styles.End(); ++it)
        if (!it->label.is_empty())
            styles.AddTail(*it);
}

void ZPSyntaxColouringOptions::get_languages_list(CZUBList<ZubDescStr>& languages) const
{
    languages.Empty();
    for (auto it = m_association_index.Begin(); it != m_association_index.End(); ++it)
        languages.AddTail(it.GetKey());
}

void ZPSyntaxColouringOptions::get_styles_list(const ZubDescStr& language,
                                               const SZPSyntaxColouringStyleList*& styles) const
{
    // The pointer handed out leads into `m_lexers`. It stays good until the next `load` or
    // `load_text` empties that list, so callers must ask again after a reload.
    const SZPSyntaxColouringAssociation* association = find_association(language);
    styles = association && association->lexer ? &association->lexer->styles : nullptr;
}

void ZPSyntaxColouringOptions::get_keywords_list(
    const ZubDescStr& language, const SZPSyntaxColouringKeywordsList*& keywords) const
{
    const SZPSyntaxColouringAssociation* association = find_association(language);
    keywords = association ? &association->keywords : nullptr;
}

void ZPSyntaxColouringOptions::get_languages_per_filename(const ZubDescStr& file_name,
                                                          CZUBList<ZubDescStr>& languages) const
{
    languages.Empty();
    // This walks the associations and not the language index, so languages sharing a mask are all
    // reported: with "*.h" under both C and C++, a header name gives both in load order.
    for (auto it = m_compiled.Begin(); it != m_compiled.End(); ++it)
    {
        // An association with neither file nor folder masks is passed over, so it can never claim
        // a file name.
        if (it->masks.IsEmpty(CZUBFileMasks::EFiles) && it->masks.IsEmpty(CZUBFileMasks::EFolders))
            continue;
        bool accepted = false;
        try
        {
            accepted = it->masks.Accepts(CZUBFileMasks::EFiles, file_name);
        }
        catch (const ZubError&)
        {
            // Masks that do not compile match no file name.
            ZubError::clear_thread_description();
        }
        if (accepted)
            languages.AddTail(it->association->language);
    }
}

ZubDescStr ZPSyntaxColouringOptions::get_lexer_for_language(const ZubDescStr& language) const
{
    const SZPSyntaxColouringAssociation* association = find_association(language);
    if (!association || !association->lexer)
        return ZubDescStr(ZubEnc::utf8);
    return association->lexer->name;
}

bool ZPSyntaxColouringOptions::set_style(const SZPSyntaxColouringStyle& style)
{
    if (style.label.is_empty())
        return false;
    CZUBList<SZPSyntaxColouringStyle*>* registered = nullptr;
    try
    {
        // Only the label selects the styles to change. The index and lexer of the argument are
        // ignored.
        const auto it = m_named_styles.Find(Key(style.label));
        if (it != m_named_styles.End())
            registered = &*it;
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
    }
    if (!registered)
        return false;
    bool changed = false;
    // The pointers lead to the styles inside the lexers, so lists already handed out by
    // `get_styles_list` show the new font at once. If two of three styles under a label already
    // have it, one is changed and the result is true; if all three have it, the result is false.
    for (auto it = registered->Begin(); it != registered->End(); ++it)
    {
        if ((*it)->font == style.font)
            continue;
        (*it)->font = style.font;
        changed = true;
    }
    return changed;
}

void ZPSyntaxColouringOptions::clear_indexes()
{
    // Only pointers and keys go here; the lexers they lead to belong to `m_lexers` and are left
    // alone.
    m_named_styles.Empty();
    m_lexer_index.Empty();
    m_association_index.Empty();
    m_compiled.Empty();
}

void ZPSyntaxColouringOptions::build_indexes()
{
    // The indexes store addresses of list items, so this runs only after reading has finished. A
    // key that cannot be converted throws half way through, and `load_text` then empties what was
    // built so far.
    for (auto lexer = m_lexers.Begin(); lexer != m_lexers.End(); ++lexer)
    {
        // When two lexers have the same name the later one replaces the earlier one in the index.
        m_lexer_index[Key(lexer->name)] = &*lexer;
        for (auto it = lexer->associations.Begin(); it != lexer->associations.End(); ++it)
        {
            // The last association of a language wins here, while `m_compiled` keeps each one. If
            // two lexers both list C, keyword and style queries use the second, but a file name
            // accepted by both yields C twice.
            m_association_index[Key(it->language)] = &*it;
            SCompiledAssociation& compiled = m_compiled.NewEmptyTail()->value;
            compiled.masks.AddMasks(it->extensions, true);
            compiled.association = &*it;
            it->lexer = &*lexer;
        }
        for (auto it = lexer->styles.Begin(); it != lexer->styles.End(); ++it)
        {
            it->lexer = &*lexer;
            // Appending keeps load order, which decides the style that `get_named_styles_list`
            // returns for a label when no lexer is named.
            if (!it->label.is_empty())
                m_named_styles[Key(it->label)].AddTail(&*it);
        }
    }
}

ZubError ZPSyntaxColouringOptions::load(const ZubDescStr& path)
{
    // The old options go before the file is read, so a failed read leaves no lexers and no answers
    // rather than those of the previous file.
    clear_indexes();
    m_lexers.Empty();
    ZubDescStr text;
    const ZubError read = fnReadTextFile(path, text, ZubEnc::utf8, false);
    if (read.code() >= 1000)
        return read;
    return load_text(text);
}

ZubError ZPSyntaxColouringOptions::load_text(const ZubDescStr& text)
{
    // The indexes refer into the lexers: both go before the lexers are replaced.
    clear_indexes();
    m_lexers.Empty();
    XmlSerializer xml;
    if (xml.Parse(text) >= 1000)
    {
        // The parser's own description is dropped because the caller gets the fixed 1090 error
        // instead.
        ZubError::clear_thread_description();
        return ZubError(1090, "in ZPSyntaxColouringOptions::load");
    }
    int code = 0;
    try
    {
        code = ZPXmlItem::load_record(xml, nullptr, utf8("syntax-colouring"),
                                      [&](Element e)
                                      {
                                          return read_children(
                                              xml, e, "lexer", m_lexers,
                                              [&](Element child, SZPSyntaxColouringLexer& lexer)
                                              { return read_lexer(xml, child, lexer); });
                                      });
        // A text that parses but lacks the "syntax-colouring" root becomes a failure here rather
        // than an empty set of options.
        code = required(code);
        // Indexes are built only from a complete read. After a failure `lexers()` may still hold
        // the items read so far, but the queries find nothing.
        if (code < 1000)
            build_indexes();
    }
    catch (const ZubError& error)
    {
        // A text with no UTF-8 form cannot be a key.
        clear_indexes();
        // A thrown error with a code below 1000 would look like success to the caller, so it is
        // turned into 1090.
        code = error.code() >= 1000 ? error.code() : 1090;
    }
    return ZubError(code);
}

ZubError ZPSyntaxColouringOptions::load_user_or_factory()
{
    if (m_loaded)
        return m_result;
    // The flag is set before reading, so a failure is remembered as well: later calls return the
    // stored error without touching the files, and new paths take effect only after `clear`.
    m_loaded = true;
    m_result = load(m_user_path);
    // The user file's error is replaced by the factory file's result, so a user file that fails is
    // not visible in the returned value when the factory file loads.
    if (m_result.code() >= 1000)
        m_result = load(m_factory_path);
    return m_result;
}

void ZPSyntaxColouringOptions::clear()
{
    // The paths are kept, so the next `load_user_or_factory` reads the same two files. Until then
    // the queries answer nothing although `lexers()` still returns the old list.
    m_loaded = false;
    m_result = ZubError();
    clear_indexes();
}
