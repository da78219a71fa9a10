// The renderer import module: its load block and the twelve options in order.
#include "LightModule.h"

#include "NodeCapture.h"
#include "VtableProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// writeOptions is slot 5, after the node's four; the destructor (slot 4)
// takes two entries of the table, so slot 5 sits in entry 5.
TEST(LightModule, OptionsSitInSlotFive)
{
    EXPECT_EQ(kovtest::VtableEntry(&kov::LightModule::writeOptions), 5);
}

TEST(DefaultRTModule, WrittenRightAfterConstruction)
{
    kovtest::Capture out;
    kov::DefaultRTModule module;
    out.writer.add(module);
    EXPECT_EQ(std::string("load \"kovrtopt.so\" {\n"
                          "\"import_mode\" on,\n"
                          "\"import_merge_groups\" on,\n"
                          "\"import_merge_objects\" on,\n"
                          "\"import_up_vector\" 0,\n"
                          "\"meter_scale\" 1,\n"
                          "\"import_keep_original\" off,\n"
                          "\"import_center_geometry\" on,\n"
                          "\"import_snap_to_ground\" off,\n"
                          "\"import_adjust_camera\" on,\n"
                          "\"import_adjust_environment\" on,\n"
                          "\"ext\" on,\n"
                          "}\n"),
              out.text());
    EXPECT_FALSE(module.isDefined());
}

// What the scene pass of an "Update" sets: the camera is left alone, the
// environment adjusted, and the host units are inches.
TEST(DefaultRTModule, WithTheExportDriversValues)
{
    kovtest::Capture out;
    auto module = std::make_unique<kov::DefaultRTModule>();
    module->setImportMode(true);
    module->setMergeGroups(false);
    module->setMergeObjects(true);
    module->setAdjustEnvironment(true);
    module->setAdjustCamera(false);
    module->setCenterGeometry(false);
    module->setKeepOriginal(true);
    module->setUpVector(2);
    module->setMeterScale(39.37008f);
    module->setExt(false);
    // Written through the base, as a node among nodes; twice gives the same.
    kov::LightNode& node = *module;
    out.writer.add(node);
    const std::string once = out.text();
    node.write(out.writer);
    const std::string expected =
        "load \"kovrtopt.so\" {\n"
        "\"import_mode\" on,\n"
        "\"import_merge_groups\" off,\n"
        "\"import_merge_objects\" on,\n"
        "\"import_up_vector\" 2,\n"
        "\"meter_scale\" 39.3701,\n"
        "\"import_keep_original\" on,\n"
        "\"import_center_geometry\" off,\n"
        "\"import_snap_to_ground\" off,\n"
        "\"import_adjust_camera\" off,\n"
        "\"import_adjust_environment\" on,\n"
        "\"ext\" off,\n"
        "}\n";
    EXPECT_EQ(expected, once);
    EXPECT_EQ(expected + expected, out.text());
}

}  // namespace
