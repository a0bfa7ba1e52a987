#pragma once
// What the fish says now and then.

#include <QString>

namespace dizizod {

inline constexpr int kGrumbleLineCount = 16;

// Line k (0 to 15) without the greeting in front.
QString grumbleLine(int k);

// The text printed: how the fish addresses the user, "はん。" and line k.
QString grumbleText(const QString& name, int k);

}  // namespace dizizod
