/*
 * Checks the text and exit status the command line gives for wrong commands, bad arguments, help
 * and the version. RunNearmiss runs the command line inside the test process on string streams, so
 * a case can compare both outputs to the byte. Refusals are expected on the error stream with
 * status 2, while help or a version that was asked for goes to the output stream with status 0.
 */
#include "apps/CommandTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::RunNearmiss;

// The whole error text is compared, so the list's order counts too, and a new command must be
// added here. An empty `meant` expects the line to end right after the quoted name: "status" gets
// no suggestion, "plya" gets play.
TEST(CommandLineTest, AnUnknownCommandIsNamedWithTheListOfCommands) {
    struct Case {
        const char* name;
        const char* meant;
    } const cases[] = {
        {"plya", "; did you mean play?"}, {"serve2", "; did you mean serve?"}, {"status", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The option after the name must not draw an error of its own; only the command is
        // reported.
        const auto run = RunNearmiss({c.name, "--levels", "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(run.err, std::string("nearmiss: unknown command '") + c.name + "'" + c.meant +
                               "\ncommands: play version route schedule remote serve simulate\n");
    }
}

TEST(CommandLineTest, ABadArgumentIsOneLineThatSaysWhatWasMeant) {
    // The numeric cases sit just outside their ranges: 18446744073709551616 is one more than 64
    // unsigned bits hold and must be refused, not wrapped to 0. An unknown option is reported
    // together with the value after it, as with "--levles" "3".
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {{"play", "--levles", "3"},
         "nearmiss: not expected: \"--levles\" \"3\"; did you mean --levels?\n"},
        {{"simulate", "--jbos=2"}, "nearmiss: not expected: \"--jbos=2\"; did you mean --jobs?\n"},
        {{"play", "--colour"}, "nearmiss: not expected: \"--colour\"\n"},
        {{"play", "--levels", "abc"},
         "nearmiss: --levels: \"abc\" is not a whole number from 1 to 1000000\n"},
        {{"play", "--levels", "0"},
         "nearmiss: --levels: \"0\" is not a whole number from 1 to 1000000\n"},
        {{"play", "--seed", "-5"},
         "nearmiss: --seed: \"-5\" is not a whole number from 0 to 18446744073709551615\n"},
        {{"simulate", "--seed", "18446744073709551616"},
         "nearmiss: --seed: \"18446744073709551616\" is not a whole number from 0 to "
         "18446744073709551615\n"},
        {{"play", "--ad-fill", "half"},
         "nearmiss: --ad-fill: \"half\" is not a number from 0 to 1\n"},
        {{"play", "--ad-fill", "1.5"},
         "nearmiss: --ad-fill: \"1.5\" is not a number from 0 to 1\n"},
        {{"serve", "--port", "65536"},
         "nearmiss: --port: \"65536\" is not a whole number from 0 to 65535\n"},
    };
    for (const Case& c : cases) {
        // Names the case by its option, so each case needs at least two arguments.
        SCOPED_TRACE(c.args[1]);
        const auto run = RunNearmiss(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(CommandLineTest, TheProgramAloneShowsItsHelpAndTheVersionFlagItsVersion) {
    // With no command the help comes as an error: on the error stream, with status 2.
    const auto alone = RunNearmiss({});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("Usage: nearmiss [OPTIONS] SUBCOMMAND"), std::string::npos);
    EXPECT_NE(alone.err.find("simulate"), std::string::npos);

    const auto flag = RunNearmiss({"--version"});
    const auto command = RunNearmiss({"version"});
    EXPECT_EQ(flag.status, 0);
    // Comparing the two runs keeps the version number itself out of the test.
    EXPECT_EQ(flag.out, command.out);
    EXPECT_TRUE(flag.out.starts_with("nearmiss "));
}

TEST(CommandLineTest, EveryHelpNamesTheProgramAndEndsWithExitStatusesAndExamples) {
    for (const char* command :
         {"play", "version", "route", "schedule", "remote", "serve", "simulate"}) {
        SCOPED_TRACE(command);
        const auto run = RunNearmiss({command, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string("Usage: nearmiss ") + command), std::string::npos);
        // The leading newline ties each heading to the start of a line, and the found offsets then
        // give the order of the two sections.
        const auto statuses = run.out.find("\nExit status:\n  0 ");
        const auto examples = run.out.find("\nExamples:\n  nearmiss ");
        EXPECT_NE(statuses, std::string::npos);
        EXPECT_NE(examples, std::string::npos);
        EXPECT_LT(statuses, examples);
        // No option may show empty brackets as its default.
        EXPECT_EQ(run.out.find("=[]"), std::string::npos);
    }
}

// The space that ends each expected text closes the value: without it "INT=20" would also match a
// default of 200.
TEST(CommandLineTest, AnOptionsHelpShowsItsDefault) {
    struct Case {
        const char* command;
        const char* shown;
    } const cases[] = {{"play", "--levels INT=20 "},
                       {"play", "--data TEXT=nearmiss-data "},
                       {"play", "--profile TEXT=casual "},
                       {"simulate", "--players INT=100 "},
                       {"serve", "--bind TEXT=127.0.0.1 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_NE(RunNearmiss({c.command, "--help"}).out.find(c.shown), std::string::npos);
    }
}

}  // namespace
