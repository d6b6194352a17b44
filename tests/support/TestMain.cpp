/*
 * Runs the registered tests with log echo off; failures make it exit nonzero.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Log::SetEcho(false);
    return RUN_ALL_TESTS();
}
