/*
 * Keeps each placement relative to the parent and works out world values on demand by recursing up
 * the parent chain, so moving a parent needs no update of its children. World setters convert into
 * the parent's frame and then use the local setters, which note a change when the transform is
 * watched. A link is held on both sides, parent_ and children_, and the two must change together.
 */
#include "engine/Transform.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/TransformMoves.h"

#include <algorithm>

namespace engine {

// A copy takes the placement only: it starts unwatched, without parent or children.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() {
    Detach();
    // Children outlive this transform as roots, keeping their local values unchanged.
    for (Transform* child : children_) child->parent_ = nullptr;
}

void Transform::SetLocalPosition(Vector3 position) { Assign(localPosition_, position); }

void Transform::SetLocalRotation(Quaternion rotation) { Assign(localRotation_, rotation); }

void Transform::SetLocalScale(Vector3 scale) { Assign(localScale_, scale); }

void Transform::NoteMoved() {
    // Clearing the flag gives one note per Watch; later moves go unnoted until Watch is called
    // again.
    watched_ = false;
    World().Moves().Note(*this);
}

void Transform::Detach() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Taking a descendant as parent would close a loop, and every walk up the chain would then
    // never end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
    // Read before Detach, because these values are computed through the old parent.
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    Vector3 scale = LossyScale();
    Detach();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 becomes 3 locally. Under a parent scale of
        // 0 the world value itself is stored.
        auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                       divide(scale.z, parentScale.z)};
    }
    // A new parent counts as a move even when the local values stayed the same. If a setter above
    // already noted it, this does nothing.
    Moved();
    Owner().RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<std::size_t>(index)]
                                              : nullptr;
}

// Follows the first child that matches each name and never backtracks to a namesake. An empty path
// gives this transform, and "Panel/" gives the same as "Panel".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        auto found = std::find_if(current->children_.begin(), current->children_.end(),
                                  [&](Transform* child) { return child->Owner().name == name; });
        if (found == current->children_.end()) return nullptr;
        current = *found;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::Rotate(Vector3 localAxis, float degrees) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, localAxis));
}

void Transform::Rotate(Vector3 eulerDegrees) {
    SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees));
}

void Transform::Translate(Vector3 localOffset) {
    // The offset is turned but not scaled, so its length is in world units.
    SetPosition(Position() + TransformDirection(localOffset));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse: the parents first, then position, rotation and scale.
    // Unrotated at x = 1 with scale 2, world x = 5 gives 2.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 unrotated = localRotation_.Inverse() * (p - localPosition_);
    // An axis of scale 0 has no inverse, so it answers 0.
    auto divide = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {divide(unrotated.x, localScale_.x), divide(unrotated.y, localScale_.y),
            divide(unrotated.z, localScale_.z)};
}

}  // namespace engine
