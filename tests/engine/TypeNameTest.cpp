/*
 * Checks that a type's readable name, namespaces included, reaches the messages people see. It
 * asks for the name directly, then provokes a missing service and a scene reference to a component
 * its target lacks, and looks for the name in each message.
 */
#include "engine/ComponentRegistry.h"
#include "engine/SceneManager.h"
#include "engine/ServiceRegistry.h"
#include "engine/TypeName.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

namespace clocks {
struct WallClock {};
}  // namespace clocks

// Its field refers to a component, while the scene file gives just an object's name, so loading
// has to look for a Recorder on that object.
struct Holder : engine::Behaviour {
    engine::Ref<testing_support::Recorder> recorder;
};

// Messages name types as they are written, never by their mangled names.
TEST(TypeNameTest, MessagesNameTypesAsWritten) {
    EXPECT_EQ(engine::ReadableTypeName<clocks::WallClock>(),
              "(anonymous namespace)::clocks::WallClock");

    engine::ServiceRegistry services;
    try {
        services.Get<clocks::WallClock>();
        // Reached if the lookup returns instead of throwing.
        FAIL() << "a missing service was found";
    } catch (const engine::MissingService& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("no service of type (anonymous namespace)::clocks::WallClock"));
    }

    testing_support::TestWorld t;
    t.world.Registry().Register<testing_support::Recorder>("Recorder");
    t.world.Registry().Register<Holder>("Holder").Field("recorder", &Holder::recorder);
    t.world.Scenes().AddScene(
        {"s",
         {},
         json{{"objects",
               {{{"name", "A"}, {"components", {{{"type", "Holder"}, {"recorder", "B"}}}}},
                {{"name", "B"}}}}}});
    t.world.Scenes().LoadScene(0);
    t.world.Step(0.016f);
    // B exists but was given no components, so the reference finds the object and then fails on
    // the type.
    EXPECT_TRUE(t.log->Contains("the object at \"B\" has no Recorder"));
}

}  // namespace
