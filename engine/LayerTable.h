#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Names of the 32 object layers. The first few are the engine's own; a build
// list may name more.
class LayerTable {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;

    LayerTable();
    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    std::string_view LayerToName(int layer) const;
    bool SetName(int layer, std::string name);

private:
    std::array<std::string, kCount> names_;
};

}  // namespace engine
