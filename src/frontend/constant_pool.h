#pragma once

// The number nodes of a program's constants while it is read, shared between the places that
// write the same value. Programs write the same few constants again and again (0, 1, 10, 256, a
// modulus), and nodes never change once built, so sharing them cannot be seen; in a large
// generated program the nodes of constants were a sixth of its memory.
//
// The pool is a cache rather than a table of every constant: each value of 64 bits has one slot,
// which holds the node last built for a value of that slot. So its memory and the time of a
// lookup stay bounded however many distinct constants a program has (a table of them all, each
// probe reading a node, doubled the time of reading a program whose constants were all
// different), and a value whose slot another value took gets a node of its own, as every value
// beyond 64 bits does.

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

  // A node of the constant `value`: the one built before for it when its slot still holds it,
  // otherwise one built now in the program.
  const NumberExpression& node(Int value);

 private:
  struct Slot {
    std::int64_t value;
    const NumberExpression* node;  // null for an empty slot
  };
  // Slots grow with the number of nodes built, from a few for a small program to a bound.
  static constexpr std::size_t firstSlots = 64;
  static constexpr std::size_t mostSlots = 8192;

  std::size_t slotOf(std::int64_t value) const noexcept;
  void grow();

  Program& program_;
  std::vector<Slot> slots_;
  std::size_t built_ = 0;
};

}  // namespace tarn
