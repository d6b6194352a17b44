#pragma once
// An enum is declared together with its names by one macro, at namespace scope:
//   ENG_ENUM_CLASS(Ease, Linear, InSine, OutSine)
// or inside a class:
//   ENG_MEMBER_ENUM(MoveType, up, down, left, right)
// Members are numbered 0, 1, 2, ... in order. Both define `EngEnumNames`, found by argument-
// dependent lookup, which gives the member list as written; names are split from it once.
#define ENG_ENUM_CLASS(Name, ...)                     \
    enum class Name { __VA_ARGS__ };                  \
    constexpr const char* EngEnumNames(const Name*) { \
        return #__VA_ARGS__;                          \
    }
#define ENG_MEMBER_ENUM(Name, ...)                           \
    enum class Name { __VA_ARGS__ };                         \
    friend constexpr const char* EngEnumNames(const Name*) { \
        return #__VA_ARGS__;                                 \
    }
