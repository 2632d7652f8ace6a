#include "interp/compile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "bigint/check.h"
#include "bigint/exception.h"
#include "interp/apply.h"
#include "interp/arithmetic_expression.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/label_analysis.h"
#include "interp/number_expression.h"
#include "interp/program.h"
#include "interp/sgn_expression.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {

namespace {

// Opcodes by operation, modes and tail, from the declarations; a combination that is not
// declared holds `none`.
constexpr std::size_t operationCount = 7, modeCount = 3, tailCount = 7;
constexpr auto none = static_cast<Opcode>(UINT16_MAX);
constexpr std::size_t shapeIndex(Operation operation, Mode left, Mode right, Tail tail) noexcept {
  return ((static_cast<std::size_t>(operation) * modeCount + static_cast<std::size_t>(left)) *
              modeCount +
          static_cast<std::size_t>(right)) *
             tailCount +
         static_cast<std::size_t>(tail);
}
constexpr auto opcodeTable = [] {
  std::array<Opcode, operationCount * modeCount * modeCount * tailCount> table{};
  table.fill(none);
  for (std::size_t i = 0; i < opcodeCount; ++i) {
    const OpcodeFacts& facts = opcodeFacts[i];
    if (facts.isOperation)
      table[shapeIndex(facts.operation, facts.left, facts.right, facts.tail)] =
          static_cast<Opcode>(i);
  }
  return table;
}();

Opcode opcodeOf(Operation operation, Mode left, Mode right, Tail tail) noexcept {
  return opcodeTable[shapeIndex(operation, left, right, tail)];
}

// The same operation with another tail, or none.
Opcode withTail(Opcode op, Tail tail) noexcept {
  const OpcodeFacts& facts = factsOf(op);
  if (!facts.isOperation) return none;
  return opcodeOf(facts.operation, facts.left, facts.right, tail);
}

// An operand still to be used: a register, or a constant of any size.
struct Pending {
  bool isConstant;
  std::uint32_t reg;
  Int value;
};

// Where an expression's value goes.
struct Sink {
  Tail tail;             // plain, store or check
  std::uint32_t target;  // the register written (plain, store)
};

class Compiler {
 public:
  explicit Compiler(Image& image) : image_(image) {}

  std::uint32_t temporaryBase() const noexcept { return temporaryBase_; }
  void setTemporaryBase(std::uint32_t base) noexcept { temporaryBase_ = base; }
  std::uint32_t registersUsed() const noexcept { return highestRegister_; }
  // The number of constant registers so far.
  std::uint32_t constantCount() const noexcept {
    return static_cast<std::uint32_t>(image_.constants.size());
  }

  void push(const Instruction& instruction) { image_.code.push_back(instruction); }

  // Emits the instructions of `root`, its value going to `sink`. Temporaries are taken from
  // `firstFree` on.
  void expression(const Expression& root, Sink sink, std::uint32_t firstFree,
                  const std::unordered_set<const Expression*>* quiet = nullptr) {
    const std::size_t before = image_.code.size();
    Pending result = tree(root, firstFree, quiet);
    finish(std::move(result), sink, before);
  }

  // Emits the instructions of `root` and gives its value as an operand (its own operation
  // writing a temporary from `firstFree`). `before` receives where its instructions began.
  // `quiet`, for a label expression, where a missing value fails no differently from another:
  // the nodes whose evaluation cannot fail but by a missing value, before which a variable need
  // not be moved to a temporary (see compile.h).
  Pending tree(const Expression& root, std::uint32_t firstFree,
               const std::unordered_set<const Expression*>* quiet = nullptr);

  // A register holding a constant too long for an instruction.
  std::uint32_t constantRegister(const Int& value) {
    image_.constants.push_back(value);
    return image_.variableCount + constantCount() - 1;
  }

  // Gives the value of `result` (computed by the instructions from `before`) to `sink`: the
  // last instruction takes the sink's tail where it was the one computing the value, or a move
  // is added.
  void finish(Pending result, Sink sink, std::size_t before) {
    if (!retarget(result, sink, before)) move(result, sink);
  }

