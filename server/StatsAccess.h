#pragma once

#include <string>
#include <string_view>

namespace server {

// Who may read the statistics. With a token set, only a request whose
// "Authorization" is "Bearer TOKEN"; without one, anyone while the service
// listens on loopback only, and no one when it listens beyond.
class StatsAccess {
public:
    enum class Verdict { Allowed, WrongToken, Closed };

    // `token` "" for none. Only a digest of it under a key made for this
    // process is kept, and a guess is compared by its digest: the time
    // taken says nothing of the token, not even its length.
    explicit StatsAccess(std::string_view token);

    Verdict Check(std::string_view authorization, bool loopbackOnly) const;
    bool HasToken() const { return !digest_.empty(); }

private:
    std::string key_;
    std::string digest_;  // "" without a token
};

}  // namespace server
