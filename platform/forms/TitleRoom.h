#pragma once
// Room for a window's whole caption in its window manager's title bar. A small window of
// a fixed design size (a clock, a stand-in) is narrower than its caption and the boxes
// beside it: the manager then cuts the caption ("アナ… 計"). Such a window takes the width
// its title bar needs.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <algorithm>

#include "forms/OnScreen.h"

namespace forms {

// What a title bar takes beside its caption, in heights of the bar: the window's icon,
// the minimize, maximize and close boxes (a manager may draw all three for a window of
// a fixed size), the label's padding, and a bar's worth for a title font wider than ours.
inline constexpr int kTitleBarBoxes = 6;

// The caption's width in a bold title font, the larger of the program's and the usual
// managers' own ("sans", 8 points bold).
inline int captionWidth(const QString& caption) {
    QFont programs = QApplication::font();
    programs.setBold(true);
    const QFont managers(QStringLiteral("sans"), 8, QFont::Bold);
    return std::max(QFontMetrics(programs).horizontalAdvance(caption),
                    QFontMetrics(managers).horizontalAdvance(caption));
}

// The height of the window's title bar once a manager framed it; until then a line of
// the caption's font plus a little.
inline int titleBarHeight(const QWidget* window) {
    const int framed = window->geometry().top() - frameOf(window).top();
    return framed > 0 ? framed : QFontMetrics(QApplication::font()).height() + 6;
}

// The least width of the window's inside for its whole caption to show in its title bar.
inline int widthForCaption(const QWidget* window) {
    return captionWidth(window->windowTitle()) + kTitleBarBoxes * titleBarHeight(window);
}

// The same once a manager has framed the window (its frame tells the title bar's height);
// 0 before.
inline int framedWidthForCaption(const QWidget* window) {
    if (window->geometry().top() <= frameOf(window).top()) return 0;
    return widthForCaption(window);
}

}  // namespace forms
