// Scaffolding of the light conversion tests: a fresh stand-in host with
// lights, a converter with both light switches on, and the scene text that
// one or more conversions write.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "LightConverter.h"
#include "NodeCapture.h"
#include "Options.h"
#include "kov_standin_host.h"
#include "kov_standin_lights.h"
#include "kov_standin_scene.h"
#include "ZevOutput.h"

namespace kovtest {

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

}  // namespace kovtest
