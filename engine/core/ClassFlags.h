#pragma once
// Class-level flags that a component type shares among all its instances (a paused game, a dead
// hero), readable by name for reports without the reader knowing the type. A type registers one
// reader once; the reader answers the flags' current values.
#include <string>
#include <utility>
#include <vector>

namespace eng {

class ClassFlags {
public:
    using Values = std::vector<std::pair<std::string, bool>>;
    using Reader = Values (*)();
    // Registers (or replaces) the reader of `typeName`; returns true so that a file can register
    // in a namespace-scope initialiser.
    static bool Register(const std::string& typeName, Reader reader);
    // The reader of `typeName`, or null.
    static Reader Find(const std::string& typeName);
};

}  // namespace eng
