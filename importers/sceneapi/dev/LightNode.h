// "Light" in the scene library's class names (LightNode, LightGeometry,
// LightCamera, LightFactory and the others) is the library's prefix, not a
// light source.
//
// Scene nodes: everything the scene library can put into a scene description
// writes itself through the object-level writer. LightNode is the contract
// all nodes share; LightGeometry is the base of meshes and curve sets (name,
// shared material, definition state and instance id).
//
// The virtual operations are declared in their slot order; derived classes
// add theirs after these, so keep the order when editing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kov {

class kovSceneapi_oo;
class Material;

class LightNode {
public:
    /* 1 */ virtual void write(kovSceneapi_oo& writer) = 0;
    /* 2 */ virtual void define(kovSceneapi_oo& writer) = 0;
    /* 3 */ virtual bool isDefined() const = 0;
    /* 4 */ virtual ~LightNode();
};

// Bare base of the transform animations; adds nothing.
class Animation : public LightNode {
public:
    ~Animation() override;
};

class LightGeometry : public LightNode {
public:
    // write and define stay abstract; isDefined answers the defined flag.
    bool isDefined() const override;
    ~LightGeometry() override;

    // Bytes held in the element arrays: 4 for each element of every array.
    /* 5 */ virtual std::uint64_t byteSize() const = 0;
    // Shares the given material and releases the previous one.
    /* 6 */ virtual void setMaterial(std::shared_ptr<Material> material);
    // A copy of the pointer; empty when no material was set.
    /* 7 */ virtual std::shared_ptr<Material> material() const;
    /* 8 */ virtual void setName(const std::string& name);
    /* 9 */ virtual std::string name() const;

    // The object id under which the definition was written; 0 before.
    std::int64_t instanceId() const;
    // Marks the geometry defined for good and records the definition's id.
    void setInstanceId(std::int64_t id);

protected:
    explicit LightGeometry(std::string name);

private:
    std::string name_;
    std::shared_ptr<Material> material_;
    bool defined_ = false;
    std::int64_t instanceId_ = 0;
};

}  // namespace kov
