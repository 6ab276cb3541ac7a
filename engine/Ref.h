#pragma once

#include "engine/Object.h"

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace engine {

// Thrown when code follows a reference whose target is missing or destroyed;
// the engine catches it at the entry point, as it would a device's exception.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A weak handle to an object or component that knows whether its target lives.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? target->Handle() : nullptr) {}
    Ref(T& target) : handle_(target.Handle()) {}
    template <class U>
    requires std::derived_from<U, T> Ref(const Ref<U>& other) : handle_(other.RawHandle()) {}

    bool Alive() const { return handle_ && handle_->target; }
    explicit operator bool() const { return Alive(); }

    T* Get() const { return Alive() ? static_cast<T*>(handle_->target) : nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }

    // Two handles are equal when they were made from the same target, alive or not.
    friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.Alive(); }

    const std::shared_ptr<ObjectHandle>& RawHandle() const { return handle_; }
    static Ref FromHandle(std::shared_ptr<ObjectHandle> handle) {
        Ref ref;
        ref.handle_ = std::move(handle);
        return ref;
    }

private:
    T& Deref() const {
        if (!Alive()) {
            throw MissingReference(handle_ ? "the referenced object has been destroyed"
                                           : "the reference is not set");
        }
        return *static_cast<T*>(handle_->target);
    }

    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace engine
