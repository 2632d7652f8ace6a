// Int's storage, normal form and shared constants; construction from digits and machine
// integers, comparison, conversions to machine numbers, digit access and negation.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/wipe.h"

namespace tarn {

namespace {

// Values just above two digits (sums past 2^32, products of two-digit values) are made and
// dropped at the rate of the arithmetic itself, and ::operator new with its delete took 41% of
// the time of adding two 64-bit values (BM_Add/Int/2). So each thread keeps a few freed blocks
// of the smallest sizes for its next values. A block freed on another thread than the one
// that made it just joins that thread's cache: all blocks of a class have the same size and all
// come from ::operator new. The cache is off under the address sanitizer, which should see
// every block come and go.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool cacheBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool cacheBlocks = false;
#else
constexpr bool cacheBlocks = true;
#endif
#else
constexpr bool cacheBlocks = true;
#endif

// Classes up to 128 digits: with malloc and free for the 12-digit sum of two 10-digit values,
// they were a third of the time of the addition (BM_Add/Int/10). A full cache holds 33 KiB.
constexpr std::uint32_t blockClasses = 6;
constexpr std::uint32_t classCapacity[blockClasses] = {4, 8, 16, 32, 64, 128};
constexpr std::uint32_t blocksPerClass = 32;

// Trivially destructible, so that it stays usable for values released after the thread's
// cleanup (static values at exit): by then it is closed and blocks go straight back.
struct BlockCache {
  void* blocks[blockClasses][blocksPerClass];
  std::uint32_t count[blockClasses];
  bool closed;
};
thread_local constinit BlockCache blockCache{};

// Gives the cached blocks back when the thread ends, and closes the cache.
struct BlockCacheCloser {
  BlockCacheCloser() noexcept {}
  ~BlockCacheCloser() {
    for (std::uint32_t c = 0; c < blockClasses; ++c) {
      while (blockCache.count[c] > 0)
        ::operator delete(blockCache.blocks[c][--blockCache.count[c]]);
    }
    blockCache.closed = true;
  }
};
thread_local BlockCacheCloser blockCacheCloser;

// The smallest class whose capacity (4 << c) holds `capacity` digits; blockClasses or more for
// capacities beyond the largest class. Computed rather than searched: it runs at every value
// made and dropped.
constexpr std::uint32_t classOf(std::uint32_t capacity) noexcept {
  const auto width = static_cast<std::uint32_t>(std::bit_width(capacity - 1));
  return width <= 2 ? 0 : width - 2;
}
static_assert(classOf(1) == 0 && classOf(4) == 0 && classOf(5) == 1 && classOf(8) == 1 &&
              classOf(128) == 5 && classOf(129) == blockClasses);
static_assert(classCapacity[blockClasses - 1] == 4u << (blockClasses - 1));

// Clears n digits with a size known to the compiler, kept by the same barrier as wipeBytes.
template <std::size_t n>
inline void wipeFixed(Digit* d) noexcept {
  std::memset(d, 0, n * sizeof(Digit));
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(d) : "memory");
#endif
}

}  // namespace

Int::Storage* Int::Storage::create(std::uint32_t capacity) {
  const std::uint32_t blockClass = classOf(capacity);
  if (cacheBlocks && blockClass < blockClasses) {
    capacity = classCapacity[blockClass];
    BlockCache& cache = blockCache;
    if (cache.count[blockClass] > 0) {
      return new (cache.blocks[blockClass][--cache.count[blockClass]]) Storage(capacity);
    }
  }
  void* memory = ::operator new (sizeof(Storage) + std::size_t{capacity} * sizeof(Digit));
  return new (memory) Storage(capacity);
}

