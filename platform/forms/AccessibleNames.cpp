#include "forms/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "text/Strings.h"

namespace forms {

namespace {

// Set on a control, the caption that names it.
constexpr char kNamingCaption[] = "namingCaption";

// Inside another control: a combo box's or a number box's edit line, the scroll bars and
// corner of a list or a text box.
bool isPartOfAnotherControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return true;
    return false;
}

QString enclosingTitle(const QWidget* control) {
    for (const QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(p); box && !box->title().isEmpty())
            return QString(box->title()).remove(u'&');
    return QString();
}

class NamesOnShow : public QObject {
  public:
    explicit NamesOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent())
            nameControlsForScreenReaders(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void nameAfter(QWidget* control, QLabel* caption) {
    if (!control || !caption) return;
    control->setProperty(kNamingCaption, QVariant::fromValue(QPointer<QObject>(caption)));
    if (!caption->buddy()) caption->setBuddy(control);
}

QLabel* namingCaption(const QWidget* control) {
    if (!control) return nullptr;
    const QVariant v = control->property(kNamingCaption);
    if (v.isValid())
        if (auto* caption = qobject_cast<QLabel*>(v.value<QPointer<QObject>>().data()))
            return caption;
    // A buddy set elsewhere names its control too.
    if (const QWidget* window = control->window())
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == control) return label;
    return nullptr;
}

QString captionName(const QLabel* caption) {
    QString text = caption->text();
    if (caption->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) return QString();
    text.remove(u'&');
    // Captions are spaced out with blanks, full-width ones too, to stand where the
    // design wants them; read aloud, a blank is a pause.
    return text.simplified();
}

void nameControlsWhenShown(QWidget* window) {
    if (window) new NamesOnShow(window);
}

bool needsAccessibleName(const QWidget* w) {
    if (isPartOfAnotherControl(w)) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w))
        return true;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return text::trimBlanks(QString(b->text()).remove(u'&')).isEmpty();
    return false;
}

void nameControlsForScreenReaders(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty() || !needsAccessibleName(w)) continue;
        QString name;
        if (const QLabel* caption = namingCaption(w)) name = captionName(caption);
        if (name.isEmpty()) name = text::trimBlanks(w->toolTip());
        if (name.isEmpty())
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                name = edit->placeholderText();
        if (name.isEmpty()) name = enclosingTitle(w);
        if (!name.isEmpty()) w->setAccessibleName(name);
    }
}

}  // namespace forms
