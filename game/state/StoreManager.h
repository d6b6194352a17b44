#pragma once
// The player's progress in the persistent store: coins, highest level, keys and the unlocked
// hero characters. Every member is class-level and acts on the store at once; nothing is cached.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class StoreManager : public eng::Component {
public:
    static inline const std::string KEY_COINS = "STORECOINS";
    static inline const std::string LEVELS_UNLOCK = "LEVELSUNLOCK";
    static inline const std::string KEYS = "KEYS";

    // 1-based number of the character the hero wears; -1 until one is chosen in this run.
    static inline eng::Static<int> Characterselected{-1};

    // Stores the starting balance of 50 when no balance is stored yet.
    static void init();
    static int GET_COINS();
    static void SET_COINS(int coins);
    // Adds to the balance; stops at the largest int instead of wrapping.
    static void ADDCOINS(int coins);
    // Takes the price when the balance covers it (an equal balance is enough, leaving 0).
    static bool CHECK_AND_DEDUCTCOINS(int coins);

    // One character per hero: '1' unlocked, '0' locked; character i (1-based) is position i - 1.
    static std::string Getcharacterstring();
    // False for an index outside the stored string.
    static bool GetcharacterStatus(int indexvalue);
    // Indices outside 1..15 change nothing; a short stored string is padded with '0' to 15.
    static void Unlockcharacter(int Indexvalue);
    static int Gethighestcharacterunlocked();
    // The character the hero and the girl wear as they start: while none is chosen,
    // Characterselected becomes the highest unlocked one; the value is logged and returned.
    static int StartingCharacter();

    static int Totallevelsunlocked();
    static void Totallevelsunlocked(int value);

    static constexpr int kCharacterCount = 15;
    static void Reflect(eng::TypeBuilder<StoreManager>&) {}

private:
    static inline const std::string Characterstatus = "Characterstatus";
    static inline const std::string kDefaultCharacters = "100000000000000";
};
