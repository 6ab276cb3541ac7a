#include "engine/components/Animator.h"

namespace engine {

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
