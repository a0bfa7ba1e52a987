#pragma once
// The cleaner's Japanese texts, in one place.

#include <QString>

namespace sivrak::texts {

inline QString dialogCaption() { return QStringLiteral("最適化中"); }
inline QString cancelButton() { return QStringLiteral("中止"); }
inline QString finished() { return QStringLiteral("最適化処理が終了しました"); }

// The status line before a block: physical memory in use in MB and the loop counter,
// "物理メモリ%6.1fMB  %3d%%".
inline QString progress(double usedMegabytes, qint64 percent) {
    return QString::asprintf("物理メモリ%6.1fMB  %3lld%%", usedMegabytes,
                             static_cast<long long>(percent));
}

}  // namespace sivrak::texts
