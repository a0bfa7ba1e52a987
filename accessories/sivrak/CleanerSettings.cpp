/*
 * Reads the cleaner's integer settings through the profile reader, forces the step and the share
 * into range, and turns them into a block size and a count of slots. The size and count functions
 * repeat the clamping, so they also accept raw values.
 */
#include "CleanerSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"

namespace sivrak {

QString settingsPath(const QString& folder) {
    return paths::resolveUnder(folder, QStringLiteral("Sivraker.ini"));
}

int ReadCleanerSetting(const QString& path, const QString& section, const QString& key,
                       int defaultValue) {
    return profile::ProfileFile(path).readInt(section, key, defaultValue);
}

CleanerSettings clamped(CleanerSettings s) {
    s.sum = std::max(s.sum, 1);
    s.clearMemory = std::clamp(s.clearMemory, 0, 100);
    return s;
}

CleanerSettings readCleanerSettings(const QString& path) {
    const QString section = QStringLiteral("Setting");
    CleanerSettings s;
    s.sum = ReadCleanerSetting(path, section, QStringLiteral("Sum"), 1);
    s.clearMemory = ReadCleanerSetting(path, section, QStringLiteral("ClearMemory"), 50);
    s.dialogVisible = ReadCleanerSetting(path, section, QStringLiteral("DlgVisble"), 1) != 0;
    s.frontMode = ReadCleanerSetting(path, section, QStringLiteral("DlgSetFrontMode"), 0);
    return clamped(s);
}

quint64 blockSize(quint64 totalPhys, int clearMemory, int sum) {
    const CleanerSettings s = clamped({sum, clearMemory, false, 0});
    // One factor of the step cancels out, so size grows with the step: 8,000,000,000 bytes at 50
    // percent give blocks of about 40 million with step 1, and 200 million with step 5, where a
    // fifth as many slots are visited.
    const double bytes = double(totalPhys) * s.clearMemory * s.sum * s.sum * 0.0001 / s.sum;
    if (!(bytes > 0)) return 0;
    // A step far beyond the slots can ask for more than any machine has; the run's
    // budget cuts it down, so only the conversion must stay defined.
    if (bytes >= 18446744073709549568.0) return std::numeric_limits<quint64>::max();
    return quint64(std::trunc(bytes));
}

int blockCount(int sum) {
    const int step = std::max(sum, 1);
    // Rounds up: step 30 gives 129 / 30 = 4, for slots 0, 30, 60 and 90.
    return (kSlotCount + step - 1) / step;
}

}  // namespace sivrak
