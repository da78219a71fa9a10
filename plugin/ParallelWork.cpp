// The thread pool that shares the work on a large mesh out.
#include "ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <utility>

const std::size_t kMeshWorkMinimumFaces = 131072;

namespace {

const unsigned kMostWorkers = kWorkerSetSize;
// Starting a thread costs about as much as this many faces of work.
const std::size_t kFacesPerWorker = 32768;

unsigned workerLimit = 0;
std::size_t minimumFaces = kMeshWorkMinimumFaces;

std::thread PlainThreadStart(std::function<void()> body) { return std::thread(std::move(body)); }

std::atomic<ThreadStart> threadStart(&PlainThreadStart);

}  // namespace

void SetMeshWorkLimits(unsigned workers, std::size_t minimum)
{
    workerLimit = workers;
    minimumFaces = minimum;
}

unsigned MeshWorkers(std::size_t faces)
{
    if (faces < minimumFaces) return 1;
    if (workerLimit > 0) return workerLimit;
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t worth = faces / kFacesPerWorker;
    return unsigned(std::max<std::size_t>(1, std::min<std::size_t>(worth, std::min(cores, kMostWorkers))));
}

ThreadStart SetThreadStart(ThreadStart start)
{
    return threadStart.exchange(start ? start : &PlainThreadStart);
}

ParallelFor::ParallelFor(unsigned shares)
    : shares_(std::max(1u, shares)), work_(nullptr), run_(0), pending_(0), stop_(false), failures_(shares_)
{
    const ThreadStart start = threadStart.load();
    try {
        threads_.reserve(shares_ - 1);
        for (unsigned s = 1; s < shares_; ++s) threads_.push_back(start([this, s]() { Serve(s); }));
    } catch (...) {
        // The shares from the first thread that did not start on run on the
        // calling thread.
    }
}

ParallelFor::~ParallelFor()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ParallelFor::Run(const std::function<void(unsigned)>& work)
{
    std::fill(failures_.begin(), failures_.end(), nullptr);
    const unsigned threads = Threads();
    if (threads > 0) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            pending_ = threads;
            ++run_;
        }
        wake_.notify_all();
    }
    Do(work, 0);
    for (unsigned s = threads + 1; s < shares_; ++s) Do(work, s);
    if (threads > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this]() { return pending_ == 0; });
        work_ = nullptr;
    }
    for (const std::exception_ptr& failure : failures_)
        if (failure) std::rethrow_exception(failure);
}

void ParallelFor::Do(const std::function<void(unsigned)>& work, unsigned share)
{
    try {
        work(share);
    } catch (...) {
        failures_[share] = std::current_exception();
    }
}

void ParallelFor::Serve(unsigned share)
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&]() { return stop_ || run_ != seen; });
        if (stop_) return;
        seen = run_;
        const std::function<void(unsigned)>& work = *work_;
        lock.unlock();
        Do(work, share);
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

void RunShares(ParallelFor* pool, const std::function<void(unsigned)>& work)
{
    if (pool)
        pool->Run(work);
    else
        work(0);
}
