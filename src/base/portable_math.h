// Logarithms and exponentials made of the basic operations alone (+, -, *,
// / and exact scaling by powers of two), which every system rounds the same
// way. The maths libraries of two systems may differ in the last bit, which
// the figures written to full precision would show; these give the same bits
// everywhere, within two units in the last place of the exact value.
#pragma once

namespace lt::portable {

double Exp(double x);
double Expm1(double x);  // exp(x) - 1, exact for small x
double Log(double x);
double Log1p(double x);  // log(1 + x), exact for small x
// base to the power exponent by repeated multiplication; exponent >= 0.
double PowInt(double base, int exponent);

}  // namespace lt::portable
