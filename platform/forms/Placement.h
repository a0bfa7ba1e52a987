#pragma once
// Putting windows and controls where their design says, in twips, and in its colours.

#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "forms/OnScreen.h"
#include "forms/Twips.h"

namespace forms {

// A control's design rectangle, relative to the control that holds it.
inline void placeTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// A window whose client area keeps its design size: the user cannot resize it.
inline void fixClientSizeTwips(QWidget* window, int width, int height) {
    window->setFixedSize(twipsToPx(width), twipsToPx(height));
}

// A window's client area, below its menu bar: it holds the controls, is named "client", and
// reports the pointer's moves for the hover help.
inline QWidget* newClientArea(QWidget* window) {
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setMouseTracking(true);
    return client;
}

// A window's menu bar across its top, as high as the bar asks, and its client area (where
// the controls' design places count from) below it, filling the rest.
inline void placeMenuAndClient(QWidget* window, QWidget* menuBar, QWidget* client) {
    const int menuHeight = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, window->width(), menuHeight);
    client->setGeometry(0, menuHeight, window->width(), std::max(0, window->height() - menuHeight));
}

// Centres a window on its screen (the primary one before it is shown).
inline void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameOf(window);
    frame.moveCenter(area.center());
    moveFrameTo(window, frame.topLeft());
}

// One colour of a control: its face (QPalette::Button), its list background
// (QPalette::Base), its text (QPalette::WindowText) …
inline void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = control->palette();
    p.setColor(role, colour);
    control->setPalette(p);
}

// A container filled with its design's background colour.
inline void paintBackground(QWidget* control, const QColor& colour) {
    control->setAutoFillBackground(true);
    setColour(control, QPalette::Window, colour);
}

// A caption as plain text, at its design rectangle.
inline QLabel* placedLabel(QWidget* parent, const QString& text, int left, int top, int width,
                           int height) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    placeTwips(l, left, top, width, height);
    return l;
}

// A push button at its design rectangle.
inline QPushButton* placedButton(QWidget* parent, const QString& caption, int left, int top,
                                 int width, int height) {
    auto* b = new QPushButton(caption, parent);
    placeTwips(b, left, top, width, height);
    return b;
}

// Whether a widget under the pointer is the control or one of its parts.
inline bool within(const QWidget* w, const QWidget* control) {
    return w == control || control->isAncestorOf(w);
}

}  // namespace forms
