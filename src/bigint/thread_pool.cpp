#include "bigint/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {
namespace {

constexpr std::size_t maxThreads = 64;

std::size_t defaultThreadCount() noexcept {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a build without threads
#endif
  // Digits only (strtoull would take "-2" as a huge count), capped as they are read.
  if (const char* text = std::getenv("TARN_THREADS"); text != nullptr && *text != '\0') {
    std::size_t n = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9'; ++c) n = std::min<std::size_t>(10 * n + (*c - '0'), maxThreads);
    if (*c == '\0' && n >= 1) return n;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(hardware, 1, maxThreads);
}

std::atomic<std::size_t> configured{0};  // 0: not yet chosen

// One call of forEach: its tasks are claimed by index, by the caller and by any worker.
struct Job {
  const std::function<void(std::size_t)>* task;
  std::size_t count;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
  // Threads other than the caller that have joined, and how many may.
  std::size_t helpers = 0;
  std::size_t helperLimit;
  std::mutex errorLock;
  std::exception_ptr error;
  // Signalled when the last task ends, for the caller waiting with nothing else to run.
  std::mutex doneLock;
  std::condition_variable done;

  // Runs one task if any is left; false when all have been claimed.
  bool runOne() {
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    run(i);
    return true;
  }

  void run(std::size_t i) {
    try {
      (*task)(i);
    } catch (...) {
      std::lock_guard<std::mutex> guard(errorLock);
      if (!error) error = std::current_exception();
    }
    // Counted under the lock: once the caller has seen the count complete and taken the lock
    // itself, no thread is left inside this job, which then ends with the caller's stack frame.
    std::lock_guard<std::mutex> guard(doneLock);
    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done.notify_all();
  }
};

// The workers, started as they are first needed and kept for the process's life (detached, so
// that exit does not wait for them).
class Pool {
 public:
  static Pool& instance() {
    static Pool* pool = new Pool;  // never destroyed: workers may still be waiting at exit
    return *pool;
  }

  // Starts workers up to `count`. A thread the system refuses (out of memory for its stack,
  // over a process limit) is not an error: the caller runs whatever no worker takes.
  void ensureWorkers(std::size_t count) noexcept {
    std::lock_guard<std::mutex> guard(lock_);
    while (started_ < count) {
      try {
        std::thread([this] { work(); }).detach();
      } catch (...) {
        return;
      }
      ++started_;
    }
  }

  void post(Job* job) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      jobs_.push_back(job);
    }
    wake_.notify_all();
  }

  void remove(Job* job) {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
  }

  // Runs one task of a posted job; false when none is left to claim. `joined` lists the jobs this
  // thread already counts as a helper of. The task is claimed under the lock: its job cannot end
  // (and leave the stack it lives on) before the task has run.
  bool helpOnce(std::vector<Job*>& joined) {
    Job* job = nullptr;
    std::size_t index = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (Job* j : jobs_) {
        const bool member = std::find(joined.begin(), joined.end(), j) != joined.end();
        if (j->next.load(std::memory_order_relaxed) >= j->count) continue;
        if (!member && j->helpers >= j->helperLimit) continue;
        index = j->next.fetch_add(1, std::memory_order_relaxed);
        if (index >= j->count) continue;
        if (!member) {
          ++j->helpers;
          joined.push_back(j);
        }
        job = j;
        break;
      }
    }
    if (job == nullptr) return false;
    job->run(index);
    return true;
  }

 private:
  void work() {
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] {
          return std::any_of(jobs_.begin(), jobs_.end(), [](Job* j) {
            return j->next.load(std::memory_order_relaxed) < j->count &&
                   j->helpers < j->helperLimit;
          });
        });
      }
      std::vector<Job*> joined;
      while (helpOnce(joined)) {
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;
  std::size_t started_ = 0;
};

}  // namespace

std::size_t threadCount() noexcept {
  std::size_t n = configured.load(std::memory_order_relaxed);
  if (n == 0) {
    std::size_t expected = 0;
    configured.compare_exchange_strong(expected, defaultThreadCount(), std::memory_order_relaxed);
    n = configured.load(std::memory_order_relaxed);
  }
  return n;
}

void setThreadCount(std::size_t count) noexcept {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  count = 1;
#endif
  configured.store(count == 0 ? defaultThreadCount() : std::min(count, maxThreads),
                   std::memory_order_relaxed);
}

namespace parallel {

void forEach(std::size_t count, const std::function<void(std::size_t)>& task) {
  const std::size_t threads = threadCount();
  if (threads <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) task(i);
    return;
  }
  Pool& pool = Pool::instance();
  pool.ensureWorkers(threads - 1);
  Job job;
  job.task = &task;
  job.count = count;
  job.helperLimit = threads - 1;
  pool.post(&job);
  while (job.runOne()) {
  }
  // The tasks left are running on other threads; help with other work until they end, and sleep
  // when there is none: spinning would take the processor from the very threads it waits for
  // when the machine has more work than cores. This thread already counts against the limit of
  // any job it waits inside.
  std::vector<Job*> joined{&job};
  const auto allDone = [&] { return job.finished.load(std::memory_order_acquire) == count; };
  while (!allDone()) {
    if (pool.helpOnce(joined)) continue;
    std::unique_lock<std::mutex> guard(job.doneLock);
    job.done.wait_for(guard, std::chrono::milliseconds(1), allDone);
  }
  // The last task may still be inside run(), between its count and its unlock.
  { std::lock_guard<std::mutex> guard(job.doneLock); }
  pool.remove(&job);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace parallel
}  // namespace tarn