  // Has the last instruction give its value to `sink`, when it computed `result` and the
  // combination is declared.
  bool retarget(const Pending& result, Sink sink, std::size_t before) {
    if (result.isConstant || result.reg < temporaryBase_ || image_.code.size() <= before ||
        !lastWrote(result.reg))
      return false;
    Instruction& last = image_.code.back();
    const Tail tail = factsOf(last.op).tail;
    Tail wanted = sink.tail;
    if (tail == Tail::sign) {
      if (sink.tail == Tail::plain)
        wanted = Tail::sign;
      else if (sink.tail == Tail::store)
        wanted = Tail::signStore;
      else if (sink.tail != Tail::signSelect && sink.tail != Tail::sign)
        return false;
    }
    const Opcode retargeted = withTail(last.op, wanted);
    if (retargeted == none) return false;
    last.op = retargeted;
    last.target = sink.target;
    return true;
  }

  void move(const Pending& from, Sink sink) {
    if (from.isConstant) {
      if (from.value.fitsInt()) {
        push({opcodeOf(Operation::move, Mode::C, Mode::N, sink.tail),
              sink.target,
              {.constant = from.value.toInt()},
              {}});
        return;
      }
      push({opcodeOf(Operation::move, Mode::R, Mode::N, sink.tail),
            sink.target,
            {.reg = constantRegister(from.value)},
            {}});
      return;
    }
    push({opcodeOf(Operation::move, Mode::R, Mode::N, sink.tail),
          sink.target,
          {.reg = from.reg},
          {}});
  }

  // Whether the last instruction is an operation that wrote register `reg` (its result, not
  // one of its operands).
  bool lastWrote(std::uint32_t reg) const {
    const Instruction& last = image_.code.back();
    const OpcodeFacts& facts = factsOf(last.op);
    return facts.isOperation && (facts.tail == Tail::plain || facts.tail == Tail::sign) &&
           last.target == reg;
  }

  void noteRegister(std::uint32_t reg) { highestRegister_ = std::max(highestRegister_, reg + 1); }

 private:
  Operand operandOf(const Pending& pending, Mode& mode) {
    if (!pending.isConstant) {
      mode = Mode::R;
      return {.reg = pending.reg};
    }
    if (pending.value.fitsInt()) {
      mode = Mode::C;
      return {.constant = pending.value.toInt()};
    }
    mode = Mode::R;
    return {.reg = constantRegister(pending.value)};
  }

