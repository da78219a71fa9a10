// Scene events: the host tells registered callbacks which scene nodes an
// edit touched, as a table of node keys (animatable handles, resolved with
// Animatable::GetAnimByHandle).
//
// The virtual table of INodeEventCallback has 40 entries in declaration
// order: 0 the destructor, 1 to 9 the interface bookkeeping, 10 to 39 the
// events. Stand-in: the order is what matters; the tests fire events by
// entry number (kov_standin_ui.h).
#pragma once

#include <windows.h>

#include "animtbl.h"
#include "coreexp.h"
#include "tab.h"

typedef AnimHandle NodeKey;
typedef Tab<NodeKey> NodeKeyTab;

class INodeEventCallback {
public:
    virtual ~INodeEventCallback() {}  // 0

    // Interface bookkeeping, 1 to 9.
    virtual int NumInterfaces() const { return 0; }
    virtual void* GetInterfaceAt(int /*i*/) const { return nullptr; }
    virtual void* GetInterface(ULONG /*partA*/, ULONG /*partB*/) { return nullptr; }
    virtual int LifetimeControl(int /*code*/) { return 0; }
    virtual void* AcquireInterface() { return this; }
    virtual void ReleaseInterface() {}
    virtual void DeleteInterface() {}
    virtual void* CloneInterface(void* /*remapDir*/) { return nullptr; }
    virtual BOOL RegisterNotifyCallback(void* /*callback*/) { return FALSE; }

    // Hierarchy events, 10 to 15.
    virtual void Added(NodeKeyTab& /*nodes*/) {}
    virtual void Deleted(NodeKeyTab& /*nodes*/) {}
    virtual void LinkChanged(NodeKeyTab& /*nodes*/) {}
    virtual void LayerChanged(NodeKeyTab& /*nodes*/) {}
    virtual void GroupChanged(NodeKeyTab& /*nodes*/) {}
    virtual void HierarchyOtherEvent(NodeKeyTab& /*nodes*/) {}
    // Model events, 16 to 21.
    virtual void ModelStructured(NodeKeyTab& /*nodes*/) {}
    virtual void GeometryChanged(NodeKeyTab& /*nodes*/) {}
    virtual void TopologyChanged(NodeKeyTab& /*nodes*/) {}
    virtual void MappingChanged(NodeKeyTab& /*nodes*/) {}
    virtual void ExtentionChannelChanged(NodeKeyTab& /*nodes*/) {}
    virtual void ModelOtherEvent(NodeKeyTab& /*nodes*/) {}
    // Material and controller events, 22 to 25.
    virtual void MaterialStructured(NodeKeyTab& /*nodes*/) {}
    virtual void MaterialOtherEvent(NodeKeyTab& /*nodes*/) {}
    virtual void ControllerStructured(NodeKeyTab& /*nodes*/) {}
    virtual void ControllerOtherEvent(NodeKeyTab& /*nodes*/) {}
    // Property events, 26 to 31.
    virtual void NameChanged(NodeKeyTab& /*nodes*/) {}
    virtual void WireColorChanged(NodeKeyTab& /*nodes*/) {}
    virtual void RenderPropertiesChanged(NodeKeyTab& /*nodes*/) {}
    virtual void DisplayPropertiesChanged(NodeKeyTab& /*nodes*/) {}
    virtual void UserPropertiesChanged(NodeKeyTab& /*nodes*/) {}
    virtual void PropertiesOtherEvent(NodeKeyTab& /*nodes*/) {}
    // Selection and display events, 32 to 36.
    virtual void SubobjectSelectionChanged(NodeKeyTab& /*nodes*/) {}
    virtual void SelectionChanged(NodeKeyTab& /*nodes*/) {}
    virtual void HideChanged(NodeKeyTab& /*nodes*/) {}
    virtual void FreezeChanged(NodeKeyTab& /*nodes*/) {}
    virtual void DisplayOtherEvent(NodeKeyTab& /*nodes*/) {}
    // Around a batch of events, 37 and 38; verbose deletion, 39.
    virtual void CallbackBegin() {}
    virtual void CallbackEnd() {}
    virtual BOOL VerboseDeleted() { return FALSE; }
};

namespace SceneEventNamespace {
// The key of a registered callback.
typedef DWORD CallbackKey;
}  // namespace SceneEventNamespace

class ISceneEventManager {
public:
    typedef SceneEventNamespace::CallbackKey CallbackKey;

    // Never 0 for a registered callback.
    virtual CallbackKey RegisterCallback(INodeEventCallback* callback, BOOL polling = FALSE,
                                         DWORD delayMilliseconds = 0, BOOL callbackOnReSet = FALSE) = 0;
    virtual void UnRegisterCallback(CallbackKey key) = 0;

protected:
    ~ISceneEventManager() {}
};

CoreExport ISceneEventManager* GetISceneEventManager();