void Int::Storage::destroy() noexcept {
  const std::uint32_t blockClass = classOf(capacity());
  // The value's digits do not outlive it in freed or cached memory (wipe.h). Blocks of the
  // cached classes have fixed sizes, cleared by a few vector stores rather than a call to memset
  // (without the cache, as under the address sanitizer, capacities are not rounded up to them).
  Digit* const d = digits();
  const std::uint32_t digitCapacity = capacity();
  if (blockClass < 3 && digitCapacity == classCapacity[blockClass]) {
    if (blockClass == 0) {
      wipeFixed<4>(d);
    } else if (blockClass == 1) {
      wipeFixed<8>(d);
    } else {
      wipeFixed<16>(d);
    }
  } else {
    wipeBytes(d, std::size_t{digitCapacity} * sizeof(Digit));
  }
  this->~Storage();
  if (cacheBlocks && blockClass < blockClasses) {
    BlockCache& cache = blockCache;
    const std::uint32_t count = cache.count[blockClass];
    if (count < blocksPerClass && !cache.closed) {
      // The first cached block makes sure the thread's cleanup is registered.
      if (count == 0) static_cast<void>(&blockCacheCloser);
      cache.blocks[blockClass][count] = this;
      cache.count[blockClass] = count + 1;
      return;
    }
  }
  ::operator delete(this);
}

