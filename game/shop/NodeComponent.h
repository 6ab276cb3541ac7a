#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <memory>
#include <vector>

namespace game {

// What a pack node shows, in order of precedence.
enum class NodeState { InUse, Owned, Available, Locked };

// One shop position: the pack it shows and the one control that applies to
// it. The pack in use shows its mark, an owned pack its select button, a pack
// the player's level has reached its claim button, and any other pack (pack 8
// always, unless granted elsewhere) its locked mark.
class NodeComponent : public engine::Behaviour {
public:
    static void Describe(engine::ComponentTypeBuilder<NodeComponent>& type);

    // The pack shown; the shop sets it from positions 1 up.
    int no = 0;
    // The node becomes claimable once "cLevel" / packLevelCount reaches it.
    int order = 0;
    // The in-use mark, the claim button, the select button, the locked mark.
    std::vector<engine::Ref<engine::Button>> buttons;
    // Over the pack's picture while it is not owned.
    engine::Ref<engine::Image> lockedImage;
    // Read before the first frame; an evaluation before that uses 0 and 4.
    int levelNo = 0;
    int packLevelCount = 0;

    void Start() override;
    // Shows the controls of the node's state in the stores now.
    void HandleButtons();
    NodeState State() const { return state_; }

private:
    void Apply(NodeState state);

    NodeState state_ = NodeState::Locked;
};

}  // namespace game