  Image& image_;
  std::uint32_t temporaryBase_ = 0;
  std::uint32_t highestRegister_ = 0;
  // The stacks of tree(), kept with their capacity from one expression to the next: fresh ones
  // for each of a large program's expressions were a tenth of its compile.
  struct Visit {
    const Expression* node;
    bool expanded;
    bool load;  // a variable to move to a temporary (see compile.h)
  };
  std::vector<Visit> visits_;
  std::vector<Pending> pending_;
};

Pending Compiler::tree(const Expression& root, std::uint32_t firstFree,
                       const std::unordered_set<const Expression*>* quiet) {
  // The tree is walked in evaluation order with an explicit stack: a node is visited first to
  // schedule its operands (the one evaluated first on top), then, `expanded`, to emit its own
  // instruction. Temporaries are taken and given back like a stack.
  std::vector<Visit>& visits = visits_;
  std::vector<Pending>& pending = pending_;
  visits.clear();
  pending.clear();
  visits.push_back({&root, false, false});
  std::uint32_t freeTemp = firstFree;
  auto takeTemp = [&]() {
    const std::uint32_t temp = temporaryBase_ + freeTemp++;
    noteRegister(temp);
    return temp;
  };
  auto isTemp = [&](const Pending& p) { return !p.isConstant && p.reg >= temporaryBase_; };
  auto isLeaf = [](const Expression& node) {
    return node.node() == Expression::Node::variable || node.node() == Expression::Node::number;
  };
  while (!visits.empty()) {
    const Visit visit = visits.back();
    visits.pop_back();
    const Expression& node = *visit.node;
    switch (node.node()) {
      case Expression::Node::variable: {
        const std::uint32_t reg = static_cast<const Variable&>(node).index();
        if (visit.load) {
          const std::uint32_t temp = takeTemp();
          push({Opcode::moveR, temp, {.reg = reg}, {}});
          pending.push_back({false, temp, {}});
        } else {
          pending.push_back({false, reg, {}});
        }
        break;
      }
      case Expression::Node::number:
        pending.push_back({true, 0, static_cast<const NumberExpression&>(node).value()});
        break;
      case Expression::Node::sgn: {
        if (!visit.expanded) {
          visits.push_back({&node, true, false});
          visits.push_back({&static_cast<const SgnExpression&>(node).operand(), false, false});
          break;
        }
        Pending& operand = pending.back();
        if (operand.isConstant) {
          operand.value = Int(operand.value.signum());
          break;
        }
        if (isTemp(operand) && lastWrote(operand.reg)) {
          Instruction& last = image_.code.back();
          if (factsOf(last.op).tail == Tail::sign || last.op == Opcode::sgnR) break;
          const Opcode signed_ = withTail(last.op, Tail::sign);
          if (signed_ != none) {
            // The operation that has just computed the operand gives its sign instead.
            last.op = signed_;
            break;
          }
        }
        const std::uint32_t temp = isTemp(operand) ? operand.reg : takeTemp();
        push({Opcode::sgnR, temp, {.reg = operand.reg}, {}});
        operand = {false, temp, {}};
        break;
      }
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        const BinaryOperation operation = arithmetic.operation();
        const bool leftIsFirst = leftFirst(operation);
        const Expression& first = leftIsFirst ? arithmetic.left() : arithmetic.right();
        const Expression& second = leftIsFirst ? arithmetic.right() : arithmetic.left();
        if (!visit.expanded) {
          visits.push_back({&node, true, false});
          visits.push_back({&second, false, false});
          const bool secondIsQuiet = quiet != nullptr && quiet->count(&second) != 0;
          visits.push_back({&first, false, !isLeaf(second) && !secondIsQuiet});
          break;
        }
        Pending secondOperand = std::move(pending.back());
        pending.pop_back();
        Pending firstOperand = std::move(pending.back());
        pending.pop_back();
        Pending& left = leftIsFirst ? firstOperand : secondOperand;
        Pending& right = leftIsFirst ? secondOperand : firstOperand;
        if (left.isConstant && right.isConstant) {
          try {
            pending.push_back({true, 0, apply(operation, left.value, right.value)});
          } catch (const Exception&) {
            // Divide by zero: the run fails here, when it gets here.
            push({Opcode::failDivide, 0, {}, {}});
            pending.push_back({true, 0, Int(0)});
          }
          break;
        }
        // The result goes to the lower of the operands' temporaries, and every temporary
        // above it is free again.
        std::uint32_t temp;
        if (isTemp(left) && isTemp(right)) {
          temp = std::min(left.reg, right.reg);
        } else if (isTemp(left)) {
          temp = left.reg;
        } else if (isTemp(right)) {
          temp = right.reg;
        } else {
          temp = takeTemp();
        }
        freeTemp = temp - temporaryBase_ + 1;
        Mode leftMode, rightMode;
        const Operand leftOperand = operandOf(left, leftMode);
        const Operand rightOperand = operandOf(right, rightMode);
        const Operation op = operationOf(operation);
        push({opcodeOf(op, leftMode, rightMode, Tail::plain), temp, leftOperand, rightOperand});
        pending.push_back({false, temp, {}});
        break;
      }
    }
  }
  return std::move(pending.back());
}

// The nodes of a label expression that cannot fail but by reading a variable without a value:
// no // or MOD below them but by a constant other than 0. Inside a label expression a missing
// value only means that the COME FROM names no label, whichever variable it is, so reading a
// variable after such a sibling changes nothing.
std::unordered_set<const Expression*> quietNodes(const Expression& root) {
  std::unordered_set<const Expression*> quiet;
  struct Visit {
    const Expression* node;
    bool expanded;
  };
  std::vector<Visit> visits{{&root, false}};
  while (!visits.empty()) {
    const Visit visit = visits.back();
    visits.pop_back();
    const Expression& node = *visit.node;
    switch (node.node()) {
      case Expression::Node::variable:
      case Expression::Node::number:
        quiet.insert(&node);
        break;
      case Expression::Node::sgn: {
        const Expression& operand = static_cast<const SgnExpression&>(node).operand();
        if (!visit.expanded) {
          visits.push_back({&node, true});
          visits.push_back({&operand, false});
        } else if (quiet.count(&operand)) {
          quiet.insert(&node);
        }
        break;
      }
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        if (!visit.expanded) {
          visits.push_back({&node, true});
          visits.push_back({&arithmetic.left(), false});
          visits.push_back({&arithmetic.right(), false});
          break;
        }
        const Expression& right = arithmetic.right();
        const bool divisorSafe = !leftFirst(arithmetic.operation()) ||
                                 (right.node() == Expression::Node::number &&
                                  !static_cast<const NumberExpression&>(right).value().isZero());
        if (divisorSafe && quiet.count(&arithmetic.left()) && quiet.count(&right))
          quiet.insert(&node);
        break;
      }
    }
  }
  return quiet;
}

