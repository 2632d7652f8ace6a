#pragma once

// The worker threads of the huge products. The number of threads a product may use is capped
// by the hardware's count (at most 64) unless set otherwise: by the environment variable
// TARN_THREADS (a positive number, read at first use; other text is ignored) or by
// setThreadCount. One means every product runs on the calling thread alone. The threads only
// ever run parts of one exact computation, so the results never depend on their number.

#include <cstddef>
#include <functional>

namespace tarn {

std::size_t threadCount() noexcept;
// 0 restores the default (TARN_THREADS, else the hardware's count).
void setThreadCount(std::size_t count) noexcept;

namespace parallel {

// Runs task(i) for every i below count, on up to threadCount() threads with the caller among
// them, and returns once all are done; the first exception a task throws is rethrown then. The
// tasks may call forEach themselves: a thread waiting for its tasks runs others meanwhile.
void forEach(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace parallel
}  // namespace tarn
