#pragma once
// Names of numbered files and slots ("bubble_%d.png", "Cap_Thumb_%d", "Food%d_Pies_%d.png"),
// filled in with one or two numbers, as the scenes build their thumbnails, pieces, digits and
// slot families.
//
//   Sprite::create(numbered("Main_Thumb_%d.png", i));
//   mHelper::hideSlot(baby, numbered("Dress_%d_l_arm", d).c_str());
#include <cstdio>
#include <string>

inline std::string numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

inline std::string numbered(const char* format, int a, int b) {
    char name[96];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}
