/*
 * Prints four decimals, then strips trailing zeros and a bare point: 2.50004 becomes "2.5000",
 * then "2.5".
 */
#include "base/NumberFormat.h"

#include <cstdio>

namespace engine {

std::string formatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? std::string("0") : s;
}

}  // namespace engine
