#pragma once

#include <memory>

namespace engine {

class Object;

// Shared between an object and every handle to it; the object clears it when
// it dies, which is how a Ref learns that its target is gone.
struct ObjectHandle {
    Object* target = nullptr;
};

// Base of everything a Ref can point to. Copying an object gives the copy an
// identity of its own.
class Object {
public:
    Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { handle_->target = nullptr; }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

private:
    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace engine
