#include "apps/nearmiss/common/SettingsDocument.h"

#include "engine/ParseJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>

namespace cli {

namespace {

using nlohmann::json;

// The markers of an open answer that carries its settings as text.
constexpr std::string_view kOpenAnswerMembers[] = {
    "remote_config_json", "user_id", "ad_config",  "internal_config",
    "consent_required",   "hash",    "mirror_data"};

const char* kEmptyDocument = R"({"tag":"NO_TAG","data":{"keys":[],"values":[]}})";

bool IsOpenAnswer(const json& document) {
    if (document.contains("data")) return false;
    return std::any_of(std::begin(kOpenAnswerMembers), std::end(kOpenAnswerMembers),
                       [&](std::string_view member) { return document.contains(member); });
}

// A document the store refuses as a whole, in the words this command has
// always used; none for one it reads, even in part.
std::optional<std::string> Refusal(const VelmoraSDK::RemoteMerge& merge) {
    using Stop = VelmoraSDK::RemoteMerge::Stop;
    switch (merge.stop) {
        case Stop::None:
        case Stop::KeyNotText:
        case Stop::NoValue:
        case Stop::ValueNotText:
            return std::nullopt;
        case Stop::Empty:
        case Stop::NotJson:
        case Stop::NotAnObject:
            return merge.Reason();
        case Stop::TagNotText:
        case Stop::KeysNotList:
        case Stop::ValuesNotList:
            return "not a settings document: " + merge.Reason();
        case Stop::NoData:
        case Stop::DataNotObject:
            return "not a settings document: it has no \"data\" object";
    }
    return std::nullopt;
}

}  // namespace

std::variant<SettingsDocument, NotADocument> ExtractSettingsDocument(std::string_view text) {
    engine::ParsedJson outer = engine::ParseJson(text);
    if (!outer.document) return NotADocument{"the file is not JSON: " + outer.error};
    SettingsDocument settings;
    settings.text = text;
    if (outer.document->is_object() && IsOpenAnswer(*outer.document)) {
        settings.inOpenAnswer = true;
        auto member = outer.document->find("remote_config_json");
        if (member == outer.document->end() || member->is_null()) {
            settings.text = kEmptyDocument;
        } else if (!member->is_string()) {
            return NotADocument{"the open answer's \"remote_config_json\" is not a text"};
        } else {
            settings.text = member->get<std::string>();
        }
        if (engine::ParsedJson inner = engine::ParseJson(settings.text); !inner.document) {
            return NotADocument{"the open answer's \"remote_config_json\" is not JSON: " +
                                inner.error};
        }
    }
    settings.merge = settings.store.Init(settings.text);
    if (auto refusal = Refusal(settings.merge)) return NotADocument{*refusal};
    return settings;
}

}  // namespace cli
