#pragma once

// tarn::Int: a signed integer of unlimited size.
//
// Representation and normal form (the class invariant; every value handed out satisfies it):
//   * The value is an array of n >= 2 32-bit digits, least significant first, read as one
//     two's-complement number of 32n bits. The last digit is the sign digit: 0 for values >= 0,
//     0xFFFFFFFF for values < 0, never anything else.
//   * With n > 2, the digit below the sign digit differs from the sign digit, so every number
//     has exactly one representation and equal values have equal arrays.
//   * Every value from -2^32 to 2^32 - 1 has exactly two digits. Those live inside the Int object
//     (no allocation). Longer values keep their digits in immutable, reference-counted storage:
//     copying an Int never copies digits, and moving one is free.
//
// Int is immutable: no public operation changes a value once it is built. Operations return a
// new value or, where the result equals an operand, that operand (which costs no allocation).
//
// Threads. The storage of a long value counts its holders without atomic instructions, so that
// values used by one thread pay nothing for threads. This gives two rules:
//   * A value, every copy of it and every value computed from it (which may be the very same
//     storage: x + 0 is x) belong to one thread at a time. They may move to another thread
//     through anything that orders the two threads (a mutex, a queue, a thread's start or join,
//     a future), all together or one by one, but two threads may not use them at the same time,
//     not even to read: reading may copy, and copying or dropping one counts.
//   * After x.shareAcrossThreads(), any number of threads may use x and its copies at the same
//     time, as they may any immutable object (each thread its own Int objects: assigning to one
//     Int object while another thread reads it is a data race, as for every C++ type). Call it
//     while no other thread can reach the value; results a thread computes from a shared value
//     are again that thread's own, unless they are the shared storage itself.
// The digit arrays themselves are never written once a value is handed out: code that reads
// digits() from several threads at once (the library's threaded products do, from the workers
// of one product while the caller waits) needs no mark, as long as no thread copies or drops an
// Int meanwhile. Values of two digits (-2^32 to 2^32 - 1) and the shared constants have no
// storage and may be used anywhere at once.
//
// Naming: an operation with the suffix Int or Uint takes a signed or unsigned 32-bit machine
// integer as its right operand; Reversed means the machine integer is the left operand.
// divMod with Rounding::floor is the floor division and remainder that Tarn's // and MOD use;
// divide, remainder and the operators / and % truncate toward zero, as C++ does.
//
// Installed, the header is <tarn/bigint/int.h>; it is the whole public interface of the library
// (the headers it includes come with it). The pkg-config name and the CMake package are both
// "tarn" (target tarn::bigint).
//
// Text for the constructors from text follows these rules (Int::parseLenient, operator>> and the
// _int literal, in int_std.h, are more lenient; see there):
//   * An optional '+' or '-' comes first; a lone sign is not a number.
//   * Digits are 0-9 and A-F, upper case only, with or without a radix given: Int("ff", 16)
//     fails as Int("0x1f") does. A digit must be below the radix.
//   * '_' separates groups of digits and is ignored wherever it stands: "1_000_000" is a million.
//   * Nothing else is accepted: no white space, no decimal point, no suffix. Text is read as
//     bytes, so a byte outside ASCII is never a digit.
//   * With the radix unspecified (Int(text), or Int::unspecifiedRadix), a text of three or more
//     characters may begin with 0b, 0o, 0d or 0x (either case) to choose radix 2, 8, 10 or 16,
//     and is decimal otherwise. Such a text may then not begin with 0: "007" and "010" would
//     mean seven and eight to a C programmer and ten to everyone else, so they are refused
//     rather than guessed. One- and two-character texts ("0", "07") are plain decimal.
//   * With the radix given, no prefix is recognised and leading zeros are allowed: Int("0xFF",
//     16) fails, Int("FF", 16) is 255, Int("007", 10) is 7.
//   * The empty text reads as 0.
// Failures are IntException with one of these messages:
//   "Leading zero not permitted if radix unspecified"    a text such as "007" or "0_7"
//   "Invalid digit encountered during radix conversion"  any other character that is not a digit
//   "Radix out of range (2 to 16): R"                    a radix that is neither 2..16 nor
//                                                        unspecifiedRadix (also from format)
//
// Exceptions thrown by the operations (all IntException, with the message shown):
//   "Divide by zero"                    divMod, /, %, divide*, remainder*, powMod, with divisor 0
//   "(x << y) overflow: y too big"      a left shift of a value other than 0 by 2^31 bits or
//                                       more (a right shift by -2^31 or less)
//   "(x >>> y) not defined for x < 0"   shiftRightUnsigned of a negative value
//   "Negative exponent"                 pow, powMod with an exponent below zero
//   "pow overflow: exponent too big"    pow with a result of about 2^31 bits or more
//   "Square root of a negative number"  isqrt of a negative value
//   "Not a finite number"               fromDouble of an infinity or NaN
//   "Invalid format specification: S"   std::format with a specification Int does not have
//                                       (as std::format_error)
// Running out of memory is std::bad_alloc, as anywhere in C++. Nothing else throws.
//
// Worker threads. Products of huge operands (some hundred thousand digits up), and through them
// the divisions, square roots and radix conversions of such numbers, share their work among up
// to threadCount() threads of a small pool of the library's own; the result is the same for any
// count. The count is the hardware's (at most 64) unless the environment variable TARN_THREADS
// (a positive number, read at the first use) or setThreadCount says otherwise; 1 keeps every
// operation on the calling thread, and setThreadCount(0) goes back to the default. The pool's
// threads only read the operands' digits and write the result's, and the call returns after
// they are done, so to its caller a threaded operation is one ordinary call: several threads may
// each run such operations at once, sharing the pool, on values each of them may use.

