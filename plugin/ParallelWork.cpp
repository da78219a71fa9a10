// Workers on threads of their own for the large meshes.
#include "ParallelWork.h"

#include <algorithm>
#include <chrono>
#include <system_error>

const std::size_t kMeshWorkMinimumFaces = 131072;

namespace {

const unsigned kMostWorkers = kWorkerSetSize;
// Starting a thread costs about as much as this many faces of work.
const std::size_t kFacesPerWorker = 32768;

unsigned workerLimit = 0;
std::size_t minimumFaces = kMeshWorkMinimumFaces;

// How long a worker, or the caller of Run, waits awake before it sleeps:
// waking a sleeping thread costs far more than a step of the mesh work.
const std::chrono::milliseconds kAwake(20);

// Waits until ready() holds, first awake for a moment, then asleep on cv.
template <class Ready>
void Await(std::mutex& mutex, std::condition_variable& cv, const Ready& ready)
{
    const auto until = std::chrono::steady_clock::now() + kAwake;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, ready);
            return;
        }
        std::this_thread::yield();
    }
}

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

WorkTeam::WorkTeam(unsigned workers, std::function<void()> aside)
    : workers_(std::max(1u, workers)),
      threads_(workers_ - 1),
      running_(0),
      started_(false),
      queued_(false),
      aside_(std::move(aside)),
      asideDone_(false),
      generation_(0),
      pending_(0),
      stop_(false),
      work_(nullptr),
      asideRunner_([this](unsigned w) {
          if (w == 1) DoAside();
      }),
      failures_(workers_)
{
    if (workers_ > 1) {
        try {
            threads_[0] = std::thread(&WorkTeam::Launch, this);
            return;
        } catch (const std::system_error&) {
        }
    }
    // Every worker runs on the caller, and so does the work aside.
    started_ = true;
    DoAside();
}

WorkTeam::~WorkTeam()
{
    AwaitIdle();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void WorkTeam::Launch()
{
    unsigned running = 1;
    for (unsigned w = 2; w < workers_; ++w, ++running) {
        try {
            threads_[w - 1] = std::thread(&WorkTeam::Serve, this, w);
        } catch (const std::system_error&) {
            break;  // the workers without a thread run on the caller
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = running;
        started_ = true;
        if (queued_) {
            queued_ = false;
            Post();
        }
    }
    wake_.notify_all();
    done_.notify_all();
    DoAside();
    Serve(1);
}

// Under the lock, with the threads started: the run of work_ begins.
void WorkTeam::Post()
{
    pending_ = running_;
    ++generation_;
}

void WorkTeam::DoAside()
{
    if (aside_) {
        try {
            aside_();
        } catch (...) {
            asideFailure_ = std::current_exception();
        }
        aside_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        asideDone_ = true;
    }
    done_.notify_all();
}

void WorkTeam::Begin(const std::function<void(unsigned)>& work)
{
    // After the runs and the work handed aside before; the work aside of the
    // team's start may still go on.
    Await(mutex_, done_, [&]() { return pending_.load() == 0; });
    work_ = &work;
    std::fill(failures_.begin(), failures_.end(), nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_)
            Post();
        else
            queued_ = true;
    }
    wake_.notify_all();
}

void WorkTeam::Finish()
{
    Await(mutex_, done_, [&]() { return started_.load(); });
    Do(0);
    for (unsigned w = running_ + 1; w < workers_; ++w) Do(w);
    Await(mutex_, done_, [&]() { return pending_.load() == 0; });
    work_ = nullptr;
    for (const std::exception_ptr& failure : failures_)
        if (failure) std::rethrow_exception(failure);
}

void WorkTeam::Aside(std::function<void()> work)
{
    AwaitIdle();
    aside_ = std::move(work);
    asideDone_ = false;
    if (running_ == 0) {
        DoAside();
        return;
    }
    // Worker 1 does it; the others only answer.
    work_ = &asideRunner_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Post();
    }
    wake_.notify_all();
}

void WorkTeam::AwaitIdle()
{
    Await(mutex_, done_, [&]() { return started_.load() && pending_.load() == 0 && asideDone_.load(); });
}

void WorkTeam::AwaitAsideDone()
{
    Await(mutex_, done_, [&]() { return asideDone_.load(); });
}

void WorkTeam::AwaitAside()
{
    AwaitIdle();
    if (asideFailure_) {
        const std::exception_ptr failure = asideFailure_;
        asideFailure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

void WorkTeam::Do(unsigned w)
{
    try {
        (*work_)(w);
    } catch (...) {
        failures_[w] = std::current_exception();
    }
}

void WorkTeam::Serve(unsigned w)
{
    std::uint64_t seen = 0;
    for (;;) {
        Await(mutex_, wake_, [&]() { return stop_.load() || generation_.load() != seen; });
        if (stop_) return;
        seen = generation_.load();
        Do(w);
        if (pending_.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void RunWorkers(WorkTeam* team, const std::function<void(unsigned)>& work)
{
    if (team)
        team->Run(work);
    else
        work(0);
}
