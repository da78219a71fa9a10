// Scaffolding of the light conversion tests: a fresh stand-in host with
// lights, a converter with both light switches on, and the scene text that
// one or more conversions write.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "LightConverter.h"
#include "LightFactory.h"
#include "Options.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_lights.h"
#include "kov_standin_scene.h"
#include "zev_output.h"

namespace lighttest {

// Each release variant works in a folder of its own, bin\light_test_<release>,
// made the current folder, so that the four can run side by side.
inline void EnterTestFolder()
{
    static const std::wstring folder = [] {
        wchar_t bin[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, bin);
        return std::wstring(bin) + L"\\light_test_" + std::to_wstring(MAX_RELEASE);
    }();
    CreateDirectoryW(folder.c_str(), nullptr);
    SetCurrentDirectoryW(folder.c_str());
}

// The scene text that a writer puts out after its own start lines, through
// the text writer into a file of the test's folder; arrays as text unless
// binaryArrays is set.
class Capture {
public:
    explicit Capture(bool binaryArrays = false) : factory(binaryArrays), writer(&factory)
    {
        start = factory.Contents().size();
    }
    std::string text() { return factory.Contents().substr(start); }

private:
    class Factory : public kov::LightFactory {
    public:
        explicit Factory(bool binaryArrays)
            : path("capture" + std::to_string(Next()) + ".zev"),
              stream(std::fopen(path.c_str(), "w+b"))
        {
            if (!stream) throw std::runtime_error("cannot open " + path);
            sceneWriter.reset(new kovScene_api_file(stream, binaryArrays));
        }
        ~Factory() override
        {
            close();
            std::remove(path.c_str());
        }
        kovScene_api* api() override { return sceneWriter.get(); }
        void begin(kov::kovSceneapi_oo*) override {}
        void close() override
        {
            sceneWriter.reset();
            if (stream) std::fclose(stream);
            stream = nullptr;
        }
        std::string Contents()
        {
            std::fflush(stream);
            return kovtest::readFile(path);
        }

    private:
        static int Next()
        {
            static int count = 0;
            return count++;
        }

        std::string path;
        std::FILE* stream;
        std::unique_ptr<kovScene_api_file> sceneWriter;
    };

    Factory factory;
    size_t start = 0;

public:
    kov::kovSceneapi_oo writer;
};

const Class_ID kPhotometric(0x30331006, 0x02454BD3);
const Class_ID kSky(0x7BF61478, 0x522E4705);
const Class_ID kOmni(0x1011, 0);

class LightTest : public testing::Test {
protected:
    void SetUp() override
    {
        KovStandin_Reset();
        KovStandin_ClearScene();
        KovStandin_ClearLights();
        EnterTestFolder();
        KovStandin_SetDir(9, L".");
        options = std::make_shared<Kov::Options>(GetCOREInterface());
        options->photometricLights = true;
        options->skyLights = true;
        converter = std::make_unique<LightConverter>(options, GetCOREInterface());
        KovStandin_ClearCalls();
    }
    void TearDown() override
    {
        KovStandin_ClearScene();
        KovStandin_ClearLights();
    }

    static INode* Node(const wchar_t* name, LightscapeLight* light)
    {
        INode* node = KovStandin_AddNode(name);
        KovStandin_SetNodeObject(node, light);
        return node;
    }

    // A photometric light of the type code on a new node.
    static LightscapeLight* Photometric(int type) { return KovStandin_AddLight(kPhotometric, type); }

    // What the converter writes for the node at time.
    std::string Convert(INode* node, TimeValue time = 0)
    {
        Capture out;
        converter->ConvertLight(node, out.writer, time);
        return out.text();
    }

    std::shared_ptr<Kov::Options> options;
    std::unique_ptr<LightConverter> converter;
};

// Scene text compared byte for byte; a difference shows both, escaped.
inline testing::AssertionResult SameScene(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\nexpected: " << kovtest::escaped(expected)
                                       << "\n  actual: " << kovtest::escaped(actual);
}

#define EXPECT_SCENE(expected, actual) EXPECT_TRUE(lighttest::SameScene((expected), (actual)))

}  // namespace lighttest
