// Each release variant's test program works in a folder of its own under
// the build's bin folder, so that the four can run at the same time without
// sharing their output files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <plugapi.h>

namespace {

class VariantFolder : public testing::Environment {
public:
    void SetUp() override
    {
        const std::wstring folder = L"plugin_test_" + std::to_wstring(MAX_RELEASE);
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    }
};

testing::Environment* const registered = testing::AddGlobalTestEnvironment(new VariantFolder);

}  // namespace
