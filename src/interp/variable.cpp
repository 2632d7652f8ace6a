/*
 * Stores a variable's value in machine or Int form, then re-checks the COME FROM statements
 * registered with it.
 */
#include "interp/variable.h"

#include "interp/come_from_statement.h"

namespace tarn {

void Variable::assign(Int value) {
  value_ = std::move(value);
  if (value_.fitsLong()) {
    small_ = value_.toLong();
    state_ = State::smallAndInt;
  } else {
    state_ = State::big;
  }
  validateComeFroms();
}

void Variable::assignSmall(std::int64_t value) {
  small_ = value;
  state_ = State::small;
  validateComeFroms();
}

void Variable::materialise() const {
  // value_ is stale until this line, so the state changes after it.
  value_ = Int::fromLong(small_);
  state_ = State::smallAndInt;
}

void Variable::validateComeFroms() {
  for (ComeFromStatement* comeFrom : comeFroms_) comeFrom->validate();
}

}  // namespace tarn
