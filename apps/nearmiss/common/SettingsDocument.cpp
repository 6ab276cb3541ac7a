/*
 * Recognises which form of settings a JSON text holds, brings it to one document text and merges
 * that into a fresh store. An open answer is unpacked, a plain object is wrapped, and anything
 * else goes to the store as it came. The store's stop reason then decides whether the result is a
 * document or a refusal.
 */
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

// Used when an open answer has no settings text or a null one, so that it still yields a document,
// with no keys.
const char* kEmptyDocument = R"({"tag":"NO_TAG","data":{"keys":[],"values":[]}})";

bool IsOpenAnswer(const json& document) {
    // A "data" member marks a settings document, even when it also has a member such as "hash".
    if (document.contains("data")) return false;
    return std::any_of(std::begin(kOpenAnswerMembers), std::end(kOpenAnswerMembers),
                       [&](std::string_view member) { return document.contains(member); });
}

bool IsPlainForm(const json& document) {
    return document.is_object() && !document.contains("data") && !document.contains("tag");
}

// The document the plain form stands for, untagged as a document without a
// tag is; numbers and true or false are written as the getters read them.
std::variant<std::string, NotADocument> WrapPlainForm(const json& plain) {
    // The two lists run in parallel, a value at the same index as its key: {"A": 1, "B": true}
    // becomes keys ["A", "B"] and values ["1", "True"].
    json keys = json::array();
    json values = json::array();
    for (const auto& [key, value] : plain.items()) {
        keys.push_back(key);
        if (value.is_string())
            values.push_back(value);
        else if (value.is_boolean())
            values.push_back(value.get<bool>() ? "True" : "False");
        else if (value.is_number())
            values.push_back(value.dump());
        else
            return NotADocument{"the value of \"" + key +
                                "\" is not a text, a number, true or false"};
    }
    return json{{"data", {{"keys", keys}, {"values", values}}}}.dump();
}

// A document the store refuses as a whole, in the words this command has
// always used; none for one it reads, even in part.
std::optional<std::string> Refusal(const VelmoraSDK::RemoteMerge& merge) {
    using Stop = VelmoraSDK::RemoteMerge::Stop;
    // The first group stops at a single key or value, so the document is still accepted; the
    // caller can find the stop in `merge`.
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
    // Tested before the plain form, because an open answer without "tag" would pass that test too
    // and have its members taken for settings.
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
        // Parsed here so that the error names the member; the store's own refusal would not say
        // where the text came from.
        if (engine::ParsedJson inner = engine::ParseJson(settings.text); !inner.document) {
            return NotADocument{"the open answer's \"remote_config_json\" is not JSON: " +
                                inner.error};
        }
    } else if (IsPlainForm(*outer.document)) {
        // One value of an unsupported kind, such as null or a list, refuses the whole file.
        auto wrapped = WrapPlainForm(*outer.document);
        if (auto* failure = std::get_if<NotADocument>(&wrapped)) return *failure;
        settings.plainForm = true;
        settings.text = std::get<std::string>(wrapped);
    }
    // `text` has its final form by now, so the merge describes exactly the text that is returned.
    settings.merge = settings.store.Init(settings.text);
    if (auto refusal = Refusal(settings.merge)) return NotADocument{*refusal};
    return settings;
}

}  // namespace cli
