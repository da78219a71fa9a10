// Sharing the work on a large mesh out over the processor's cores. Each
// share of the work writes only what is its own, so that the result is the
// same with any number of shares.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How many shares the work on a mesh with this many faces is cut into: 1
// below the size at which threads pay off, else one per core, at most 16 and
// at most one per 32,768 faces.
unsigned MeshWorkers(std::size_t faces);

// Replaces the limits of MeshWorkers: `workers` (0: as MeshWorkers says)
// from `minimumFaces` faces on. For tests, which share out the work on small
// meshes; SetMeshWorkLimits(0, kMeshWorkMinimumFaces) restores the defaults.
void SetMeshWorkLimits(unsigned workers, std::size_t minimumFaces);
extern const std::size_t kMeshWorkMinimumFaces;

// A set of shares, a bit per share, for up to kWorkerSetSize shares.
typedef std::uint16_t WorkerSet;
const unsigned kWorkerSetSize = 16;
inline WorkerSet WorkerBit(unsigned w) { return WorkerSet(1u << (w % kWorkerSetSize)); }

// Share w's range [begin, end) of the items from `first` to `last`
// (exclusive) cut into `workers` ranges of about one size, in order.
struct WorkShare {
    WorkShare(unsigned w, unsigned workers, std::size_t last, std::size_t first = 0)
        : begin(first + std::size_t(std::uint64_t(last - first) * w / workers)),
          end(first + std::size_t(std::uint64_t(last - first) * (w + 1) / workers))
    {
    }
    std::size_t begin;
    std::size_t end;
};

// The ranges of [first, last) among `workers` shares, as WorkShare cuts
// them, and which share's range holds an item.
class Shares {
public:
    Shares(unsigned workers, std::size_t last, std::size_t first = 0)
        : bounds_(workers + 1), first_(first), length_(last > first ? last - first : 0), workers_(workers),
          scale_(last > first ? double(workers) / double(last - first) : 0.0)
    {
        for (unsigned w = 0; w < workers; ++w) bounds_[w] = WorkShare(w, workers, last, first).begin;
        bounds_[workers] = last;
    }
    // The share of an item in [first, last); items outside go to the
    // nearest share. Share w begins at first + floor(length * w / workers):
    // the guess d * workers / length (d = item - first) is off by at most
    // one share when there are more items than shares, and the bounds set
    // it right.
    unsigned Of(std::size_t item) const
    {
        if (item < first_ || workers_ == 0) return 0;
        const std::size_t d = item - first_;
        if (d >= length_) return workers_ - 1;
        unsigned w = std::min(unsigned(double(d) * scale_), workers_ - 1);
        while (w > 0 && item < bounds_[w]) --w;
        while (w + 1 < workers_ && item >= bounds_[w + 1]) ++w;
        return w;
    }
    std::size_t Begin(unsigned w) const { return bounds_[w]; }
    std::size_t End(unsigned w) const { return bounds_[w + 1]; }
    unsigned Size() const { return unsigned(bounds_.size() - 1); }

private:
    std::vector<std::size_t> bounds_;
    std::size_t first_;
    std::size_t length_;
    unsigned workers_;
    double scale_;
};

// Shares::Of for items that mostly come in runs of one share: the share of
// the last item is tried first. One per thread.
class ShareFinder {
public:
    explicit ShareFinder(const Shares& shares) : shares_(shares), last_(0) {}
    unsigned Of(std::size_t item)
    {
        if (item < shares_.Begin(last_) || item >= shares_.End(last_)) last_ = shares_.Of(item);
        return last_;
    }

private:
    const Shares& shares_;
    unsigned last_;
};

// How the thread pool starts a thread that runs `body`. Tests put in one
// that fails, to see the pool go on without that thread.
typedef std::thread (*ThreadStart)(std::function<void()> body);
// Puts in another way of starting threads (null: the plain one) and returns
// the one before. Only while no pool is being made.
ThreadStart SetThreadStart(ThreadStart start);

// A parallel for over a fixed number of shares: Run(work) calls work(s) for
// every share s from 0 to Size() - 1 and returns only when every call has
// ended. Share 0 runs on the calling thread, each other share on a thread of
// the pool. The threads start when the pool is made and end when it ends;
// between two runs they sleep on condition variables. A thread that cannot
// be started, for whatever reason, leaves its share to the calling thread,
// which then runs it after its own. Nothing runs in the background outside
// Run, so whatever a run reads need only live until Run returns.
class ParallelFor {
public:
    explicit ParallelFor(unsigned shares);
    ~ParallelFor();
    ParallelFor(const ParallelFor&) = delete;
    ParallelFor& operator=(const ParallelFor&) = delete;

    unsigned Size() const { return shares_; }
    // How many shares run on threads of their own.
    unsigned Threads() const { return unsigned(threads_.size()); }

    // An exception that leaves a share is thrown again here once every share
    // has ended: that of the lowest share. Not to be called from a share.
    void Run(const std::function<void(unsigned)>& work);

private:
    static void Prepare(std::mutex& mutex, std::condition_variable& variable);
    void Serve(unsigned share);
    void Do(const std::function<void(unsigned)>& work, unsigned share);

    // What one thread of the pool sleeps on between runs: a condition
    // variable of its own, so that waking the threads of a run does not make
    // them queue for one lock.
    struct Seat {
        std::mutex mutex;
        std::condition_variable wake;
        std::uint64_t run = 0;  // counts the runs handed to the thread
        bool stop = false;
    };

    const unsigned shares_;
    std::vector<std::unique_ptr<Seat>> seats_;  // seats_[i] is that of threads_[i]
    std::vector<std::thread> threads_;          // threads_[i] runs share i + 1
    const std::function<void(unsigned)>* work_;
    std::atomic<unsigned> pending_;  // threads not yet done with the current run
    std::mutex doneMutex_;
    std::condition_variable done_;              // the last thread of a run has ended
    std::vector<std::exception_ptr> failures_;  // per share, of the current run
};

// For each share of a pool, the items whose set holds it, in item order:
// a counting sort of the items by share, so that a share visits its own
// items only instead of testing every item. Made by two parallel fors over
// ranges of the items; the storage is kept for the next Make.
class ShareLists {
public:
    // The lists of the items [0, items) by sets[item], for the pool's shares
    // (at most kWorkerSetSize of them).
    void Make(ParallelFor& pool, const WorkerSet* sets, std::size_t items);
    // Share s's items, in order.
    const std::uint32_t* Begin(unsigned s) const { return items_.get() + starts_[s]; }
    const std::uint32_t* End(unsigned s) const { return items_.get() + starts_[s + 1]; }

private:
    std::unique_ptr<std::uint32_t[]> items_;  // not filled in one go: each share writes its own places
    std::size_t capacity_ = 0;
    std::vector<std::size_t> starts_;  // per share where its list begins, and the end
    std::vector<std::size_t> places_;  // per range of items and share, where the range's items go
};

// work(s) for every share of the pool, or work(0) alone without one.
void RunShares(ParallelFor* pool, const std::function<void(unsigned)>& work);
inline unsigned SharesOf(const ParallelFor* pool) { return pool ? pool->Size() : 1; }
