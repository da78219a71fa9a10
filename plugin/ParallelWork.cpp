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
    : shares_(std::max(1u, shares)), work_(nullptr), pending_(0), failures_(shares_)
{
    const ThreadStart start = threadStart.load();
    try {
        seats_.reserve(shares_ - 1);
        threads_.reserve(shares_ - 1);
        for (unsigned s = 1; s < shares_; ++s) {
            seats_.emplace_back(new Seat);
            threads_.push_back(start([this, s]() { Serve(s); }));
        }
    } catch (...) {
        // The shares from the first thread that did not start on run on the
        // calling thread.
    }
    seats_.resize(threads_.size());
}

ParallelFor::~ParallelFor()
{
    // All are told first, so that they end side by side.
    for (const std::unique_ptr<Seat>& seat : seats_) {
        {
            std::lock_guard<std::mutex> lock(seat->mutex);
            seat->stop = true;
        }
        seat->wake.notify_one();
    }
    for (std::thread& thread : threads_) thread.join();
}

void ParallelFor::Run(const std::function<void(unsigned)>& work)
{
    std::fill(failures_.begin(), failures_.end(), nullptr);
    const unsigned threads = Threads();
    // Read by the threads once their seat's lock has handed them the run.
    work_ = &work;
    pending_ = threads;
    for (const std::unique_ptr<Seat>& seat : seats_) {
        {
            std::lock_guard<std::mutex> lock(seat->mutex);
            ++seat->run;
        }
        seat->wake.notify_one();
    }
    Do(work, 0);
    for (unsigned s = threads + 1; s < shares_; ++s) Do(work, s);
    if (threads > 0) {
        std::unique_lock<std::mutex> lock(doneMutex_);
        done_.wait(lock, [this]() { return pending_.load() == 0; });
    }
    work_ = nullptr;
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
    Seat& seat = *seats_[share - 1];
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(seat.mutex);
            seat.wake.wait(lock, [&]() { return seat.stop || seat.run != seen; });
            if (seat.stop) return;
            seen = seat.run;
        }
        Do(*work_, share);
        if (pending_.fetch_sub(1) == 1) {
            // Under the lock, so that the caller cannot miss the news between
            // its test and its wait.
            std::lock_guard<std::mutex> lock(doneMutex_);
            done_.notify_one();
        }
    }
}

void RunShares(ParallelFor* pool, const std::function<void(unsigned)>& work)
{
    if (pool)
        pool->Run(work);
    else
        work(0);
}
