/*
 * Keeps the player's coins, reached level and unlocked characters in eng::Prefs, reading and
 * writing them on the spot. Coin changes start from GET_COINS, which seeds a starting balance when
 * there is none, and end in SET_COINS. Character queries and unlocks share one string of '0' and
 * '1' flags. Only the chosen character lives in memory, and StartingCharacter fills it from that
 * string on first need.
 */
#include "game/state/StoreManager.h"

#include <climits>

ENG_COMPONENT(StoreManager)

void StoreManager::init() {
    // Tests for the key, not the value, so a balance spent down to 0 is not topped up to 50 again.
    if (!eng::Prefs::HasKey(KEY_COINS)) eng::Prefs::SetInt(KEY_COINS, 50);
}

int StoreManager::GET_COINS() {
    init();
    return eng::Prefs::GetInt(KEY_COINS, 50);
}

void StoreManager::SET_COINS(int coins) {
    eng::Prefs::SetInt(KEY_COINS, coins);
}

void StoreManager::ADDCOINS(int coins) {
    // Summed wide, then held within int: a huge reward saturates instead of wrapping negative.
    long long sum = static_cast<long long>(coins) + GET_COINS();
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    SET_COINS(static_cast<int>(sum));
}

bool StoreManager::CHECK_AND_DEDUCTCOINS(int coins) {
    int balance = GET_COINS();
    if (balance < coins) return false;
    SET_COINS(balance - coins);
    return true;
}

std::string StoreManager::Getcharacterstring() {
    return eng::Prefs::GetString(Characterstatus, kDefaultCharacters);
}

bool StoreManager::GetcharacterStatus(int indexvalue) {
    std::string status = Getcharacterstring();
    if (indexvalue < 1 || static_cast<size_t>(indexvalue) > status.size()) return false;
    return status[static_cast<size_t>(indexvalue - 1)] == '1';
}

void StoreManager::Unlockcharacter(int Indexvalue) {
    if (Indexvalue < 1 || Indexvalue > kCharacterCount) return;
    std::string status = Getcharacterstring();
    if (status.size() < static_cast<size_t>(kCharacterCount)) status.resize(kCharacterCount, '0');
    status[static_cast<size_t>(Indexvalue - 1)] = '1';
    eng::Prefs::SetString(Characterstatus, status);
}

int StoreManager::Gethighestcharacterunlocked() {
    std::string status = Getcharacterstring();
    // The last '1' wins, even with gaps: "101000000000000" sets highest to 2 and returns 3. A
    // string without any '1' still returns 1.
    int highest = 0;
    for (size_t i = 0; i < status.size(); ++i)
        if (status[i] == '1') highest = static_cast<int>(i);
    return highest + 1;
}

int StoreManager::StartingCharacter() {
    // Once a character is set, later unlocks do not change it here.
    if (Characterselected < 0) Characterselected = Gethighestcharacterunlocked();
    const int selected = Characterselected;
    eng::Log::Info("StoreManager.Characterselected:==" + std::to_string(selected));
    return selected;
}

int StoreManager::Totallevelsunlocked() {
    return eng::Prefs::GetInt(LEVELS_UNLOCK, 1);
}

void StoreManager::Totallevelsunlocked(int value) {
    eng::Prefs::SetInt(LEVELS_UNLOCK, value);
}
