/*
 * Fills and writes the header that records share. Fill copies the stamp's values, then asks the
 * device for the rest, turning its language name into a code and its offset into text.
 * WriteMembers hands the members to a RecordWriter in a fixed order, and ToJson puts them between
 * braces through WriteJson. Until Fill has run, the header carries only its defaults.
 */
#include "game/services/analytics/records/BaseData.h"

#include "engine/ExceptionText.h"
#include "engine/Quote.h"
#include "game/services/analytics/VelmoraVersion.h"
#include "game/services/analytics/records/RecordWriter.h"
#include "platform/Device.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace VelmoraSDK {

namespace {

using LanguageEntry = std::pair<std::string_view, std::string_view>;

// By the platform's language name, in name order for the search.
constexpr std::array<LanguageEntry, 40> kLanguageCodes = {{
    {"Afrikaans", "AF"},  {"Arabic", "AR"},     {"Basque", "EU"},    {"Belarusian", "BY"},
    {"Bulgarian", "BG"},  {"Catalan", "CA"},    {"Chinese", "ZH"},   {"Czech", "CS"},
    {"Danish", "DA"},     {"Dutch", "NL"},      {"English", "EN"},   {"Estonian", "ET"},
    {"Faroese", "FO"},    {"Finnish", "FI"},    {"French", "FR"},    {"German", "DE"},
    {"Greek", "EL"},      {"Hebrew", "IW"},     {"Hungarian", "HU"}, {"Icelandic", "IS"},
    {"Indonesian", "IN"}, {"Italian", "IT"},    {"Japanese", "JA"},  {"Korean", "KO"},
    {"Latvian", "LV"},    {"Lithuanian", "LT"}, {"Norwegian", "NO"}, {"Polish", "PL"},
    {"Portuguese", "PT"}, {"Romanian", "RO"},   {"Russian", "RU"},   {"SerboCroatian", "SH"},
    {"Slovak", "SK"},     {"Slovenian", "SL"},  {"Spanish", "ES"},   {"Swedish", "SV"},
    {"Thai", "TH"},       {"Turkish", "TR"},    {"Ukrainian", "UK"}, {"Vietnamese", "VI"},
}};
// LanguageCode's binary search relies on this order; an entry added in the wrong place stops the
// build instead of making some names unfindable.
static_assert(std::is_sorted(kLanguageCodes.begin(), kLanguageCodes.end()));

// Pads to at least two digits, so 5 becomes "05". The value must not be negative: -5 would come
// out as "0-5".
void AppendTwoDigits(std::string& out, long value) {
    if (value < 10) out += '0';
    out += std::to_string(value);
}

}  // namespace

// The search stops at the first entry not below the name, which for an unknown name is a neighbour
// or the end, hence the equality check. "Hindi" lands on "Hungarian", differs from it and gives
// "EN".
std::string_view LanguageCode(std::string_view languageName) {
    auto found = std::lower_bound(
        kLanguageCodes.begin(), kLanguageCodes.end(), languageName,
        [](const LanguageEntry& entry, std::string_view name) { return entry.first < name; });
    return found != kLanguageCodes.end() && found->first == languageName ? found->second : "EN";
}

// The sign is split off first, since dividing a negative number would put a minus in both parts.
// For -330 the magnitude is 330: 330 / 60 is 5 and 330 % 60 is 30, giving "-05:30:00".
std::string TimeZoneOffsetText(int minutes) {
    const long magnitude = std::labs(static_cast<long>(minutes));
    std::string text = minutes < 0 ? "-" : "";
    AppendTwoDigits(text, magnitude / 60);
    text += ':';
    AppendTwoDigits(text, magnitude % 60);
    text += ":00";
    return text;
}

// The stamp's views are copied into the record's own strings, so what they point to need only
// outlive this call.
void BaseData::Fill(const HeaderStamp& stamp, spdlog::logger& log) {
    // What cannot fail comes first, so that a failing device still leaves a
    // record with its number, its times and the core's identity.
    idfa = stamp.idfa;
    idfv = stamp.idfv;
    build_number = stamp.buildNumber;
    user_id = stamp.userId;
    consent_status = stamp.consentStatus;
    // A null list leaves mirror_data as it was, which is empty in a new record.
    if (stamp.mirrorData) mirror_data = *stamp.mirrorData;
    adjustId = stamp.adjustId;
    real_session_id = stamp.realSessionId;
    sdk_version = VelmoraVersion::SDK_VERSION;
    ad_sdk_version = stamp.adSdkVersion;
    user_tag = stamp.userTag;
    create_date = stamp.now;
    session_id = stamp.sessionId;
    real_time_since_start_up = static_cast<float>(stamp.realtimeSinceStartup);
    order = stamp.order;
    if (!stamp.device) return;
    try {
        const platform::Device& device = *stamp.device;
        // The order decides what survives a failure: if Language() throws, timezone_offset and
        // bundle are already set, while lang and the three members after it stay as they were.
        timezone_offset = TimeZoneOffsetText(device.TimeZoneOffsetMinutes());
        bundle = device.BundleId();
        lang = LanguageCode(device.Language());
        app_version = device.ApplicationVersion();
        os_version = device.OperatingSystem();
        device_model = device.Model();
    } catch (...) {
        log.error(
            "record header: a device query failed ({}); the device members after it are empty",
            engine::EscapeControl(engine::ExceptionText(std::current_exception())));
    }
}

void BaseData::WriteMembers(RecordWriter& writer) const {
    writer.Text("platform", platform);
    writer.Text("idfa", idfa);
    writer.Text("idfv", idfv);
    writer.Text("bundle", bundle);
    writer.Text("lang", lang);
    writer.Text("app_version", app_version);
    writer.Text("build_number", build_number);
    writer.Text("os_version", os_version);
    writer.Text("sdk_version", sdk_version);
    writer.Text("ad_sdk_version", ad_sdk_version);
    writer.Text("device_model", device_model);
    writer.Text("user_tag", user_tag);
    writer.Int64("create_date", create_date);
    writer.Int64("session_id", session_id);
    writer.Int64("real_session_id", real_session_id);
    writer.Float("real_time_since_start_up", real_time_since_start_up);
    writer.Text("timezone_offset", timezone_offset);
    writer.Text("user_id", user_id);
    writer.Text("consent_status", consent_status);
    writer.Int("order", order);
    // With no pairs the array is still written, empty.
    writer.StartArray("mirror_data");
    for (const MirrorDataItem& item : mirror_data) {
        writer.StartObject();
        writer.Text("key", item.key);
        writer.Text("value", item.value);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Text("adjustId", adjustId);
}

// WriteJson sees a BaseData here, but its WriteMembers call is virtual, so a derived record's own
// members are written too.
std::string BaseData::ToJson(spdlog::logger& log) const { return WriteJson(*this, log); }

}  // namespace VelmoraSDK
