#pragma once

#include <string_view>

namespace platform {

// The device's own dialogs, drawn by the platform over the game. Both return
// at once; the player's answer does not come back to the game.
class NativeDialogs {
public:
    virtual ~NativeDialogs();

    // A message with one action that dismisses it.
    virtual void ShowAlert(std::string_view title, std::string_view message) = 0;
    // The prompt that asks the player to install a newer version of the game.
    virtual void ShowUpdatePrompt(std::string_view title, std::string_view message) = 0;
};

}  // namespace platform
