#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace VelmoraSDK {

// The SDK's own idea of the level being played, for records that carry no
// level of their own. One per world, -1 until the first level starts.
class MonitoringUtils {
public:
    static MonitoringUtils& GetInstance();

    std::int32_t CurrentLevel() const { return _currentLevel; }
    void SetCurrentLevel(std::int32_t level) { _currentLevel = level; }

    // One performance sample: the frame rate and the level it was taken at.
    void AddSample(double fps) {
        _fpsSessionLog.push_back(fps);
        _currentLevelLog.push_back(_currentLevel);
    }
    // The samples since the last take, which start again from none.
    std::vector<double> TakeFpsLog() { return std::exchange(_fpsSessionLog, {}); }
    std::vector<std::int32_t> TakeLevelLog() { return std::exchange(_currentLevelLog, {}); }

private:
    std::int32_t _currentLevel = -1;
    std::vector<double> _fpsSessionLog;
    std::vector<std::int32_t> _currentLevelLog;
};

}  // namespace VelmoraSDK
