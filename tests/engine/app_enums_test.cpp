// Every enum declared with its names (ENG_ENUM_CLASS / ENG_MEMBER_ENUM) and registered with
// ENG_ENUM turns each member into its name and back, and no two members share a name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Object.h"

namespace {

TEST(Enums, EveryRegisteredEnumRoundTripsBetweenNamesAndValues) {
    const auto& all = eng::RegisteredEnums();
    // The engine's and the game's reflected enums are all linked into this program.
    EXPECT_GE(all.size(), 20u);
    std::set<std::string> types;
    for (const eng::EnumInfo& e : all) {
        EXPECT_TRUE(types.insert(e.typeName).second) << e.typeName << " registered twice";
        ASSERT_NE(e.names, nullptr);
        EXPECT_FALSE(e.names->empty()) << e.typeName;
        std::set<std::string> seen;
        for (size_t i = 0; i < e.names->size(); ++i) {
            const std::string& name = (*e.names)[i];
            EXPECT_FALSE(name.empty()) << e.typeName << " member " << i;
            EXPECT_TRUE(seen.insert(name).second) << e.typeName << ": " << name << " twice";
            EXPECT_EQ(e.roundTrip(static_cast<int>(i)), static_cast<int>(i))
                << e.typeName << ": " << name;
        }
    }
}

}  // namespace
