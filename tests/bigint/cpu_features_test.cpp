#include "bigint/cpu_features.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(CpuFeatures, NamesRoundTrip) {
  for (int i = 0; i < cpuFeatureCount; ++i) {
    auto f = static_cast<CpuFeature>(i);
    EXPECT_EQ(cpuFeatureNamed(cpuFeatureName(f)), f) << cpuFeatureName(f);
  }
  EXPECT_EQ(cpuFeatureNamed("avx"), std::nullopt);
  EXPECT_EQ(cpuFeatureNamed(""), std::nullopt);
}

// The enabled set never holds a feature the processor lacks, and a mask narrows it only while it
// lives, nested masks restoring in turn.
TEST(CpuFeatures, MasksNarrowAndRestore) {
  const CpuFeatureSet before = cpuEnabled();
  EXPECT_EQ(before & ~cpuDetected(), 0u);
  {
    CpuFeatureMask none(0);
    for (int i = 0; i < cpuFeatureCount; ++i) EXPECT_FALSE(cpuHas(static_cast<CpuFeature>(i)));
    {
      // A wider inner mask cannot bring back what the outer one removed.
      CpuFeatureMask all(~CpuFeatureSet{0});
      EXPECT_EQ(cpuEnabled(), 0u);
    }
    EXPECT_EQ(cpuEnabled(), 0u);
  }
  EXPECT_EQ(cpuEnabled(), before);
  {
    CpuFeatureMask avx2Only(cpuFeatureBit(CpuFeature::avx2));
    EXPECT_EQ(cpuHas(CpuFeature::avx2), (before & cpuFeatureBit(CpuFeature::avx2)) != 0);
    EXPECT_FALSE(cpuHas(CpuFeature::avx512f));
    EXPECT_FALSE(cpuHas(CpuFeature::bmi2));
  }
  EXPECT_EQ(cpuEnabled(), before);
}

}  // namespace
}  // namespace tarn
