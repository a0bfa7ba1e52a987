#pragma once
// Program-wide modes of the compose side that more than one window reads.

#include <cstdint>

namespace compose {

// 1 while the Cc window is open: the compose window's send then goes once to every
// address of the Cc list instead of to its To box. The Cc window sets it at load and
// at every addition, and clears it at unload.
extern std::int16_t CcMode;

}  // namespace compose
