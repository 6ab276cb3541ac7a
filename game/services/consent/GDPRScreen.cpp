/*
 * Builds the consent screen in code, as a tree of scene objects laid out in fractions of the
 * screen. BuildGDPRScreen creates the canvas, the shaded root, the main panel and one page per
 * option, and uses Builder for each image, text, button and switch. The pages are siblings of the
 * main panel, and navigation buttons swap between them by hiding one and showing the other. The
 * caller gets back the root, the switches and the PLAY button, and is the one to keep PLAY in step
 * with the switches.
 */
#include "game/services/consent/GDPRScreen.h"

#include "engine/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/consent/GDPRNavigationButton.h"

#include <array>
#include <string>

namespace VelmoraSDK {

namespace {

// Above whatever the start-up scene draws.
constexpr int kOverlayOrder = 100;
constexpr engine::Color kShade = {0, 0, 0, 0.85f};
constexpr engine::Color kPanel = {0.16f, 0.17f, 0.2f, 1};
constexpr engine::Color kAccent = {0.2f, 0.55f, 0.95f, 1};

// A share of an area: x, y, width and height as fractions of it.
engine::Rect Part(engine::Rect area, float x, float y, float width, float height) {
    // On a 1000 by 2000 screen, Part(full, 0.05, 0.05, 0.9, 0.9) gives x 50, y 100, width 900 and
    // height 1800. The result is in the same coordinates as `area`, so parts of parts can be taken
    // without adding offsets.
    return {area.x + area.width * x, area.y + area.height * y, area.width * width,
            area.height * height};
}

// Holds what every element needs. `resources` must stay declared above the fonts and the sprite,
// because their initializers use it and members are initialized in declaration order.
struct Builder {
    engine::Engine& world;
    engine::Resources& resources;
    engine::Named<engine::FontKind> bold = resources.LoadFont("Roboto-Bold");
    engine::Named<engine::FontKind> regular = resources.LoadFont("Roboto-Regular");
    engine::Named<engine::SpriteKind> roundbox = resources.LoadSprite("velmora_roundbox");

    // An object whose own area is `area` on the screen.
    engine::SceneObject& Element(std::string name, engine::SceneObject& parent, engine::Rect area) {
        // `area` is in screen coordinates even for a nested object, so callers pass a Part of the
        // parent's area and not an offset from the parent.
        engine::SceneObject& object = world.CreateObject(std::move(name), &parent);
        object.Transform().SetPosition({area.x, area.y, 0});
        return object;
    }

    engine::Image& AddImage(engine::SceneObject& object, engine::Rect area,
                            engine::Named<engine::SpriteKind> sprite, engine::Color color) {
        auto& image = object.AddComponent<engine::Image>();
        // The rectangle starts at 0, 0 because the object's position already carries x and y;
        // using `area` itself would count them twice.
        image.rect = {0, 0, area.width, area.height};
        image.sprite = std::move(sprite);
        image.color = color;
        return image;
    }

    // White text over the area; it never takes a press from what is under it.
    void AddText(std::string name, engine::SceneObject& parent, engine::Rect area, std::string text,
                 const engine::Named<engine::FontKind>& font) {
        auto& label = Element(std::move(name), parent, area).AddComponent<engine::Text>();
        label.rect = {0, 0, area.width, area.height};
        label.text = std::move(text);
        label.font = font;
        label.raycastTarget = false;
    }

    // The button comes before its navigation, which listens to it when it wakes.
    engine::Button& AddButton(std::string name, engine::SceneObject& parent, engine::Rect area,
                              engine::Named<engine::SpriteKind> sprite, std::string label,
                              GDPRButtonAction action, engine::SceneObject* currentPage = nullptr,
                              engine::SceneObject* page = nullptr, std::string url = {}) {
        engine::SceneObject& object = Element(std::move(name), parent, area);
        AddImage(object, area, std::move(sprite), kAccent);
        auto& button = object.AddComponent<engine::Button>();
        auto& navigation = object.AddComponent<GDPRNavigationButton>();
        // These are set after the component is added, which works because Awake reads none of
        // them; OnClick reads them at the time of the press.
        navigation.action = action;
        navigation.currentPage = currentPage;
        navigation.page = page;
        navigation.url = std::move(url);
        // An empty label, as the arrows pass, creates no text object.
        if (!label.empty()) AddText("label", object, area, std::move(label), bold);
        return button;
    }

