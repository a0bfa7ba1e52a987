#include "ComposeModes.h"

namespace compose {

std::int16_t CcMode = 0;

}  // namespace compose
