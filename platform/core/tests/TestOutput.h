#pragma once

// Where tests put what a person may want to look at afterwards (screenshots): the folder the
// environment variable ZV_TEST_OUTPUT names, else zv6-test-output in the test's temporary
// folder (::testing::TempDir(), which follows TEST_TMPDIR). Never the build or source tree, so
// that running a test binary changes neither.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zv::testing {

// The folder, made on demand.
inline std::filesystem::path TestOutputDir() {
    const char* named = std::getenv("ZV_TEST_OUTPUT");
    const std::filesystem::path dir =
        named != nullptr && named[0] != '\0'
            ? std::filesystem::path(named)
            : std::filesystem::path(::testing::TempDir()) / "zv6-test-output";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// The path of the file `name` there.
inline std::string TestOutputPath(const std::string& name) {
    return (TestOutputDir() / name).string();
}

// The path of the screenshot `name` (name.png) there.
inline std::string ScreenshotPath(const std::string& name) {
    return TestOutputPath(name + ".png");
}

}  // namespace zv::testing
