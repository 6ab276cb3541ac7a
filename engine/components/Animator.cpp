#include "engine/components/Animator.h"

#include "engine/ComponentRegistry.h"

namespace engine {

void Animator::Describe(ComponentTypeBuilder<Animator>& type) {
    type.Field("speed", &Animator::speed);
}

void Animator::SetInteger(std::string_view name, int value) {
    auto found = integers_.find(name);
    if (found == integers_.end()) found = integers_.emplace(std::string(name), 0).first;
    found->second = value;
    parameterChanges.push_back({std::string(name), value});
}

int Animator::GetInteger(std::string_view name) const {
    auto found = integers_.find(name);
    return found == integers_.end() ? 0 : found->second;
}

}  // namespace engine
