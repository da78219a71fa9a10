// Sharing the work on a large mesh out over the processor's cores. Each
// piece of work writes only what is its own, so that the result is the same
// with any number of workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How many workers a mesh with this many faces gets: 1 below the size at
// which threads pay off, else one per core, at most 16 and at most one per
// 32,768 faces.
unsigned MeshWorkers(std::size_t faces);

// Replaces the limits of MeshWorkers: `workers` (0: as MeshWorkers says)
// from `minimumFaces` faces on. For tests, which share out the work on small
// meshes; SetMeshWorkLimits(0, kMeshWorkMinimumFaces) restores the defaults.
void SetMeshWorkLimits(unsigned workers, std::size_t minimumFaces);
extern const std::size_t kMeshWorkMinimumFaces;

// A set of workers, a bit per worker, for teams of up to kWorkerSetSize.
typedef std::uint16_t WorkerSet;
const unsigned kWorkerSetSize = 16;
inline WorkerSet WorkerBit(unsigned w) { return WorkerSet(1u << (w % kWorkerSetSize)); }

// Worker w's share [begin, end) of the items from `first` to `last`
// (exclusive) cut into `workers` shares of about one size, in order.
struct WorkShare {
    WorkShare(unsigned w, unsigned workers, std::size_t last, std::size_t first = 0)
        : begin(first + std::size_t(std::uint64_t(last - first) * w / workers)),
          end(first + std::size_t(std::uint64_t(last - first) * (w + 1) / workers))
    {
    }
    std::size_t begin;
    std::size_t end;
};

// The shares of [first, last) among `workers` workers, as WorkShare cuts
// them, and which worker's share holds an item.
class Shares {
public:
    Shares(unsigned workers, std::size_t last, std::size_t first = 0) : bounds_(workers + 1)
    {
        for (unsigned w = 0; w < workers; ++w) bounds_[w] = WorkShare(w, workers, last, first).begin;
        bounds_[workers] = last;
    }
    // The worker of an item in [first, last); items outside go to the
    // nearest share.
    unsigned Of(std::size_t item) const
    {
        unsigned w = 0;
        while (w + 2 < bounds_.size() && item >= bounds_[w + 1]) ++w;
        return w;
    }
    std::size_t Begin(unsigned w) const { return bounds_[w]; }
    std::size_t End(unsigned w) const { return bounds_[w + 1]; }
    unsigned Size() const { return unsigned(bounds_.size() - 1); }

private:
    std::vector<std::size_t> bounds_;
};

// A team of workers for the work on one mesh: worker 0 is the thread that
// calls Run, each other worker a thread of its own, started with the team and
// ended with it. Starting threads is slow on some systems, so the first
// worker's thread starts the others while the caller goes on. Between two
// runs the threads wait a moment awake, then asleep. A worker whose thread
// cannot be started runs on the calling thread.
//
// Work aside is work that the caller need not wait for: the first worker's
// thread does it while the caller goes on. `aside`, given at the start, is
// done once the other threads run, while runs may already go on (work that
// needs it done waits with AwaitAsideDone); work handed aside later is done
// after the runs before it and before the runs after it. AwaitAside waits
// for it and tells how it ended; the team's end waits for it.
class WorkTeam {
public:
    explicit WorkTeam(unsigned workers, std::function<void()> aside = std::function<void()>());
    ~WorkTeam();
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;

    unsigned Size() const { return workers_; }

    // Runs work(w) for every worker w and returns when all have ended. An
    // exception that leaves a worker is thrown again here once all have
    // ended: that of the lowest worker.
    void Run(const std::function<void(unsigned)>& work)
    {
        Begin(work);
        Finish();
    }
    // Run in two halves, so that the caller can go on meanwhile: Begin hands
    // work(w) to the workers with a thread, Finish does the caller's share
    // (and those of workers without a thread) and waits as Run does. work
    // must live until Finish.
    void Begin(const std::function<void(unsigned)>& work);
    void Finish();

    // Hands work aside, after waiting for the runs and the work aside before
    // it; without threads, does it here.
    void Aside(std::function<void()> work);
    // Waits for the work aside, and throws again what left it.
    void AwaitAside();
    // Waits for the work aside and no more: for work of the workers that
    // needs it done.
    void AwaitAsideDone();

private:
    void Launch();
    void Post();
    void DoAside();
    void Serve(unsigned w);
    void Do(unsigned w);
    void AwaitIdle();

    unsigned workers_;
    std::vector<std::thread> threads_;  // threads_[i] is worker i + 1
    // How many workers from 1 on have a thread, once started_ is set.
    unsigned running_;
    std::atomic<bool> started_;
    bool queued_;  // a run begun before the threads were started
    std::function<void()> aside_;
    std::atomic<bool> asideDone_;
    std::exception_ptr asideFailure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<std::uint64_t> generation_;
    std::atomic<unsigned> pending_;
    std::atomic<bool> stop_;
    const std::function<void(unsigned)>* work_;
    const std::function<void(unsigned)> asideRunner_;
    std::vector<std::exception_ptr> failures_;
};

// work(w) for every worker of the team, or work(0) alone without one.
void RunWorkers(WorkTeam* team, const std::function<void(unsigned)>& work);
inline unsigned WorkersOf(const WorkTeam* team) { return team ? team->Size() : 1; }
