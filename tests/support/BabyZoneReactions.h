#pragma once
// The baby's five "Face_Tuch.png" zones in the order scenes build them, and what a tap on each
// one that reacts makes the baby do (the left hand does nothing).
enum Zone { kFace, kLeftLeg, kRightLeg, kLeftHand, kRightHand };

struct ZoneReaction {
    Zone zone;
    const char* sound;
    const char* reaction;
};
inline constexpr ZoneReaction kZoneReactions[] = {
    {kFace, "Front_No.mp3", "No"},
    {kLeftLeg, "babylaugh1.mp3", "Left_Leg_touch"},
    {kRightLeg, "babylaugh1.mp3", "Right_Leg_touch"},
    {kRightHand, "babylaugh1.mp3", "Right_Hand_touch"},
};
