#pragma once
// The activity hub.
#include "SceneFrame.h"

class Main_Level : public FramedScene<Main_Level> {
public:
    static constexpr const char* kClassName = "Main_Level";
};
