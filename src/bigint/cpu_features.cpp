#include "bigint/cpu_features.h"

#include <array>
#include <atomic>
#include <cstdlib>

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(TARN_BIGINT_PORTABLE)
#include <cpuid.h>
#define TARN_CPU_X86 1
#endif

namespace tarn {
namespace {

constexpr std::array<std::string_view, cpuFeatureCount> featureNames = {
    "bmi2",     "adx",      "fma",      "avx2",       "avx512f",
    "avx512dq", "avx512bw", "avx512vl", "avx512ifma", "avx512vbmi"};

#ifdef TARN_CPU_X86
// The register state the operating system saves on a context switch (XCR0). Without its YMM or
// ZMM bits the vector instructions fault even on a processor that has them.
std::uint64_t savedRegisterState() noexcept {
  std::uint32_t lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (std::uint64_t{hi} << 32) | lo;
}

CpuFeatureSet detect() noexcept {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_max(0, nullptr) < 7) return 0;
  __cpuid_count(1, 0, a, b, c, d);
  const bool osxsave = (c >> 27) & 1;
  const bool fma = (c >> 12) & 1;
  std::uint64_t xcr0 = osxsave ? savedRegisterState() : 0;
  const bool ymmState = (xcr0 & 0x6) == 0x6;                // XMM and YMM
  const bool zmmState = ymmState && (xcr0 & 0xE0) == 0xE0;  // opmask, ZMM0-15 high, ZMM16-31
  __cpuid_count(7, 0, a, b, c, d);
  CpuFeatureSet set = 0;
  auto add = [&](CpuFeature f, bool has) {
    if (has) set |= cpuFeatureBit(f);
  };
  add(CpuFeature::bmi2, (b >> 8) & 1);
  add(CpuFeature::adx, (b >> 19) & 1);
  add(CpuFeature::fma, ymmState && fma);
  add(CpuFeature::avx2, ymmState && ((b >> 5) & 1));
  const bool f512 = zmmState && ((b >> 16) & 1);
  add(CpuFeature::avx512f, f512);
  add(CpuFeature::avx512dq, f512 && ((b >> 17) & 1));
  add(CpuFeature::avx512ifma, f512 && ((b >> 21) & 1));
  add(CpuFeature::avx512bw, f512 && ((b >> 30) & 1));
  add(CpuFeature::avx512vl, f512 && ((b >> 31) & 1));
  add(CpuFeature::avx512vbmi, f512 && ((c >> 1) & 1));
  return set;
}
#else
CpuFeatureSet detect() noexcept {
  return 0;
}
#endif

// Features named in TARN_CPU_DISABLE are dropped; unknown names are ignored, so that a script
// written for a newer build still runs.
CpuFeatureSet disabledByEnvironment() noexcept {
  const char* text = std::getenv("TARN_CPU_DISABLE");
  if (text == nullptr) return 0;
  CpuFeatureSet off = 0;
  std::string_view rest(text);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    if (name == "all") off = ~CpuFeatureSet{0};
    if (auto f = cpuFeatureNamed(name)) off |= cpuFeatureBit(*f);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return off;
}

// Every bit set before the first query would be lost to static initialisation order, so the
// enabled set starts as "unknown" and is filled in on first use.
constexpr CpuFeatureSet unknown = CpuFeatureSet{1} << 31;
std::atomic<CpuFeatureSet> enabled{unknown};

CpuFeatureSet current() noexcept {
  CpuFeatureSet set = enabled.load(std::memory_order_relaxed);
  if (set & unknown) [[unlikely]] {
    CpuFeatureSet initial = cpuDetected() & ~disabledByEnvironment();
    enabled.compare_exchange_strong(set, initial, std::memory_order_relaxed);
    set = enabled.load(std::memory_order_relaxed);
  }
  return set;
}

}  // namespace

bool cpuHas(CpuFeature f) noexcept {
  return (current() & cpuFeatureBit(f)) != 0;
}
CpuFeatureSet cpuDetected() noexcept {
  static const CpuFeatureSet detected = detect();
  return detected;
}
CpuFeatureSet cpuEnabled() noexcept {
  return current();
}

std::string_view cpuFeatureName(CpuFeature f) noexcept {
  return featureNames[static_cast<std::size_t>(f)];
}

std::optional<CpuFeature> cpuFeatureNamed(std::string_view name) noexcept {
  for (int i = 0; i < cpuFeatureCount; ++i)
    if (featureNames[i] == name) return static_cast<CpuFeature>(i);
  return std::nullopt;
}

CpuFeatureMask::CpuFeatureMask(CpuFeatureSet allowed) noexcept : previous_(current()) {
  enabled.store(previous_ & allowed, std::memory_order_relaxed);
}

CpuFeatureMask::~CpuFeatureMask() {
  enabled.store(previous_, std::memory_order_relaxed);
}

}  // namespace tarn
