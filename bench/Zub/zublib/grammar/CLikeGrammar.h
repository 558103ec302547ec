// A C-like statement and expression grammar of 68 rules in the grammar tests' text form
// (upper-case names are non-terminals, tN is token N), and copies of it joined under one
// start for grammars of a few hundred rules. Shared by the benchmarks and the peer driver.
#pragma once

#include <cctype>
#include <string>

namespace grammar_bench
{

// Tokens: t1 identifier, t2 number, t3 ( t4 ) t5 { t6 } t7 ; t8 , t9 = t10 + t11 - t12 *
// t13 / t14 < t15 > t16 == t17 != t18 && t19 || t20 ! t21 if t22 else t23 while t24 for
// t25 return t26 int t27 [ t28 ] t29 break t30 continue t31 % t32 <= t33 >= t34 string
// t35 char t36 void. The dangling else is its one conflict.
inline std::string c_like_grammar(const std::string& suffix = "")
{
    std::string text =
        "Program: Program Decl | Decl;"
        "Decl: Type t1 t3 Params t4 Block | Type Declarators t7;"
        "Type: t26 | t35 | t36;"
        "Declarators: Declarators t8 Declarator | Declarator;"
        "Declarator: t1 | t1 t9 Expr | t1 t27 t2 t28;"
        "Params: ParamList | ;"
        "ParamList: ParamList t8 Param | Param;"
        "Param: Type t1;"
        "Block: t5 Stmts t6;"
        "Stmts: Stmts Stmt | ;"
        "Stmt: Expr t7 | Block | t21 t3 Expr t4 Stmt | t21 t3 Expr t4 Stmt t22 Stmt"
        " | t23 t3 Expr t4 Stmt | t24 t3 OptExpr t7 OptExpr t7 OptExpr t4 Stmt"
        " | t25 OptExpr t7 | t29 t7 | t30 t7 | Type Declarators t7 | t7;"
        "OptExpr: Expr | ;"
        "Expr: Unary t9 Expr | Or;"
        "Or: Or t19 And | And;"
        "And: And t18 Eq | Eq;"
        "Eq: Eq t16 Rel | Eq t17 Rel | Rel;"
        "Rel: Rel t14 Add | Rel t15 Add | Rel t32 Add | Rel t33 Add | Add;"
        "Add: Add t10 Mul | Add t11 Mul | Mul;"
        "Mul: Mul t12 Unary | Mul t13 Unary | Mul t31 Unary | Unary;"
        "Unary: t11 Unary | t20 Unary | Postfix;"
        "Postfix: Postfix t27 Expr t28 | Postfix t3 Args t4 | Primary;"
        "Args: ArgList | ;"
        "ArgList: ArgList t8 Expr | Expr;"
        "Primary: t1 | t2 | t34 | t3 Expr t4;";
    if (suffix.empty())
        return text;
    // Every non-terminal name (a run of letters starting upper-case) gets the suffix.
    std::string out;
    for (std::size_t i = 0; i < text.size();)
    {
        std::size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == i)
        {
            out += text[i++];
            continue;
        }
        out += text.substr(i, end - i);
        if (std::isupper(static_cast<unsigned char>(text[i])))
            out += suffix;
        i = end;
    }
    return out;
}

// `copies` copies of the grammar, copy k reached from the start through token 40 + k.
inline std::string replicated_grammar(int copies)
{
    std::string start = "Top:";
    std::string rest;
    for (int k = 0; k < copies; ++k)
    {
        const std::string suffix = "X" + std::to_string(k);
        start += std::string(k ? " |" : "") + " t" + std::to_string(40 + k) + " Program" + suffix;
        rest += c_like_grammar(suffix);
    }
    return start + ";" + rest;
}

} // namespace grammar_bench
