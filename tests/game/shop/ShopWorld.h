#pragma once

#include "engine/ObjectStore.h"
#include "engine/SceneManager.h"
#include "support/GameWorld.h"
#include "support/RemoteDocument.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shop/NodeComponent.h"
#include "game/shop/ShopUIController.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace shop_testing {

using nlohmann::json;

// A pack node laid out as the shop expects: child 0 holds the two pictures at
// its children 1 and 2, child 2 the name text; then the locked picture and
// the four controls, the claim and select buttons bound to the shop at "Shop".
// An empty parent makes it a root.
inline json Node(const std::string& parent, int position, int no, int order) {
    const std::string name = "Node" + std::to_string(position);
    const std::string path = parent.empty() ? name : parent + "/" + name;
    const auto image = [](const char* child) {
        return json{{"name", child}, {"components", {{{"type", "Image"}}}}};
    };
    const auto control = [&](const char* child, const char* operation) {
        json button{{"type", "Button"}};
        if (operation)
            button["onClick"] = {{{"target", "Shop"},
                                  {"component", "ShopUIController"},
                                  {"operation", operation},
                                  {"argument", std::to_string(position)}}};
        return json{{"name", child}, {"components", {button}}};
    };
    return {{"name", name},
            {"components",
             {{{"type", "NodeComponent"},
               {"no", no},
               {"order", order},
               {"buttons", {path + "/InUse", path + "/Claim", path + "/Select", path + "/Locked"}},
               {"lockedImage", path + "/LockedImage"}}}},
            {"children",
             {{{"name", "Pictures"}, {"children", {image("Frame"), image("Car"), image("Shine")}}},
              image("LockedImage"),
              {{"name", "Name"},
               {"components", {{{"type", "Text"}, {"text", "scene " + std::to_string(no)}}}}},
              control("InUse", nullptr),
              control("Claim", "HandleClaimButton"),
              control("Select", "HandleSelectButton"),
              control("Locked", nullptr)}}};
}

// The shop's root "Shop" with the row "Shop/Row" of platforms and `nodes`
// nodes, node p showing pack p in the scene and unlocking at order p.
inline json ShopScene(int nodes) {
    json row = json::array();
    json platforms = json::array();
    json nodePaths = json::array();
    for (int p = 0; p < nodes; ++p) {
        row.push_back({{"name", "Platform" + std::to_string(p)}, {"position", {5.7 * p, 0, 0}}});
        platforms.push_back("Shop/Row/Platform" + std::to_string(p));
    }
    for (int p = 0; p < nodes; ++p) {
        row.push_back(Node("Shop/Row", p, p, p));
        nodePaths.push_back("Shop/Row/Node" + std::to_string(p));
    }
    json images = json::array();
    for (int pack = 1; pack <= 8; ++pack) images.push_back("pack" + std::to_string(pack) + "_fill");
    return {{"objects",
             {{{"name", "Shop"},
               {"tag", "ShopUI"},
               {"components",
                {{{"type", "ShopUIController"},
                  {"platforms", platforms},
                  {"nodes", nodePaths},
                  {"platformShifter", "Shop/Row"},
                  {"shopCarImages", images}}}},
               {"children", {{{"name", "Row"}, {"children", row}}}}}}}};
}

// A build of 57 empty level scenes (every table entry is one) and the shop after them.
struct ShopWorld : testing_support::GameWorld {
    static constexpr int kShop = 57;

    explicit ShopWorld(int nodes = 9) {
        for (int index = 0; index < kShop; ++index)
            world.Scenes().AddScene(
                {"Scene " + std::to_string(index), {}, json{{"objects", json::array()}}});
        world.Scenes().AddScene({"Shop", {}, ShopScene(nodes)});
    }

    // Opens the shop with the remote settings given; its first frame takes no time.
    game::ShopUIController& Open(const testing_support::RemoteSettingList& remote = {}) {
        testing_support::SetRemote(world, remote);
        world.Scenes().LoadScene(kShop);
        world.Step(0);
        return Shop();
    }

    game::ShopUIController& Shop() {
        return *world.Objects().FindWithTag("ShopUI")->GetComponent<game::ShopUIController>();
    }
    engine::SceneObject& NodeObject(int position) {
        return Shop().nodes.at(static_cast<std::size_t>(position))->Owner();
    }
    game::NodeComponent& Node(int position) {
        return *NodeObject(position).GetComponent<game::NodeComponent>();
    }
    std::string NameShown(int position) {
        return NodeObject(position)
            .Transform()
            .GetChild(2)
            ->Owner()
            .GetComponent<engine::Text>()
            ->text;
    }
    // The pictures at children 1 and 2 of the node's child 0.
    std::vector<std::string> PicturesShown(int position) {
        std::vector<std::string> names;
        engine::Transform* pictures = NodeObject(position).Transform().GetChild(0);
        for (int child : {1, 2}) {
            const auto& sprite =
                pictures->GetChild(child)->Owner().GetComponent<engine::Image>()->sprite;
            names.push_back(sprite ? sprite->name : "none");
        }
        return names;
    }
    engine::Button& Control(int position, const char* name) {
        return *NodeObject(position).Transform().Find(name)->Owner().GetComponent<engine::Button>();
    }
    int ActivePack() { return saved.GetInt("ActivePack"); }
    int Warnings() {
        int count = 0;
        for (const engine::LogLine& line : log->Lines())
            if (line.level >= spdlog::level::warn) ++count;
        return count;
    }
};

}  // namespace shop_testing
