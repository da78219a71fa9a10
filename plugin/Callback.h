// The plug-in's hand in the host's user interface: it runs the five actions
// of the action table and records which scene nodes the user changes, so
// that "Update" sends only those.
#pragma once

#include <memory>
#include <set>

#include "MaxIncludes.h"
#include "Options.h"

class Callback : public ActionCallback, public INodeEventCallback {
public:
    Callback(Interface* host, std::shared_ptr<Kov::Options> sharedOptions);
    ~Callback() override;

    // Runs the action with that id ("Render" for an unknown id). Always
    // true; no exception leaves it: one that reaches it is shown in a
    // message box.
    BOOL ExecuteAction(int id) override;

    // Adds the nodes of the keys to changedNodes; a key that names no scene
    // node adds a null entry.
    void RecordNodes(NodeKeyTab& nodes);

    // The node events that change what an "Update" sends.
    void Added(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void Deleted(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void LinkChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void LayerChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void GroupChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void HierarchyOtherEvent(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void ModelStructured(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void GeometryChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void TopologyChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void MappingChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void ModelOtherEvent(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void MaterialStructured(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void MaterialOtherEvent(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void ControllerStructured(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void ControllerOtherEvent(NodeKeyTab& nodes) override { RecordNodes(nodes); }
    void HideChanged(NodeKeyTab& nodes) override { RecordNodes(nodes); }

    std::set<INode*> changedNodes;  // since the last export action that was complete
    Interface* ip;                  // borrowed
    std::shared_ptr<Kov::Options> options;

private:
    void RunAction(int id);
};
