// The node contract: slot order of the node classes, and the geometry base
// (name, shared material, definition state, instance id).
#include "LightNode.h"
#include "Material.h"
#include "TriangleObject.h"
#include "VtableProbe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace {

using kovtest::VtableEntry;

// The destructor (slot 4) takes two entries, so slot k >= 5 sits in entry k.
TEST(NodeSlots, OperationsSitInTheirSlots)
{
    // Slots count from one here. Those before the destructor sit one entry lower than their
    // number, so slots 1 to 3 are entries 0 to 2.
    EXPECT_EQ(VtableEntry(&kov::LightNode::write), 0);
    EXPECT_EQ(VtableEntry(&kov::LightNode::define), 1);
    EXPECT_EQ(VtableEntry(&kov::LightNode::isDefined), 2);

    // The first operation a derived class adds follows the two destructor entries 3 and 4, hence
    // entry 5. Inserting a virtual method or reordering them shifts the later entries and fails
    // here.
    EXPECT_EQ(VtableEntry(&kov::LightGeometry::byteSize), 5);
    EXPECT_EQ(VtableEntry(&kov::LightGeometry::setMaterial), 6);
    EXPECT_EQ(VtableEntry(&kov::LightGeometry::material), 7);
    EXPECT_EQ(VtableEntry(&kov::LightGeometry::setName), 8);
    EXPECT_EQ(VtableEntry(&kov::LightGeometry::name), 9);

    // Material derives separately from the node, so its own operations start at entry 5 again.
    EXPECT_EQ(VtableEntry(&kov::Material::writeShader), 5);
}

// A geometry with nothing of its own, to see the base alone.
class ProbeGeometry : public kov::LightGeometry {
public:
    // The flag is optional. When given, it must outlive the probe, because the destructor writes
    // to it.
    explicit ProbeGeometry(std::string name, bool* destroyed = nullptr)
        : LightGeometry(std::move(name)), destroyed_(destroyed)
    {
    }
    ~ProbeGeometry() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    // The empty overrides just make the class concrete. isDefined is not overridden, so the tests
    // see the answer of the base.
    void write(kov::kovSceneapi_oo&) override {}
    void define(kov::kovSceneapi_oo&) override {}
    std::uint64_t byteSize() const override { return 0; }

private:
    bool* destroyed_;
};

TEST(LightGeometry, StartsUndefinedWithoutMaterial)
{
    ProbeGeometry geometry("box");
    EXPECT_FALSE(geometry.isDefined());
    EXPECT_EQ(geometry.instanceId(), 0);
    EXPECT_EQ(geometry.material(), nullptr);
    EXPECT_EQ(geometry.name(), "box");
}

// Setting a nonzero id is enough to make the geometry defined; define is never called here. The id
// 0 from the test above is the undefined state.
TEST(LightGeometry, InstanceIdMarksDefined)
{
    ProbeGeometry geometry("box");
    geometry.setInstanceId(7);
    EXPECT_TRUE(geometry.isDefined());
    EXPECT_EQ(geometry.instanceId(), 7);
}

TEST(LightGeometry, SetMaterialReleasesThePreviousOne)
{
    ProbeGeometry geometry("box");
    auto first = std::make_shared<kov::Diffuse>("first");
    std::weak_ptr<kov::Material> watch = first;
    // Moving the pointer in leaves the geometry as the sole owner, so the weak pointer shows
    // exactly when the geometry lets go.
    geometry.setMaterial(std::move(first));
    EXPECT_FALSE(watch.expired());

    auto second = std::make_shared<kov::Diffuse>("second");
    geometry.setMaterial(second);
    EXPECT_TRUE(watch.expired()) << "a material held by nothing else dies when replaced";
    EXPECT_EQ(geometry.material(), second);
    // The two owners are the local variable and the geometry. A higher count would mean an extra
    // reference is kept somewhere.
    EXPECT_EQ(second.use_count(), 2) << "shared with the geometry";
}

TEST(LightGeometry, AccessorsHandOutCopies)
{
    ProbeGeometry geometry("box");
    auto shared = std::make_shared<kov::Diffuse>("m");
    geometry.setMaterial(shared);

    std::string name = geometry.name();
    name += "changed";
    std::shared_ptr<kov::Material> material = geometry.material();
    // Resetting the local pointer must not empty the one in the geometry, just as appending to the
    // local name must not rename it.
    material.reset();
    EXPECT_EQ(geometry.name(), "box");
    EXPECT_EQ(geometry.material(), shared);

    // Setting the name to its own current value must leave it intact.
    geometry.setName(geometry.name());
    EXPECT_EQ(geometry.name(), "box");
    geometry.setName("lid");
    EXPECT_EQ(geometry.name(), "lid");
}

TEST(LightNode, DestroyingThroughTheBaseRunsTheDerivedDestructor)
{
    bool destroyed = false;
    // The static type is the base, so the flag is set only if the base destructor is virtual.
    std::unique_ptr<kov::LightNode> node = std::make_unique<ProbeGeometry>("box", &destroyed);
    node.reset();
    EXPECT_TRUE(destroyed);
}

// A shared default would let a change to the material of one mesh show up on the other, so the two
// pointers must differ.
TEST(TriangleObject, EachMeshHasADefaultDiffuseOfItsOwn)
{
    kov::TriangleObject a("a");
    kov::TriangleObject b("b");
    ASSERT_NE(a.material(), nullptr);
    EXPECT_NE(a.material(), b.material());
    EXPECT_NE(dynamic_cast<kov::Diffuse*>(a.material().get()), nullptr);
    EXPECT_EQ(a.material()->shaderType(), "kov_diffuse");
    // material() returns a shared pointer by value, and that temporary is the second owner
    // counted.
    EXPECT_EQ(a.material().use_count(), 2) << "held by the mesh and the copy only";
}

}  // namespace
