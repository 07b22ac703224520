// The number format of the trace and the dump: at most four decimals, rounded from the exact
// binary value, no trailing zeros, no negative zero, one spelling for every value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/NumberFormat.h"

using engine::formatNumber;

TEST(NumberFormat, WritesEachValueAsTheTableSays) {
    using L = std::numeric_limits<double>;
    const volatile double zero = 0;  // 0 / 0 at run time: the processor's own not-a-number
    const struct {
        double value;
        const char* text;
    } cases[] = {
        // whole numbers and trailing zeros
        {1, "1"},
        {0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.02, "0.02"},
        {0.1f, "0.1"},  // a float's 0.10000000149 still reads 0.1
        {2.0 / 3, "0.6667"},
        {1.0f / 3, "0.3333"},
        // no negative zero, however it comes
        {-0.0, "0"},
        {-0.00001, "0"},
        {-0.00004, "0"},
        {1.5e-5, "0"},
        {L::denorm_min(), "0"},
        {-L::denorm_min(), "0"},
        // the fourth decimal rounds the exact binary value: 0.00005 is a little above half a
        // step, 0.00015, 0.00035 and 0.00045 a little below; exact halves go to the even digit
        {0.00005, "0.0001"},
        {-0.00005, "-0.0001"},
        {0.00015, "0.0001"},
        {0.00025, "0.0003"},
        {0.00035, "0.0003"},
        {0.00045, "0.0004"},
        {0.12345, "0.1235"},
        {0.03125, "0.0312"},
        {0.09375, "0.0938"},
        // rounding that carries into the whole part
        {2.99995, "3"},
        {0.99999, "1"},
        {-0.99995, "-1"},
        {9.99995, "10"},
        {1.00005, "1.0001"},
        // large values: every digit of the binary value, never an exponent
        {123456789012345, "123456789012345"},
        {9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is not a double
        {-1234567, "-1234567"},
        {1e30, "1000000000000000019884624838656"},
        // what is not a number reads the same whatever its sign bit
        {L::infinity(), "inf"},
        {-L::infinity(), "-inf"},
        {L::quiet_NaN(), "nan"},
        {-L::quiet_NaN(), "nan"},
        {zero / zero, "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << "value " << c.value;
}

// The largest doubles take more than 300 digits: each is written whole, and reads back exactly.
TEST(NumberFormat, WritesTheLargestValuesWhole) {
    using L = std::numeric_limits<double>;
    const struct {
        double value;
        size_t length;
    } cases[] = {{1e300, 301}, {-1e300, 302}, {L::max(), 309}, {L::lowest(), 310}};
    for (const auto& c : cases) {
        const std::string text = formatNumber(c.value);
        EXPECT_EQ(text.size(), c.length) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}
