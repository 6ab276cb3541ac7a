/*
 * Stores integer parameters by name and records each set, handing the world's record limit to the
 * record list.
 */
#include "engine/components/Animator.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace engine {

void Animator::Describe(ComponentTypeBuilder<Animator>& type) {
    type.Field("speed", &Animator::speed);
}

void Animator::SetInteger(std::string_view name, int value) {
    auto found = integers_.find(name);
    // The lookup works on the view itself; the map gets a new key only for an unseen name.
    if (found == integers_.end()) found = integers_.emplace(std::string(name), 0).first;
    found->second = value;
    parameterChanges.Add({std::string(name), value}, World().RecordLimit());
}

int Animator::GetInteger(std::string_view name) const {
    auto found = integers_.find(name);
    return found == integers_.end() ? 0 : found->second;
}

}  // namespace engine
