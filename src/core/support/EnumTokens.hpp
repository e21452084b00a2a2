#pragma once
// Enumerations whose raw values are tokens of the configuration file, the command
// language or the status file. Each such enumeration specialises EnumTokens with a table
// of (case, token) pairs in the order of its cases; the generic functions below then give
//   configToken(e)     the token of a case,
//   fromToken<E>(t)    the case whose token equals t exactly (case-sensitive), else nullopt,
//   allCases<E>()      the cases in order,
// and operator<< prints the token (so tests show readable values).

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

namespace mosaro {

template <class E>
struct EnumTokens;  // static constexpr std::array<std::pair<E, std::string_view>, N> table;

template <class E>
concept TokenEnum = requires { EnumTokens<E>::table; };

template <TokenEnum E>
constexpr std::string_view configToken(E value) {
    for (const auto& [v, token] : EnumTokens<E>::table) {
        if (v == value) return token;
    }
    return {};
}

template <TokenEnum E>
constexpr std::optional<E> fromToken(std::string_view token) {
    for (const auto& [v, t] : EnumTokens<E>::table) {
        if (t == token) return v;
    }
    return std::nullopt;
}

template <TokenEnum E>
constexpr auto allCases() {
    constexpr std::size_t n = EnumTokens<E>::table.size();
    std::array<E, n> values{};
    for (std::size_t i = 0; i < n; ++i) values[i] = EnumTokens<E>::table[i].first;
    return values;
}

template <TokenEnum E>
std::ostream& operator<<(std::ostream& os, E value) {
    return os << configToken(value);
}

}  // namespace mosaro
