// The game's view of the store: defaults for missing keys, kept types.
#include <gtest/gtest.h>

#include "engine/core/Store.h"
#include "support/AppFixture.h"

using namespace eng;

using PrefsTest = testsupport::AppTest;

// Reads and writes keys through Prefs: a missing key yields the caller's default without being
// created, a value read as another type yields the default too, even digits in a string, and
// deletion makes the key missing again.
TEST_F(PrefsTest, DefaultsForMissingKeysAndTypesAreKept) {
    EXPECT_EQ(Prefs::GetInt("LEVELSUNLOCK", 1), 1);
    EXPECT_FALSE(Prefs::HasKey("LEVELSUNLOCK"));
    Prefs::SetInt("LEVELSUNLOCK", 4);
    EXPECT_EQ(Prefs::GetInt("LEVELSUNLOCK", 1), 4);
    EXPECT_EQ(Prefs::GetString("LEVELSUNLOCK", "none"), "none");
    Prefs::SetString("Characterstatus", "100000000000000");
    EXPECT_EQ(Prefs::GetInt("Characterstatus", -1), -1);
    Prefs::DeleteKey("LEVELSUNLOCK");
    EXPECT_EQ(Prefs::GetInt("LEVELSUNLOCK", 1), 1);
}