    ToggleController& AddSwitch(engine::SceneObject& row, engine::Rect area) {
        engine::SceneObject& object = Element("switch", row, area);
        // Both backgrounds fill the same area of one object; the controller enables one and
        // disables the other when it starts and at each change.
        auto& on = AddImage(object, area, resources.LoadSprite("velmora_switch_on"),
                            engine::Color::White());
        auto& off = AddImage(object, area, resources.LoadSprite("velmora_switch_off"),
                             engine::Color::White());
        // The handle covers half of the switch, so sliding it by the other half puts it flush with
        // the far edge: a switch 100 wide has a handle 50 wide that moves by 50. It ignores
        // presses, so a tap on it still reaches the switch beneath.
        const engine::Rect handleArea = Part(area, 0, 0, 0.5f, 1);
        engine::SceneObject& handle = Element("handle", object, handleArea);
        AddImage(handle, handleArea, resources.LoadSprite("velmora_switcher"),
                 engine::Color::White())
            .raycastTarget = false;
        auto& toggle = object.AddComponent<ToggleController>();
        toggle.onImage = &on;
        toggle.offImage = &off;
        toggle.handle = &handle.Transform();
        // Read back only after Element has placed the handle, so the off side is where the handle
        // was created. The on side is derived from it and must be set second.
        toggle.offPosition = handle.Transform().LocalPosition();
        toggle.onPosition = toggle.offPosition + engine::Vector3{area.width / 2, 0, 0};
        return toggle;
    }
};

}  // namespace

GDPRScreen BuildGDPRScreen(engine::Engine& world, const OpenResponse& answer) {
    Builder build{world, engine::Resources::Of(world)};
    GDPRScreen screen;
    // Presses reach the screen through the world's event system; the object
    // names it among the screen's objects.
    world.CreateObject("EventSystem");
    engine::SceneObject& canvas = world.CreateObject("VelmoraCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = kOverlayOrder;

    const engine::Rect full = {0, 0, static_cast<float>(world.Screen().width),
                               static_cast<float>(world.Screen().height)};
    engine::SceneObject& root = build.Element("gdpr", canvas, full);
    // Shades the game and takes every press the panel does not.
    build.AddImage(root, full, nullptr, kShade);
    screen.root = &root;

    const engine::Rect panel = Part(full, 0.05f, 0.05f, 0.9f, 0.9f);
    engine::SceneObject& main = build.Element("main", root, panel);
    build.AddImage(main, panel, build.roundbox, kPanel);
    build.AddText("body", main, Part(panel, 0.05f, 0.55f, 0.9f, 0.4f), answer.gdpr_body_text,
                  build.regular);

    // Pointers into `answer` avoid copying its texts; they are used only within this call. Both
    // arrays must keep the same option order, because one index reads them together.
    const std::array<const std::string*, 3> labels = {&answer.gdpr_option_1, &answer.gdpr_option_2,
                                                      &answer.gdpr_option_3};
    const std::array<const GDPROptionDetailModel*, 3> details = {
        &answer.gdpr_option_1_data, &answer.gdpr_option_2_data, &answer.gdpr_option_3_data};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const GDPROptionDetailModel& detail = *details[i];

        // The page hangs under the root and not under the main panel: opening it deactivates the
        // panel, and a child would disappear along with it.
        engine::SceneObject& page = build.Element("page" + number, root, panel);
        build.AddImage(page, panel, build.roundbox, kPanel);
        build.AddText("body", page, Part(panel, 0.05f, 0.2f, 0.9f, 0.75f), detail.data,
                      build.regular);
        // BACK is the arrow's swap reversed: it hides this page and shows the main panel.
        build.AddButton("page" + number + "_back", page, Part(panel, 0.2f, 0.04f, 0.6f, 0.1f),
                        build.roundbox, "BACK", GDPRButtonAction::OPEN_PAGE, &page, &main);
        page.SetActive(false);

        // Rows at fixed shares of the panel, one below the other.
        const engine::Rect row =
            Part(panel, 0.05f, 0.42f - 0.12f * static_cast<float>(i), 0.9f, 0.1f);
        // The rows start at 0.42, 0.30 and 0.18 of the panel's height. Each is 0.1 high, which
        // leaves gaps of 0.02, and the lowest stays above PLAY, which ends at 0.14.
        engine::SceneObject& option = build.Element("option_" + number, main, row);
        // Across the row, the switch ends at 0.22, the label runs from 0.26 to 0.84 and the arrow
        // starts at 0.86, so the three do not overlap.
        screen.toggles.emplace_back(&build.AddSwitch(option, Part(row, 0, 0.1f, 0.22f, 0.8f)));
        build.AddText("label", option, Part(row, 0.26f, 0, 0.58f, 1), *labels[i], build.regular);
        const engine::Rect arrow = Part(row, 0.86f, 0.1f, 0.14f, 0.8f);
        auto arrowSprite = build.resources.LoadSprite("velmora_arrow");
        // The comparison is exact and case-sensitive. An address is passed on unchecked here; the
        // navigation button tests it when pressed.
        if (detail.action == "OPEN_PAGE")
            build.AddButton("arrow", option, arrow, arrowSprite, {}, GDPRButtonAction::OPEN_PAGE,
                            &main, &page);
        else
            build.AddButton("arrow", option, arrow, arrowSprite, {}, GDPRButtonAction::OPEN_URL,
                            nullptr, nullptr, detail.data);
    }

    engine::Button& play = build.AddButton("play", main, Part(panel, 0.2f, 0.04f, 0.6f, 0.1f),
                                           build.roundbox, "PLAY", GDPRButtonAction::PLAY);
    // Starts unusable so that PLAY cannot be pressed before the loader's first Update over the new
    // switches.
    play.interactable = false;
    screen.playBtn = &play;
    return screen;
}

}  // namespace VelmoraSDK
