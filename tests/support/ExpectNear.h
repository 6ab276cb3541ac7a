#pragma once

#include "engine/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

// Positions that went through float arithmetic (parents, easings, paths).
inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace testing_support
