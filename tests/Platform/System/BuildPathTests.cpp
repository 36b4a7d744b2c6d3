// A build that was moved or installed keeps finding the files it compiled in: the environment variable
// named after each path's macro overrides the path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Platform/System/OpenCVModule.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~EnvironmentSetting() { ::unsetenv(name_); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name_;
};

// A copy of a file that the build made, alone in a folder, as a moved build has it.
std::string copyOf(const char* built, const TemporaryFolder& folder) {
    std::filesystem::path copy = std::filesystem::path(folder.path()) / std::filesystem::path(built).filename();
    std::filesystem::copy_file(built, copy);
    return copy.string();
}

TEST(BuildPathDeathTest, TheOpenCVModuleLoadsFromWhereTheEnvironmentSays) {
    TemporaryFolder folder;
    EnvironmentSetting setting("KESTREL_OPENCV_MODULE", copyOf(KESTREL_OPENCV_MODULE, folder));
    // A process loads the module once: the check runs in a fresh process of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const OpenCVModuleFunctions* module = OpenCVModule();
            Dl_info library{};
            std::error_code error;
            bool moved = module && ::dladdr(module, &library) && library.dli_fname &&
                         std::filesystem::equivalent(library.dli_fname, std::getenv("KESTREL_OPENCV_MODULE"), error);
            std::filesystem::remove_all(folder.path(), error);
            std::_Exit(moved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BuildPath, TheStandInServerStartsFromWhereTheEnvironmentSays) {
    TemporaryFolder folder;
    {
        // The build's own server is not tried in its place.
        std::string missing = folder.path() + "/missing/app-server";
        EnvironmentSetting setting("KESTREL_APP_SERVER", missing);
        try {
            AppServer server;
            ADD_FAILURE() << "a server started from " << missing;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(missing));
        }
    }
    EnvironmentSetting setting("KESTREL_APP_SERVER", copyOf(KESTREL_APP_SERVER, folder));
    AppServer server;
    EXPECT_GT(server.port(), 0);
}

}  // namespace
