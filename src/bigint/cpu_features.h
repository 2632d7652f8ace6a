#pragma once

// The processor features the digit routines may use, found once at run time, so that one build
// runs on any x86-64 and takes the wide paths where the processor (and the operating system, for
// the vector register state) supports them. On other targets, and in the portable build
// (TARN_BIGINT_PORTABLE), every query answers false.
//
// Tests and benchmarks switch features off to drive each path in turn: through
// `CpuFeatureMask` in code, or by listing the features to drop in the environment variable
// TARN_CPU_DISABLE (comma separated names as in `cpuFeatureName`, or "all"), read at the first
// query. A feature the processor lacks can never be switched on. Queries are one relaxed atomic
// load, cheap enough to make at every dispatch: a routine must ask at each call rather than cache
// the answer, or a mask set later would not reach it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn {

enum class CpuFeature : std::uint8_t {
  bmi2,        // mulx, shlx/shrx
  adx,         // adcx, adox: two independent carry chains
  fma,         // fused multiply-add on 256-bit vectors
  avx2,        // 256-bit integer vectors
  avx512f,     // 512-bit vectors (foundation)
  avx512dq,    // 64-bit integer multiply low, double <-> int64 conversions
  avx512bw,    // byte and word lanes
  avx512vl,    // the 512-bit instructions on 128- and 256-bit vectors
  avx512ifma,  // 52-bit integer fused multiply-add
  avx512vbmi,  // byte permutes
};
inline constexpr int cpuFeatureCount = 10;

using CpuFeatureSet = std::uint32_t;
constexpr CpuFeatureSet cpuFeatureBit(CpuFeature f) noexcept {
  return CpuFeatureSet{1} << static_cast<int>(f);
}

// Whether the processor has `f` and it has not been switched off.
bool cpuHas(CpuFeature f) noexcept;
// The features the processor has (before any switching off).
CpuFeatureSet cpuDetected() noexcept;
// The features currently in use.
CpuFeatureSet cpuEnabled() noexcept;

std::string_view cpuFeatureName(CpuFeature f) noexcept;
std::optional<CpuFeature> cpuFeatureNamed(std::string_view name) noexcept;

// While alive, only the features in `allowed` (and detected) are in use; the previous set is
// restored when it ends. Masks nest. Meant for tests and benchmarks on one thread: changing the
// set while another thread is multiplying is safe (each dispatch sees one set or the other) but
// leaves which path that product takes unspecified.
class CpuFeatureMask {
 public:
  explicit CpuFeatureMask(CpuFeatureSet allowed) noexcept;
  ~CpuFeatureMask();
  CpuFeatureMask(const CpuFeatureMask&) = delete;
  CpuFeatureMask& operator=(const CpuFeatureMask&) = delete;

 private:
  CpuFeatureSet previous_;
};

}  // namespace tarn