// The header needs C++20 (concepts, <compare>, <span>); under an older standard everything
// below would fail in hundreds of lines, so it is skipped and only this one reason is given.
// GCC 10 and Clang 10 announce C++20 as 201709 and 201707, hence "newer than C++17"; MSVC
// reports its standard in _MSVC_LANG.
#if !(__cplusplus > 201703L || (defined(_MSVC_LANG) && _MSVC_LANG > 201703L))
#error "tarn/bigint/int.h needs C++20 or later: compile with -std=c++20"
#else

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Relative includes, so that the header works from the source tree (src/ on the include path)
// and from an installed tree (include/ on the path, <tarn/bigint/int.h>) alike.
#include "digit.h"
#include "exception.h"

namespace tarn {

class Int;

namespace radix {
enum class LetterCase : std::uint8_t;
}  // namespace radix

// The machine integers that convert to Int: every standard integer and character type, but not
// bool (Int(true) is more likely a mistake than a number).
template <class T>
concept MachineInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool>;

// The operations that know about storage sharing: an interpreter that manages the lifetime of
// its values uses them to compute in place. Users get the same effect from the operators with
// rvalue operands and from += and -=, which call these.
namespace detail {
// The same values as x.add(y) and x.subtract(y), for an x that the caller gives up (it is left
// moved-from). When nobody else holds x's storage, the result is written into it, and a carry
// or borrow that stops early leaves the digits above it untouched, so adding a small value costs
// a few digits instead of a pass and an allocation. No observer can tell: a storage held once
// is seen by x alone.
Int addConsuming(Int&& x, const Int& y);
Int subtractConsuming(Int&& x, const Int& y);
// Whether another Int holds this value's digits too (false for inline values).
bool sharesStorage(const Int& x) noexcept;
}  // namespace detail

// The rounding of divMod's quotient when the division is not exact.
enum class Rounding : std::uint32_t {
  truncate = 0,  // toward zero; the remainder has the dividend's sign
  ceiling = 1,   // toward +infinity; the remainder has the opposite sign to the divisor
  floor = 2,     // toward -infinity; the remainder has the divisor's sign
};

// The sign written by format before values that are not negative.
enum class SignMode : std::uint32_t {
  none = 0,   // nothing
  space = 1,  // a space
  plus = 2,   // '+' before positive values, a space before zero
};

class Int final {
 public:
  // The radix argument that lets a prefix (0b, 0o, 0d, 0x) choose, decimal otherwise.
  static constexpr std::uint32_t unspecifiedRadix = 0xFFFFFFFFu;

