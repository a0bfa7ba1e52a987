#include "GreetingBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "forms/AccessibleNames.h"

using namespace Qt::StringLiterals;

namespace {

// Focus that comes or goes with another window or the drop-down leaves the user inside
// the box: the text typed so far still counts as typed in the box.
bool staysInBox(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

}  // namespace

GreetingBox::GreetingBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(u"Combo1"_s);
    setEditable(true);
    // A typed text is the user's own and never becomes an item: the phrases are fixed.
    setInsertPolicy(QComboBox::NoInsert);
    // A typed text stays as typed: completing it from the phrases would put words the
    // user did not type into the body.
    setCompleter(nullptr);
    // A choice made again (the same item) changes no index, and an index set by code
    // is no user's act; both are choices all the same. Writing the body twice when
    // both signals come is harmless: the second write puts the same text.
    connect(this, &QComboBox::activated, this, &GreetingBox::Combo1_Click);
    connect(this, &QComboBox::currentIndexChanged, this, &GreetingBox::Combo1_Click);
    if (auto* list = qobject_cast<QListView*>(view())) forms::hideRowsWithList(list);
}

void GreetingBox::fillPhrases() {
    // The first item added becomes the current one; that is no choice of the user's.
    const QSignalBlocker quiet(this);
    clear();
    addItems(compose::GreetingPhrases::phrases());
    setCurrentIndex(-1);
    setEditText(QString());
}

void GreetingBox::Combo1_Click(int index) {
    if (index < 0) return;
    writeBody(phrases_.chosen(currentText()));
}

void GreetingBox::focusInEvent(QFocusEvent* event) {
    if (!staysInBox(event->reason()) && !popupOpen()) phrases_.focusIn(currentText());
    QComboBox::focusInEvent(event);
}

void GreetingBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The drop-down list takes the focus while it is open, and not always with the
    // popup's reason; the user is still choosing in the box.
    if (staysInBox(event->reason()) || popupOpen()) return;
    if (const std::optional<QString> body = phrases_.focusOut(currentText())) writeBody(*body);
}

void GreetingBox::showPopup() {
    // The phrases are longer than the box is wide, and the list would cut them in the
    // middle ("御社益々ご清祥の…び申し上げます。"); it stands wider than the box instead,
    // as far as the screen allows.
    QAbstractItemView* list = view();
    // The rows are hidden from screen readers while the list is closed.
    forms::showRows(qobject_cast<QListView*>(list), true);
    int need = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
               list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    if (screen()) need = std::min(need, screen()->availableGeometry().width());
    list->setMinimumWidth(need);
    QComboBox::showPopup();
}

bool GreetingBox::popupOpen() const { return view() && view()->window()->isVisible(); }

void GreetingBox::writeBody(const QString& text) {
    if (body_) body_->setPlainText(text);
}
