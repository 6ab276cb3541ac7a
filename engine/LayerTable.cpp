/*
 * Maps layer numbers to names and back over a fixed array in which an unnamed layer holds an empty
 * string.
 */
#include "engine/LayerTable.h"

namespace engine {

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[kUI] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
    // Without this, an empty name would match the first unnamed slot, which is 3 after
    // construction. Among duplicate names the lowest layer wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i) {
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string_view LayerTable::LayerToName(int layer) const {
    return layer >= 0 && layer < kCount ? std::string_view(names_[static_cast<std::size_t>(layer)])
                                        : "";
}

bool LayerTable::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    names_[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace engine
