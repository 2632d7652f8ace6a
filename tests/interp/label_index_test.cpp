/*
 * Feeds a label index with generated label lists and checks it against plain sorting and
 * comparison of the same values. The first two tests share one generator: labels are added one by
 * one, the index is sealed, and only then are its order, lookups and duplicate flag read. The last
 * test checks the static ordering and hash on values at size limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "interp/label_index.h"

namespace tarn {
namespace {

// Labels in source order of several shapes: ascending, ascending runs, descending, shuffled;
// small, beyond 32 bits and beyond 64 bits mixed.
std::vector<std::vector<Int>> labelSets() {
  // The fixed seed makes the engine yield the same numbers on each call.
  std::mt19937_64 random(12);
  std::vector<std::vector<Int>> sets;
  const Int big = Int(1) << 64;
  for (const std::size_t count : {0, 1, 2, 3, 7, 100, 1000}) {
    std::vector<Int> ascending;
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = static_cast<std::int64_t>(3 * i + 1);
      // Labels stay distinct, and none is another plus one: the unscaled ones are 1 modulo 3, the
      // scaled ones lie far apart.
      ascending.push_back(i % 5 == 4   ? Int(value) * big
                          : i % 7 == 6 ? Int(value << 33)
                                       : Int(value));
    }
    // Scaling breaks the order: i = 4 gives 13 * 2^64, but i = 5 gives just 16.
    std::sort(ascending.begin(), ascending.end(),
              [](const Int& a, const Int& b) { return a.compare(b) < 0; });
    sets.push_back(ascending);
    std::vector<Int> runs = ascending;
    // Each pass rotates the tail from a later start, leaving ascending stretches. The condition
    // keeps the modulus above zero and skips lists of fewer than two labels.
    for (std::size_t at = 0; at + 1 < runs.size(); at += 1 + random() % 9) {
      std::rotate(
          runs.begin() + static_cast<std::ptrdiff_t>(at),
          runs.begin() + static_cast<std::ptrdiff_t>(at + 1 + random() % (runs.size() - at - 1)),
          runs.end());
    }
    sets.push_back(runs);
    sets.push_back(std::vector<Int>(ascending.rbegin(), ascending.rend()));
    std::vector<Int> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    sets.push_back(shuffled);
  }
  return sets;
}

TEST(LabelIndex, SortsAndFindsLabelsInAnyOrder) {
  for (const std::vector<Int>& labels : labelSets()) {
    LabelIndex index;
    for (const Int& label : labels) index.add(label);
    index.seal();
    std::vector<Int> expected = labels;
    std::sort(expected.begin(), expected.end(),
              [](const Int& a, const Int& b) { return a.compare(b) < 0; });
    ASSERT_EQ(index.labels().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_TRUE(index.labels()[i].equals(expected[i])) << i << " of " << labels.size();
      // A lookup yields the position in sorted order, not the order of adding.
      EXPECT_EQ(index.find(expected[i]), static_cast<std::int32_t>(i));
      EXPECT_EQ(index.find(expected[i] + 1), LabelIndex::none);
    }
    EXPECT_FALSE(index.repeats());
  }
}

TEST(LabelIndex, RepeatsWhereverTheyStand) {
  for (std::vector<Int> labels : labelSets()) {
    if (labels.size() < 2) continue;
    for (const std::size_t copied : {std::size_t{0}, labels.size() / 2, labels.size() - 1}) {
      std::vector<Int> repeated = labels;
      // The copy's place varies: with 100 labels, copy 50 lands beside its original, while copy 99
      // goes to 693 % 100 = 93.
      repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>((copied * 7) % labels.size()),
                      labels[copied]);
      LabelIndex index;
      for (const Int& label : repeated) index.add(label);
      index.seal();
      EXPECT_TRUE(index.repeats()) << labels[copied].toString();
    }
  }
}

TEST(LabelIndex, OrderAndHashAgreeWithTheValue) {
  const Int values[] = {Int(0),
                        Int(-1),
                        Int(1),
                        Int(-4294967296LL),
                        Int(4294967295LL),
                        Int(4294967296LL),
                        Int(-4294967297LL),
                        Int(1) << 64,
                        -(Int(1) << 64)};
  for (const Int& a : values) {
    for (const Int& b : values) {
      EXPECT_EQ(LabelIndex::below(a, b), a.compare(b) < 0) << a.toString() << " " << b.toString();
    }
    // Adding and subtracting 1 reaches the same value by another route, for 4294967295 by way of
    // 2^32.
    EXPECT_EQ(LabelIndex::hash(a), LabelIndex::hash(a + 1 - 1)) << a.toString();
  }
}

}  // namespace
}  // namespace tarn
