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

}  // namespace tarn::divide

namespace tarn::lowlevel {

void divModDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength) {
  TARN_CHECK("lowlevel", vLength >= 1);
  TARN_CHECK("lowlevel", uLength >= vLength);
  TARN_CHECK("lowlevel", qLength >= uLength - vLength + 1);
  TARN_CHECK("lowlevel", qLength <= uLength + 1);
  TARN_CHECK("lowlevel", remLength >= vLength);
  TARN_CHECK("lowlevel", v[vLength - 1] != 0);
  (void)remLength;
  const std::size_t quotientLength = uLength - vLength + 1;
  if (vLength >= thresholds::newtonDivisor && quotientLength >= thresholds::newtonQuotient) {
    divide::newtonDivide(q, qLength, rem, u, uLength, v, vLength);
  } else if (vLength >= thresholds::recursiveDivisor &&
             quotientLength >= thresholds::recursiveQuotient) {
    divide::recursiveDivide(q, qLength, rem, u, uLength, v, vLength);
  } else {
    divide::schoolbookDivide(q, qLength, rem, u, uLength, v, vLength);
  }
  TARN_CHECK("lowlevel", residue::divisionAgrees(u, uLength, q, qLength, v, vLength, rem, vLength));
  TARN_CHECK("lowlevel", lowlevel::compareDigits(rem, v, vLength) < 0);
}

}  // namespace tarn::lowlevel

namespace tarn::divide {

void divModRepeated(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                    const Digit* v, std::size_t vLength, Divisor& d) {
  const std::size_t quotientLength = uLength - vLength + 1;
  if (vLength >= thresholds::newtonRepeated && quotientLength >= thresholds::newtonRepeated) {
    if (d.length == 0) prepareDivisor(d, v, vLength, vLength);
    newtonDivide(q, qLength, rem, u, uLength, d);
  } else {
    lowlevel::divModDigits(q, qLength, rem, vLength, u, uLength, v, vLength);
  }
}

}  // namespace tarn::divide
