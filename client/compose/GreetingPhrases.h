#pragma once
// The compose window's greeting phrases without widgets: the fixed phrases of the
// greeting box and what its events make of the body. A choice makes the box's text the
// whole body; leaving the box does so only when its text changed while it had the
// focus, so that passing through the box never wipes a body the user wrote.

#include <QString>
#include <QStringList>
#include <optional>

namespace compose {

class GreetingPhrases {
  public:
    // The phrases the box offers, in their order.
    static const QStringList& phrases();

    // The user chose an item: the body's new text. The text counts as unchanged from
    // here on, so leaving the box afterwards does not write it again.
    QString chosen(const QString& boxText);
    // The box took the focus from another control of the window.
    void focusIn(const QString& boxText);
    // The box gave the focus to another control of the window: the body's new text when
    // the box's text changed since it took the focus or since the last choice, else
    // nothing.
    std::optional<QString> focusOut(const QString& boxText);

  private:
    QString unchanged_;
};

}  // namespace compose
