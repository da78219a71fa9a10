/*
 * Holds what geometry nodes share, a name, a material and an instance id, and anchors the node
 * destructors here.
 */
#include "LightNode.h"

#include "Material.h"

#include <utility>

namespace kov {

LightNode::~LightNode() = default;

Animation::~Animation() = default;

LightGeometry::LightGeometry(std::string name) : name_(std::move(name)) {}

LightGeometry::~LightGeometry() = default;

bool LightGeometry::isDefined() const { return defined_; }

void LightGeometry::setMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

std::shared_ptr<Material> LightGeometry::material() const { return material_; }

void LightGeometry::setName(const std::string& name)
{
    if (&name != &name_) name_ = name;
}

std::string LightGeometry::name() const { return name_; }

std::int64_t LightGeometry::instanceId() const { return instanceId_; }

void LightGeometry::setInstanceId(std::int64_t id)
{
    // Any id marks the geometry as defined, 0 and negative ones included, and nothing here resets
    // the mark.
    defined_ = true;
    instanceId_ = id;
}

}  // namespace kov
