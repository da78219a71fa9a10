#include "Callback.h"

#include <string>

#include "SceneExporter.h"
#include "Utilities.h"
#include "ZEVExpClassDesc.h"

namespace {

// The host's progress bar for the length of one export.
class ProgressBar {
public:
    explicit ProgressBar(Interface* host) : ip(host)
    {
        ip->ProgressStart(_M("Export ZEV File."), TRUE, NoWork, nullptr);
    }
    ~ProgressBar() { ip->ProgressEnd(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

private:
    static DWORD WINAPI NoWork(LPVOID) { return 0; }
    Interface* ip;
};

}  // namespace

Callback::Callback(Interface* host, std::shared_ptr<Kov::Options> sharedOptions)
    : ip(host), options(std::move(sharedOptions))
{
}

Callback::~Callback() {}

BOOL Callback::ExecuteAction(int id)
{
    // An exception must not unwind into the host; the exporter reports its
    // own failures, so whatever is left has nothing more to tell.
    try {
        RunAction(id);
    } catch (...) {
    }
    return TRUE;
}

void Callback::RunAction(int id)
{
    if (id == ZEVEXP_CMD_SETTINGS) {
        options->ShowDialog();
        return;
    }

    const bool toFile = id == ZEVEXP_CMD_EXPORT || id == ZEVEXP_CMD_EXPORT_ANIMATION;
    MSTR fileName;
    MSTR initialDir;
    if (toFile) {
        FilterList filters;
        filters.Append(_M("Tessaro Zev(*.zev)"));
        filters.Append(_M("*.zev"));
        if (!GetCOREInterface8()->DoMaxSaveAsDialog(ip->GetMAXHWnd(), MSTR(_M("Zev Export")), fileName,
                                                    initialDir, filters))
            return;
    }

    bool endedNormally = false;
    {
        SceneExporter exporter(ip, ip->GetRootNode(), options, changedNodes);
        const ProgressBar progress(ip);
        // The scene library takes the path as UTF-8.
        const std::string path = PathToUtf8(fileName.data());
        endedNormally =
            exporter.Export(path, id == ZEVEXP_CMD_UPDATE, toFile, id == ZEVEXP_CMD_EXPORT_ANIMATION);
    }
    // After a failed export the renderer did not get these changes: keep
    // them for the next "Update".
    if (endedNormally) changedNodes.clear();
}

void Callback::RecordNodes(NodeKeyTab& nodes)
{
    for (int i = 0; i < nodes.Count(); ++i) {
        Animatable* anim = Animatable::GetAnimByHandle(nodes[i]);
        if (anim && anim->SuperClassID() == BASENODE_CLASS_ID)
            changedNodes.insert(static_cast<INode*>(anim));
        else
            changedNodes.insert(nullptr);
    }
}
