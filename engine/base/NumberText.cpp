#include "base/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <locale.h>

namespace engine {

namespace {

// The "C" locale, so that '.' is the radix point whatever the program's locale.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

template <class T>
T readBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) return strtof_l(text, nullptr, cLocale());
    else return strtod_l(text, nullptr, cLocale());
}

// The exact integer a large whole number is, as fixed notation prints it.
std::string wholeNumber(double v) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

template <class T>
std::string shortest(T v) {
    const bool negative = std::signbit(v);
    if (std::isnan(v)) return negative ? "-nan" : "nan";
    if (std::isinf(v)) return negative ? "-inf" : "inf";
    if (v == 0) return negative ? "-0" : "0";

    // The fewest significant digits that read back to v: printf rounds correctly, so the
    // nearest decimal of each length is tried, shortest first.
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char buf[64];
    for (int precision = 1;; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, double(v));
        if (precision >= kMaxDigits || readBack<T>(buf) == v) break;
    }
    // buf is [-]d[.ddd]e±XX (the radix point may be another character in another locale).
    std::string digits;
    const char* p = buf + (negative ? 1 : 0);
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = std::atoi(p + 1);
    const int count = int(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific.append(".").append(digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp;

    std::string fixed;
    if (exponent >= count - 1) fixed = wholeNumber(std::fabs(double(v)));
    else if (exponent >= 0) fixed = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    else fixed = "0." + std::string(size_t(-exponent - 1), '0') + digits;

    const std::string sign = negative ? "-" : "";
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (char(a[i] | 0x20) != lowerB[i]) return false;
    return true;
}

// Whether `s` (after an optional '-') is wholly a decimal number or inf, infinity, nan, nan(...).
bool wellFormed(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    if (equalsIgnoringCase(s, "inf") || equalsIgnoringCase(s, "infinity") || equalsIgnoringCase(s, "nan")) return true;
    if (s.size() > 4 && equalsIgnoringCase(s.substr(0, 4), "nan(") && s.back() == ')') {
        for (char c : s.substr(4, s.size() - 5))
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        return true;
    }
    size_t i = 0, digits = 0;
    auto isDigit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    while (isDigit(i)) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (isDigit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    return i == s.size();
}

template <class T>
bool parse(std::string_view text, T& out) {
    if (!wellFormed(text)) return false;
    const std::string copy(text);
    errno = 0;
    const T v = readBack<T>(copy.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return false;
    out = v;
    return true;
}

}  // namespace

std::string shortestText(double v) { return shortest(v); }
std::string shortestText(float v) { return shortest(v); }
bool parseNumberText(std::string_view text, double& out) { return parse(text, out); }
bool parseNumberText(std::string_view text, float& out) { return parse(text, out); }

}  // namespace engine
