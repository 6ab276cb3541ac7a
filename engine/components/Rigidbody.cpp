/*
 * Records pushes on a body instead of simulating them. The four public calls differ only in the
 * torque flag and the space they hand to Apply, which adds one record to the applied list.
 */
#include "engine/components/Rigidbody.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace engine {

void Rigidbody::Describe(ComponentTypeBuilder<Rigidbody>& type) {
    type.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("mass", &Rigidbody::mass)
        .Field("velocity", &Rigidbody::velocity);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { Apply(force, false, Space::World, mode); }

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    Apply(force, false, Space::Self, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    Apply(torque, true, Space::World, mode);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    Apply(torque, true, Space::Self, mode);
}

// Mass and mode do not change the value: the mode is stored beside it as given, and velocity stays
// untouched.
void Rigidbody::Apply(Vector3 value, bool torque, Space space, ForceMode mode) {
    if (isKinematic) return;
    applied.Add({value, torque, space, mode}, World().RecordLimit());
}

}  // namespace engine
