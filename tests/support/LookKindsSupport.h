#pragma once
// Look kinds by name in tests, failing the test when the name is not registered.
#include <gtest/gtest.h>

#include "engine/render/LookKinds.h"

namespace testsupport {

inline eng::LookKind Kind(const char* name) {
    eng::LookKind k;
    if (!eng::LookKinds::Find(name, k)) ADD_FAILURE() << "no look kind \"" << name << "\"";
    return k;
}

}  // namespace testsupport
