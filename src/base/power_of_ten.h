// 10 to the power k as the double nearest to it, the same on every system:
// taken from a table of literals, not from the maths library's pow, whose
// last bit differs between C libraries.
#pragma once

namespace lt {

// 1eK for -323 <= k <= 308; infinity above, 0 below.
double PowerOfTen(int k);

}  // namespace lt
