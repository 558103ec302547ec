// The grammars and token streams of the generalized parser's benchmarks, shared by the
// in-process benchmark and the whole-process comparison with bison's GLR parser.
#pragma once

#include <cstdint>
#include <vector>

namespace glr_bench
{

// Tokens: + = 1, * = 2, n = 3, ( = 4, ) = 5.
// Unambiguous expressions: E -> E + T | T, T -> T * F | F, F -> n | ( E ).
inline const char* unambiguous_grammar() { return "E: E a T | T; T: T b F | F; F: c | d E e"; }
// Ambiguous expressions: E -> E + E | E * E | n.
inline const char* ambiguous_grammar() { return "E: E a E | E b E | c"; }

// n + ( n * n + n ) * … repeated, then n: `count` tokens at least, always a sentence.
inline std::vector<std::uint32_t> unambiguous_stream(std::size_t count)
{
    static const std::uint32_t pattern[] = {3, 1, 4, 3, 2, 3, 1, 3, 5, 2};
    std::vector<std::uint32_t> tokens;
    while (tokens.size() + 1 < count)
        tokens.insert(tokens.end(), std::begin(pattern), std::end(pattern));
    tokens.push_back(3);
    return tokens;
}

// n + n * … repeated, then n.
inline std::vector<std::uint32_t> ambiguous_stream(std::size_t count)
{
    static const std::uint32_t pattern[] = {3, 1, 3, 2};
    std::vector<std::uint32_t> tokens;
    while (tokens.size() + 1 < count)
        tokens.insert(tokens.end(), std::begin(pattern), std::end(pattern));
    tokens.push_back(3);
    return tokens;
}

} // namespace glr_bench
