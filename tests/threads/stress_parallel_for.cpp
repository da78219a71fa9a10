// A stress program for the mesh export's thread pool, built natively under
// ThreadSanitizer: many short runs, runs right after the pool is made,
// exceptions from shares, thread starts that fail, pools made and ended
// quickly, and idle threads that use no processor time. Every run checks
// what each share wrote in plain (not atomic) memory that ends with the run,
// so that a run returning before all of its shares have ended is a report of
// the sanitizer or a failed check. Exits with 0 when all is well.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ParallelWork.h"

namespace {

int failures = 0;

#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                  \
        }                                                                                \
    } while (false)

// One run over every share of the pool: each share writes its mark into
// storage that lives only for this run, and the caller reads every mark when
// the run has returned.
void CheckedRun(ParallelFor& pool, int round)
{
    std::unique_ptr<std::vector<int>> marks(new std::vector<int>(pool.Size(), -1));
    std::vector<int>& written = *marks;
    const std::function<void(unsigned)> work = [&written, round](unsigned s) { written[s] = round; };
    pool.Run(work);
    for (unsigned s = 0; s < pool.Size(); ++s) CHECK(written[s] == round);
}

// Made and run at once: the first run of a pool whose threads have only
// just started.
void FirstRunRightAway()
{
    for (int i = 0; i < 400; ++i) {
        ParallelFor pool(2 + unsigned(i % 8));
        CheckedRun(pool, i);
    }
}

void ManyRuns()
{
    ParallelFor pool(8);
    for (int round = 0; round < 20000; ++round) CheckedRun(pool, round);
}

// Shares that throw: the lowest one's exception comes back once every share
// has ended, and the pool goes on.
void Exceptions()
{
    ParallelFor pool(7);
    for (int round = 0; round < 3000; ++round) {
        const unsigned lowest = unsigned(round % 9);  // 7 and 8: none throws
        std::unique_ptr<std::vector<int>> ended(new std::vector<int>(pool.Size(), 0));
        std::vector<int>& mine = *ended;
        std::string caught;
        try {
            pool.Run([&mine, lowest](unsigned s) {
                if (s >= lowest && s % 2 == lowest % 2) throw std::runtime_error(std::to_string(s));
                mine[s] = 1;
            });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        CHECK(caught == (lowest < pool.Size() ? std::to_string(lowest) : std::string()));
        for (unsigned s = 0; s < pool.Size(); ++s)
            CHECK(mine[s] == (s >= lowest && s % 2 == lowest % 2 ? 0 : 1));
        CheckedRun(pool, round);
    }
}

// Thread starts that fail: the allocation of the thread (std::bad_alloc),
// the system (std::system_error), at the first start or later ones.
int startsBeforeFailure = 0;
bool failWithSystemError = false;
std::thread FailingStart(std::function<void()> body)
{
    if (startsBeforeFailure-- == 0) {
        if (failWithSystemError)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        throw std::bad_alloc();
    }
    return std::thread(std::move(body));
}

void ThreadStartsFail()
{
    const ThreadStart plain = SetThreadStart(&FailingStart);
    for (int i = 0; i < 200; ++i) {
        const unsigned size = 2 + unsigned(i % 9);
        const int started = i % int(size);  // threads that start before one fails
        startsBeforeFailure = started;
        failWithSystemError = i % 2 == 1;
        ParallelFor pool(size);
        CHECK(pool.Threads() == unsigned(started));
        std::vector<std::thread::id> ranOn(size);
        pool.Run([&ranOn](unsigned s) { ranOn[s] = std::this_thread::get_id(); });
        for (unsigned s = 0; s < size; ++s)
            CHECK((ranOn[s] == std::this_thread::get_id()) == (s == 0 || s > unsigned(started)));
        CheckedRun(pool, i);
    }
    SetThreadStart(plain);
}

// Between runs the threads sleep: an idle pool uses next to no processor
// time.
void IdleThreadsSleep()
{
    ParallelFor pool(8);
    CheckedRun(pool, 1);
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double idleMs = 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
    std::printf("processor time of an idle pool of 8 in 300 ms: %.1f ms\n", idleMs);
    CHECK(idleMs < 50.0);
    CheckedRun(pool, 2);
}

}  // namespace

int main()
{
    const struct {
        const char* name;
        void (*run)();
    } scenarios[] = {
        {"first run right away", FirstRunRightAway}, {"many runs", ManyRuns},
        {"exceptions from shares", Exceptions},      {"thread starts that fail", ThreadStartsFail},
        {"idle threads sleep", IdleThreadsSleep},
    };
    for (const auto& scenario : scenarios) {
        const auto start = std::chrono::steady_clock::now();
        const int before = failures;
        scenario.run();
        std::printf(
            "%s: %s in %.0f ms\n", scenario.name, failures == before ? "ok" : "FAILED",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return failures == 0 ? 0 : 1;
}
