#pragma once

#include <spdlog/logger.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Device;
}

namespace VelmoraSDK {

class RecordWriter;

// A pair the service asked to have repeated in every record.
struct MirrorDataItem {
    std::string key;
    std::string value;
};

// What a record's header is stamped from at the moment it is made: the SDK's
// identity values, the ad facade's version, the user tag, the clocks, the
// session, the record's number and the device (none: its members stay empty).
struct HeaderStamp {
    std::string_view idfa;
    std::string_view idfv;
    std::string_view buildNumber;
    std::string_view userId;
    std::string_view consentStatus;
    std::string_view adjustId;
    const std::vector<MirrorDataItem>* mirrorData = nullptr;
    std::int64_t realSessionId = 0;
    std::string_view adSdkVersion;
    std::string_view userTag;
    std::int64_t now = 0;
    double realtimeSinceStartup = 0;
    std::int64_t sessionId = 0;
    std::int32_t order = 0;
    const platform::Device* device = nullptr;
};

// The header every record of the SDK begins with: device, application,
// session and user context at the moment the record is made.
struct BaseData {
    virtual ~BaseData() = default;

    std::string platform = "android";
    std::string idfa;
    std::string idfv;
    std::string bundle;
    std::string lang;
    std::string app_version;
    std::string build_number;
    std::string os_version;
    std::string sdk_version;
    std::string ad_sdk_version;
    std::string device_model;
    std::string user_tag;
    std::int64_t create_date = 0;
    std::int64_t session_id = 0;
    std::int64_t real_session_id = 0;
    float real_time_since_start_up = 0;
    std::string timezone_offset;
    std::string user_id;
    std::string consent_status;
    std::int32_t order = 0;
    std::vector<MirrorDataItem> mirror_data;
    std::string adjustId;

    // Stamps the header. A device query that throws is logged and leaves the
    // members it would have filled empty.
    void Fill(const HeaderStamp& stamp, spdlog::logger& log);

    // The members in the order the service reads them; a record type writes
    // its own after these.
    virtual void WriteMembers(RecordWriter& writer) const;
    std::string ToJson(spdlog::logger& log) const;
};

// The two-letter code of a device language by its name ("Hebrew" is "IW");
// "EN" for every name the table does not hold.
std::string_view LanguageCode(std::string_view languageName);

// An offset from UTC as hours:minutes:seconds, negative west ("-05:30:00").
std::string TimeZoneOffsetText(int minutes);

}  // namespace VelmoraSDK
