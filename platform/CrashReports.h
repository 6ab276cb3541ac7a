#pragma once

#include <optional>
#include <string>

namespace platform {

// What the platform kept of the last run's crash: when, in the device's date
// format, and the report.
struct CrashReport {
    std::string time;
    std::string text;
};

class CrashReports {
public:
    virtual ~CrashReports();
    // The crash of an earlier run, or none.
    virtual std::optional<CrashReport> LastReport() const = 0;
};

}  // namespace platform
