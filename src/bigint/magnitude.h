#pragma once

// The magnitude of an Int as a plain digit array, for the operations that work on magnitudes
// (products and division). A non-negative value is read in place; a negative one is negated into
// a buffer of the view's own (in the object for short values, on the heap otherwise), so no
// negated Int is built. The buffer is cleared when the view goes away.

#include <array>
#include <cstddef>
#include <memory>

#include "bigint/digit.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/wipe.h"

namespace tarn {

class MagnitudeView {
 public:
  explicit MagnitudeView(const Int& x) : negative_(x.isNegative()) {
    const Digit* d = x.digits();
    const std::size_t size = x.size();
    if (!negative_) {
      // Normal form: below the sign digit, the top digit of a longer value is not zero.
      digits_ = d;
      length_ = size == 2 ? (d[0] != 0 ? 1 : 0) : size - 1;
      return;
    }
    // -x fits in size digits (2^32k for the most negative value of k + 1 digits needs them all).
    Digit* buffer = local_.data();
    if (size > local_.size()) {
      heap_ = std::make_unique_for_overwrite<Digit[]>(size);
      buffer = heap_.get();
    }
    lowlevel::negateDigits(buffer, d, size);
    digits_ = buffer;
    owned_ = size;
    length_ = lowlevel::significantLength(buffer, size);
  }
  ~MagnitudeView() {
    if (owned_ != 0) wipeBytes(const_cast<Digit*>(digits_), owned_ * sizeof(Digit));
  }
  MagnitudeView(const MagnitudeView&) = delete;
  MagnitudeView& operator=(const MagnitudeView&) = delete;

  const Digit* digits() const noexcept { return digits_; }
  // The significant length: no high zero digits; 0 for zero.
  std::size_t length() const noexcept { return length_; }
  bool negative() const noexcept { return negative_; }

 private:
  const Digit* digits_ = nullptr;
  std::size_t length_ = 0;
  std::size_t owned_ = 0;
  bool negative_;
  std::unique_ptr<Digit[]> heap_;
  std::array<Digit, 64> local_;
};

}  // namespace tarn
