#pragma once
// The program's modules named here count as missing while the guard lives, whether the
// process has loaded them or not.

#include <QStringList>

#include "paths/Modules.h"

namespace testing_support {

struct MissingModules {
    explicit MissingModules(const QStringList& names) { paths::setMissingModulesForTests(names); }
    ~MissingModules() { paths::setMissingModulesForTests({}); }
    MissingModules(const MissingModules&) = delete;
    MissingModules& operator=(const MissingModules&) = delete;
};

}  // namespace testing_support
