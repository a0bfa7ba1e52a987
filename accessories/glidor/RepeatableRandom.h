#pragma once
// The game's random numbers: one generator that nobody seeds, so every run of the program
// draws the same sequence and a special shot plays out alike each time.

#include <cstdint>
#include <random>

namespace glidor {

class RepeatableRandom {
  public:
    // A value in [0, 1): 32 random bits over 2^32 can never reach 1.
    double operator()() { return double(engine_()) / 4294967296.0; }

  private:
    std::mt19937 engine_{};  // the default seed, the same in every run
};

}  // namespace glidor