  // ---- construction --------------------------------------------------------------------------
  constexpr Int() noexcept : size_(2), u_{{0, 0}} {}
  // From any machine integer, implicitly and exactly: Int x = 5000000000LL, x + 1u, Int(size).
  // Up to 32 bits the value is inline and the constructor constexpr.
  template <MachineInteger T>
  requires(sizeof(T) <= 4) constexpr Int(T v) noexcept
      : size_(2), u_{{static_cast<Digit>(v), std::is_signed_v<T> && v < 0 ? digitMax : 0}} {}
  template <MachineInteger T>
  requires(sizeof(T) == 8) Int(T v)
      : Int(std::is_signed_v<T> ? fromLong(static_cast<std::int64_t>(v))
                                : fromUlong(static_cast<std::uint64_t>(v))) {}
  // The digits d (least significant first) followed by a sign digit, then normalised. With
  // negative false d spells an unsigned number; with negative true d is the low part of a
  // two's-complement number. An empty d gives 0 or -1.
  Int(std::span<const Digit> digits, bool negative);
  // Text with an optional sign and the radix unspecified (the rules at the top of this file).
  explicit Int(std::string_view text);
  // Text with an optional sign in radix 2 to 16, or unspecifiedRadix.
  Int(std::string_view text, std::uint32_t radix);
  // The same rules and failures as the constructor, except that the letters may be lower case
  // too, anywhere an upper-case digit may stand: parseLenient("ff", 16) and parseLenient("0x1f")
  // are 255 and 31. For text typed by people; the constructor reads the library's own forms.
  static Int parseLenient(std::string_view text, std::uint32_t radix = unspecifiedRadix);
  static Int fromLong(std::int64_t v);
  static Int fromUlong(std::uint64_t v);
  // The 128-bit two's-complement number high * 2^64 + low (as a signed __int128 splits).
  static Int fromWideWords(std::uint64_t low, std::uint64_t high);
  // The product of the magnitudes a1 * 2^64 + a0 and b1 * 2^64 + b0, negated when `negative`:
  // for callers that hold their operands as 128-bit machine integers (wideProduct, in
  // machine_int.h), so that no operand has to be built as an Int first.
  static Int productOfMagnitudes(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0,
                                 std::uint64_t b1, bool negative);
  // The value of v truncated toward zero (2.9 gives 2, -2.9 gives -2), exact for every finite
  // double. Throws IntException "Not a finite number" for infinities and NaN. Named rather than
  // a constructor, so that no double turns into an Int unasked.
  static Int fromDouble(double v);