// Compiles a COME FROM's label expression, ending with naming its label.
void compileCheck(Compiler& compiler, Image& image, const Program& program, const Expression& root,
                  const std::vector<PossibleValues>& variableValues) {
  const std::optional<SignSelection> selection = signSelection(root, &variableValues);
  if (!selection) {
    const std::unordered_set<const Expression*> quiet = quietNodes(root);
    compiler.expression(root, {Tail::check, 0}, 0, &quiet);
    return;
  }
  const auto table = static_cast<std::uint32_t>(image.selectTables.size());
  image.selectTables.push_back({static_cast<std::uint32_t>(image.selectRegisters.size()),
                                static_cast<std::uint32_t>(selection->leaves.size()),
                                static_cast<std::uint32_t>(image.selectLabels.size())});
  const auto firstEntry = static_cast<std::uint32_t>(image.selectLabels.size());
  for (const Int& value : selection->values) {
    const std::int32_t label = program.labelTable().find(value);
    image.selectLabels.push_back(label == LabelIndex::none ? noLabel
                                                           : static_cast<std::uint32_t>(label));
    image.selectValues.push_back(value);
  }
  // A leaf read straight from a variable's register is read by the select instruction, after
  // every leaf with instructions of its own; one that comes before such a leaf is read at its
  // place instead (its sign moved to a temporary), so that a missing value there stops the
  // check before the later leaf's failures.
  auto directRegister = [](const Expression& leaf) -> std::optional<std::uint32_t> {
    if (leaf.node() == Expression::Node::variable)
      return static_cast<const Variable&>(leaf).index();
    const Expression& operand = static_cast<const SgnExpression&>(leaf).operand();
    if (operand.node() == Expression::Node::variable)
      return static_cast<const Variable&>(operand).index();
    return std::nullopt;
  };
  std::size_t lastWithCode = 0;
  bool anyCode = false;
  for (std::size_t i = 0; i < selection->leaves.size(); ++i) {
    if (!directRegister(*selection->leaves[i])) {
      lastWithCode = i;
      anyCode = true;
    }
  }
  std::uint32_t firstFree = 0;
  for (std::size_t i = 0; i < selection->leaves.size(); ++i) {
    const Expression& leaf = *selection->leaves[i];
    const std::optional<std::uint32_t> direct = directRegister(leaf);
    std::uint32_t reg;
    if (direct && (!anyCode || i > lastWithCode)) {
      reg = *direct;
    } else if (direct) {
      reg = compiler.temporaryBase() + firstFree;
      compiler.noteRegister(reg);
      compiler.push({Opcode::sgnR, reg, {.reg = *direct}, {}});
      ++firstFree;
    } else {
      const std::size_t before = image.code.size();
      const Expression& operand = static_cast<const SgnExpression&>(leaf).operand();
      const std::unordered_set<const Expression*> quiet = quietNodes(operand);
      Pending value = compiler.tree(operand, firstFree, &quiet);
      if (selection->leaves.size() == 1) {
        // The one leaf's own operation selects the label, or its sign does.
        if (!compiler.retarget(value, {Tail::signSelect, firstEntry}, before)) {
          std::uint32_t from = value.reg;
          if (value.isConstant) from = compiler.constantRegister(value.value);
          compiler.push({Opcode::sgnRSelect, firstEntry, {.reg = from}, {}});
        }
        image.selectRegisters.push_back(0);
        return;
      }
      reg = compiler.temporaryBase() + firstFree;
      compiler.noteRegister(reg);
      if (!compiler.retarget(value, {Tail::sign, reg}, before)) {
        std::uint32_t from = value.reg;
        if (value.isConstant) from = compiler.constantRegister(value.value);
        compiler.push({Opcode::sgnR, reg, {.reg = from}, {}});
      }
      ++firstFree;
    }
    image.selectRegisters.push_back(reg);
  }
  if (selection->leaves.size() == 1) {
    compiler.push({Opcode::sgnRSelect, firstEntry, {.reg = image.selectRegisters.back()}, {}});
  } else {
    compiler.push({Opcode::select, table, {}, {}});
  }
}

}  // namespace

