// Grammars for the tests written as "S: A b | c; A: ;" and a generation dump that records
// every call as a line of text.
#pragma once

#include "Zub/zublib/grammar/ZubGrammarVocabulary.h"
#include "Zub/zublib/grammar/ZubRuleSet.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace grammar_test
{

using Zub::Compiler::Element;
using Zub::Compiler::Rule;
using Zub::Compiler::RuleSet;

// A grammar kept alive by one rooted pointer per non-terminal. Names starting with an
// upper-case letter are non-terminals; a single lower-case letter is the token a = 1,
// b = 2 …; "tN" is token N, "errN" the error terminal N. A symbol may carry "/P" (element
// priority) and "#A" (association), a rule "=P" at its end (rule priority): "e/3#1".
struct Grammar
{
    std::map<std::string, Zub::GC::Pointer> sets;
    std::vector<std::string> names; // in order of definition; the first is the start

    RuleSet* operator[](const std::string& name) const
    {
        auto it = sets.find(name);
        if (it == sets.end())
            throw std::runtime_error("no non-terminal " + name);
        return Zub::Compiler::rule_set_of(it->second);
    }
    RuleSet* start() const { return (*this)[names.front()]; }
    int id(const std::string& name) const { return (*this)[name]->id; }
    // The name of a set of this grammar, "?" for another.
    std::string name_of(const RuleSet* set) const
    {
        for (const auto& [name, pointer] : sets)
        {
            if (Zub::Compiler::rule_set_of(pointer) == set)
                return name;
        }
        return "?";
    }
};

inline std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return {""};
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

inline std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

inline int take_suffix(std::string& word, char mark, int otherwise)
{
    const std::size_t at = word.find(mark);
    if (at == std::string::npos)
        return otherwise;
    const std::string rest = word.substr(at + 1);
    word.erase(at);
    return std::stoi(rest);
}

// Builds the grammar; with `number`, numbers sets and rules from the start set.
inline Grammar make_grammar(const std::string& text, bool number = true)
{
    Grammar grammar;
    std::vector<std::pair<std::string, std::string>> definitions;
    for (const std::string& part : split(text, ';'))
    {
        const std::size_t colon = part.find(':');
        if (colon == std::string::npos)
            continue;
        const std::vector<std::string> head = words(part.substr(0, colon));
        if (head.size() != 1)
            throw std::runtime_error("bad definition: " + part);
        definitions.emplace_back(head[0], part.substr(colon + 1));
        if (!grammar.sets.count(head[0]))
        {
            grammar.sets.emplace(head[0], Zub::Compiler::new_rule_set());
            grammar.names.push_back(head[0]);
        }
    }
    for (const auto& [name, body] : definitions)
    {
        for (const std::string& alternative : split(body, '|'))
        {
            Rule rule;
            for (std::string word : words(alternative))
            {
                if (word[0] == '=')
                {
                    rule.priority = std::stoi(word.substr(1));
                    continue;
                }
                const int association = take_suffix(word, '#', 0);
                const int priority = take_suffix(word, '/', 0);
                Element element;
                if (std::isupper(static_cast<unsigned char>(word[0])))
                    element = Element::reference(grammar[word], priority, association);
                else if (word.rfind("err", 0) == 0)
                    element = Element::error_terminal(std::stoi(word.substr(3)), priority,
                                                      association);
                else if (word.size() > 1 && word[0] == 't')
                    element = Element::token(std::stoi(word.substr(1)), priority, association);
                else
                    element = Element::token(word[0] - 'a' + 1, priority, association);
                rule.append(element);
            }
            grammar[name]->append(rule);
        }
    }
    if (number)
        Zub::Compiler::number_rule_sets(*grammar.start(), true, true);
    return grammar;
}

// Records the calls of the build as text lines; `wanted` are the kinds it asks for.
class RecordingDump : public Zub::Compiler::IGenerationDump
{
public:
    explicit RecordingDump(std::set<int> wanted = {0, 1, 2, 3, 4, 6}) : wanted(std::move(wanted))
    {
    }

    bool should_dump(int kind) override { return wanted.count(kind) != 0; }
    void section(int kind, bool entering) override
    {
        add("section", {kind, entering});
    }
    void on_comment(const char*) override { add("comment", {}); }
    void on_nullable(int id, bool nullable) override { add("nullable", {id, nullable}); }
    void on_first_count(int id, int count) override { add("first_count", {id, count}); }
    void on_first_terminal(int id, int type, int code, int oid, int orule, int opos) override
    {
        add("first", {id, type, code, oid, orule, opos});
    }
    void on_derivation_count(int id, int count) override { add("derivation_count", {id, count}); }
    void on_derivation(int id, int derived, int rule, int count, bool propagates) override
    {
        add("derivation", {id, derived, rule, count, propagates});
    }
    void on_derivation_terminal(int id, int derived, int rule, int type, int code, int oid,
                                int orule, int opos) override
    {
        add("derivation_terminal", {id, derived, rule, type, code, oid, orule, opos});
    }
    void on_state(int number, int items, int transitions) override
    {
        add("state", {number, items, transitions});
    }
    void on_item(int state, int id, int rule, int position, int count) override
    {
        add("item", {state, id, rule, position, count});
    }
    void on_item_look_ahead(int state, int id, int rule, int position, int type, int code,
                            int oid, int orule, int opos) override
    {
        add("item_look_ahead", {state, id, rule, position, type, code, oid, orule, opos});
    }
    void on_transition(int state, int id, int rule, int position, int type, int value,
                       int target) override
    {
        add("transition", {state, id, rule, position, type, value, target});
    }
    void on_lexer_group_failure(int state, int error) override
    {
        add("lexer_group_failure", {state, error});
    }
    void on_conflict(bool unresolved, int state, const SConflictAction& existing,
                     const SConflictAction& added) override
    {
        add("conflict", {unresolved, state, existing.is_reduction, existing.reduce_id,
                         existing.reduce_rule, existing.terminal_type, existing.terminal_value,
                         added.is_reduction, added.reduce_id, added.reduce_rule,
                         added.terminal_type, added.terminal_value});
    }
    void on_dropped_error_action(int state, int code, int oid, int orule, int opos) override
    {
        add("dropped_error_action", {state, code, oid, orule, opos});
    }

    // The recorded lines that start with `prefix` (a call name and a space, say).
    std::vector<std::string> lines_of(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : lines)
        {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    std::set<int> wanted;
    std::vector<std::string> lines;

private:
    void add(const char* name, std::initializer_list<int> values)
    {
        std::string line = name;
        for (int value : values)
            line += " " + std::to_string(value);
        lines.push_back(line);
    }
};

// A random grammar over non-terminals N1..Nn and tokens t1..tk: each non-terminal has 1 to 3
// alternatives of 0 to `longest` symbols. N1 is the start. Every non-terminal is reachable
// and derives some phrase (peers drop the others and renumber their rules): the last
// alternative of each starts as tokens only, and each Ni after N1 is then inserted into an
// alternative of some Nj with j < i.
struct RandomGrammar
{
    // rules[i] are the alternatives of N(i+1), each a list of symbol names.
    std::vector<std::vector<std::vector<std::string>>> rules;
    int tokens = 0;

    template <class Random>
    static RandomGrammar make(Random& random, int max_non_terminals, int tokens, int longest)
    {
        RandomGrammar grammar;
        grammar.tokens = tokens;
        const int n = 1 + int(random() % unsigned(max_non_terminals));
        grammar.rules.resize(std::size_t(n));
        for (auto& alternatives : grammar.rules)
        {
            const int count = 1 + int(random() % 3u);
            for (int a = 0; a < count; ++a)
            {
                std::vector<std::string> symbols;
                const int length = int(random() % unsigned(longest + 1));
                for (int k = 0; k < length; ++k)
                {
                    const bool last = a == count - 1;
                    const int pick = last ? n + int(random() % unsigned(tokens))
                                          : int(random() % unsigned(n + tokens));
                    symbols.push_back(pick < n ? "N" + std::to_string(pick + 1)
                                               : "t" + std::to_string(pick - n + 1));
                }
                alternatives.push_back(symbols);
            }
        }
        for (int i = 1; i < n; ++i)
        {
            auto& alternatives = grammar.rules[random() % unsigned(i)];
            auto& symbols = alternatives[random() % alternatives.size()];
            symbols.insert(symbols.begin() + std::ptrdiff_t(random() % (symbols.size() + 1)),
                           "N" + std::to_string(i + 1));
        }
        return grammar;
    }

    // The text for make_grammar.
    std::string text() const
    {
        std::string out;
        for (std::size_t i = 0; i < rules.size(); ++i)
        {
            out += "N" + std::to_string(i + 1) + ":";
            for (std::size_t a = 0; a < rules[i].size(); ++a)
            {
                out += a ? " |" : "";
                for (const std::string& symbol : rules[i][a])
                    out += " " + symbol;
            }
            out += ";";
        }
        return out;
    }

    // A bison grammar file with `declarations` before the rules; bison numbers the rules from
    // 1 in this order.
    std::string bison(const std::string& declarations = "") const
    {
        std::string out = "%token";
        for (int t = 1; t <= tokens; ++t)
            out += " t" + std::to_string(t);
        out += "\n" + declarations + "%%\n";
        for (std::size_t i = 0; i < rules.size(); ++i)
        {
            out += "N" + std::to_string(i + 1) + ":";
            for (std::size_t a = 0; a < rules[i].size(); ++a)
            {
                out += a ? "\n  |" : "";
                if (rules[i][a].empty())
                    out += " %empty";
                for (const std::string& symbol : rules[i][a])
                    out += " " + symbol;
            }
            out += "\n  ;\n";
        }
        return out;
    }

    // Bison's rule number (from 1) of alternative `a` of N(i+1).
    int bison_rule(std::size_t i, std::size_t a) const
    {
        int number = 1;
        for (std::size_t k = 0; k < i; ++k)
            number += int(rules[k].size());
        return number + int(a);
    }
};

} // namespace grammar_test