  Int(const Int& other) noexcept : size_(other.size_), u_(other.u_) {
    if (!isInline()) u_.heap->retain();
  }
  Int(Int&& other) noexcept : size_(other.size_), u_(other.u_) {
    other.size_ = 2;
    other.u_.small[0] = other.u_.small[1] = 0;
  }
  Int& operator=(const Int& other) noexcept {
    Int copy(other);
    swap(copy);
    return *this;
  }
  Int& operator=(Int&& other) noexcept {
    Int moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~Int() {
    if (!isInline()) u_.heap->release();
  }
  void swap(Int& other) noexcept {
    std::swap(size_, other.size_);
    std::swap(u_, other.u_);
  }
  // Lets several threads use this value and its copies at the same time (see "Threads" at the
  // top of this file). Call it while no other thread can reach the value or a copy of it; the
  // mark lasts as long as the storage. A value of two digits has no storage and needs none.
  void shareAcrossThreads() const noexcept {
    if (!isInline()) u_.heap->markSharedAcrossThreads();
  }

  // The shared constants, built before anything else runs.
  static const Int zero;
  static const Int one;
  static const Int two;
  static const Int minusOne;

  // ---- text and comparison --------------------------------------------------------------------
  std::string toString() const;  // decimal, '-' before negative values
  int compare(const Int& other) const noexcept;
  bool equals(const Int& other) const noexcept;

  std::string toHexString() const;         // upper-case hex, '_' between every eight digits
  std::int32_t toInt() const noexcept;     // saturating
  std::uint32_t toUint() const noexcept;   // all ones when out of range
  std::int64_t toLong() const noexcept;    // saturating
  std::uint64_t toUlong() const noexcept;  // all ones when out of range
  float toFloat() const noexcept;
  double toDouble() const noexcept;
  long double toReal() const noexcept;
  bool fitsInt() const noexcept;
  bool fitsUint() const noexcept;
  bool fitsLong() const noexcept;
  bool fitsUlong() const noexcept;
  bool equalsInt(std::int32_t n) const noexcept;
  bool equalsUint(std::uint32_t n) const noexcept;
  int compareInt(std::int32_t n) const noexcept;
  int compareUint(std::uint32_t n) const noexcept;

  // ---- arithmetic ------------------------------------------------------------------------------
  Int add(const Int& y) const;
  Int addInt(std::int32_t n) const;
  Int addUint(std::uint32_t n) const;
  Int subtract(const Int& y) const;
  Int subtractInt(std::int32_t n) const;
  Int subtractUint(std::uint32_t n) const;
  Int subtractReversedUint(std::uint32_t n) const;
  Int subtractReversedInt(std::int32_t n) const;
  Int negate() const;
  Int multiply(const Int& y) const;
  Int multiplyInt(std::int32_t n) const;
  Int multiplyUint(std::uint32_t n) const;
  Int divide(const Int& y) const;
  Int divideInt(std::int32_t n) const;
  Int divideUint(std::uint32_t n) const;
  Int divideReversedInt(std::int32_t n) const;
  Int divideReversedUint(std::uint32_t n) const;
  Int remainder(const Int& y) const;
  Int remainderInt(std::int32_t n) const;
  Int remainderUint(std::uint32_t n) const;
  Int remainderReversedInt(std::int32_t n) const;
  Int remainderReversedUint(std::uint32_t n) const;

  // ---- bit operations and shifts (and, or, xor are C++ keywords, hence the underscore) ---------
  Int and_(const Int& y) const;
  Int andInt(std::int32_t n) const;
  std::uint32_t andUint(std::uint32_t n) const noexcept;
  Int or_(const Int& y) const;
  Int orInt(std::int32_t n) const;
  Int orUint(std::uint32_t n) const;
  Int xor_(const Int& y) const;
  Int xorInt(std::int32_t n) const;
  Int xorUint(std::uint32_t n) const;
  Int complement() const;
  Int shiftLeft(const Int& y) const;
  Int shiftLeftInt(std::int32_t n) const;
  Int shiftLeftUint(std::uint32_t n) const;
  Int shiftLeftReversedInt(std::int32_t n) const;
  Int shiftLeftReversedUint(std::uint32_t n) const;
  Int shiftRight(const Int& y) const;
  Int shiftRightInt(std::int32_t n) const;
  Int shiftRightUint(std::uint32_t n) const;
  Int shiftRightReversedUint(std::uint32_t n) const;
  Int shiftRightReversedInt(std::int32_t n) const;
  Int shiftRightUnsigned(const Int& y) const;
  Int shiftRightUnsignedInt(std::int32_t n) const;
  Int shiftRightUnsignedUint(std::uint32_t n) const;
  Int shiftRightUnsignedReversedUint(std::uint32_t n) const;
  Int shiftRightUnsignedReversedInt(std::int32_t n) const;

  // ---- digits and queries ----------------------------------------------------------------------
  std::uint32_t digitCount() const noexcept { return size_ - 1; }  // digits below the sign digit
  // Digit i of the infinite two's-complement expansion (the sign digit beyond the array).
  Digit digitAt(std::uint32_t i) const noexcept { return i < size_ ? digits()[i] : signDigit(); }
  std::vector<Digit> digitRange(std::uint32_t from, std::uint32_t to) const;
  std::string format(std::uint32_t radix, std::uint32_t width, std::uint32_t groupSize,
                     bool zeroPad, SignMode signMode) const;
  bool isZero() const noexcept { return size_ == 2 && (u_.small[0] | u_.small[1]) == 0; }
  bool isPositive() const noexcept { return signDigit() == 0 && !isZero(); }
  bool isNegative() const noexcept { return (signDigit() >> 31) != 0; }
  Digit signDigit() const noexcept { return digits()[size_ - 1]; }

  Int flipSignDigit() const;

  // ---- queries and conveniences ---------------------------------------------------------------
  int signum() const noexcept { return isNegative() ? -1 : (isZero() ? 0 : 1); }
  // True for every value but 0.
  explicit operator bool() const noexcept { return !isZero(); }
  // The quotient of x by y rounded as asked; the remainder through the out parameter.
  // Throws IntException "Divide by zero" before any work when y is zero.
  static Int divMod(const Int& x, const Int& y, Int& remainder, Rounding rounding);
  // The same as a pair: auto [quotient, remainder] = Int::divMod(x, y, Rounding::floor).
  struct DivModResult;
  static DivModResult divMod(const Int& x, const Int& y, Rounding rounding = Rounding::truncate);
  // Text in radix 2 to 16, upper-case digits, '-' before negative values.
  std::string toString(std::uint32_t radix) const;

  // The whole digit array, sign digit included (size() digits), in the normal form described at
  // the top of this file. Valid while this value lives.
  const Digit* digits() const noexcept { return isInline() ? u_.small : u_.heap->digits(); }
  std::uint32_t size() const noexcept { return size_; }

 private:
  friend Int detail::addConsuming(Int&& x, const Int& y);
  friend Int detail::subtractConsuming(Int&& x, const Int& y);
  friend bool detail::sharesStorage(const Int& x) noexcept;

#if defined(TARN_INTERNAL_CHECKS)
  static constexpr bool checked = true;
#else
  static constexpr bool checked = false;
#endif
  // Reports a failed internal check of the inline code (aborts; see check.h).
  [[noreturn]] static void checkFailed(const char* condition) noexcept;

  // Reference-counted digit storage of values with more than two digits. The count is kept
  // without atomic instructions (a lock-prefixed decrement at every release was 29% of a loop of
  // small products) until shareAcrossThreads marks the storage; from then on, for the rest of
  // its life, it is counted atomically. See "Threads" at the top of this file.
  class Storage {
   public:
    static Storage* create(std::uint32_t capacity);
    void retain() noexcept {
      if (sharedAcrossThreads()) [[unlikely]] {
        __atomic_fetch_add(&refs_, 1, __ATOMIC_RELAXED);
      } else {
        ++refs_;
      }
    }
    // Acquire, for shared storage: the writes another thread made before letting go of its
    // reference happen before whatever the one remaining holder writes next.
    bool unique() const noexcept {
      if (sharedAcrossThreads()) [[unlikely]] {
        return __atomic_load_n(&refs_, __ATOMIC_ACQUIRE) == 1;
      }
      return refs_ == 1;
    }
    void release() noexcept {
      if (sharedAcrossThreads()) [[unlikely]] {
        if (__atomic_sub_fetch(&refs_, 1, __ATOMIC_ACQ_REL) == 0) destroy();
      } else if (--refs_ == 0) {
        destroy();
      }
    }
    Digit* digits() noexcept { return reinterpret_cast<Digit*>(this + 1); }
    const Digit* digits() const noexcept { return reinterpret_cast<const Digit*>(this + 1); }
    std::uint32_t capacity() const noexcept { return capacity_ & ~sharedFlag; }
    bool sharedAcrossThreads() const noexcept { return (capacity_ & sharedFlag) != 0; }
    // Called only while one thread holds every reference (the rule of shareAcrossThreads).
    void markSharedAcrossThreads() noexcept { capacity_ |= sharedFlag; }

   private:
    // Capacities stay far below 2^31 digits (a value has fewer than 2^31 bits), so the top bit
    // of the capacity word carries the mark and the header stays two words.
    static constexpr std::uint32_t sharedFlag = 0x80000000u;

    explicit Storage(std::uint32_t capacity) noexcept : capacity_(capacity) {}
    void destroy() noexcept;

    // A plain word, so that a thread sanitizer reports two threads counting unshared storage at
    // once; shared storage is counted through the compiler's atomic built-ins on the same word
    // (std::atomic_ref would do, but the WebAssembly build's C++ library lacks it).
    std::uint32_t refs_ = 1;
    std::uint32_t capacity_;
  };
  static_assert(sizeof(Storage) % alignof(Digit) == 0);

  bool isInline() const noexcept {
    return size_ == 2;
  }

  // Building a value inside the module: withLength gives an unshared value of n digits (n >= 2),
  // zeroed, whose digits are written through mutableDigits() and which normalize() then brings
  // to normal form (moving it inline when it has become short enough).
  static Int withLength(std::uint32_t n);
  // The same with the digits left unset, for results that write every digit (the sign digit
  // too) before normalize(): zeroing them first was 4-7% of printing a long number.
  static Int withLengthForOverwrite(std::uint32_t n);
  Digit* mutableDigits() noexcept {
    return isInline() ? u_.small : u_.heap->digits();
  }
  Int& normalize() noexcept;
  // Checks the normal form (internal check; an empty inline function in release builds).
#if defined(TARN_INTERNAL_CHECKS)
  void checkNormal() const noexcept;
#else
  void checkNormal() const noexcept {}
#endif

  // ---- the arithmetic's inline fast paths (end of this file) and their slow cases ------------
  struct InlineDigits {};
  constexpr Int(Digit low, Digit sign, InlineDigits) noexcept : size_(2), u_{{low, sign}} {}
  // A two-digit value as a 64-bit integer: the sign digit is 0 or all ones, so the word
  // (sign digit, digit 0) is already the sign-extended value.
  constexpr std::int64_t smallValue() const noexcept {
    return static_cast<std::int64_t>((DoubleDigit{u_.small[1]} << digitBits) | u_.small[0]);
  }
  // Exactly the values from -2^32 to 2^32 - 1 have two digits.
  static constexpr bool fitsInline(std::int64_t v) noexcept {
    return v >= -(std::int64_t{1} << digitBits) && v < (std::int64_t{1} << digitBits);
  }
  static Int fromWide(std::int64_t v) {
    if (fitsInline(v)) [[likely]]
      return Int(static_cast<Digit>(v), v < 0 ? digitMax : 0, InlineDigits{});
    return fromWideSlow(static_cast<std::uint64_t>(v), v < 0 ? ~std::uint64_t{0} : 0);
  }
  static Int fromProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product;
    if (!__builtin_mul_overflow(a, b, &product)) [[likely]]
      return fromWide(product);
    return productSlow(a, b);
  }
  // The value of the 128-bit two's-complement number (high, low), in three or four digits.
  static Int fromWideSlow(std::uint64_t low, std::uint64_t high);
  // The same for any such number below 2^96 in magnitude: inline when it fits in two digits.
  static Int fromWords(std::uint64_t low, std::uint64_t high);
  // a * b for products outside the 64-bit range (|a|, |b| <= 2^32).
  static Int productSlow(std::int64_t a, std::int64_t b);
  // Both readings of signed text: the constructor's (upper case) and parseLenient's.
  static Int fromSignedText(std::string_view text, std::uint32_t radix, radix::LetterCase letters);
  void checkOperands(const Int& y) const noexcept {
    if constexpr (checked) {
      checkNormal();
      y.checkNormal();
    }
  }
  // Negates, in its own array, a non-negative value that has not been handed out yet: -v
  // always fits in the digits of v.
  void negateOwned() noexcept;

