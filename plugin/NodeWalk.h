// A depth-first walk of the host's node hierarchy on a stack of its own, so
// that the depth of a hierarchy never reaches the depth of the call stack.
// It keeps the order of a recursive walk: a node is entered before its
// children, its children are walked in index order, and it is left after
// the last of them.
#pragma once

#include <vector>

#include "MaxIncludes.h"

// enter(node, isRoot) when the walk reaches a node; descend(node) before
// each of its children, false to leave the rest of the node's children
// unvisited; leave(node, anyChildTrue) -> bool after its children, given
// whether leave answered true for any child. Returns leave's answer for
// the root.
template <class Enter, class Descend, class Leave>
bool WalkNodes(INode* root, Enter enter, Descend descend, Leave leave)
{
    struct Visit {
        INode* node;
        int nextChild;
        bool childrenDone;
        bool anyChildTrue;
    };
    std::vector<Visit> stack;
    enter(root, true);
    stack.push_back(Visit{root, 0, false, false});
    for (;;) {
        Visit& visit = stack.back();
        if (!visit.childrenDone && visit.nextChild < visit.node->NumberOfChildren()) {
            if (descend(visit.node)) {
                INode* child = visit.node->GetChildNode(visit.nextChild++);
                if (!child) continue;
                enter(child, false);
                stack.push_back(Visit{child, 0, false, false});
                continue;
            }
            visit.childrenDone = true;
        }
        const bool result = leave(visit.node, visit.anyChildTrue);
        stack.pop_back();
        if (stack.empty()) return result;
        if (result) stack.back().anyChildTrue = true;
    }
}

// A walk that visits every node, before its children.
template <class Enter>
void WalkAllNodes(INode* root, Enter enter)
{
    WalkNodes(
        root, [&enter](INode* node, bool) { enter(node); }, [](INode*) { return true; },
        [](INode*, bool) { return false; });
}
