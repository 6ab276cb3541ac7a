#pragma once

#include <cstdint>

namespace VelmoraSDK {

// The SDK's own idea of the level being played, for records that carry no
// level of their own. One per world, -1 until the first level starts.
class MonitoringUtils {
public:
    static MonitoringUtils& GetInstance();

    std::int32_t CurrentLevel() const { return _currentLevel; }
    void SetCurrentLevel(std::int32_t level) { _currentLevel = level; }

private:
    std::int32_t _currentLevel = -1;
};

}  // namespace VelmoraSDK
