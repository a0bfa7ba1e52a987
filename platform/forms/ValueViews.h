#pragma once
// A control that shows a value kept elsewhere: it is set from the value now, follows
// every change of it, and hands the user's changes back. Both sides tell only real
// changes, so the round trip ends after one step.

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QString>

namespace forms {

template <typename Source, typename Changed, typename Set>
void showSwitch(QCheckBox* box, Source* source, bool now, Changed changed, Set set) {
    box->setChecked(now);
    QObject::connect(source, changed, box, &QCheckBox::setChecked);
    QObject::connect(box, &QCheckBox::toggled, source, set);
}

template <typename Source, typename Changed, typename Set>
void showText(QLineEdit* box, Source* source, const QString& now, Changed changed, Set set) {
    box->setText(now);
    // Setting the same text again would move the cursor of a box being typed in.
    QObject::connect(source, changed, box, [box](const QString& value) {
        if (box->text() != value) box->setText(value);
    });
    QObject::connect(box, &QLineEdit::textChanged, source, set);
}

}  // namespace forms
