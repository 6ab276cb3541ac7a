/*
 * Keeps named int, float and bool values in a sorted map and writes them to the preference store
 * as one JSON object under one key. The constructor loads what is stored, so later declarations
 * fill in only names that are still free. Set marks the set as changed and, unless writes are
 * deferred, calls Persist, which rebuilds text only for entries whose cached text is empty. Code
 * that replaces a value must therefore clear that text as well. Reads of a value go through Find,
 * which throws for an unknown name.
 */
#include "platform/SavedVariables.h"

#include "engine/Quote.h"
#include "engine/SaturatingCast.h"
#include "platform/JsonNumbers.h"
#include "platform/QuotePath.h"

#include <spdlog/fmt/fmt.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>

namespace platform {

namespace {

using Json = nlohmann::json;

// Both the writer and the reader use these spellings, and the match is exact; changing one would
// make values already stored under the old spelling unreadable.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegativeInfinity = "-Infinity";

std::string Quoted(std::string_view name) { return "saved variable " + engine::Quote(name); }

// JSON has no NaN or infinity, so those go as text.
Json FloatToJson(float value) {
    if (std::isnan(value)) return std::string(kNaN);
    if (std::isinf(value)) return std::string(value > 0 ? kInfinity : kNegativeInfinity);
    // Widening is exact, and the double comes back bit for bit, so the float does too.
    return static_cast<double>(value);
}

// Reverses FloatToJson. Any JSON number is accepted, so a whole 3 reads as 3.0, but the only texts
// allowed are the three names above.
std::optional<float> FloatFromJson(const Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
        if (text == kInfinity) return std::numeric_limits<float>::infinity();
        if (text == kNegativeInfinity) return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.is_number()) return std::nullopt;
    double number = value.get<double>();
    // Something like 1e39 lies beyond the largest float, about 3.4e38, and is refused here,
    // because converting an out-of-range double to float is undefined.
    if (std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(number);
}

std::string Dump(const Json& json) {
    // Writes compact JSON. The replace handler turns invalid UTF-8 into the replacement character;
    // the default handler would throw, and this also runs from the destructor, where an exception
    // ends the program.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One entry as the stored object holds it: {"type": ..., "value": ...}
// under its name, the members in the order the JSON writer puts them.
std::string EntryText(std::string_view name, const SavedValue& value) {
    // Dumping the name as JSON adds the quotes and escapes. A variable Coins holding 5 becomes
    // "Coins":{"type":"int","value":5}.
    std::string text = Dump(Json(name));
    text += R"(:{"type":")";
    std::visit(
        [&](auto v) {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, int>) {
                text += R"(int","value":)";
                text += std::to_string(v);
            } else if constexpr (std::is_same_v<T, float>) {
                text += R"(float","value":)";
                text += Dump(FloatToJson(v));
            } else {
                text += R"(bool","value":)";
                text += v ? "true" : "false";
            }
        },
        value);
    text += '}';
    return text;
}

// The value of one {"type": ..., "value": ...} entry, or why it has none.
std::variant<SavedValue, std::string> FromJson(const Json& entry) {
    // The result holds either a value or a reason, and callers tell them apart by asking for the
    // string. The checks run in order, so the type and value members are known to exist before
    // they are read.
    if (!entry.is_object()) return std::string("not an object with \"type\" and \"value\"");
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) return std::string("no \"type\" text");
    if (value == entry.end()) return std::string("no \"value\"");
    const auto& typeName = type->get_ref<const std::string&>();
    if (typeName == "int") {
        // The range is checked before the conversion below, so 2147483648 is refused instead of
        // wrapping. A value written as 5.0 is refused too.
        if (!IsInt32(*value)) return std::string("\"value\" is not a 32-bit integer");
        return SavedValue{value->get<int>()};
    }
    if (typeName == "float") {
        auto number = FloatFromJson(*value);
        if (!number) return std::string("\"value\" is not a float");
        return SavedValue{*number};
    }
    if (typeName == "bool") {
        if (!value->is_boolean()) return std::string("\"value\" is not a boolean");
        return SavedValue{value->get<bool>()};
    }
    return "unknown type " + engine::Quote(typeName);
}

}  // namespace

SavedVariables::SavedVariables(std::shared_ptr<PreferenceStore> store, const Culture& culture,
                               std::shared_ptr<spdlog::logger> logger, std::string storeKey)
    : store_(std::move(store)),
      culture_(culture),
      logger_(std::move(logger)),
      storeKey_(std::move(storeKey)) {
    // Loading here, before anyone can call Declare, is what lets a stored value win over a
    // declared one. The store is used at once, so it must not be null.
    LoadStored();
}

// The store is this object's to keep alive, so a change made during teardown still reaches it.
SavedVariables::~SavedVariables() { Persist(); }

void SavedVariables::LoadStored() {
    if (!store_->HasKey(storeKey_)) return;
    // The last argument turns parse exceptions off; broken text gives a discarded value, tested
    // next.
    Json document = Json::parse(store_->GetString(storeKey_), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        // The text stays in the store until the next write, so it can still be looked at.
        logger_->error(
            "saved variables under preference key {} are not a JSON object; using the declared "
            "values",
            engine::Quote(storeKey_));
        return;
    }
    for (const auto& [name, entry] : document.items()) {
        auto parsed = FromJson(entry);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            logger_->error("stored {} is skipped: {}", Quoted(name), *why);
            continue;
        }
        // The cached text starts empty, so the first write builds this entry afresh. Loading does
        // not set changed_, so a run that sets nothing writes nothing. An entry skipped above is
        // not in the map and drops out of the stored object at the next write.
        values_.insert_or_assign(name, Entry{std::get<SavedValue>(parsed), {}});
    }
}

