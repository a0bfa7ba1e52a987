#pragma once
// The kit keeps positions and sizes in 16-bit numbers: a sum that leaves that range is a
// caller's error, reported as an exception rather than wrapped around.

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kel {

inline int16_t to16(long long v) {
    if (v < INT16_MIN || v > INT16_MAX) throw std::overflow_error("16-bit overflow");
    return int16_t(v);
}

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as 16 bits.
inline int16_t roundHalfEven16(float v) {
    if (!std::isfinite(v)) throw std::overflow_error("16-bit overflow");
    const double d = v;
    double r = std::floor(d);
    const double frac = d - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    if (r < INT16_MIN || r > INT16_MAX) throw std::overflow_error("16-bit overflow");
    return int16_t(r);
}

}  // namespace kel
