#include "base/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace engine {

std::string formatNumber(double v) {
    // A not-a-number's sign bit depends on the processor that made it (0 / 0 sets it on x86,
    // not on ARM or in WebAssembly): one spelling keeps traces the same everywhere.
    if (std::isnan(v)) return "nan";
    // Four decimals and every digit of the whole part: the largest doubles take 315 bytes,
    // more than the buffer that fits everyday numbers.
    char buf[64];
    const int length = std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s;
    if (length < int(sizeof buf)) {
        s.assign(buf, size_t(length));
    } else {
        s.resize(size_t(length));
        std::snprintf(s.data(), s.size() + 1, "%.4f", v);
    }
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? std::string("0") : s;
}

}  // namespace engine