void Int::checkFailed(const char* condition) noexcept {
  internalCheckFailed("bigint_int", condition, __FILE__, __LINE__);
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

Int Int::withLengthForOverwrite(std::uint32_t n) {
  TARN_CHECK("bigint_int", n >= 2);
  Int value;
  if (n > 2) {
    value.u_.heap = Storage::create(n);
    value.size_ = n;
  }
  return value;
}

Int& Int::normalize() noexcept {
  Digit* d = mutableDigits();
  const Digit sign = d[size_ - 1];
  TARN_CHECK("bigint_int", sign == 0 || sign == digitMax);
  // A sum or difference has one digit on top for the exact sign extension and mostly loses just
  // that one: those two cases are settled here, without the call and the loop of the scan.
  if (size_ > 3 && d[size_ - 2] == sign && d[size_ - 3] != sign) {
    --size_;
    return *this;
  }
  if (size_ > 2 && d[size_ - 2] != sign) return *this;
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

#if defined(TARN_INTERNAL_CHECKS)
void Int::checkNormal() const noexcept {
  const Digit* d = digits();
  TARN_CHECK("bigint_int", size_ >= 2);
  TARN_CHECK("bigint_int", d[size_ - 1] == 0 || d[size_ - 1] == digitMax);
  TARN_CHECK("bigint_int", size_ == 2 || d[size_ - 2] != d[size_ - 1]);
  TARN_CHECK("bigint_int", isInline() == (size_ == 2));
  (void)d;
}
#endif

namespace {

// The two inline digits read as one signed 64-bit number; the sign digit (0 or all ones) is the
// high half, so this is the value itself.
inline std::int64_t inlineValue(const Digit* d) noexcept {
  return static_cast<std::int64_t>((std::uint64_t{d[1]} << 32) | d[0]);
}

inline int threeWay(std::int64_t a, std::int64_t b) noexcept {
  return (a > b) - (a < b);
}

}  // namespace

Int::Int(std::span<const Digit> digits, bool negative) : Int() {
  const Digit sign = negative ? digitMax : 0;
  const std::size_t kept = lowlevel::trimmedLength(digits.data(), sign, digits.size());
  if (kept <= 1) {
    // Normal form keeps at least two digits: the low digit (or the fill) and the sign digit.
    u_.small[0] = kept == 1 ? digits[0] : sign;
    u_.small[1] = sign;
  } else {
    u_.heap = Storage::create(static_cast<std::uint32_t>(kept + 1));
    size_ = static_cast<std::uint32_t>(kept + 1);
    Digit* d = u_.heap->digits();
    lowlevel::copyDigits(d, digits.data(), kept);
    d[kept] = sign;
  }
  checkNormal();
}

Int Int::fromLong(std::int64_t v) {
  constexpr std::int64_t twoTo32 = std::int64_t{1} << 32;
  const auto bits = static_cast<std::uint64_t>(v);
  const Digit sign = v < 0 ? digitMax : 0;
  Int result;
  if (v >= -twoTo32 && v < twoTo32) {
    result.u_.small[0] = static_cast<Digit>(bits);
    result.u_.small[1] = sign;
  } else {
    result = withLength(3);
    Digit* d = result.mutableDigits();
    d[0] = static_cast<Digit>(bits);
    d[1] = static_cast<Digit>(bits >> 32);
    d[2] = sign;
  }
  result.checkNormal();
  return result;
}

Int Int::fromUlong(std::uint64_t v) {
  if (v <= digitMax) return Int(static_cast<std::uint32_t>(v));
  Int result = withLength(3);
  Digit* d = result.mutableDigits();
  d[0] = static_cast<Digit>(v);
  d[1] = static_cast<Digit>(v >> 32);
  d[2] = 0;
  result.checkNormal();
  return result;
}

Int Int::fromDouble(double v) {
  if (!std::isfinite(v)) throw IntException("Not a finite number");
  // v = m 2^e with the integer m below 2^53 in magnitude; below 2^63 the machine truncates.
  if (std::fabs(v) < 9223372036854775808.0) return fromLong(static_cast<std::int64_t>(v));
  int exponent;
  const double fraction = std::frexp(v, &exponent);  // v = fraction 2^exponent, |fraction| < 1
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
  return fromLong(mantissa).shiftLeftInt(exponent - 53);
}

int Int::compare(const Int& other) const noexcept {
  checkNormal();
  other.checkNormal();
  if (this == &other) return 0;
  // Two inline values are whole 64-bit numbers: one machine comparison.
  if (isInline() && other.isInline()) [[likely]] {
    return threeWay(inlineValue(u_.small), inlineValue(other.u_.small));
  }
  const Digit sign = signDigit();
  const Digit otherSign = other.signDigit();
  if (sign != otherSign)
    return static_cast<std::int32_t>(sign) < static_cast<std::int32_t>(otherSign) ? -1 : 1;
  const Digit* a = digits();
  const Digit* b = other.digits();
  // Equal signs and different lengths: the longer value's digits from the shorter one's sign
  // position up, against that sign digit. Normal form makes the digit below the longer value's
  // own sign digit differ from it, so this always decides.
  if (size_ > other.size_) {
    return lowlevel::compareToFill(a + other.size_ - 1, otherSign, size_ - other.size_ + 1);
  }
  if (size_ < other.size_) {
    return lowlevel::compareFillTo(sign, b + size_ - 1, other.size_ - size_ + 1);
  }
  return lowlevel::compareDigits(a, b, size_);
}

bool Int::equals(const Int& other) const noexcept {
  checkNormal();
  other.checkNormal();
  // Normal form is unique, so equal values have equal arrays.
  if (size_ != other.size_) return false;
  if (isInline()) return u_.small[0] == other.u_.small[0] && u_.small[1] == other.u_.small[1];
  return u_.heap == other.u_.heap || lowlevel::equalDigits(digits(), other.digits(), size_);
}

std::int32_t Int::toInt() const noexcept {
  checkNormal();
  if (fitsInt()) return static_cast<std::int32_t>(u_.small[0]);
  return isNegative() ? std::numeric_limits<std::int32_t>::min()
                      : std::numeric_limits<std::int32_t>::max();
}

std::uint32_t Int::toUint() const noexcept {
  checkNormal();
  return fitsUint() ? u_.small[0] : digitMax;
}

std::int64_t Int::toLong() const noexcept {
  checkNormal();
  if (fitsLong()) {
    const Digit* d = digits();
    return static_cast<std::int64_t>((std::uint64_t{d[1]} << 32) | d[0]);
  }
  return isNegative() ? std::numeric_limits<std::int64_t>::min()
                      : std::numeric_limits<std::int64_t>::max();
}

std::uint64_t Int::toUlong() const noexcept {
  checkNormal();
  if (fitsUlong()) {
    const Digit* d = digits();
    return (std::uint64_t{d[1]} << 32) | d[0];
  }
  return std::numeric_limits<std::uint64_t>::max();
}

float Int::toFloat() const noexcept {
  return static_cast<float>(toReal());
}

double Int::toDouble() const noexcept {
  return static_cast<double>(toReal());
}

long double Int::toReal() const noexcept {
  checkNormal();
  constexpr long double twoTo32 = 4294967296.0L;
  const Digit* d = digits();
  long double r = 0.0L;
  if (!isNegative()) {
    for (std::size_t i = size_ - 1; i-- > 0;) r = r * twoTo32 + static_cast<long double>(d[i]);
    return r;
  }
  // The magnitude's digits without building it: two's-complement negation turns the digits
  // above the lowest non-zero one into their complements, that one into its negation, and
  // leaves the zeros below it. The digit in the sign position comes out as the magnitude's top
  // digit (1 for -2^32, else 0, which adds nothing to r).
  std::size_t lowest = 0;
  while (d[lowest] == 0) ++lowest;
  for (std::size_t i = size_; i-- > 0;) {
    const Digit digit = i > lowest ? ~d[i] : (i == lowest ? 0 - d[i] : 0);
    r = r * twoTo32 + static_cast<long double>(digit);
  }
  return -r;
}

bool Int::fitsInt() const noexcept {
  checkNormal();
  // The sign digit must equal the sign extension of digit 0.
  return isInline() &&
         u_.small[1] == static_cast<Digit>(static_cast<std::int32_t>(u_.small[0]) >> 31);
}

bool Int::fitsUint() const noexcept {
  checkNormal();
  return isInline() && u_.small[1] == 0;
}

bool Int::fitsLong() const noexcept {
  checkNormal();
  if (isInline()) return true;
  if (size_ > 3) return false;
  const Digit* d = digits();
  return d[2] == static_cast<Digit>(static_cast<std::int32_t>(d[1]) >> 31);
}

bool Int::fitsUlong() const noexcept {
  checkNormal();
  return size_ <= 3 && signDigit() == 0;
}

bool Int::equalsInt(std::int32_t n) const noexcept {
  return fitsInt() && u_.small[0] == static_cast<Digit>(n);
}

bool Int::equalsUint(std::uint32_t n) const noexcept {
  return fitsUint() && u_.small[0] == n;
}

int Int::compareInt(std::int32_t n) const noexcept {
  checkNormal();
  // Every value of two digits is a 64-bit number; a longer one lies beyond any int, on the side
  // its sign says.
  if (isInline()) [[likely]]
    return threeWay(inlineValue(u_.small), n);
  return isNegative() ? -1 : 1;
}

int Int::compareUint(std::uint32_t n) const noexcept {
  checkNormal();
  if (isInline()) [[likely]]
    return threeWay(inlineValue(u_.small), std::int64_t{n});
  return isNegative() ? -1 : 1;
}

std::vector<Digit> Int::digitRange(std::uint32_t from, std::uint32_t to) const {
  checkNormal();
  if (from >= to) return {};
  std::vector<Digit> range(to - from, signDigit());
  if (from < size_) {
    const std::uint32_t stored = std::min(to, size_) - from;
    lowlevel::copyDigits(range.data(), digits() + from, stored);
  }
  return range;
}

Int Int::negate() const {
  checkNormal();
  if (isZero()) return *this;
  if (isInline()) [[likely]] {
    // -v of a two-digit v is again two digits, except -(-2^32) = 2^32.
    const std::int64_t v = inlineValue(u_.small);
    if (v != -(std::int64_t{1} << 32)) {
      const auto negated = static_cast<std::uint64_t>(-v);
      Int result;
      result.u_.small[0] = static_cast<Digit>(negated);
      result.u_.small[1] = static_cast<Digit>(negated >> 32);
      result.checkNormal();
      return result;
    }
  }
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  const Digit borrow = lowlevel::negateDigits(r, digits(), size_);
  r[size_] = 0 - signDigit() - borrow;
  result.normalize();
  result.checkNormal();
  return result;
}

// Constant-initialised (they are inline values), so they exist before any dynamic initialiser
// of any translation unit runs.
constinit const Int Int::zero{0};
constinit const Int Int::one{1};
constinit const Int Int::two{2};
constinit const Int Int::minusOne{-1};

}  // namespace tarn
