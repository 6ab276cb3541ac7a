#pragma once

#include "engine/Behaviour.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ParameterChange {
    std::string name;
    int value = 0;
};

// Holds the parameters an animation controller would read; there is no
// animation, so every set is recorded for tests and the program to show.
class Animator : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<Animator>& type);

    float speed = 1;
    // Every SetInteger call in order, repeated values included.
    std::vector<ParameterChange> parameterChanges;

    void SetInteger(std::string_view name, int value);
    // 0 for a parameter never set.
    int GetInteger(std::string_view name) const;

private:
    std::map<std::string, int, std::less<>> integers_;
};

}  // namespace engine
