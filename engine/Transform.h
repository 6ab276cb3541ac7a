#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string_view>
#include <vector>

namespace engine {

// Position, rotation and scale of a scene object, relative to its parent.
class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);

    // Something sleeps until this transform moves (or is put under another
    // parent): its next move is noted in the world's TransformMoves, once.
    // Whoever sleeps on a parent is told of the parent's move alone.
    void Watch() { watched_ = true; }

    Transform* Parent() const { return parent_; }
    // Keeps the world position, rotation and scale unless told otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child by name, or a path of names ("Panel/Title") below this transform.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    Vector3 LossyScale() const;

    // Rotates about an axis of this transform's own frame.
    void Rotate(Vector3 localAxis, float degrees);
    void Rotate(Vector3 eulerDegrees);
    void Translate(Vector3 localOffset);

    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

private:
    friend class ObjectStore;
    void Detach();
    void Moved() {
        if (watched_) NoteMoved();
    }
    // Stored as given (a -0 for a 0 too), noted only as a move when it differs.
    template <class T>
    void Assign(T& field, T value) {
        const bool same = value == field;
        field = value;
        if (!same) Moved();
    }
    void NoteMoved();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    bool watched_ = false;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
