#include <gtest/gtest.h>

#include <string>

#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// A million levels of nesting: evaluating, printing and destroying must not recurse per level.
constexpr int depth = 1000000;

TEST(DeepExpression, MillionSgnLevels) {
  auto b = std::make_unique<ProgramBuilder>();
  Variable& x = b->var("x");
  const Expression* e = &x;
  for (int i = 0; i < depth; ++i) e = &b->sgn(*e);
  b->set(x, Int(0));
  EXPECT_EQ(b->evaluate(*e).toString(), "0");
  b->set(x, Int(-42));
  EXPECT_EQ(b->evaluate(*e).toString(), "-1");
  EXPECT_TRUE(e->refersTo(x));
  std::string text = e->toString();
  EXPECT_EQ(text.size(), 5u * depth + 1);
  EXPECT_EQ(text.substr(0, 8), "SGN(SGN(");
  EXPECT_EQ(text.substr(4u * depth - 4, 7), "SGN(x))");
  b.reset();  // destroys the million nodes
}

TEST(DeepExpression, MillionTermSumsGroupedLeftAndRight) {
  auto b = std::make_unique<ProgramBuilder>();
  Variable& y = b->var("y");
  const Expression& one = b->num(1);
  const Expression* left = &one;  // ((1 + 1) + 1) + ... ; a variable at the far end
  const Expression* right = &y;   // 1 + (1 + (1 + ... y))
  for (int i = 1; i < depth; ++i) {
    left = &b->op(*left, "+", one);
    right = &b->op(one, "+", *right);
  }
  left = &b->op(*left, "-", y);
  EXPECT_EQ(right->toString().size(), 6u * (depth - 1) + 1);
  // y is the last operand of the left-grouped sum but the first one evaluated in both.
  try {
    b->evaluate(*left);
    ADD_FAILURE() << "evaluated without y";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.message(), "Variable y not initialised");
  }
  b->set(y, Int(5));
  EXPECT_EQ(b->evaluate(*left).toString(), std::to_string(depth - 5));
  EXPECT_EQ(b->evaluate(*right).toString(), std::to_string(depth - 1 + 5));
  std::string text = left->toString();
  EXPECT_EQ(text.substr(0, 4), "((((");
  EXPECT_EQ(text.substr(text.size() - 9), "+ 1) - y)");
  b.reset();
}

// Statements compile their expressions; a deep CALL runs through the same machinery.
TEST(DeepExpression, MillionLevelCallRuns) {
  ProgramBuilder b;
  const Expression* e = &b.num(3);
  for (int i = 0; i < depth; ++i) e = &b.op(*e, "*", b.num(1));
  b.call({}, *e, "x");
  b.tell({}, {&b.op(b.var("x"), "+", b.num(62))});
  MemoryIo io;
  b.finish().run(io);
  EXPECT_EQ(io.output, "A");
}

}  // namespace
}  // namespace tarn::test
