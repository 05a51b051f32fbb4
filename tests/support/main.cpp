#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through LogRecorder; standard error stays quiet unless asked for.
    const char* level = std::getenv("GRELL_LOG_LEVEL");
    if (!level || !grell::Log::SetStderrLevel(level)) grell::Log::SetStderrLevel(grell::LogType::Error, true);
    return RUN_ALL_TESTS();
}
