#pragma once
// Stand-ins for the scene classes not built yet: the frame only, with the standard back key to
// the scene named by kBackTo (none ignores the key). Each scene class has its own header holding
// its stand-in, so that other scenes can open it by name already; building the scene replaces
// the stand-in in that header.
#include "SceneFrame.h"
#include "SceneRegistry.h"

template <class Derived>
class StandInScene : public FramedScene<Derived> {
protected:
    // Looked up by name, so that stand-ins need no scene headers of their own.
    SceneFactory backKeyTarget() const override {
        return Derived::kBackTo ? SceneRegistry::find(Derived::kBackTo) : nullptr;
    }
};
