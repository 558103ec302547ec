// Syntax colouring: the editor lexers with their languages (file masks and keyword sets)
// and styles, read from the user's or the factory "syntaxcolouring.xml" (never written),
// indexed by language, lexer and style label; and the XML form of styles and their fonts,
// which reports also write.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>

struct SZPSyntaxColouringLexer;

// One keyword set of a language.
struct SZPSyntaxColouringKeywords
{
    // The editor's keyword-set number.
    std::int32_t list_index = 0;
    // Handed to the editor unchanged.
    ZubDescStr keywords;
};

// How a style draws its text; alpha 0 is an unset colour.
struct SZPSyntaxColouringFont
{
    ZubColour color{0, 0, 0, 0};
    ZubColour bgcolor{0, 0, 0, 0};
    bool bold = false;
    bool italic = false;

    bool operator==(const SZPSyntaxColouringFont& other) const = default;
};

// One editor style; a non-empty label makes it a named style.
struct SZPSyntaxColouringStyle
{
    // The editor's style number; -1 in a new style.
    std::int32_t index = -1;
    ZubDescStr label;
    SZPSyntaxColouringFont font;
    // The lexer holding the style (not owned), set after loading.
    const SZPSyntaxColouringLexer* lexer = nullptr;

    // Index, label and font.
    bool operator==(const SZPSyntaxColouringStyle& other) const
    {
        return index == other.index && label.compare(other.label) == 0 && font == other.font;
    }

    // The list forms: the XML of SaveSyntaxColouringStyleToXML and its loader.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode) const;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent);
};

// One language handled by a lexer.
struct SZPSyntaxColouringAssociation
{
    // File masks separated by ";", LF or CR.
    ZubDescStr extensions;
    ZubDescStr language;
    CZUBList<SZPSyntaxColouringKeywords> keywords;
    // The lexer holding the association (not owned), set after loading.
    const SZPSyntaxColouringLexer* lexer = nullptr;
};

// One editor lexer: owns its associations and styles.
struct SZPSyntaxColouringLexer
{
    // The editor control's lexer name.
    ZubDescStr name;
    CZUBList<SZPSyntaxColouringAssociation> associations;
    CZUBList<SZPSyntaxColouringStyle> styles;
};

using SZPSyntaxColouringStyleList = CZUBList<SZPSyntaxColouringStyle>;
using SZPSyntaxColouringKeywordsList = CZUBList<SZPSyntaxColouringKeywords>;

// The lexers and the queries on them; this base answers every query with nothing.
class SZPSyntaxColouringOptions
{
public:
    virtual ~SZPSyntaxColouringOptions() = default;

    // Copies of named styles: with an empty name the first style registered under each
    // label (index order), else the labelled styles of that lexer in file order.
    virtual void get_named_styles_list(SZPSyntaxColouringStyleList& styles,
                                       const ZubDescStr& lexer_name) const;
    // Every indexed language once, in index order.
    virtual void get_languages_list(CZUBList<ZubDescStr>& languages) const;
    // The styles of the language's lexer (owned by the options), or null.
    virtual void get_styles_list(const ZubDescStr& language,
                                 const SZPSyntaxColouringStyleList*& styles) const;
    // The language's keyword sets (owned by the options), or null.
    virtual void get_keywords_list(const ZubDescStr& language,
                                   const SZPSyntaxColouringKeywordsList*& keywords) const;
    // The languages of every association whose masks accept the file name, in load order;
    // a language may appear more than once.
    virtual void get_languages_per_filename(const ZubDescStr& file_name,
                                            CZUBList<ZubDescStr>& languages) const;
    // The name of the language's lexer; empty for an unknown language.
    virtual ZubDescStr get_lexer_for_language(const ZubDescStr& language) const;
    // Gives every style under the style's label its font; true when one changed.
    virtual bool set_style(const SZPSyntaxColouringStyle& style);

    const CZUBList<SZPSyntaxColouringLexer>& lexers() const { return m_lexers; }

protected:
    CZUBList<SZPSyntaxColouringLexer> m_lexers;
};

