// Progress store: fresh-install values, coin operations and the character status string.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

using testsupport::AppTest;

// Runs the coin, character and level accessors of StoreManager against the preferences of a live
// app, checking both what they return and what they leave under the keys. The fixture's app
// pointer is the shared state: the table tests replace it before each row, so every row starts as
// a fresh install. A row then seeds its state, performs at most one operation and reads the result
// back, with its name attached to the checks.
class StoreTest : public AppTest {};

TEST_F(StoreTest, FreshInstallReadsItsDefaults) {
    EXPECT_EQ(StoreManager::Characterselected, -1);
    // This has to run before GET_COINS, which creates the key.
    EXPECT_FALSE(eng::Prefs::HasKey("STORECOINS"));
    EXPECT_EQ(StoreManager::GET_COINS(), 50);
    EXPECT_EQ(eng::Prefs::GetInt("STORECOINS", -1), 50);  // the first read stores it
    EXPECT_EQ(StoreManager::Totallevelsunlocked(), 1);
    EXPECT_FALSE(eng::Prefs::HasKey("LEVELSUNLOCK"));  // reading the level stores nothing
    EXPECT_EQ(StoreManager::Getcharacterstring(), "100000000000000");
    EXPECT_TRUE(StoreManager::GetcharacterStatus(1));
    EXPECT_FALSE(StoreManager::GetcharacterStatus(2));
    EXPECT_EQ(StoreManager::Gethighestcharacterunlocked(), 1);
}

TEST_F(StoreTest, SelectedCharacterIsForgottenByTheNextStartOfTheApp) {
    StoreManager::Characterselected = 7;
    app.reset();
    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    EXPECT_EQ(StoreManager::Characterselected, -1);
}

struct CoinCase {
    const char* name;
    std::optional<int> stored;  // nothing: fresh install
    enum { Add, Deduct } op;
    int amount;
    bool expectedResult;  // for Deduct
    int expectedBalance;
};

TEST_F(StoreTest, CoinOperations) {
    // A deduction is all or nothing: 300 - 300 succeeds with 0 left, while 301 is refused and the
    // 300 stays. INT_MAX - 10 + 100 would overflow by 90, so the sum is expected to stop at
    // INT_MAX.
    const CoinCase cases[] = {
        {"exact price leaves 0", 300, CoinCase::Deduct, 300, true, 0},
        {"one short stores nothing", 300, CoinCase::Deduct, 301, false, 300},
        {"deduct on fresh install uses 50", std::nullopt, CoinCase::Deduct, 40, true, 10},
        {"add 0 on fresh install stores 50", std::nullopt, CoinCase::Add, 0, true, 50},
        {"add to a balance", 120, CoinCase::Add, 200, true, 320},
        {"add saturates at the largest int", INT_MAX - 10, CoinCase::Add, 100, true, INT_MAX},
    };
    for (const auto& c : cases) {
        // Releases the old app before the new one is built; assignment alone would construct the
        // second while the first still exists.
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        if (c.stored) StoreManager::SET_COINS(*c.stored);
        if (c.op == CoinCase::Deduct)
            EXPECT_EQ(StoreManager::CHECK_AND_DEDUCTCOINS(c.amount), c.expectedResult) << c.name;
        else
            StoreManager::ADDCOINS(c.amount);
        // Reads the key directly, because GET_COINS writes 50 when the key is absent and would
        // hide an operation that saved nothing.
        EXPECT_EQ(eng::Prefs::GetInt("STORECOINS", -1), c.expectedBalance) << c.name;
    }
}

struct CharacterCase {
    const char* name;
    std::optional<std::string> stored;
    std::optional<int> unlock;
    std::string expectedString;
    int expectedHighest;
    std::vector<std::pair<int, bool>> status;
};

TEST_F(StoreTest, CharacterOperations) {
    // Character n sits at position n - 1, so unlocking 3 turns the fresh string into 101 followed
    // by twelve zeros. The highest is the rightmost 1, or character 1 when none is set.
    const CharacterCase cases[] = {
        {"unlock 3 skips 2",
         std::nullopt,
         3,
         "101000000000000",
         3,
         {{1, true}, {2, false}, {3, true}}},
        {"all locked reads as 1",
         std::string(15, '0'),
         std::nullopt,
         std::string(15, '0'),
         1,
         {{1, false}}},
        {"unlock 15", std::nullopt, 15, "100000000000001", 15, {{15, true}, {14, false}}},
        {"unlocking twice rewrites the same", "101000000000000", 3, "101000000000000", 3, {}},
        {"outside 1..15 reads locked",
         std::nullopt,
         std::nullopt,
         "100000000000000",
         1,
         {{0, false}, {16, false}, {-3, false}}},
        {"index 0 unlocks nothing", std::nullopt, 0, "100000000000000", 1, {}},
        {"negative index unlocks nothing", std::nullopt, -1, "100000000000000", 1, {}},
        {"index 16 unlocks nothing", std::nullopt, 16, "100000000000000", 1, {}},
        {"short string: missing positions read locked",
         "11",
         std::nullopt,
         "11",
         2,
         {{2, true}, {3, false}, {15, false}}},
        {"short string is padded to 15 when unlocking", "1", 4, "100100000000000", 4, {{4, true}}},
        {"empty string reads 1 as highest", "", std::nullopt, "", 1, {{1, false}}},
    };
    for (const auto& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        // Written straight to the key so a row can hold a short or empty string. An empty string
        // counts as stored, unlike nullopt, which leaves the default in force.
        if (c.stored) eng::Prefs::SetString("Characterstatus", *c.stored);
        if (c.unlock) StoreManager::Unlockcharacter(*c.unlock);
        EXPECT_EQ(StoreManager::Getcharacterstring(), c.expectedString) << c.name;
        EXPECT_EQ(StoreManager::Gethighestcharacterunlocked(), c.expectedHighest) << c.name;
        for (auto [index, unlocked] : c.status)
            EXPECT_EQ(StoreManager::GetcharacterStatus(index), unlocked) << c.name << " #" << index;
    }
}

}  // namespace
