#include "forms/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <climits>

#include "text/Strings.h"

namespace forms {

namespace {

// A caption further away than this belongs to another control.
constexpr int kNearPx = 40;

QString captionText(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) return QString();
    text.remove(u'&');
    text.replace(u'\n', u' ');
    return text::trimBlanks(text);
}

// Inside another control: a combo box's or a number box's edit line, the scroll bars and
// corner of a list or a text box.
bool isPartOfAnotherControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return true;
    return false;
}

QRect rectIn(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The caption that stands for the control: on its row to its left, or just above it.
QString nearestCaption(const QWidget* control, const QWidget* window,
                       const QList<QLabel*>& labels) {
    const QRect c = rectIn(control, window);
    const bool captionRight =
        qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control);
    QString best;
    int bestDistance = INT_MAX;
    for (const QLabel* label : labels) {
        if (label->buddy() && label->buddy() != control) continue;
        const QString text = captionText(label);
        if (text.isEmpty()) continue;
        const QRect l = rectIn(label, window);
        int distance = INT_MAX;
        const bool sameRow = l.center().y() >= c.top() - 2 && l.center().y() <= c.bottom() + 2;
        const bool sameColumn = l.left() < c.right() && l.right() > c.left();
        if (sameRow && l.right() <= c.left() + 4)
            distance = c.left() - l.right();
        else if (sameColumn && l.bottom() <= c.top() + 4)
            distance = c.top() - l.bottom();
        else if (sameRow && captionRight && l.left() >= c.right() - 4)
            // A box without a caption of its own has its label to its right.
            distance = l.left() - c.right();
        if (distance < 0) distance = 0;
        if (distance <= kNearPx && distance < bestDistance) {
            bestDistance = distance;
            best = text;
        }
    }
    return best;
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
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty() || !needsAccessibleName(w)) continue;
        QString name;
        for (const QLabel* label : labels)
            if (label->buddy() == w) name = captionText(label);
        if (name.isEmpty()) name = nearestCaption(w, window, labels);
        if (name.isEmpty()) name = text::trimBlanks(w->toolTip());
        if (name.isEmpty())
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                name = edit->placeholderText();
        if (name.isEmpty()) name = enclosingTitle(w);
        // A box that stands for the whole window (a notice, a clock) is named by the
        // window's caption.
        if (name.isEmpty()) name = text::trimBlanks(window->windowTitle());
        if (!name.isEmpty()) w->setAccessibleName(name);
    }
}

}  // namespace forms
