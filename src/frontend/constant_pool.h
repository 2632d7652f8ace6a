#pragma once

// The number nodes of a program's constants while it is read: one node for each value of 64
// bits, shared by every place that writes it. Programs write the same few constants again and
// again (0, 1, 10, 256, a modulus), and nodes never change once built, so sharing them cannot be
// seen; in a large generated program the nodes of constants were a sixth of its memory. Values
// beyond 64 bits get a node each.
//
// The pool is an open-addressing table of the nodes themselves, at most half full, so it costs
// at most 16 bytes a distinct value while the program is read (and up to 24 as it grows), and
// nothing once the parser is done.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigint/int.h"

namespace tarn {

class NumberExpression;
class Program;

class ConstantPool {
 public:
  explicit ConstantPool(Program& program) noexcept : program_(program) {}

  // The node of the constant `value`, built in the program on first use.
  const NumberExpression& node(Int value);

 private:
  // The slot of `value` in slots_: the one holding its node, or the empty one where it goes.
  std::size_t find(std::int64_t value) const noexcept;
  void grow();

  Program& program_;
  std::vector<const NumberExpression*> slots_;  // a power of two in size, or empty
  std::size_t used_ = 0;
};

}  // namespace tarn
