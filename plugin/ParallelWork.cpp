// The thread pool that shares the work on a large mesh out.
#include "ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

// The share of the lowest bit of a set that is not empty: the powers of two
// below 2^16 leave distinct remainders modulo 37.
struct BitIndex {
    unsigned char of[37];
    constexpr BitIndex() : of()
    {
        for (unsigned b = 0; b < kWorkerSetSize; ++b) of[(1u << b) % 37] = static_cast<unsigned char>(b);
    }
};
constexpr BitIndex kBitIndex;
unsigned LowestShare(unsigned set) { return kBitIndex.of[(set & (0u - set)) % 37]; }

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
            Prepare(seats_.back()->mutex, seats_.back()->wake);
            threads_.push_back(start([this, s]() { Serve(s); }));
        }
    } catch (...) {
        // The shares from the first thread that did not start on run on the
        // calling thread.
    }
    seats_.resize(threads_.size());
    if (!threads_.empty()) Prepare(doneMutex_, done_);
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

// Some thread libraries make a condition variable's own objects only at its
// first wait, and under one lock of the process: there the pool's threads,
// all starting at once, would queue for that lock (spinning on it) to make
// theirs. A wait that times out at once makes it here, on one thread.
void ParallelFor::Prepare(std::mutex& mutex, std::condition_variable& variable)
{
    std::unique_lock<std::mutex> lock(mutex);
    variable.wait_until(lock, std::chrono::system_clock::time_point());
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

void ShareLists::Make(ParallelFor& pool, const WorkerSet* sets, std::size_t items)
{
    const unsigned shares = std::min(pool.Size(), kWorkerSetSize);
    // How many items of each range are in each share's list.
    places_.assign(std::size_t(shares) * shares, 0);
    pool.Run([&](unsigned w) {
        if (w >= shares) return;
        const WorkShare range(w, shares, items);
        std::size_t counts[kWorkerSetSize] = {};
        for (std::size_t i = range.begin; i < range.end; ++i)
            for (unsigned set = sets[i]; set != 0; set &= set - 1) ++counts[LowestShare(set)];
        std::copy(counts, counts + shares, places_.begin() + std::ptrdiff_t(w) * shares);
    });
    // Share by share, range by range: where each range's items go.
    starts_.assign(std::size_t(pool.Size()) + 1, 0);
    std::size_t total = 0;
    for (unsigned s = 0; s < shares; ++s) {
        starts_[s] = total;
        for (unsigned w = 0; w < shares; ++w) {
            const std::size_t n = places_[std::size_t(w) * shares + s];
            places_[std::size_t(w) * shares + s] = total;
            total += n;
        }
    }
    for (unsigned s = shares; s <= pool.Size(); ++s) starts_[s] = total;
    if (total > capacity_) {
        items_.reset(new std::uint32_t[total]);
        capacity_ = total;
    }
    pool.Run([&](unsigned w) {
        if (w >= shares) return;
        const WorkShare range(w, shares, items);
        std::size_t place[kWorkerSetSize];
        std::copy(places_.begin() + std::ptrdiff_t(w) * shares, places_.begin() + std::ptrdiff_t(w + 1) * shares,
                  place);
        for (std::size_t i = range.begin; i < range.end; ++i)
            for (unsigned set = sets[i]; set != 0; set &= set - 1) items_[place[LowestShare(set)]++] = std::uint32_t(i);
    });
}