void SavedVariables::Declare(std::string_view name, SavedValue initialValue) {
    // The known entry keeps its type as well as its value: a name stored as an int stays an int
    // even when declared as a float. A new declaration does not set changed_, so it reaches the
    // store only with the write that a later Set brings about.
    if (values_.find(name) != values_.end()) return;
    values_.emplace(std::string(name), Entry{initialValue, {}});
}

int SavedVariables::LoadDeclarations(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        logger_->error("cannot read saved variable declarations from {}", QuotePath(file));
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Json document = Json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        logger_->error("saved variable declarations in {} are not a JSON object; none declared",
                       QuotePath(file));
        return 0;
    }
    int declared = 0;
    for (const auto& [name, entry] : document.items()) {
        auto parsed = FromJson(entry);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            logger_->error("{}: declaration of {} is skipped: {}", QuotePath(file), Quoted(name),
                           *why);
            continue;
        }
        Declare(name, std::get<SavedValue>(parsed));
        // Counts each well-formed entry, including one whose name was already known and kept its
        // earlier value.
        ++declared;
    }
    return declared;
}

bool SavedVariables::IsDeclared(std::string_view name) const {
    return values_.find(name) != values_.end();
}

std::vector<std::string> SavedVariables::Names() const {
    std::vector<std::string> names;
    names.reserve(values_.size());
    // The map is ordered, so the names come out sorted by their bytes, not in the order of
    // declaration.
    for (const auto& [name, entry] : values_) names.push_back(name);
    return names;
}

// The reference points into the map and stays valid because nothing here erases entries, but a
// later Set of the same name changes what it shows.
const SavedValue& SavedVariables::Find(std::string_view name) const {
    auto found = values_.find(name);
    if (found == values_.end()) throw SavedVariableError(Quoted(name) + " is not declared");
    return found->second.value;
}

SavedValue SavedVariables::Get(std::string_view name) const { return Find(name); }

int SavedVariables::GetInt(std::string_view name) const {
    const SavedValue& value = Find(name);
    if (const int* number = std::get_if<int>(&value)) return *number;
    if (const float* number = std::get_if<float>(&value))
        return engine::SaturatingCast<int>(*number);
    throw SavedVariableError(Quoted(name) + " is a boolean, not a number");
}

float SavedVariables::GetFloat(std::string_view name) const {
    const SavedValue& value = Find(name);
    // A float holds whole numbers exactly only up to 16777216, so 16777217 reads as 16777216.
    if (const int* number = std::get_if<int>(&value)) return static_cast<float>(*number);
    if (const float* number = std::get_if<float>(&value)) return *number;
    throw SavedVariableError(Quoted(name) + " is a boolean, not a number");
}

std::string SavedVariables::TextForm(std::string_view name) const {
    // The visitor takes the value by copy, so decltype is the plain type and the comparison with
    // bool works.
    return std::visit(
        [this](auto v) -> std::string {
            if constexpr (std::is_same_v<decltype(v), bool>) {
                return v ? "True" : "False";
            } else {
                return culture_.ToText(v);
            }
        },
        Find(name));
}

float SavedVariables::ReadFloatText(std::string_view name) const {
    std::string text = TextForm(name);
    // Unlike GetFloat, this goes through text, so the culture's parser decides what counts as a
    // float. When it finds none, the error quotes the text it was given.
    if (auto number = culture_.ParseFloat(text)) return *number;
    throw SavedVariableError(
        fmt::format("{} reads as {}, which is not a float", Quoted(name), engine::Quote(text)));
}

int SavedVariables::ReadIntText(std::string_view name) const {
    // Formatting and parsing use the same culture_, so both follow one set of number conventions.
    std::string text = TextForm(name);
    if (auto number = culture_.ParseInt(text)) return *number;
    throw SavedVariableError(
        fmt::format("{} reads as {}, which is not an integer", Quoted(name), engine::Quote(text)));
}

bool SavedVariables::ReadBool(std::string_view name) const {
    const SavedValue& value = Find(name);
    if (const bool* flag = std::get_if<bool>(&value)) return *flag;
    throw SavedVariableError(Quoted(name) + " is not a boolean");
}

void SavedVariables::Set(std::string_view name, SavedValue value) {
    // A new or different value gets an entry with empty text, which makes Persist build it again.
    // The type counts in the comparison: replacing int 1 with float 1.0 is a change, and the entry
    // becomes a float.
    if (auto found = values_.find(name); found == values_.end())
        values_.emplace(std::string(name), Entry{value, {}});
    else if (found->second.value != value)
        found->second = {value, {}};
    // Set even when the value is equal, so such a call still leads to a write, though with the
    // cached text.
    changed_ = true;
    if (!deferred_) Persist();
}

void SavedVariables::Persist() {
    // Makes repeated calls cheap: a frame without a Set leaves the store alone, and so does the
    // destructor after a final write.
    if (!changed_) return;
    changed_ = false;
    // The object's text, put together from each entry's: a frame that changed
    // one value writes the others as they were.
    std::string document = "{";
    for (auto& [name, entry] : values_) {
        // An entry's text is never empty once built, so empty can stand for "not built yet".
        if (entry.text.empty()) entry.text = EntryText(name, entry.value);
        // Longer than the opening brace means an entry is already there, so the first gets no
        // comma, and an empty set would give {}.
        if (document.size() > 1) document += ',';
        document += entry.text;
    }
    document += '}';
    // The whole object replaces the old text under the key, including declared values that were
    // never set.
    store_->SetString(storeKey_, document);
}

}  // namespace platform
