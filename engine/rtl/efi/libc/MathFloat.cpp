// The float variants: computed in double and rounded once more.  The double
// results are within about half an ulp of double, so the float result is
// the correctly rounded one except where the exact value lies within about
// 2^-29 ulp of a float rounding boundary.
#include "include/math.h"

#define RTL_FLOAT_OF_1(Name) \
  extern "C" float Name##f(float X) { return (float)Name((double)X); }
#define RTL_FLOAT_OF_2(Name) \
  extern "C" float Name##f(float X, float Y) { return (float)Name((double)X, (double)Y); }

RTL_FLOAT_OF_1(fabs)
RTL_FLOAT_OF_1(floor)
RTL_FLOAT_OF_1(ceil)
RTL_FLOAT_OF_1(trunc)
RTL_FLOAT_OF_1(round)
RTL_FLOAT_OF_1(sin)
RTL_FLOAT_OF_1(cos)
RTL_FLOAT_OF_1(tan)
RTL_FLOAT_OF_1(asin)
RTL_FLOAT_OF_1(acos)
RTL_FLOAT_OF_1(atan)
RTL_FLOAT_OF_1(exp)
RTL_FLOAT_OF_1(exp2)
RTL_FLOAT_OF_1(log)
RTL_FLOAT_OF_1(log2)
RTL_FLOAT_OF_1(log10)
RTL_FLOAT_OF_2(fmod)
RTL_FLOAT_OF_2(pow)
RTL_FLOAT_OF_2(atan2)
RTL_FLOAT_OF_2(hypot)
RTL_FLOAT_OF_2(fmin)
RTL_FLOAT_OF_2(fmax)
RTL_FLOAT_OF_2(copysign)

extern "C" long lroundf(float X) { return lround((double)X); }
extern "C" float ldexpf(float X, int Exponent) { return (float)ldexp((double)X, Exponent); }
extern "C" float frexpf(float X, int *Exponent) { return (float)frexp((double)X, Exponent); }
extern "C" float modff(float X, float *Integral) {
  double Whole;
  float Fraction = (float)modf((double)X, &Whole);
  *Integral = (float)Whole;
  return Fraction;
}
