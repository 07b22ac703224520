#pragma once
// How the trace and the dump write numbers: at most four decimals and no trailing zeros, so
// that the same value always reads the same, whoever writes it.
#include <string>

namespace engine {

// 1.0 -> "1", 0.020 -> "0.02", -0.00001 -> "0", 1e30 -> all 31 digits, never an exponent;
// infinities "inf" and "-inf", and every not-a-number "nan".
std::string formatNumber(double v);

}  // namespace engine
