#pragma once
// Every slot of the baby's accessory families, its hair band and its props, by name.
#include <cstdio>
#include <string>
#include <vector>

#include "kit/BabyRig.h"
#include "kit/NumberedNames.h"

inline std::vector<std::string> babySlotNames() {
    std::vector<std::string> slots;
    auto family = [&](const char* format, int n) {
        for (int i = 1; i <= n; ++i) slots.push_back(numbered(format, i));
    };
    family("Cap_Thumb_%d", 8);
    family("Goggle_Thumb_%d", 8);
    family("Pecifier_%d", 5);
    family("U_wear_%d", 10);
    family("Dress_%d", 10);
    family("Dress_%d_l_arm", 10);
    family("Dress_%d_r_arm", 10);
    family("c_%d", 4);
    slots.push_back("Hair_band");
    for (const char* prop : BabyRig::kPropSlots) slots.push_back(prop);
    return slots;
}