  Int addSlow(const Int& y) const;
  static Int addInPlace(Int&& x, const Int& y);
  static Int subtractInPlace(Int&& x, const Int& y);
  static Int addConsumingSlow(Int&& x, const Int& y);
  static Int subtractConsumingSlow(Int&& x, const Int& y);
  // The end of an in-place sum or difference of n = size_ digits whose exact sign extension is
  // top: fits it in place when it can, moves it to a larger array otherwise, then normalises.
  Int finishInPlace(Digit top);
  Int addIntSlow(std::int32_t n) const;
  Int addUintSlow(std::uint32_t n) const;
  Int subtractSlow(const Int& y) const;
  Int subtractIntSlow(std::int32_t n) const;
  Int subtractUintSlow(std::uint32_t n) const;
  Int multiplySlow(const Int& y) const;
  // The product of operands below 2^128 in magnitude; done false (and nothing built) for any other.
  Int multiplyShort(const Int& y, bool& done) const;
  Int multiplyUintSlow(std::uint32_t n) const;
  static Int divModSlow(const Int& x, const Int& y, Int& remainder, Rounding rounding);
  [[noreturn]] static void throwDivideByZero(Int& remainder);

  std::uint32_t size_;  // digit count including the sign digit; 2 means the digits are inline
  union Payload {
    Digit small[2];
    Storage* heap;
  } u_;
};

struct Int::DivModResult {
  Int quotient;
  Int remainder;
};

inline Int::DivModResult Int::divMod(const Int& x, const Int& y, Rounding rounding) {
  DivModResult result;
  result.quotient = divMod(x, y, result.remainder, rounding);
  return result;
}

namespace detail {
inline Int addConsuming(Int&& x, const Int& y) {
  return Int::addInPlace(std::move(x), y);
}
inline Int subtractConsuming(Int&& x, const Int& y) {
  return Int::subtractInPlace(std::move(x), y);
}
inline bool sharesStorage(const Int& x) noexcept {
  return !x.isInline() && !x.u_.heap->unique();
}
}  // namespace detail

// ---- fast paths of the arithmetic --------------------------------------------------------------
// Two-digit operands are values in [-2^32, 2^32 - 1], so their sums and differences are exact in
// 64 bits and their products in 64 bits or, past that, in the out-of-line 128-bit builder. The
// results are the same numbers the digit loops produce, and since the normal form is unique they
// are the same digits; a result that equals an operand is that operand's value either way.

inline Int Int::add(const Int& y) const {
  if (isInline() && y.isInline()) [[likely]] {
    checkOperands(y);
    return fromWide(smallValue() + y.smallValue());
  }
  return addSlow(y);
}

inline Int Int::addInt(std::int32_t n) const {
  if (isInline()) [[likely]]
    return fromWide(smallValue() + n);
  return addIntSlow(n);
}

inline Int Int::addUint(std::uint32_t n) const {
  if (isInline()) [[likely]]
    return fromWide(smallValue() + std::int64_t{n});
  return addUintSlow(n);
}

inline Int Int::subtract(const Int& y) const {
  if (isInline() && y.isInline()) [[likely]] {
    checkOperands(y);
    return fromWide(smallValue() - y.smallValue());
  }
  return subtractSlow(y);
}

inline Int Int::addInPlace(Int&& x, const Int& y) {
  if (x.isInline()) [[likely]]
    return x.add(y);
  return addConsumingSlow(std::move(x), y);
}

inline Int Int::subtractInPlace(Int&& x, const Int& y) {
  if (x.isInline()) [[likely]]
    return x.subtract(y);
  return subtractConsumingSlow(std::move(x), y);
}

inline Int Int::subtractInt(std::int32_t n) const {
  if (isInline()) [[likely]]
    return fromWide(smallValue() - n);
  return subtractIntSlow(n);
}

inline Int Int::subtractUint(std::uint32_t n) const {
  if (isInline()) [[likely]]
    return fromWide(smallValue() - std::int64_t{n});
  return subtractUintSlow(n);
}

inline Int Int::subtractReversedUint(std::uint32_t n) const {
  return Int(n).subtract(*this);
}
inline Int Int::subtractReversedInt(std::int32_t n) const {
  return Int(n).subtract(*this);
}

inline Int Int::multiply(const Int& y) const {
  if (isInline() && y.isInline()) [[likely]] {
    checkOperands(y);
    return fromProduct(smallValue(), y.smallValue());
  }
  return multiplySlow(y);
}

inline Int Int::multiplyInt(std::int32_t n) const {
  if (isInline()) [[likely]]
    return fromProduct(smallValue(), n);
  if (n < 0) return multiplyUintSlow(0u - static_cast<std::uint32_t>(n)).negate();
  return multiplyUintSlow(static_cast<std::uint32_t>(n));
}

inline Int Int::multiplyUint(std::uint32_t n) const {
  if (isInline()) [[likely]]
    return fromProduct(smallValue(), std::int64_t{n});
  return multiplyUintSlow(n);
}

// Two-digit operands divide in 64 bits: the dividend is at least -2^32, so a / b cannot overflow.
// C++ truncates; ceiling and floor move the quotient one step when the remainder is not zero and
// points the wrong way, exactly as the general path does.
inline Int Int::divMod(const Int& x, const Int& y, Int& remainder, Rounding rounding) {
  if (x.isInline() && y.isInline()) [[likely]] {
    x.checkOperands(y);
    const std::int64_t b = y.smallValue();
    if (b == 0) [[unlikely]]
      throwDivideByZero(remainder);
    const std::int64_t a = x.smallValue();
    std::int64_t q = a / b;
    std::int64_t r = a % b;
    if (r != 0) {
      if (rounding == Rounding::ceiling && (a < 0) == (b < 0)) {
        ++q;
        r -= b;
      } else if (rounding == Rounding::floor && (a < 0) != (b < 0)) {
        --q;
        r += b;
      }
    }
    if constexpr (checked) {
      if (b * q + r != a) checkFailed("b * q + r == a");
    }
    remainder = fromWide(r);  // x and y are not read after this: remainder may be one of them
    return fromWide(q);
  }
  return divModSlow(x, y, remainder, rounding);
}

inline Int Int::divide(const Int& y) const {
  Int remainder;
  return divMod(*this, y, remainder, Rounding::truncate);
}

inline Int Int::remainder(const Int& y) const {
  Int remainder;
  divMod(*this, y, remainder, Rounding::truncate);
  return remainder;
}

// ---- C++ operators -----------------------------------------------------------------------------
// Thin spellings of the named operations. / and % truncate toward zero as C++ does; Tarn's //
// and MOD are divMod with Rounding::floor. A machine integer on either side converts to an Int,
// which for anything up to 2^32 in magnitude is inline and costs no allocation. An Int given up
// by the caller (a temporary, std::move) takes the sum or difference in its own digits when
// nobody else holds them, as do += and -= and ++ and --: counting up a long value costs a few
// digits, not a copy.

inline Int operator+(const Int& x, const Int& y) {
  return x.add(y);
}
inline Int operator+(Int&& x, const Int& y) {
  return detail::addConsuming(std::move(x), y);
}
inline Int operator+(const Int& x, Int&& y) {
  return detail::addConsuming(std::move(y), x);
}
inline Int operator+(Int&& x, Int&& y) {
  return detail::addConsuming(std::move(x), y);
}
inline Int operator-(const Int& x, const Int& y) {
  return x.subtract(y);
}
inline Int operator-(Int&& x, const Int& y) {
  return detail::subtractConsuming(std::move(x), y);
}
inline Int operator*(const Int& x, const Int& y) {
  return x.multiply(y);
}
inline Int operator/(const Int& x, const Int& y) {
  return x.divide(y);
}
inline Int operator%(const Int& x, const Int& y) {
  return x.remainder(y);
}
inline Int operator-(const Int& x) {
  return x.negate();
}
inline Int operator+(const Int& x) {
  return x;
}
inline Int operator&(const Int& x, const Int& y) {
  return x.and_(y);
}
inline Int operator|(const Int& x, const Int& y) {
  return x.or_(y);
}
inline Int operator^(const Int& x, const Int& y) {
  return x.xor_(y);
}
inline Int operator~(const Int& x) {
  return x.complement();
}

// Shifts are arithmetic (>> rounds toward minus infinity, as for C++'s signed integers since
// C++20), and a negative amount shifts the other way. A machine amount is taken as it is, so an
// unsigned amount never reads as a negative one.
inline Int operator<<(const Int& x, const Int& y) {
  return x.shiftLeft(y);
}
inline Int operator>>(const Int& x, const Int& y) {
  return x.shiftRight(y);
}
template <MachineInteger T>
Int operator<<(const Int& x, T n) {
  if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
    return x.shiftLeftInt(static_cast<std::int32_t>(n));
  } else if constexpr (sizeof(T) <= 4) {
    return x.shiftLeftUint(static_cast<std::uint32_t>(n));
  } else {
    return x.shiftLeft(Int(n));
  }
}
template <MachineInteger T>
Int operator>>(const Int& x, T n) {
  if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
    return x.shiftRightInt(static_cast<std::int32_t>(n));
  } else if constexpr (sizeof(T) <= 4) {
    return x.shiftRightUint(static_cast<std::uint32_t>(n));
  } else {
    return x.shiftRight(Int(n));
  }
}

