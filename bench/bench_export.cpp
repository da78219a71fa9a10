// How the export of a host scene grows with its size: scenes of 1,000 and
// 10,000 nodes in a hierarchy (ten children per node), every node a
// geometry object whose transform moves (a key every ten frames over a
// range of 100 frames), exported to a Zev file against the stand-in host.
// The object conversion itself is left out (it reports each node exported
// and writes nothing), so the figures are those of the scene walk, the
// transforms and the transform animations. Each size runs several rounds;
// the median and the best time are printed, with the time per node and
// the size of the file.
//
//   bench_export [folder] [rounds]     (default: the current folder, 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Options.h"
#include "SceneExporter.h"
#include "kov_standin_host.h"
#include "kov_standin_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

class WalkOnlyExporter : public SceneExporter {
public:
    using SceneExporter::SceneExporter;
    bool ExportMesh(INode*) override { return true; }
};

void BuildScene(int nodes)
{
    KovStandin_Reset();
    KovStandin_ClearScene();
    KovStandin_SetAnimRange(0, 100 * 160);
    std::vector<INode*> made;
    made.reserve(size_t(nodes));
    for (int i = 0; i < nodes; ++i) {
        INode* parent = i == 0 ? nullptr : made[size_t((i - 1) / 10)];
        const std::wstring name = L"Node" + std::to_wstring(i);
        INode* node = KovStandin_AddNode(name.c_str(), parent);
        KovStandin_SetNodeObject(node, KovStandin_AddObject(GEOMOBJECT_CLASS_ID, Class_ID(9, 0)));
        for (int frame = 0; frame <= 100; frame += 10) {
            const float f = float(frame);
            KovStandin_SetNodeTM(node, frame * 160,
                                 Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1),
                                         Point3(f * float(i % 5 + 1), float(i % 13), f * float(i % 3))));
        }
        made.push_back(node);
    }
}

double ExportSeconds(const std::string& path, const std::shared_ptr<Kov::Options>& options)
{
    KovStandin_ClearCalls();
    WalkOnlyExporter exporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>());
    const Clock::time_point start = Clock::now();
    if (!exporter.Export(path, false, true, false)) {
        std::fprintf(stderr, "export to %s failed\n", path.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    auto options = std::make_shared<Kov::Options>(GetCOREInterface());
    options->hairAndFur = false;
    options->cameras = false;
    options->layers = false;
    options->transformAnimations = true;

    for (int nodes : {1000, 10000}) {
        BuildScene(nodes);
        const std::string path = folder + "\\bench_export_" + std::to_string(nodes) + ".zev";
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) times.push_back(ExportSeconds(path, options));
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        long bytes = -1;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fseek(file, 0, SEEK_END);
            bytes = std::ftell(file);
            std::fclose(file);
        }
        std::printf("%6d nodes: median %.3f s, best %.3f s, %.1f us per node, %ld bytes\n", nodes, median,
                    times[0], median / nodes * 1e6, bytes);
        std::remove(path.c_str());
    }
    return 0;
}
