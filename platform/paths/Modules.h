#pragma once
// The parts of the program that bring large libraries with them (the browser engine,
// the mail transport, the password cryptography) are modules in lib/ beside the
// executable, loaded at their first use: a start maps none of their libraries.

#include <QString>
#include <QStringList>

namespace paths {

// The entry function of the module `name` ("tovaro-mail"): the module in lib/ beside the
// running executable, else the one at builtPath (where the build put it; may be null).
// A module stays loaded once it is; one that cannot be loaded is tried again at the next
// call. Nothing when neither loads or the module has no such entry. Safe from any thread.
void (*moduleEntry(const QString& name, const char* entry, const char* builtPath))();

// The table of functions a module's entry gives, or nothing (moduleEntry).
template <typename Table>
const Table* moduleTable(const QString& name, const char* entry, const char* builtPath) {
    using Entry = const Table* (*)();
    const auto f = reinterpret_cast<Entry>(moduleEntry(name, entry, builtPath));
    return f ? f() : nullptr;
}

// What the user is told when a module is missing: the task that cannot be done
// ("メールの受信") and the file that is needed.
QString missingModuleText(const QString& name, const QString& task);

// Tests: the modules named here count as missing, whether they are loaded or not.
void setMissingModulesForTests(const QStringList& names);

}  // namespace paths
