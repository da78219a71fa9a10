// How long a large mesh takes to reach a Zev file, against the plain cost of
// writing the same number of bytes: one mesh of 2,000,000 triangles with
// per-corner normal and texture-coordinate indices goes through
// TriangleObject, the object-level writer and the file factory; then a buffer
// of the file's size goes out with one fwrite. The two alternate for several
// rounds; the median and the best time of each are printed, with the ratios.
//
//   bench_mesh_write [folder] [rounds]     (default: the current folder, 9)
#include "LightFactory.h"
#include "TriangleObject.h"
#include "kovSceneapi_oo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuadsPerSide = 1000;  // 1000 x 1000 quads, two triangles each

// A flat grid: one uv per grid vertex, one normal per triangle, and for every
// triangle corner an index into each.
void buildMesh(kov::TriangleObject& mesh)
{
    const int side = kQuadsPerSide + 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            mesh.addVertex(static_cast<float>(x), static_cast<float>(y), 0.0f);
            mesh.addUV(static_cast<float>(x) / kQuadsPerSide, static_cast<float>(y) / kQuadsPerSide);
        }
    std::int32_t face = 0;
    for (int y = 0; y < kQuadsPerSide; ++y)
        for (int x = 0; x < kQuadsPerSide; ++x) {
            const std::int32_t a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            mesh.addTriangle(a, b, c);
            mesh.addTriangleUV(a, b, c);
            mesh.addNormal(0, 0, 1);
            mesh.addTriangleNormal(face, face, face);
            ++face;
            mesh.addTriangle(a, c, d);
            mesh.addTriangleUV(a, c, d);
            mesh.addNormal(0, 0, 1);
            mesh.addTriangleNormal(face, face, face);
            ++face;
        }
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long fileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

double writeZev(kov::TriangleObject& mesh, const std::string& path)
{
    const Clock::time_point start = Clock::now();
    kov::LightFileFactory factory(path);
    kov::kovSceneapi_oo writer(&factory);
    mesh.write(writer);
    factory.close();
    return secondsSince(start);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

double writePlain(const std::vector<char>& bytes, const std::string& path)
{
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot open " + path);
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    if (std::fclose(file) != 0 || written != bytes.size()) throw std::runtime_error("cannot write " + path);
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::string zevPath = folder + "/bench_mesh.zev";
    const std::string plainPath = folder + "/bench_plain.bin";

    try {
        kov::TriangleObject mesh("grid");
        buildMesh(mesh);
        std::printf("mesh: %d triangles, %llu bytes of arrays\n", 2 * kQuadsPerSide * kQuadsPerSide,
                    static_cast<unsigned long long>(mesh.byteSize()));

        std::vector<double> zev, plainTimes;
        std::vector<char> plain;
        for (int round = 0; round < rounds; ++round) {
            zev.push_back(writeZev(mesh, zevPath));
            if (plain.empty()) {
                const long size = fileSize(zevPath);
                if (size <= 0) throw std::runtime_error("no Zev file written");
                plain.assign(static_cast<std::size_t>(size), 'x');
            }
            plainTimes.push_back(writePlain(plain, plainPath));
        }
        const double bestZev = *std::min_element(zev.begin(), zev.end());
        const double bestPlain = *std::min_element(plainTimes.begin(), plainTimes.end());
        if (!mesh.message().empty()) std::printf("mesh check: %s\n", mesh.message().c_str());

        std::printf("bytes per file: %zu\n", plain.size());
        std::printf("rounds: %d\n", rounds);
        std::printf("zev write:    median %.4f s, best %.4f s\n", median(zev), bestZev);
        std::printf("plain fwrite: median %.4f s, best %.4f s\n", median(plainTimes), bestPlain);
        std::printf("ratio:        median %.3f, best %.3f\n", median(zev) / median(plainTimes),
                    bestZev / bestPlain);
        std::remove(zevPath.c_str());
        std::remove(plainPath.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_mesh_write: %s\n", failure.what());
        return 1;
    }
    return 0;
}
