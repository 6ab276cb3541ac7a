#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace VelmoraSDK {

// What one RemoteConfig::Init made of a settings document. The game's log and
// `nearmiss remote` both tell it from here, so the two cannot disagree.
struct RemoteMerge {
    // Where the merge stopped. Up to ValuesNotList nothing of the document is
    // stored (a tag read before the stop stays); from KeyNotText on, the pairs
    // before `at` are.
    enum class Stop {
        None,
        Empty,
        NotJson,
        NotAnObject,
        TagNotText,
        NoData,
        DataNotObject,
        KeysNotList,
        ValuesNotList,
        KeyNotText,
        NoValue,
        ValueNotText,
    };

    enum class Outcome {
        Added,     // the store had no such key
        Replaced,  // the value replaces one stored before this document
        Repeated,  // the key came earlier in this document: the later value wins
    };

    struct Entry {
        std::string key;
        Outcome outcome;
    };

    // The pairs stored, in the document's order.
    std::vector<Entry> stored;
    Stop stop = Stop::None;
    // The pair the merge stopped at, and its key when that is a text.
    std::size_t at = 0;
    std::optional<std::string> atKey;
    // NotJson: the reader's error, quoting none of the text.
    std::string parseError;
    std::size_t keyCount = 0;
    std::size_t valueCount = 0;
    // The size of a tag too long to keep, which was read as none.
    std::optional<std::size_t> refusedTagBytes;

    // Values past the last key of a document read to its end: no key reads them.
    std::size_t UnpairedValues() const;
    // Why the merge stopped, as the log says it; empty when it did not.
    std::string Reason() const;
    // The store's lines for this merge: the refused tag, then the stop.
    void Log(spdlog::logger& log) const;
};

}  // namespace VelmoraSDK