inline Int& operator+=(Int& x, const Int& y) {
  return x = detail::addConsuming(std::move(x), y);
}
inline Int& operator-=(Int& x, const Int& y) {
  return x = detail::subtractConsuming(std::move(x), y);
}
inline Int& operator*=(Int& x, const Int& y) {
  return x = x.multiply(y);
}
inline Int& operator/=(Int& x, const Int& y) {
  return x = x.divide(y);
}
inline Int& operator%=(Int& x, const Int& y) {
  return x = x.remainder(y);
}
inline Int& operator&=(Int& x, const Int& y) {
  return x = x.and_(y);
}
inline Int& operator|=(Int& x, const Int& y) {
  return x = x.or_(y);
}
inline Int& operator^=(Int& x, const Int& y) {
  return x = x.xor_(y);
}
inline Int& operator<<=(Int& x, const Int& y) {
  return x = x.shiftLeft(y);
}
inline Int& operator>>=(Int& x, const Int& y) {
  return x = x.shiftRight(y);
}
template <MachineInteger T>
Int& operator<<=(Int& x, T n) {
  return x = x << n;
}
template <MachineInteger T>
Int& operator>>=(Int& x, T n) {
  return x = x >> n;
}

inline Int& operator++(Int& x) {
  return x = detail::addConsuming(std::move(x), Int::one);
}
inline Int& operator--(Int& x) {
  return x = detail::subtractConsuming(std::move(x), Int::one);
}
inline Int operator++(Int& x, int) {
  Int before = x;
  ++x;
  return before;
}
inline Int operator--(Int& x, int) {
  Int before = x;
  --x;
  return before;
}

inline bool operator==(const Int& x, const Int& y) noexcept {
  return x.equals(y);
}

inline std::strong_ordering operator<=>(const Int& x, const Int& y) noexcept {
  if (x.size() == 2 && y.size() == 2) [[likely]] {
    // Two-digit values order as their 64-bit sign-extended words.
    const auto wide = [](const Int& v) {
      return static_cast<std::int64_t>((DoubleDigit{v.digits()[1]} << digitBits) | v.digits()[0]);
    };
    return wide(x) <=> wide(y);
  }
  return x.compare(y) <=> 0;
}

// As the stream writes a machine integer: decimal, or hexadecimal or octal after std::hex or
// std::oct (upper-case digits with std::uppercase), '0x' or '0' with std::showbase, '+' with
// std::showpos; the stream's width, fill and left or right adjustment apply to the whole text.
std::ostream& operator<<(std::ostream& out, const Int& x);

// The number of threads the huge operations may use, and setting it (see "Threads" above).
std::size_t threadCount() noexcept;
void setThreadCount(std::size_t count) noexcept;

}  // namespace tarn

#include "int_number_theory.h"
#include "int_std.h"

#endif  // C++20
