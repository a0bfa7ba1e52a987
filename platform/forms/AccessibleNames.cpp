/*
 * Gives the controls of a window accessible names for screen readers, and keeps the rows of a list
 * view hidden while the list itself is hidden. A caption is tied to a control by nameAfter or by a
 * label's buddy; CaptionMap gathers both kinds when names are handed out. Naming runs on a direct
 * call or from an event filter each time the window is shown, and leaves names already set alone.
 * The row hiding works through a second event filter, owned by its list.
 */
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
#include <QListView>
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
    // The walk starts at the parent, so a list or combo box does not count as part of itself.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return true;
    return false;
}

// The nearest titled group box wins: inside an untitled box within one titled "&Server", the
// result is "Server".
QString enclosingTitle(const QWidget* control) {
    for (const QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(p); box && !box->title().isEmpty())
            return QString(box->title()).remove(u'&');
    return QString();
}

// Owned by the window it watches, so it ends with it. The filter returns false to let the show
// event go on to the window.
class NamesOnShow : public QObject {
  public:
    explicit NamesOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent())
            nameControlsForScreenReaders(static_cast<QWidget*>(watched));
        return false;
    }
};

class RowsWithList : public QObject {
  public:
    explicit RowsWithList(QListView* list) : QObject(list) {
        list->installEventFilter(this);
        // Only the model present now is watched, so the list needs its model before this object is
        // made.
        if (QAbstractItemModel* model = list->model())
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [list](const QModelIndex& parent, int first, int last) {
                        // Rows added to a hidden list are hidden at once; the next show event
                        // brings them back with the rest.
                        if (parent.isValid() || list->isVisible()) return;
                        for (int row = first; row <= last; ++row) list->setRowHidden(row, true);
                    });
        showRows(list, list->isVisible());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            showRows(static_cast<QListView*>(watched), event->type() == QEvent::Show);
        return false;
    }
};

}  // namespace

void hideRowsWithList(QListView* list) {
    if (list) new RowsWithList(list);
}

void showRows(QListView* list, bool showing) {
    if (!list || !list->model()) return;
    // Touches only rows in the wrong state: with showing false, a visible row gives false == false
    // and is hidden. Showing also reveals rows hidden for some other reason.
    for (int row = 0, rows = list->model()->rowCount(list->rootIndex()); row < rows; ++row)
        if (list->isRowHidden(row) == showing) list->setRowHidden(row, !showing);
}

void nameAfter(QWidget* control, QLabel* caption) {
    if (!control || !caption) return;
    // The QPointer turns null when the caption is deleted, so the property never leaves a dangling
    // pointer.
    control->setProperty(kNamingCaption, QVariant::fromValue(QPointer<QObject>(caption)));
    // A label has one buddy. When one caption names two controls, the first keeps the buddy and
    // the second is known by its property alone.
    if (!caption->buddy()) caption->setBuddy(control);
}

CaptionMap::CaptionMap(const QWidget* window) {
    if (!window) return;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    // A buddy set elsewhere names its control too, unless nameAfter named it.
    for (QWidget* w : all)
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions_.insert(label->buddy(), label);
    // Runs after the buddies so that its entries replace theirs; a caption deleted since gives
    // null and leaves the buddy's entry standing.
    for (QWidget* w : all) {
        const QVariant v = w->property(kNamingCaption);
        if (!v.isValid()) continue;
        if (auto* caption = qobject_cast<QLabel*>(v.value<QPointer<QObject>>().data()))
            captions_.insert(w, caption);
    }
}

QString captionName(const QLabel* caption) {
    QString text = caption->text();
    // Markup would be read out as tags; the empty result sends the caller to its next source.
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
    // A button with text is already read by it; one with an icon alone, or just blanks, needs a
    // name.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return text::trimBlanks(QString(b->text()).remove(u'&')).isEmpty();
    return false;
}

void nameControlsForScreenReaders(QWidget* window) {
    const CaptionMap captions(window);
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // A name set by hand or by an earlier show stays, even if the caption has changed since.
        if (!w->accessibleName().isEmpty() || !needsAccessibleName(w)) continue;
        QString name;
        if (const QLabel* caption = captions.captionOf(w)) name = captionName(caption);
        // The fallbacks run from the control's own hints to the enclosing title, which several
        // controls may share.
        if (name.isEmpty()) name = text::trimBlanks(w->toolTip());
        if (name.isEmpty())
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                name = edit->placeholderText();
        if (name.isEmpty()) name = enclosingTitle(w);
        if (!name.isEmpty()) w->setAccessibleName(name);
    }
    // A combo box's edit line was skipped above as part of another control. It takes the combo's
    // name here, once the first loop has settled it.
    for (QWidget* w : all)
        if (auto* combo = qobject_cast<QComboBox*>(w))
            if (QLineEdit* line = combo->lineEdit();
                line && line->accessibleName().isEmpty() && !combo->accessibleName().isEmpty())
                line->setAccessibleName(combo->accessibleName());
}

}  // namespace forms
