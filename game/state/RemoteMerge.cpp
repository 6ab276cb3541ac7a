/*
 * Turns the record a settings merge leaves behind into words and log lines. The stop value decides
 * which other fields count: parseError for NotJson, at for KeyNotText, the two counts for NoValue
 * and atKey for ValueNotText. Log takes its error text from Reason, and nothing here changes the
 * record.
 */
#include "game/state/RemoteMerge.h"

#include "engine/Quote.h"
#include "game/state/RemoteConfig.h"

namespace VelmoraSDK {

std::size_t RemoteMerge::UnpairedValues() const {
    // The counts are unsigned, so the comparison guards the subtraction: 2 values for 3 keys would
    // wrap to a huge number. 5 values for 3 keys give 2.
    return stop == Stop::None && valueCount > keyCount ? valueCount - keyCount : 0;
}

std::string RemoteMerge::Reason() const {
    switch (stop) {
        case Stop::None:
            return {};
        case Stop::Empty:
            return "the document is empty";
        case Stop::NotJson:
            return "not a settings document: " + parseError;
        case Stop::NotAnObject:
            return "not a settings document: the text is not a JSON object";
        case Stop::TagNotText:
            return "\"tag\" is not a text";
        case Stop::NoData:
            return "the document has no \"data\"";
        case Stop::DataNotObject:
            return "\"data\" is not an object";
        case Stop::KeysNotList:
            return "\"data.keys\" is not a list";
        case Stop::ValuesNotList:
            return "\"data.values\" is not a list";
        case Stop::KeyNotText:
            return "key " + std::to_string(at) + " is not a text";
        case Stop::NoValue:
            return "\"data.values\" has " + std::to_string(valueCount) + " entries for " +
                   std::to_string(keyCount) + " keys";
        case Stop::ValueNotText:
            return "the value of " + engine::Quote(atKey.value_or("")) + " is not a text";
    }
    return {};
}

void RemoteMerge::Log(spdlog::logger& log) const {
    if (refusedTagBytes) {
        log.warn("RemoteConfig: the tag of {} bytes is longer than {}; it is ignored",
                 *refusedTagBytes, kMaxUserTagBytes);
    }
    // Checked apart from the refused tag, so one merge can log both lines.
    if (stop != Stop::None) log.error("RemoteConfig Init failed: {}", Reason());
}

}  // namespace VelmoraSDK
