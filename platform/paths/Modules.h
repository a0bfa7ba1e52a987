#pragma once
// The parts of the program that bring large libraries with them (the browser engine,
// the mail transport, the password cryptography) are modules in lib/ beside the
// executable, loaded at their first use: a start maps none of their libraries.

#include <QString>
#include <cstdint>

namespace paths {

// The head of every module's table: the layout the module was built with. A module
// left from another build (an older program folder copied over, a half-done update)
// may lay its table out otherwise, so the program calls only a table whose head
// matches its own, and treats any other module as missing.
struct ModuleStamp {
    std::uint32_t version;  // the table's version: raised whenever its layout or meaning changes
    std::uint32_t size;     // sizeof the table
};

// The stamp of a table type (a table states `static constexpr std::uint32_t kVersion`).
template <typename Table>
constexpr ModuleStamp moduleStamp() {
    return {Table::kVersion, std::uint32_t(sizeof(Table))};
}

// Where modules are loaded from: the folder that $TOVARO_MODULE_DIR names when it is set
// (the tests and the build's own tools point at the build's modules so), else lib/
// beside the running executable. Nowhere else: a copied or installed program folder
// uses its own modules, and one that lacks a module says so.
QString moduleFolder();

// The entry function of the module `name` ("tovaro-mail") in moduleFolder(). A module
// stays loaded once it is; one that cannot be loaded is tried again at the next call.
// Nothing when it does not load or has no such entry. Safe from any thread.
void (*moduleEntry(const QString& name, const char* entry))();

// The table of functions a module's entry gives, or nothing: no module, or one whose
// table is not of this program's version.
template <typename Table>
const Table* moduleTable(const QString& name, const char* entry) {
    using Entry = const Table* (*)();
    const auto f = reinterpret_cast<Entry>(moduleEntry(name, entry));
    const Table* table = f ? f() : nullptr;
    if (!table) return nullptr;
    constexpr ModuleStamp ours = moduleStamp<Table>();
    const ModuleStamp& theirs = table->stamp;
    return theirs.version == ours.version && theirs.size == ours.size ? table : nullptr;
}

// What the user is told when a module is missing or not of this program's version: the
// task that cannot be done ("メールの受信") and the file that is needed.
QString missingModuleText(const QString& name, const QString& task);

}  // namespace paths
