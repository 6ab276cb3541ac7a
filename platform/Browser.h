#pragma once

#include <string_view>

namespace platform {

// The device's web browser. Opening returns at once; the game goes on behind it.
class Browser {
public:
    virtual ~Browser();

    virtual void OpenUrl(std::string_view url) = 0;
};

}  // namespace platform
