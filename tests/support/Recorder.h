#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/ServiceRegistry.h"

#include <string>
#include <vector>

namespace testing_support {

// What happened in a world, in order; kept as a service of that world.
using Journal = std::vector<std::string>;

inline void Note(engine::Component& component, std::string what) {
    component.World().Services().GetOrCreate<Journal>().push_back(std::move(what));
}

// Notes its creation, start, frame steps and destruction as "label.EntryPoint".
struct Recorder : engine::Behaviour {
    std::string label = "r";

    void Note(const std::string& what) { testing_support::Note(*this, label + "." + what); }
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

}  // namespace testing_support
