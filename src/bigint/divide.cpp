// The one dispatch point of division: long division while either the divisor or the quotient is
// short (its cost, quotient length times divisor length, is then close to linear), recursive
// division once both are a few hundred digits long, the reciprocal method for the longest.

#include "bigint/divide.h"
#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/residue.h"
#include "bigint/thresholds.h"

namespace tarn::divide {

Scratch<Digit> shiftedDividend(const Digit* u, std::size_t uLength, unsigned shift) {
  Scratch<Digit> shifted(uLength + 1);
  shifted[uLength] = lowlevel::shiftLeftBits(shifted.data(), u, shift, uLength);
  return shifted;
}

void divideDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength) {
  const std::size_t quotientLength = uLength - vLength + 1;
  if (vLength >= thresholds::newtonDivisor && quotientLength >= thresholds::newtonQuotient) {
    newtonDivide(q, qLength, rem, u, uLength, v, vLength);
  } else if (vLength >= thresholds::recursiveDivisor &&
             quotientLength >= thresholds::recursiveQuotient) {
    recursiveDivide(q, qLength, rem, u, uLength, v, vLength);
  } else {
    lowlevel::divModDigits(q, qLength, rem, remLength, u, uLength, v, vLength);
    return;  // checked there
  }
  TARN_CHECK("divide", residue::divisionAgrees(u, uLength, q, qLength, v, vLength, rem, vLength));
  TARN_CHECK("divide", lowlevel::compareDigits(rem, v, vLength) < 0);
  (void)remLength;
}

void divModRepeated(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                    const Digit* v, std::size_t vLength, Divisor& d) {
  const std::size_t quotientLength = uLength - vLength + 1;
  if (vLength >= thresholds::newtonRepeated && quotientLength >= thresholds::newtonRepeated) {
    if (d.length == 0) prepareDivisor(d, v, vLength, vLength);
    newtonDivide(q, qLength, rem, u, uLength, d);
  } else {
    divideDigits(q, qLength, rem, vLength, u, uLength, v, vLength);
  }
}

}  // namespace tarn::divide
