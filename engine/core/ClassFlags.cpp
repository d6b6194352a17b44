/*
 * Keeps one process-wide table from type name to reader function.
 */
#include "engine/core/ClassFlags.h"

#include <map>

namespace eng {

namespace {
std::map<std::string, ClassFlags::Reader>& Readers() {
    // Built on first use, so registrations from other files' static initialisers work in whatever
    // order they run.
    static std::map<std::string, ClassFlags::Reader> readers;
    return readers;
}
}  // namespace

bool ClassFlags::Register(const std::string& typeName, Reader reader) {
    Readers()[typeName] = reader;
    return true;
}

ClassFlags::Reader ClassFlags::Find(const std::string& typeName) {
    auto it = Readers().find(typeName);
    return it == Readers().end() ? nullptr : it->second;
}

}  // namespace eng
