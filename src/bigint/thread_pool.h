#pragma once

// The worker threads of the huge products, up to threadCount() of them (int.h: the hardware's
// count unless TARN_THREADS or setThreadCount says otherwise; a TARN_THREADS that is not a
// positive number is ignored). The threads only ever run parts of one exact computation, so the
// results never depend on their number.

#include <cstddef>
#include <functional>

#include "bigint/int.h"  // threadCount, setThreadCount

namespace tarn::parallel {

// Runs task(i) for every i below count, on up to threadCount() threads with the caller among
// them, and returns once all are done; the first exception a task throws is rethrown then. The
// tasks may call forEach themselves: a thread waiting for its tasks runs others meanwhile.
void forEach(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace tarn::parallel
