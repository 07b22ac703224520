#pragma once
// Names of numbered files and slots ("bubble_%d.png", "Cap_Thumb_%d"), filled in with a number,
// as the dress-up and bath scenes build their thumbnails, bubbles, digits and slot families.
#include <cstdio>
#include <string>

inline std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
