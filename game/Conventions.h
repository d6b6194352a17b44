#pragma once
// Names and numbers the game's data and code agree on. Scenes and templates spell them the same
// way; code uses these constants instead of writing the strings again.

namespace conventions {

// Object tags ("tag" in scene files) the characters and hazards react to.
inline constexpr const char* kTagPlayer = "Player";  // the hero
inline constexpr const char* kTagGirl = "Girl";
inline constexpr const char* kTagEnemy = "Enemy";
inline constexpr const char* kTagBase = "Base";  // a floor a character stands on
inline constexpr const char* kTagLift = "Lift";
inline constexpr const char* kTagGems = "Gems";
inline constexpr const char* kTagWater = "Water";
inline constexpr const char* kTagPin = "pin";  // sideways pins the characters stand on

// A path segment index meaning "no segment": a base or path switch set to it leaves that
// character's walk alone.
inline constexpr int kNoSegment = 100;

// The children of a character's path holder ("Pointhandler", the enemy's "EnemyPointhandler"):
// its start point and its first segment's end.
inline constexpr const char* kPathHolder = "Pointhandler";
inline constexpr const char* kEnemyPathHolder = "EnemyPointhandler";
inline constexpr const char* kStartPoint = "Point0";
inline constexpr const char* kFirstEndPoint = "Point1";

}  // namespace conventions
