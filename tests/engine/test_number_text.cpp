// The portable number text must write and read exactly as the standard library's
// std::to_chars / std::from_chars do where they exist, so a store written by one build reads
// back the same in another.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "base/NumberText.h"

using engine::parseNumberText;
using engine::shortestText;

namespace {

// Without a format argument std::to_chars picks the shortest text that reads back to the same
// value, far below 128 characters. It writes no terminating null, so the end comes from r.ptr.
template <class T>
std::string standardText(T v) {
    char buf[128];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
void expectSameText(T v) {
    // The message gives the raw bits, which identify the value even if its text is what went
    // wrong. A failed ASSERT leaves just this helper, so the caller's loop carries on.
    ASSERT_EQ(shortestText(v), standardText(v)) << "value bits " << std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(v);
}

template <class T>
std::vector<T> edgeValues() {
    using L = std::numeric_limits<T>;
    // These include both zeros, sizes where fixed and exponent notation change places, and
    // 16777216 = 2^24, beyond which a float no longer holds each integer.
    return {T(0), -T(0), T(1), T(-1), T(0.1), T(0.5), T(1e-4), T(1e-5), T(100000), T(1e6), T(1234567),
            T(16777216), T(123456792), T(1e10), T(1e22), T(3.14159265358979), T(2) / T(3), L::max(),
            L::lowest(), L::min(), L::denorm_min(), L::epsilon(), L::infinity(), -L::infinity()};
}

}  // namespace

TEST(NumberText, WritesAsToCharsForEdgeAndRandomValues) {
    for (float v : edgeValues<float>()) expectSameText(v);
    for (double v : edgeValues<double>()) expectSameText(v);
    // A fixed seed makes a failure repeat on the next run.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        // Every bit pattern (but NaNs) and, besides, values in the store's everyday range.
        const float f = std::bit_cast<float>(uint32_t(bits()));
        const double d = std::bit_cast<double>(uint64_t(bits()));
        if (!std::isnan(f)) expectSameText(f);
        if (!std::isnan(d)) expectSameText(d);
        // Runs from -100000 / 64 = -1562.5 upward in steps of 1/64, which a float holds exactly.
        expectSameText(float(int(bits() % 200000) - 100000) / 64.0f);
        expectSameText(double(int64_t(bits() % 2000000000)) / 1000.0);
    }
}

TEST(NumberText, ReadsBackWhatItWrites) {
    std::mt19937_64 bits(11);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(uint64_t(bits()));
        const float f = std::bit_cast<float>(uint32_t(bits()));
        double rd = 0;
        float rf = 0;
        if (!std::isnan(d)) {
            ASSERT_TRUE(parseNumberText(shortestText(d), rd));
            // Equality is why NaN is skipped: it never equals itself, while the infinities do.
            ASSERT_EQ(rd, d);
        }
        if (!std::isnan(f)) {
            ASSERT_TRUE(parseNumberText(shortestText(f), rf));
            ASSERT_EQ(rf, f);
        }
    }
}

TEST(NumberText, ReadsAsFromChars) {
    const char* cases[] = {"0", "-0", "1", "1.5", ".5", "5.", "1e5", "1E-5", "1e+5", "-2.5e-3", "inf", "-INF",
                           "infinity", "nan", "", "-", "+1", " 1", "1 ", "1e", "1e+", "0x10", "1.2.3", "e5",
                           "1,5", "1e400", "1e-400", "4e-320", "3.4e38", "3.5e38", "1e-46", "abc", "--1"};
    for (const char* text : cases) {
        const std::string_view s(text);
        double want = 7, got = 7;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), want);
        // The text must be used up to its end: from_chars reads "1.2.3" as 1.2 and stops, which
        // counts as a refusal here.
        const bool wantOk = r.ec == std::errc() && r.ptr == s.data() + s.size();
        EXPECT_EQ(parseNumberText(s, got), wantOk) << "double from \"" << text << '"';
        if (wantOk && !std::isnan(want)) {
            EXPECT_EQ(got, want) << text;
        }

        // Float gets its own expectation because its range is narrower: "3.5e38" is a fine double
        // but lies above the largest float.
        float wantF = 7, gotF = 7;
        const auto rf = std::from_chars(s.data(), s.data() + s.size(), wantF);
        const bool wantOkF = rf.ec == std::errc() && rf.ptr == s.data() + s.size();
        EXPECT_EQ(parseNumberText(s, gotF), wantOkF) << "float from \"" << text << '"';
        if (wantOkF && !std::isnan(wantF)) {
            EXPECT_EQ(gotF, wantF) << text;
        }
    }
}
