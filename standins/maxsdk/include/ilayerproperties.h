// The host's layers, reached through the layer manager core interface.
//
// Stand-in: the stand-in host's layers are made through kov_standin_scene.h.
#pragma once

#include "ifnpub.h"
#include "inode.h"
#include "strbasic.h"
#include "tab.h"

#define LAYERMANAGER_INTERFACE Interface_ID(0x77ff1709, 0x19186e96)

class ILayerProperties : public FPMixinInterface {
public:
    // Never null.
    virtual const MCHAR* getName() = 0;
    // Appends the layer's nodes to layerNodes.
    virtual void Nodes(Tab<INode*>& layerNodes) = 0;
};

class IFPLayerManager : public FPStaticInterface {
public:
    virtual int getCount() = 0;
    // The layer at index which (0 to getCount() - 1); null outside.
    virtual ILayerProperties* getLayer(int which) = 0;
};
