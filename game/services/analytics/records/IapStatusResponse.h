#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace VelmoraSDK {

// The service's answer to the purchase status question.
struct IapStatusResponse {
    bool is_banned = false;
    std::string message;
    std::string link;

    // None unless the text is a JSON object whose `is_banned` is true or false
    // and whose `message` and `link`, when present, are texts.
    static std::optional<IapStatusResponse> Parse(std::string_view body);
};

}  // namespace VelmoraSDK
