/* Mathematical functions of double and float, round to nearest.  Results
 * are within about one unit in the last place of the exact value; domain
 * errors give NaN and set errno to EDOM, overflow gives HUGE_VAL and sets
 * ERANGE. */
#ifndef RTL_LIBC_MATH_H
#define RTL_LIBC_MATH_H

#include "_libc.h"

/* Maps constants, classification and comparison to compiler builtins, and declares the functions
   that need real code. The builtins accept float as well as double, so one macro serves both
   types. Most functions come in pairs stamped out by two helper macros: __RTL_MATH1(sqrt) declares
   sqrt and sqrtf, each with its own host-test symbol. The helpers are undefined at the end so that
   they do not reach the including source. */
#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define INFINITY __builtin_inff()
#define NAN __builtin_nanf("")

#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4

/* The builtin takes its results in the fixed order NaN, infinite, normal, subnormal, zero, which
   is not the numeric order of the FP_ values; swapping two would mislabel numbers. */
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, (x))
#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)
#define isfinite(x) __builtin_isfinite(x)
#define isnormal(x) __builtin_isnormal(x)
#define signbit(x) __builtin_signbit(x)
/* Unlike the plain operators, these comparisons raise no invalid-operation flag for a quiet NaN;
   they just give 0. */
#define isgreater(x, y) __builtin_isgreater((x), (y))
#define isgreaterequal(x, y) __builtin_isgreaterequal((x), (y))
#define isless(x, y) __builtin_isless((x), (y))
#define islessequal(x, y) __builtin_islessequal((x), (y))
#define islessgreater(x, y) __builtin_islessgreater((x), (y))
#define isunordered(x, y) __builtin_isunordered((x), (y))

#define M_E 2.71828182845904523536
#define M_LOG2E 1.44269504088896340736
#define M_LOG10E 0.434294481903251827651
#define M_LN2 0.693147180559945309417
#define M_LN10 2.30258509299404568402
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_PI_4 0.785398163397448309616
#define M_1_PI 0.318309886183790671538
#define M_2_PI 0.636619772367581343076
#define M_2_SQRTPI 1.12837916709551257390
#define M_SQRT2 1.41421356237309504880
#define M_SQRT1_2 0.707106781186547524401

typedef double double_t;
typedef float float_t;

LIBC_BEGIN

#define __RTL_MATH1(Name) \
  double Name(double X) LIBC_SYMBOL(Name); \
  float Name##f(float X) LIBC_SYMBOL(Name##f);
#define __RTL_MATH2(Name) \
  double Name(double X, double Y) LIBC_SYMBOL(Name); \
  float Name##f(float X, float Y) LIBC_SYMBOL(Name##f);

__RTL_MATH1(fabs)
__RTL_MATH1(floor)
__RTL_MATH1(ceil)
__RTL_MATH1(trunc)
__RTL_MATH1(round)
__RTL_MATH1(sqrt)
__RTL_MATH1(exp)
__RTL_MATH1(exp2)
__RTL_MATH1(log)
__RTL_MATH1(log2)
__RTL_MATH1(log10)
__RTL_MATH1(sin)
__RTL_MATH1(cos)
__RTL_MATH1(tan)
__RTL_MATH1(asin)
__RTL_MATH1(acos)
__RTL_MATH1(atan)
__RTL_MATH2(fmod)
__RTL_MATH2(pow)
__RTL_MATH2(atan2)
__RTL_MATH2(hypot)
__RTL_MATH2(fmin)
__RTL_MATH2(fmax)
__RTL_MATH2(copysign)

long lround(double X) LIBC_SYMBOL(lround);
/* Halves round away from zero, so 2.5f gives 3. The result is a long, 32 bits wide under LLP64;
   larger values need llround. */
long lroundf(float X) LIBC_SYMBOL(lroundf);
long long llround(double X) LIBC_SYMBOL(llround);
double ldexp(double X, int Exponent) LIBC_SYMBOL(ldexp);
float ldexpf(float X, int Exponent) LIBC_SYMBOL(ldexpf);
double scalbn(double X, int Exponent) LIBC_SYMBOL(scalbn);
/* The fraction's magnitude is in [0.5, 1): 8.0 gives 0.5 with exponent 4, and ldexp(0.5, 4)
   restores 8.0. */
double frexp(double X, int *Exponent) LIBC_SYMBOL(frexp);
float frexpf(float X, int *Exponent) LIBC_SYMBOL(frexpf);
/* Both parts keep the sign of X: -2.75 returns -0.75 and stores -2.0. */
double modf(double X, double *Integral) LIBC_SYMBOL(modf);
float modff(float X, float *Integral) LIBC_SYMBOL(modff);

#undef __RTL_MATH1
#undef __RTL_MATH2

LIBC_END

#endif
