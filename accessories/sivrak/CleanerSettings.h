#pragma once
// The cleaner's settings file Sivraker.ini beside its executable (section "Setting"),
// which the client writes before each start, and the block size they give.

#include <QString>
#include <QtGlobal>

namespace sivrak {

inline constexpr int kSlotCount = 100;  // block slots, and the progress bar's full scale

struct CleanerSettings {
    int sum = 1;                // Sum: step of the block index and size factor
    int clearMemory = 50;       // ClearMemory: share of physical memory to take, in percent
    bool dialogVisible = true;  // DlgVisble
    int frontMode = 0;          // DlgSetFrontMode: read, no effect
};

// The settings file's path in the given folder (the letter case of an existing file is
// matched, as the client may spell it differently).
QString settingsPath(const QString& folder);

// One integer key of the settings file, with the profile reader's rules.
int ReadCleanerSetting(const QString& path, const QString& section, const QString& key,
                       int defaultValue);

// The settings as the file holds them (the defaults for a file too large to be one),
// brought into the range the cleaner can work with: the share 0 to 100, the step at
// least 1. A step of 0 would never advance and a negative one would leave the slots.
CleanerSettings readCleanerSettings(const QString& path);
CleanerSettings clamped(CleanerSettings settings);

// Bytes of one block: totalPhys × clearMemory × sum / 10000, computed in the order the
// sizes have always been computed in, so that the blocks at 0, sum, 2·sum, … below 100
// add up to about clearMemory percent whatever the step.
quint64 blockSize(quint64 totalPhys, int clearMemory, int sum);

// Number of slots the loop visits with this step: 0, sum, 2·sum, … below 100.
int blockCount(int sum);

}  // namespace sivrak
