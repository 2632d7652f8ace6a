// Int's storage, normal form and shared constants.

#include <cstdlib>
#include <new>

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"

namespace tarn {

Int::Storage* Int::Storage::create(std::uint32_t capacity) {
  void* memory = ::operator new(sizeof(Storage) + std::size_t{capacity} * sizeof(Digit));
  return new (memory) Storage(capacity);
}

void Int::Storage::destroy() noexcept {
  this->~Storage();
  ::operator delete(this);
}

Int Int::withLength(std::uint32_t n) {
  TARN_CHECK("bigint_int", n >= 2);
  Int value;
  if (n > 2) {
    value.u_.heap = Storage::create(n);
    value.size_ = n;
    lowlevel::zeroDigits(value.u_.heap->digits(), n);
  }
  return value;
}

Int& Int::normalize() noexcept {
  Digit* d = mutableDigits();
  const Digit sign = d[size_ - 1];
  TARN_CHECK("bigint_int", sign == 0 || sign == digitMax);
  const std::size_t kept = lowlevel::trimmedLength(d, sign, size_);
  if (kept >= 2) {
    size_ = static_cast<std::uint32_t>(kept + 1);
    if (size_ > 2) return *this;
  }
  if (!isInline()) {
    // Two digits or fewer remain: move them inline and give the storage back.
    Storage* storage = u_.heap;
    const Digit* s = storage->digits();
    const Digit low = kept >= 1 ? s[0] : sign;
    u_.small[0] = low;
    u_.small[1] = sign;
    size_ = 2;
    storage->release();
  } else if (kept == 0) {
    u_.small[0] = sign;
  }
  return *this;
}

void Int::checkNormal() const noexcept {
  const Digit* d = digits();
  TARN_CHECK("bigint_int", size_ >= 2);
  TARN_CHECK("bigint_int", d[size_ - 1] == 0 || d[size_ - 1] == digitMax);
  TARN_CHECK("bigint_int", size_ == 2 || d[size_ - 2] != d[size_ - 1]);
  TARN_CHECK("bigint_int", isInline() == (size_ == 2));
  (void)d;
}

// Constant-initialised (they are inline values), so they exist before any dynamic initialiser
// of any translation unit runs.
constinit const Int Int::zero{0};
constinit const Int Int::one{1};
constinit const Int Int::two{2};
constinit const Int Int::minusOne{-1};

}  // namespace tarn