// The syntax-colouring options in use. Main thread only; no lock.
class ZPSyntaxColouringOptions : public SZPSyntaxColouringOptions
{
public:
    // An association's masks compiled for matching, referring to the association.
    struct SCompiledAssociation
    {
        // Both groups compare file names (mode 3), anchored.
        CZUBFileMasks masks{3, true};
        const SZPSyntaxColouringAssociation* association = nullptr;
    };

    ZPSyntaxColouringOptions();

    void get_named_styles_list(SZPSyntaxColouringStyleList& styles,
                               const ZubDescStr& lexer_name) const override;
    void get_languages_list(CZUBList<ZubDescStr>& languages) const override;
    void get_styles_list(const ZubDescStr& language,
                         const SZPSyntaxColouringStyleList*& styles) const override;
    void get_keywords_list(const ZubDescStr& language,
                           const SZPSyntaxColouringKeywordsList*& keywords) const override;
    void get_languages_per_filename(const ZubDescStr& file_name,
                                    CZUBList<ZubDescStr>& languages) const override;
    ZubDescStr get_lexer_for_language(const ZubDescStr& language) const override;
    bool set_style(const SZPSyntaxColouringStyle& style) override;

    // Reads one syntax-colouring file, replacing the lexers: the read failure, 1090 "in
    // ZPSyntaxColouringOptions::load" for text that does not parse, the first failing item
    // (the indexes then stay empty), or 0.
    ZubError load(const ZubDescStr& path);
    // The same from the file's text.
    ZubError load_text(const ZubDescStr& text);
    // On the first call since construction or `clear`: the user file, and the factory file
    // when that fails; the result is stored and returned by later calls without reading.
    ZubError load_user_or_factory();
    // Back to unloaded: flag, result, indexes and compiled associations; the lexers stay
    // until the next load replaces them.
    void clear();

    void set_paths(const ZubDescStr& user_path, const ZubDescStr& factory_path)
    {
        m_user_path = user_path;
        m_factory_path = factory_path;
    }
    const ZubDescStr& get_user_path() const { return m_user_path; }
    const ZubDescStr& get_factory_path() const { return m_factory_path; }
    bool is_loaded() const { return m_loaded; }

private:
    using Key = ZubDescStrE<ZubEnc::utf8>;

    void clear_indexes();
    void build_indexes();
    const SZPSyntaxColouringAssociation* find_association(const ZubDescStr& language) const;

    bool m_loaded = false;
    ZubError m_result;
    CZUBDictionary<Key, CZUBList<SZPSyntaxColouringStyle*>> m_named_styles;
    CZUBDictionary<Key, SZPSyntaxColouringLexer*> m_lexer_index;
    CZUBDictionary<Key, SZPSyntaxColouringAssociation*> m_association_index;
    // Matching compiles masks on first use.
    mutable CZUBList<SCompiledAssociation> m_compiled;
    ZubDescStr m_user_path;
    ZubDescStr m_factory_path;
};

// XML of fonts ("color", "bgcolor", "bold", "italic") and styles ("index", "label", then the
// child "font", always written). Storage mode (0) skips a member equal to its XML default
// (black, white, "no", "no"; empty label); unset colours are never written. Loading: an
// absent element is 1116 for the caller; absent font attributes take their defaults; a style
// without "index" is 1090, without "font" keeps its font.
int SaveSyntaxColouringFontToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                 const ZubDescStr& name, const SZPSyntaxColouringFont& font,
                                 int mode);
int LoadSyntaxColouringFontFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name, SZPSyntaxColouringFont& font);
int SaveSyntaxColouringStyleToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name, const SZPSyntaxColouringStyle& style,
                                  int mode);
int LoadSyntaxColouringStyleFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                    const ZubDescStr& name, SZPSyntaxColouringStyle& style);
// One "style" child of parent per style, in list order (a report's element, a lexer's);
// parent is not closed. An empty list writes nothing.
int SaveSyntaxColouringStylesToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const SZPSyntaxColouringStyleList& styles, int mode);