Image compile(const Program& program, bool observed) {
  Image image;
  image.program = &program;
  image.observed = observed;
  const auto variableCount = static_cast<std::uint32_t>(program.variables().size());
  image.variableCount = variableCount;
  const auto& statements = program.statements();
  const auto& comeFroms = program.comeFroms();
  // Which COME FROMs read each variable, and whether only for its sign.
  std::vector<std::vector<std::uint32_t>> readersOf(variableCount);
  image.readOnlyForSign.assign(variableCount, 1);
  for (const ComeFromStatement* comeFrom : comeFroms) {
    const LabelAnalysis analysis = analyseLabelExpression(comeFrom->labelExpression());
    for (std::size_t i = 0; i < analysis.variables.size(); ++i) {
      const std::uint32_t v = analysis.variables[i]->index();
      readersOf[v].push_back(comeFrom->number());
      if (!analysis.signOnly[i]) image.readOnlyForSign[v] = 0;
    }
  }
  // What the program assigns matters only to the variables a label expression reads for more
  // than their sign: one that only ever holds a sign is a sign leaf of a select table.
  std::vector<bool> readWhole(variableCount, false);
  for (std::uint32_t v = 0; v < variableCount; ++v) {
    readWhole[v] = !readersOf[v].empty() && image.readOnlyForSign[v] == 0;
  }
  const std::vector<PossibleValues> variableValues = assignedValues(program, std::move(readWhole));
  // The labels some COME FROM can name, from the values its label expression can take: after a
  // statement with any other label a run without observer simply goes on, with no lookup.
  std::vector<bool> mayBeNamed(program.labels().size(), false);
  for (const ComeFromStatement* comeFrom : comeFroms) {
    const PossibleValues values =
        analyseLabelExpression(comeFrom->labelExpression(), &variableValues).values;
    if (values.any) {
      mayBeNamed.assign(mayBeNamed.size(), true);
      break;
    }
    for (const Int& value : values.values) {
      const std::int32_t label = program.labelTable().find(value);
      if (label != LabelIndex::none) mayBeNamed[static_cast<std::uint32_t>(label)] = true;
    }
  }
  image.readerStarts.reserve(variableCount + 1);
  for (const auto& readers : readersOf) {
    image.readerStarts.push_back(static_cast<std::uint32_t>(image.readers.size()));
    image.readers.insert(image.readers.end(), readers.begin(), readers.end());
  }
  image.readerStarts.push_back(static_cast<std::uint32_t>(image.readers.size()));
  std::vector<std::vector<std::uint32_t>>().swap(readersOf);
  auto hasReaders = [&image](std::uint32_t v) {
    return image.readerStarts[v + 1] != image.readerStarts[v];
  };

  // Sized once: at most two instructions a node (an operation and a move) and a few a
  // statement. Pages of the reserve never written take no memory.
  image.code.reserve(2 * program.nodeCount() + 3 * statements.size() + 8 * comeFroms.size() + 8);
  image.checkStarts.assign(comeFroms.size(), 0);
  image.comeFromTargets.assign(comeFroms.size(), 0);
  image.labelEnds.assign(program.labels().size(), 0);
  if (observed) image.statementStarts.assign(statements.size(), 0);

  // Temporaries go after the constants, whose number is known only at the end: they are
  // numbered from 0 here and moved up once every instruction is in place.
  Compiler compiler(image);
  constexpr std::uint32_t temporaryMark = 1u << 31;
  compiler.setTemporaryBase(temporaryMark);
  auto here = [&image]() { return static_cast<std::uint32_t>(image.code.size()); };
  std::vector<bool> labelSeen(program.labels().size(), false);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const Statement& statement = *statements[i];
    if (observed) image.statementStarts[i] = here();
    switch (statement.kind()) {
      case Statement::Kind::note:
        break;
      case Statement::Kind::comeFrom:
        image.comeFromTargets[static_cast<const ComeFromStatement&>(statement).number()] = here();
        break;
      case Statement::Kind::call: {
        const auto& call = static_cast<const CallStatement&>(statement);
        const std::uint32_t v = call.variable().index();
        // The end tail (and the store tail) passes the end of the labelled statement that
        // follows in a run without observer: one dispatch fewer for every labelled assignment.
        const Int* label = statement.label();
        const std::int32_t number = label ? program.labelTable().find(*label) : LabelIndex::none;
        const bool endFollows = !observed && number != LabelIndex::none &&
                                mayBeNamed[static_cast<std::uint32_t>(number)];
        compiler.expression(call.expression(),
                            {hasReaders(v) ? Tail::store
                             : endFollows  ? Tail::end
                                           : Tail::plain,
                             v},
                            0);
        break;
      }
      case Statement::Kind::ask:
        compiler.push(
            {Opcode::ask, static_cast<const AskStatement&>(statement).variable().index(), {}, {}});
        break;
      case Statement::Kind::tell:
        for (const Expression* item : static_cast<const TellStatement&>(statement).items()) {
          Pending value = compiler.tree(*item, 0);
          if (value.isConstant && value.value.fitsInt()) {
            compiler.push({Opcode::tellConstant, 0, {.constant = value.value.toInt()}, {}});
          } else {
            const std::uint32_t reg =
                value.isConstant ? compiler.constantRegister(value.value) : value.reg;
            compiler.push({Opcode::tell, 0, {.reg = reg}, {}});
          }
        }
        break;
    }
    const Int* label = statement.label();
    const std::int32_t number = label ? program.labelTable().find(*label) : LabelIndex::none;
    bool repeated = false;
    if (number != LabelIndex::none) {
      const auto n = static_cast<std::uint32_t>(number);
      repeated = labelSeen[n];
      labelSeen[n] = true;
      if (!repeated) image.labelEnds[n] = here();
    }
    const bool lookedUp =
        number != LabelIndex::none && (repeated || mayBeNamed[static_cast<std::uint32_t>(number)]);
    if (observed || lookedUp) {
      compiler.push({repeated && !observed ? Opcode::repeatedLabelEnd : Opcode::statementEnd,
                     number == LabelIndex::none ? noLabel : static_cast<std::uint32_t>(number),
                     {.reg = static_cast<std::uint32_t>(i)},
                     {}});
    }
  }
  const std::uint32_t haltAt = here();
  compiler.push({Opcode::halt, 0, {}, {}});
  image.checkAllAt = here();
  compiler.push({Opcode::checkAll, 0, {.reg = haltAt}, {}});
  for (const ComeFromStatement* comeFrom : comeFroms) {
    image.checkStarts[comeFrom->number()] = here();
    compileCheck(compiler, image, program, comeFrom->labelExpression(), variableValues);
  }

  image.readerCheckStarts.reserve(image.readers.size());
  for (const std::uint32_t comeFrom : image.readers)
    image.readerCheckStarts.push_back(image.checkStarts[comeFrom]);

  // Temporaries after the constants.
  const std::uint32_t temporaryBase = variableCount + compiler.constantCount();
  auto relocate = [&](std::uint32_t& reg) {
    if (reg >= temporaryMark) reg = reg - temporaryMark + temporaryBase;
  };
  for (Instruction& instruction : image.code) {
    const OpcodeFacts& facts = factsOf(instruction.op);
    if (facts.isOperation) {
      if (facts.left == Mode::R) relocate(instruction.left.reg);
      if (facts.right == Mode::R) relocate(instruction.right.reg);
      if (facts.tail == Tail::plain || facts.tail == Tail::sign) relocate(instruction.target);
    } else if (instruction.op == Opcode::tell) {
      relocate(instruction.left.reg);
    }
  }
  for (std::uint32_t& reg : image.selectRegisters) relocate(reg);
  const std::uint32_t highest = compiler.registersUsed();
  image.registerCount = temporaryBase + (highest >= temporaryMark ? highest - temporaryMark : 0);
  return image;
}

Image compileExpression(const Expression& expression, std::uint32_t variableCount) {
  Image image;
  image.variableCount = variableCount;
  Compiler compiler(image);
  constexpr std::uint32_t temporaryMark = 1u << 31;
  compiler.setTemporaryBase(temporaryMark);
  // The value goes to temporary 0, which nothing else writes last.
  compiler.noteRegister(temporaryMark);
  compiler.expression(expression, {Tail::plain, temporaryMark}, 1);
  compiler.push({Opcode::halt, 0, {}, {}});
  const std::uint32_t temporaryBase = variableCount + compiler.constantCount();
  auto relocate = [&](std::uint32_t& reg) {
    if (reg >= temporaryMark) reg = reg - temporaryMark + temporaryBase;
  };
  for (Instruction& instruction : image.code) {
    const OpcodeFacts& facts = factsOf(instruction.op);
    if (!facts.isOperation) continue;
    if (facts.left == Mode::R) relocate(instruction.left.reg);
    if (facts.right == Mode::R) relocate(instruction.right.reg);
    relocate(instruction.target);
  }
  image.resultRegister = temporaryBase;
  image.registerCount = temporaryBase + compiler.registersUsed() - temporaryMark;
  return image;
}

}  // namespace tarn
