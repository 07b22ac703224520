#pragma once
// The screens the tests play on: the 1024 x 768 design itself, and a wide screen (1136 x 640)
// where start-up squeezes the layers and shifts the edge nodes by 167 units.
//
//   for (const Screen& screen : kScreens) { SCOPED_TRACE(name(screen)); open("Bathview", screen.width, screen.height); }
//   for (auto [width, height, wide, shift] : kScreens) { ... }
#include <string>
#include <utility>
#include <vector>

struct Screen {
    int width, height;
    bool wide;    // start-up takes it for a wide screen (isIphone5)
    float shift;  // the wide-screen offset of the edge nodes (iphonePos)
};
inline const Screen kScreens[] = {{1024, 768, false, 0}, {1136, 640, true, 167}};

inline std::string name(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The sizes alone, for parameterised suites.
inline std::vector<std::pair<int, int>> screenSizes() {
    std::vector<std::pair<int, int>> sizes;
    for (const Screen& s : kScreens) sizes.emplace_back(s.width, s.height);
    return sizes;
}
