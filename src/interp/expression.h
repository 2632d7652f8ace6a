#pragma once

// The interface of every expression node. Nodes form immutable trees built by the front end and
// owned by the Program (see Program::make); the links between nodes are 32-bit links that own
// nothing (NodeLink), so that neither building nor destroying a tree recurses. A constant's node
// may be shared by several places of a program (the front end's constant pool), so a tree is
// in fact a graph whose only shared nodes are leaves. Likewise every walk over a tree (evaluate,
// refersTo, toString) uses an explicit stack: a million nested brackets must not overflow the
// machine stack.
//
// Nodes carry no virtual table: every walk switches on node(), and nodes are never destroyed
// through a pointer to this class (the program's arena destroys each by its own type). A large
// program holds millions of nodes, and the table pointer was a third of an operation node.

#include <cstdint>
#include <functional>
#include <string>

#include "bigint/int.h"

namespace tarn {

class RegisterFile;
class Variable;

class Expression {
 public:
  // The node classes, so that walks can switch instead of dispatching per node.
  enum class Node : std::uint8_t { variable, number, arithmetic, sgn };

  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  Node node() const noexcept { return node_; }

  // The value, with the variables' values taken from `values` (register Variable::index() for
  // each; see Run::registers), computed node by node as the language defines it: the
  // reference that the compiled form must agree with. Throws UninitialisedVariableException
  // for the first variable without a value in evaluation order, IntException "Divide by zero"
  // for // or MOD by zero. Without `values` every variable is without a value.
  Int evaluate(const RegisterFile& values) const;
  Int evaluate() const;
  // Whether the tree contains that very Variable object.
  bool refersTo(const Variable& variable) const;
  // Variables by name, numbers in decimal, "(left op right)", "SGN(operand)".
  std::string toString() const;
  // The same text appended to `out`, with each leaf (variable or number) written by `writeLeaf`
  // in the order the leaves stand in the text, so that a tool can spell a number as its source
  // did. appendLeaf writes a leaf as toString does.
  void appendText(std::string& out,
                  const std::function<void(std::string&, const Expression&)>& writeLeaf) const;
  static void appendLeaf(std::string& out, const Expression& leaf);

 protected:
  explicit Expression(Node node) noexcept : node_(node) {}
  ~Expression() = default;

 private:
  Node node_;
};

}  // namespace tarn
