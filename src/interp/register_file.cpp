/*
 * Keeps each value in the shortest form that holds it, and later picks the path to it from the
 * recorded size. Storing a word or wide value leaves an earlier Int in bigs_ untouched, so
 * bigs_[r] counts only while the size is big. Register indices are not checked.
 */
#include "interp/register_file.h"

#include <algorithm>

namespace tarn {

RegisterFile::RegisterFile(std::uint32_t count)
    : count_(count),
      registers_(std::make_unique_for_overwrite<Register[]>(count)),
      bigs_(std::make_unique<Int[]>(count)) {
  // registers_ is allocated uninitialised, so the sizes must be written before any read.
  for (std::uint32_t r = 0; r < count; ++r) registers_[r].size = ValueSize::missing;
}

RegisterFile::RegisterFile(const RegisterFile& other) : RegisterFile(other.count_) {
  for (std::uint32_t r = 0; r < count_; ++r) copy(r, other, r);
}

RegisterFile& RegisterFile::operator=(const RegisterFile& other) {
  // The copy is complete before it is moved in, so a failed allocation leaves this file unchanged.
  if (this != &other) *this = RegisterFile(other);
  return *this;
}

std::optional<Int> RegisterFile::value(std::uint32_t r) const {
  switch (registers_[r].size) {
    case ValueSize::word:
      return Int::fromLong(registers_[r].low);
    case ValueSize::wide:
      return wideToInt(registers_[r].wide());
    case ValueSize::big:
      return bigs_[r];
    case ValueSize::missing:
      break;
  }
  return std::nullopt;
}

void RegisterFile::set(std::uint32_t r, const Int& value) {
  set(r, Int(value));
}

void RegisterFile::set(std::uint32_t r, Int&& value) {
  if (const std::optional<Wide> wide = intToWide(value)) {
    registers_[r].setWide(*wide);
    return;
  }
  bigs_[r] = std::move(value);
  registers_[r].size = ValueSize::big;
}

std::int64_t RegisterFile::sign(std::uint32_t r) const noexcept {
  const Register& reg = registers_[r];
  if (reg.size == ValueSize::word) return signOfWord(reg.low);
  // Zero is stored as a word, so high alone decides here: 2^63 has high 0, giving 1.
  if (reg.size == ValueSize::wide) return reg.high < 0 ? -1 : 1;
  return bigs_[r].signum();
}

void RegisterFile::copy(std::uint32_t to, const RegisterFile& source, std::uint32_t from) {
  registers_[to] = source.registers_[from];
  if (registers_[to].size == ValueSize::big) bigs_[to] = source.bigs_[from];
}

}  // namespace tarn
