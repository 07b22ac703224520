#pragma once
// Matching trace lines (without their time stamps) in scene tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return startsWith(l, prefix); }));
}

// Lines starting with each of `wanted`, in that order (other lines may come between).
inline ::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < lines.size() && !startsWith(lines[at], w)) ++at;
        if (at == lines.size()) {
            std::string all;
            for (const auto& l : lines) all += "\n  " + l;
            return ::testing::AssertionFailure() << "missing, or out of order: \"" << w << "\" in" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// What a step did: its lines without the echoed input and the touch-ended log line.
inline std::vector<std::string> effects(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!startsWith(l, "touch ") && !startsWith(l, "key ") && !startsWith(l, "log Vec2(")) out.push_back(l);
    return out;
}

// Exactly these lines, each given by its start, in this order.
inline ::testing::AssertionResult exactly(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    bool same = lines.size() == wanted.size();
    for (size_t i = 0; same && i < lines.size(); ++i) same = startsWith(lines[i], wanted[i]);
    if (same) return ::testing::AssertionSuccess();
    std::string all;
    for (const auto& l : lines) all += "\n  " + l;
    return ::testing::AssertionFailure() << "the lines were:" << all;
}
