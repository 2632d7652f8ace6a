#include "interp/variable.h"

#include "interp/come_from_statement.h"

namespace tarn {

void Variable::assign(Int value) {
  value_ = std::move(value);
  hasValue_ = true;
  for (ComeFromStatement* comeFrom : comeFroms_) comeFrom->validate();
}

}  // namespace tarn
