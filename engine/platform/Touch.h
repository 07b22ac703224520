#pragma once
// Input as the platform delivers it: touches, the event they arrive in, and key codes. The view
// queues them and the event dispatcher hands them to listeners.
#include "base/Math.h"
#include "base/Ref.h"

namespace engine {

// One finger on the screen. Locations are in design units (origin bottom-left); the view
// location is in window pixels (origin top-left), as the platform delivered it.
class Touch : public Ref {
public:
    Touch(int id, Vec2 viewPoint, Vec2 location) : id_(id) { setPoint(viewPoint, location, true); }

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getLocationInView() const { return view_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void setPoint(Vec2 viewPoint, Vec2 location, bool first = false) {
        view_ = viewPoint;
        previous_ = first ? location : location_;
        if (first) start_ = location;
        location_ = location;
    }

private:
    int id_;
    Vec2 view_, location_, previous_, start_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

// Key codes the game uses. The back key (Escape on a desktop keyboard) is 6.
enum class KeyCode : int { None = 0, Back = 6 };

}  // namespace engine
