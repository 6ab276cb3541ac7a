/*
 * Exercises typed saved variables over an in-memory preference store: declaring, setting, reading
 * by type or through text, and writing the set out and loading it again. A fixture holds one
 * store, and a second SavedVariables made over it stands for the next run of the program, showing
 * what was really written. Misuse by the caller surfaces as a SavedVariableError, whose message
 * ErrorOf returns for comparison. Bad entries in stored text or in a declaration file are skipped
 * instead and leave a line in the captured log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/SavedVariables.h"
#include "platform/simulated/MemoryPreferenceStore.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using ::testing::HasSubstr;

class SavedVariablesTest : public ::testing::Test {
protected:
    SavedVariablesTest() { logging.SetConsoleLevel(spdlog::level::off); }

    // Each call gives a new object over the same store, so it knows only what earlier objects have
    // written there, not what they still hold unwritten.
    SavedVariables Make(const Culture& culture = Culture::Invariant()) {
        return SavedVariables(store, culture, logging.Get("platform"));
    }

    // Must stay ahead of log: members are initialised in declaration order, and log is obtained
    // from logging.
    engine::Logging logging;
    std::shared_ptr<engine::LogCapture> log = logging.Capture();
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
};

// Returns the message of a SavedVariableError, or an empty string when the read succeeds. The
// messages expected by the tests are not empty, so a read that wrongly succeeds fails the
// comparison. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const SavedVariableError& error) {
        return error.what();
    }
    return "";
}

// One stored value with the text it must show in a culture, and what parsing that text as a float
// and as an integer must give.
struct ReadCase {
    SavedValue value;
    const Culture* culture;
    std::string text;
    std::optional<float> floatText;  // nullopt: the read is an error
    // Here too nullopt means the read is an error. 1e20f reads as a float but not as an integer,
    // since its text is "1E+20".
    std::optional<int> intText;
};

TEST_F(SavedVariablesTest, TextReadsParseTheValuesTextFormInTheDeviceCulture) {
    const Culture& inv = Culture::Invariant();
    const Culture& de = Culture::DeDe();
    // The culture changes the decimal separator alone: 3.5f shows as "3,5" in German and parses
    // back to 3.5 because the same culture reads it. Large numbers get no grouping marks, and
    // booleans keep "True" and "False" in both cultures.
    const std::vector<ReadCase> cases = {
        {3, &inv, "3", 3.0f, 3},
        {3.0f, &inv, "3", 3.0f, 3},  // an integer and a float 3 read alike
        {-12, &inv, "-12", -12.0f, -12},
        {3.5f, &inv, "3.5", 3.5f, std::nullopt},
        {3.5f, &de, "3,5", 3.5f, std::nullopt},
        {7.126f, &de, "7,126", 7.126f, std::nullopt},
        {1234567.0f, &de, "1234567", 1234567.0f, 1234567},
        {1e20f, &inv, "1E+20", 1e20f, std::nullopt},
        {true, &inv, "True", std::nullopt, std::nullopt},
        {false, &de, "False", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SavedVariables variables = Make(*c.culture);
        variables.Declare("V", c.value);
        SCOPED_TRACE("\"" + c.text + "\" in \"" + c.culture->Name() + "\"");
        EXPECT_EQ(variables.TextForm("V"), c.text);
        if (c.floatText) {
            EXPECT_EQ(variables.ReadFloatText("V"), *c.floatText);
        } else {
            // The message quotes the text form, not the stored value, so a boolean is reported as
            // "True" or "False".
            EXPECT_THAT(ErrorOf([&] { variables.ReadFloatText("V"); }),
                        HasSubstr("saved variable \"V\" reads as \"" + c.text + "\""));
        }
        if (c.intText) {
            EXPECT_EQ(variables.ReadIntText("V"), *c.intText);
        } else {
            EXPECT_THAT(ErrorOf([&] { variables.ReadIntText("V"); }),
                        HasSubstr("which is not an integer"));
        }
    }
}

// A plain cast of a float outside the int range is undefined in C++, so GetInt has to settle these
// cases itself: too large gives the maximum, too small the minimum, and NaN gives 0.
TEST_F(SavedVariablesTest, IntegerReadsOfFloatsPastTheRangeSaturate) {
    SavedVariables variables = Make();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored;
        int read;
    };
    // Floats just below 2^31 are 128 apart, so 2147483520 converts exactly while the next one up,
    // 2147483648, is already one past the int maximum of 2147483647 and is clamped.
    for (const Case& c : {Case{3e9f, std::numeric_limits<int>::max()},
                          Case{2147483648.0f, std::numeric_limits<int>::max()},
                          Case{2147483520.0f, 2147483520},  // the largest float below 2^31
                          Case{-2147483648.0f, std::numeric_limits<int>::min()},
                          Case{-3e9f, std::numeric_limits<int>::min()}, Case{inf, 2147483647},
                          Case{-inf, std::numeric_limits<int>::min()},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        variables.Set("Count", c.stored);
        EXPECT_EQ(variables.GetInt("Count"), c.read) << c.stored;
    }
}

TEST_F(SavedVariablesTest, TypedReadsConvertNumbersAndRefuseBooleans) {
    SavedVariables variables = Make();
    variables.Declare("Int", 3);
    variables.Declare("Float", 3.9f);
    variables.Declare("Negative", -3.9f);
    variables.Declare("Haptic", true);

    EXPECT_EQ(variables.GetInt("Int"), 3);
    EXPECT_EQ(variables.GetFloat("Int"), 3.0f);
    EXPECT_EQ(variables.GetInt("Float"), 3);
    // Conversion cuts toward zero: -3.9 gives -3, where rounding down or to the nearest would give
    // -4.
    EXPECT_EQ(variables.GetInt("Negative"), -3);
    EXPECT_EQ(variables.GetFloat("Float"), 3.9f);
    EXPECT_EQ(ErrorOf([&] { variables.GetInt("Haptic"); }),
              "saved variable \"Haptic\" is a boolean, not a number");
    EXPECT_EQ(ErrorOf([&] { variables.GetFloat("Haptic"); }),
              "saved variable \"Haptic\" is a boolean, not a number");
}

TEST_F(SavedVariablesTest, StrictBooleanReadRefusesNumbers) {
    SavedVariables variables = Make();
    variables.Declare("Haptic", true);
    variables.Declare("Sound", 1);
    EXPECT_TRUE(variables.ReadBool("Haptic"));
    // An integer 1 is not taken as true; the stored type has to be boolean.
    EXPECT_EQ(ErrorOf([&] { variables.ReadBool("Sound"); }),
              "saved variable \"Sound\" is not a boolean");
}

TEST_F(SavedVariablesTest, ReadingAnUndeclaredNameIsAnErrorUntilItIsSet) {
    SavedVariables variables = Make();
    // Every way of reading is listed, so that none of them quietly returns a default for an
    // unknown name.
    const std::vector<std::function<void()>> reads = {
        [&] { variables.Get("Nope"); },         [&] { variables.GetInt("Nope"); },
        [&] { variables.GetFloat("Nope"); },    [&] { variables.ReadFloatText("Nope"); },
        [&] { variables.ReadIntText("Nope"); }, [&] { variables.ReadBool("Nope"); },
        [&] { variables.TextForm("Nope"); },
    };
    for (const auto& read : reads) {
        EXPECT_EQ(ErrorOf(read), "saved variable \"Nope\" is not declared");
    }
    EXPECT_THAT(ErrorOf([&] { variables.Get("nope"); }), HasSubstr("not declared"))
        << "names are case-sensitive";

    // Set needs no earlier declaration: it declares the name and gives it the type of the value,
    // here float.
    variables.Set("Nope", 2.5f);
    EXPECT_TRUE(variables.IsDeclared("Nope"));
    EXPECT_EQ(std::get<float>(variables.Get("Nope")), 2.5f);
}

TEST_F(SavedVariablesTest, EveryWriteStoresTheWholeSetWithItsTypes) {
    // Values that a careless text form would lose: 3 and 3.0f differ in type alone, the largest
    // and the smallest float need enough digits, and NaN, infinity and negative zero have no plain
    // integer or fraction to stand for them.
    const std::vector<std::pair<std::string, SavedValue>> written = {
        {"IntThree", 3},
        {"FloatThree", 3.0f},
        {"Tenth", 0.1f},
        {"Money", 7.126f},
        {"Max", std::numeric_limits<float>::max()},
        {"Tiny", std::numeric_limits<float>::denorm_min()},
        {"NegativeZero", -0.0f},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
        {"Infinite", -std::numeric_limits<float>::infinity()},
        {"Lowest", std::numeric_limits<int>::min()},
        {"Sound", false},
    };
    {
        SavedVariables variables = Make();
        for (const auto& [name, value] : written) variables.Set(name, value);
    }
    ASSERT_TRUE(store->HasKey("SavedVariables"));

    // What is stored does not depend on the culture that reads it.
    SavedVariables reloaded = Make(Culture::DeDe());
    for (const auto& [name, value] : written) {
        SCOPED_TRACE(name);
        SavedValue back = reloaded.Get(name);
        // Compares which type each variant holds. It is an ASSERT because the std::get<float>
        // below would throw if a float came back as something else.
        ASSERT_EQ(back.index(), value.index());
        if (const float* f = std::get_if<float>(&value)) {
            // Compared bit by bit, since == would fail for NaN, which never equals itself, and
            // would pass for -0.0f read back as 0.0f.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(back)),
                      std::bit_cast<std::uint32_t>(*f));
        } else {
            EXPECT_EQ(back, value);
        }
    }
}

TEST_F(SavedVariablesTest, StoredValuesOverrideDeclarationsAndKeepTheirType) {
    {
        SavedVariables variables = Make();
        variables.Declare("RaceWinCount", 0);
        variables.Set("RaceWinCount", 4.0f);
    }
    SavedVariables reloaded = Make();
    // The declaration comes after the stored value and gives an int, yet the stored 4.0f wins with
    // its float type. Haptic was not stored, so its declared value stands.
    reloaded.Declare("RaceWinCount", 0);
    reloaded.Declare("Haptic", true);
    // Variants holding different types are unequal, so this also fails if the value came back as
    // the int 4.
    EXPECT_EQ(reloaded.Get("RaceWinCount"), SavedValue(4.0f));
    EXPECT_EQ(reloaded.Get("Haptic"), SavedValue(true));
}

// Deferred, the set reaches the store when it is persisted or goes, not at every change.
TEST_F(SavedVariablesTest, DeferredChangesWaitForPersistOrTheEnd) {
    {
        SavedVariables variables = Make();
        variables.DeferWrites();
        variables.Set("Money", 1.0f);
        EXPECT_FALSE(store->HasKey("SavedVariables"));
        variables.Persist();
        // A fresh object sees just what is in the store, so this proves that Persist wrote the set
        // at once.
        EXPECT_EQ(Make().Get("Money"), SavedValue(1.0f));
        variables.Set("Money", 2.0f);
        // The second change is still pending, so the store keeps the 1.0f from the last Persist.
        EXPECT_EQ(Make().Get("Money"), SavedValue(1.0f));
    }
    // Leaving the block destroyed the object, and that wrote the pending 2.0f without another
    // Persist.
    EXPECT_EQ(Make().Get("Money"), SavedValue(2.0f));
}

// Each entry's written text is kept between writes: one written earlier
// stays as it was, one changed since (in value or in type alone) is new.
TEST_F(SavedVariablesTest, AWriteKeepsTheEntriesThatDidNotChange) {
    SavedVariables variables = Make();
    variables.DeferWrites();
    variables.Set("Count", 3);
    // The quotes in the name must be escaped in the stored JSON, and this entry is not touched
    // again, so later writes have to carry its kept text along.
    variables.Set("Say \"hi\"", true);
    variables.Persist();
    // The same number with another type: kept text chosen by comparing numbers alone would still
    // store an int here.
    variables.Set("Count", 3.0f);
    variables.Persist();
    SavedVariables reloaded = Make();
    EXPECT_EQ(reloaded.Get("Count"), SavedValue(3.0f));
    EXPECT_EQ(reloaded.Get("Say \"hi\""), SavedValue(true));
    // Now the value changes and the type stays, the other way in which kept text goes out of date.
    variables.Set("Count", 4.0f);
    variables.Persist();
    EXPECT_EQ(Make().Get("Count"), SavedValue(4.0f));
}

TEST_F(SavedVariablesTest, UsesItsOwnStoreKey) {
    // The fourth argument names the store key. Make leaves it out and so gets "SavedVariables",
    // which must stay absent here.
    SavedVariables variables(store, Culture::Invariant(), logging.Get("platform"), "Other");
    variables.Set("A", 1);
    EXPECT_TRUE(store->HasKey("Other"));
    EXPECT_FALSE(store->HasKey("SavedVariables"));
}

TEST_F(SavedVariablesTest, MalformedStoredTextIsLoggedAndKeptUntilTheNextWrite) {
    // The closing braces are missing, so the text does not parse as JSON at all and none of its
    // entries can be used, not even Money.
    const std::string bad = "{\"Money\": {\"type\": \"float\", \"value\": 5";
    store->SetString("SavedVariables", bad);
    SavedVariables variables = Make();
    variables.Declare("Money", 0.0f);

    EXPECT_EQ(variables.Get("Money"), SavedValue(0.0f));
    EXPECT_EQ(log->Count("\"SavedVariables\" are not a JSON object"), 1);
    // Neither loading nor declaring may write, or the damaged text would be lost before anything
    // new was saved.
    EXPECT_EQ(store->GetString("SavedVariables"), bad);

    variables.Set("Haptic", false);
    SavedVariables reloaded = Make();
    // Money was declared but never set, and reloaded does not declare it. Finding it here shows
    // that a write stores declared values along with the set ones.
    EXPECT_EQ(reloaded.Get("Money"), SavedValue(0.0f));
    EXPECT_EQ(reloaded.Get("Haptic"), SavedValue(false));
}

TEST_F(SavedVariablesTest, MalformedStoredEntryIsSkippedAndTheRestLoads) {
    store->SetString(
        "SavedVariables",
        R"({"Good": {"type": "int", "value": 7}, "Bad": {"type": "text", "value": "x"}})");
    SavedVariables variables = Make();
    // The stored entry was dropped, so the name is free and the declaration supplies its value,
    // just as for a name never stored.
    variables.Declare("Bad", true);
    EXPECT_EQ(variables.Get("Good"), SavedValue(7));
    EXPECT_EQ(variables.Get("Bad"), SavedValue(true));
    EXPECT_TRUE(log->Contains("stored saved variable \"Bad\" is skipped: unknown type \"text\""));
}

TEST_F(SavedVariablesTest, DeclarationFileSkipsBadEntries) {
    testing_support::TempDir dir;
    // Three good entries, then eight that each break one rule. Among them, 4294967296 is 2^32 and
    // does not fit an int, 1e300 is past the largest float of about 3.4e38, and a boolean given as
    // 1 or a number given in quotes is not converted.
    testing_support::WriteFile(dir / "variables.json", R"({
        "Money": {"type": "float", "value": 1.5},
        "Level": {"type": "int", "value": 2},
        "Sound": {"type": "bool", "value": true},
        "Unknown": {"type": "string", "value": "x"},
        "Fraction": {"type": "int", "value": 1.5},
        "Range": {"type": "int", "value": 4294967296},
        "Truthy": {"type": "bool", "value": 1},
        "Text": {"type": "float", "value": "1.5"},
        "TooBig": {"type": "float", "value": 1e300},
        "Valueless": {"type": "int"},
        "Flat": 3
    })");
    SavedVariables variables = Make();
    // The result counts accepted entries, so bad ones neither add to it nor stop the good ones
    // from loading.
    EXPECT_EQ(variables.LoadDeclarations(dir / "variables.json"), 3);
    EXPECT_EQ(variables.Get("Money"), SavedValue(1.5f));
    EXPECT_EQ(variables.Get("Level"), SavedValue(2));
    EXPECT_EQ(variables.Get("Sound"), SavedValue(true));
    for (const char* skipped :
         {"Unknown", "Fraction", "Range", "Truthy", "Text", "TooBig", "Valueless", "Flat"}) {
        EXPECT_FALSE(variables.IsDeclared(skipped)) << skipped;
        // Exactly one line for each skipped name, so that a bad entry is neither silent nor
        // reported twice.
        EXPECT_EQ(log->Count("declaration of saved variable \"" + std::string(skipped) + "\""), 1)
            << skipped;
    }
}

TEST_F(SavedVariablesTest, UnreadableDeclarationFileDeclaresNothing) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "broken.json", "[1, 2");
    SavedVariables variables = Make();
    EXPECT_EQ(variables.LoadDeclarations(dir / "missing.json"), 0);
    EXPECT_EQ(variables.LoadDeclarations(dir / "broken.json"), 0);
    EXPECT_TRUE(log->Contains("cannot read saved variable declarations from"));
    EXPECT_TRUE(log->Contains("broken.json\" are not a JSON object"));
    EXPECT_TRUE(variables.Names().empty());
}

TEST_F(SavedVariablesTest, OutsideTextInLogLinesStaysOnOneLine) {
    testing_support::TempDir dir;
    // The newline is part of the folder's name, so it reaches the log through the path and not
    // through any JSON.
    const auto folder = dir / "odd\nfolder";
    std::filesystem::create_directory(folder);
    testing_support::WriteFile(folder / "variables.json", "{\"Two\\nLines\": 3}");
    // In this raw string the escapes are left for the JSON parser, which turns them into a real
    // bell character in the name and a real newline in the type.
    store->SetString("SavedVariables", R"({"Bell\u0007": {"type": "te\nxt", "value": 1}})");
    SavedVariables variables = Make();
    variables.LoadDeclarations(folder / "variables.json");
    variables.LoadDeclarations(folder / "missing.json");

    // The log shows control characters as visible escapes: the bell as \x07 and the newline as \n.
    EXPECT_TRUE(
        log->Contains("stored saved variable \"Bell\\x07\" is skipped: unknown type \"te\\nxt\""));
    EXPECT_TRUE(
        log->Contains("odd\\nfolder/variables.json\": declaration of saved variable "
                      "\"Two\\nLines\" is skipped"));
    EXPECT_TRUE(log->Contains("from \"" + dir.Path().string() + "/odd\\nfolder/missing.json\""));
    for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
}

// The game's readers each use one read style; the declarations must suit them.
TEST_F(SavedVariablesTest, ContentDeclaresEveryVariableForItsReaders) {
    // German uses a decimal comma, so the declared values must read back through text in a culture
    // whose number format differs from that of the JSON file.
    SavedVariables variables = Make(Culture::DeDe());
    // An ASSERT, since without declarations each read below would only repeat the same error.
    ASSERT_GT(variables.LoadDeclarations(NEARMISS_SOURCE_DIR "/content/variables.json"), 0);
    EXPECT_FALSE(log->Contains("skipped"));

    // These are read both through text and by type, so each must be declared as a number; a
    // boolean would make both reads fail.
    for (const char* name : {"Money", "StartLevel", "NonButtonStartLevel", "CashLevel", "NearLevel",
                             "CarOfferClaimed", "RaceWinCount", "RaceRestartCount"}) {
        EXPECT_EQ(variables.ReadFloatText(name), 0.0f) << name;
        EXPECT_NO_THROW(variables.GetFloat(name)) << name;
    }
    // The integer text read refuses fractions and booleans, so these must be declared with whole
    // values.
    for (const char* name : {"ActivePack", "PackOfferInterval", "PackToProgress"}) {
        EXPECT_NO_THROW(variables.ReadIntText(name)) << name;
    }
    EXPECT_EQ(variables.ReadIntText("PackOfferInterval"), 5);
    EXPECT_EQ(variables.ReadIntText("PackToProgress"), 1);
    EXPECT_EQ(variables.GetInt("iap_noads"), 0);
    EXPECT_TRUE(variables.ReadBool("Haptic"));
    EXPECT_TRUE(variables.ReadBool("Sound"));
    for (std::string name : {"ShowPackOffer", "IncomeWatched", "LevelWatched", "NearWatched"}) {
        EXPECT_FALSE(variables.ReadBool(name)) << name;
    }
    // Nine names, PackActive0 to PackActive8, each declared as a boolean in its own right.
    for (int pack = 0; pack <= 8; ++pack) {
        EXPECT_FALSE(variables.ReadBool("PackActive" + std::to_string(pack))) << pack;
    }
    // std::get throws if the declaration is a float, which the text and float reads above would
    // have let through.
    EXPECT_EQ(std::get<int>(variables.Get("RaceWinCount")), 0);
}

}  // namespace
}  // namespace platform
