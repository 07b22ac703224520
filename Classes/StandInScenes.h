#pragma once
// The activity areas the hub opens, until each is built: the frame only, with the standard back
// key to the hub. Each class moves to its own file when its area is built.
#include "Main_Level.h"
#include "SceneFrame.h"

template <class Derived>
class StandInScene : public FramedScene<Derived> {
protected:
    SceneFactory backKeyTarget() const override { return &Main_Level::createScene; }
};

class Bathview : public StandInScene<Bathview> {
public:
    static constexpr const char* kClassName = "Bathview";
};
class DressUP : public StandInScene<DressUP> {
public:
    static constexpr const char* kClassName = "DressUP";
};
class Sleeping_view : public StandInScene<Sleeping_view> {
public:
    static constexpr const char* kClassName = "Sleeping_view";
};
class Food_Level : public StandInScene<Food_Level> {
public:
    static constexpr const char* kClassName = "Food_Level";
};
class BirthdayScreen : public StandInScene<BirthdayScreen> {
public:
    static constexpr const char* kClassName = "BirthdayScreen";
};
class DrawPage : public StandInScene<DrawPage> {
public:
    static constexpr const char* kClassName = "DrawPage";
};
