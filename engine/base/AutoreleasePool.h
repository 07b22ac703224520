#pragma once
// The pool of references handed over by autorelease(); the director drains it at the end of
// every frame, so an autoreleased object nobody retained dies then.
#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    void add(Ref* object) { objects_.push_back(object); }
    // Releases every pooled reference. Objects released here may autorelease others; those are
    // drained in the same call.
    void drain();
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
