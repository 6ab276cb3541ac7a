#include "apps/CommandTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::RunNearmiss;

TEST(CommandLineTest, AnUnknownCommandIsNamedWithTheListOfCommands) {
    for (const char* name : {"plya", "status", "serve2"}) {
        SCOPED_TRACE(name);
        const auto run = RunNearmiss({name, "--levels", "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(run.err, std::string("nearmiss: unknown command '") + name +
                               "'\ncommands: play version route schedule remote serve simulate\n");
    }
}

}  // namespace
