// The 8-point forward DCT of Arai, Agui and Nakajima: 29 additions and 5
// multiplications. Output k comes out scaled by s(k) = sqrt(2) cos(k pi / 16)
// (s(0) = 1), and a row and a column pass together by 8 s(u) s(v) over the
// transform of A.3.3; the quantiser absorbs that factor. One template serves
// scalars and vector registers (one lane per line).
#pragma once

namespace kit_jpeg {
namespace {

// On return x[k] holds output k.
template <class T>
inline void AanForward8(T& x0, T& x1, T& x2, T& x3, T& x4, T& x5, T& x6, T& x7) {
  const T s07 = x0 + x7, d07 = x0 - x7;
  const T s16 = x1 + x6, d16 = x1 - x6;
  const T s25 = x2 + x5, d25 = x2 - x5;
  const T s34 = x3 + x4, d34 = x3 - x4;

  const T evenSum = s07 + s34, evenDiff = s07 - s34;
  const T oddSum = s16 + s25, oddDiff = s16 - s25;
  x0 = evenSum + oddSum;
  x4 = evenSum - oddSum;
  const T rotated = (oddDiff + evenDiff) * 0.707106781f;
  x2 = evenDiff + rotated;
  x6 = evenDiff - rotated;

  const T a = d34 + d25;
  const T b = d25 + d16;
  const T c = d16 + d07;
  const T common = (a - c) * 0.382683433f;
  const T z2 = a * 0.541196100f + common;
  const T z4 = c * 1.306562965f + common;
  const T z3 = b * 0.707106781f;
  const T z11 = d07 + z3;
  const T z13 = d07 - z3;
  x5 = z13 + z2;
  x3 = z13 - z2;
  x1 = z11 + z4;
  x7 = z11 - z4;
}

}  // namespace
}  // namespace kit_jpeg
