#pragma once

#include "engine/Behaviour.h"
#include "engine/RecentRecords.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

struct ParameterChange {
    std::string name;
    int value = 0;
};

// Holds the parameters an animation controller would read; there is no
// animation, so the latest sets are recorded for tests and the program to show.
class Animator : public Behaviour {
public:
    static void Describe(ComponentTypeBuilder<Animator>& type);

    float speed = 1;
    // The latest SetInteger calls in order, repeated values included.
    RecentRecords<ParameterChange> parameterChanges;

    void SetInteger(std::string_view name, int value);
    // 0 for a parameter never set.
    int GetInteger(std::string_view name) const;

private:
    std::map<std::string, int, std::less<>> integers_;
};

}  // namespace engine
