#include "Callback.h"

#include <exception>
#include <string>

#include "SceneExporter.h"
#include "Strings.h"
#include "Utilities.h"
#include "ZEVExpClassDesc.h"
#include "resources/resource.h"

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

// The action's name as the menu shows it, without the trailing blank of
// "Export Animation ".
std::wstring ActionName(int id)
{
    int string = IDS_RENDER;
    switch (id) {
        case ZEVEXP_CMD_UPDATE:
            string = IDS_UPDATE;
            break;
        case ZEVEXP_CMD_SETTINGS:
            string = IDS_SETTINGS;
            break;
        case ZEVEXP_CMD_EXPORT:
            string = IDS_EXPORT;
            break;
        case ZEVEXP_CMD_EXPORT_ANIMATION:
            string = IDS_EXPORT_ANIMATION;
            break;
        default:
            break;
    }
    const MCHAR* text = GetString(string);
    std::wstring name = text ? text : L"";
    while (!name.empty() && name.back() == L' ') name.pop_back();
    return name;
}

}  // namespace

Callback::Callback(Interface* host, std::shared_ptr<Kov::Options> sharedOptions)
    : ip(host), options(std::move(sharedOptions))
{
}

Callback::~Callback() {}

BOOL Callback::ExecuteAction(int id)
{
    // An exception must not unwind into the host. The exporter reports the
    // failures of its outputs; what still arrives here is told as it is.
    // The progress bar has ended on the way, and the changed-node set is
    // kept for the next export.
    std::wstring text = L"\"" + ActionName(id) + L"\" failed";
    try {
        RunAction(id);
        return TRUE;
    } catch (const std::exception& e) {
        text += L":\n" + Widen(e.what());
    } catch (...) {
        text += L".";
    }
    MessageBoxW(ip->GetMAXHWnd(), text.c_str(), L"Error", MB_OK | MB_ICONERROR);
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

    bool complete = false;
    {
        SceneExporter exporter(ip, ip->GetRootNode(), options, changedNodes);
        const ProgressBar progress(ip);
        // The scene library takes the path as UTF-8.
        const std::string path = PathToUtf8(fileName.data());
        complete = exporter.Export(path, id == ZEVEXP_CMD_UPDATE, toFile, id == ZEVEXP_CMD_EXPORT_ANIMATION);
    }
    // After a failed or cancelled export the renderer did not get every
    // change: keep them all for the next "Update".
    if (complete) changedNodes.clear();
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
