#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace server {

// Shares of requests the service mishandles on purpose, so that a client's
// retries can be watched. Written as comma-separated items, in any order,
// each at most once; an empty text means no faults:
//   500=P          answer status 500 to a share P of requests
//   drop=P         close the connection without an answer
//   delay=P:Nms    hold the answer N milliseconds, then answer as usual
//   seed=S         the seed of the draws (default 1)
// P is a decimal number in [0, 1] and the shares add up to at most 1; for
// example "500=0.2,drop=0.1,delay=0.05:200ms,seed=7".
struct Faults {
    double error = 0;
    double drop = 0;
    double delay = 0;
    int delayMs = 0;
    std::uint64_t seed = 1;
};

// The settings, or none with a one-line `error` naming the item at fault.
std::optional<Faults> ParseFaults(std::string_view spec, std::string& error);

enum class Fault { None, Error, Drop, Delay };

// One draw per request from a seeded generator: the same seed and the same
// order of requests give the same faults. Safe from any thread.
class FaultDraws {
public:
    explicit FaultDraws(const Faults& faults);

    Fault Next();

private:
    Faults faults_;
    std::mutex mutex_;
    std::mt19937_64 generator_;
};

}  // namespace server
