/*
 * Gives a consent screen element its behaviour when pressed. Awake hooks OnClick to the button on
 * the same object, and OnClick picks one of three paths by `action`: accept through the current
 * VelmoraUI, swap two page objects, or open an address. Only the fields that belong to the chosen
 * action are read. A missing button, screen or browser, or an unsuitable address, ends in a logged
 * warning and no action.
 */
#include "game/services/consent/GDPRNavigationButton.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "game/services/consent/VelmoraUI.h"
#include "platform/Browser.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace VelmoraSDK {

namespace {

// `prefix` is in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test must come first: std::equal gets no end for `text` and would read past a
    // shorter one.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               // The cast matters because std::tolower is undefined for negative char values.
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

// An http or https address with something after the scheme.
bool IsWebAddress(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
    }
    return false;
}

}  // namespace

void GDPRNavigationButton::Describe(engine::ComponentTypeBuilder<GDPRNavigationButton>& type) {
    type.Field("action", &GDPRNavigationButton::action)
        .Field("currentPage", &GDPRNavigationButton::currentPage)
        .Field("page", &GDPRNavigationButton::page)
        .Field("url", &GDPRNavigationButton::url)
        .Operation("OnClick", &GDPRNavigationButton::OnClick);
}

void GDPRNavigationButton::Awake() {
    auto* button = Owner().GetComponent<engine::Button>();
    if (!button) {
        World().Log("Velmora")->warn("the consent screen's element {} has no button to listen to",
                                     engine::Quote(Owner().name));
        return;
    }
    button->onClick.AddListener(engine::Ref(this), [this] { OnClick(); });
}

void GDPRNavigationButton::OnClick() {
    switch (action) {
        case GDPRButtonAction::PLAY:
            if (VelmoraUI* screen = VelmoraUI::Instance())
                screen->AcceptGDPR();
            else
                World().Log("Velmora")->warn("PLAY pressed with no consent screen to accept");
            return;
        case GDPRButtonAction::OPEN_PAGE:
            OpenPage();
            return;
        case GDPRButtonAction::OPEN_URL:
            OpenUrl();
            return;
    }
    // Reached only when `action` holds a number outside the enum, since each case above returns.
    World().Log("Velmora")->warn("the consent screen's element {} has no action {}",
                                 engine::Quote(Owner().name), static_cast<int>(action));
}

void GDPRNavigationButton::OpenPage() {
    // Either page may be unset. Hiding comes first, so if both name the same object it ends up
    // shown.
    if (currentPage) currentPage->SetActive(false);
    if (page) page->SetActive(true);
}

void GDPRNavigationButton::OpenUrl() {
    auto log = World().Log("Velmora");
    // The address comes from the service; only a web page may be opened with it.
    if (!IsWebAddress(url)) {
        log->warn("the consent option's address {} is no web address; not opened",
                  engine::Quote(url));
        return;
    }
    auto* browser = World().Services().Find<platform::Browser>();
    if (!browser) {
        log->warn("no browser on this host; {} is not opened", engine::Quote(url));
        return;
    }
    browser->OpenUrl(url);
}

}  // namespace VelmoraSDK
