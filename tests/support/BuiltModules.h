#pragma once
// The build's own tools (the benchmarks, the screenshot program) do not sit in a
// program folder: they point the program at the build's modules, unless told where
// else to look.

#include <QtGlobal>

namespace testing_support {

inline void useBuiltModules() {
    if (!qEnvironmentVariableIsSet("TOVARO_MODULE_DIR"))
        qputenv("TOVARO_MODULE_DIR", TOVARO_BUILT_MODULES);
}

}  // namespace testing_support
