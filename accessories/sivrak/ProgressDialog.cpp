#include "ProgressDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "CleanerSettings.h"
#include "CleanerTexts.h"

namespace sivrak {
namespace {

// The dialog's layout in dialog units, a quarter of the font's average character width
// across and an eighth of its height down.
struct DialogUnits {
    double x, y;
    int px(double dx) const { return int(dx * x + 0.5); }
    int py(double dy) const { return int(dy * y + 0.5); }
};

}  // namespace

ProgressDialog::ProgressDialog(double widestFigure, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(texts::dialogCaption());
    const QFontMetrics fm(font());
    const DialogUnits du{fm.averageCharWidth() / 4.0, fm.height() / 8.0};

    // The status line must show whole: the widest line it can get sets the width when
    // the dialog's own 111 units are too narrow for it.
    const int textWidth = std::max({fm.horizontalAdvance(texts::progress(widestFigure, 100)),
                                    fm.horizontalAdvance(texts::progress(9999.9, 100)),
                                    fm.horizontalAdvance(texts::finished())}) +
                          8;
    const int width = std::max(du.px(111), textWidth);
    const int lineHeight = std::max(du.py(9), fm.height() + 4);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setGeometry(0, 0, width, lineHeight);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setTextVisible(false);
    bar_->setRange(1, kSlotCount);
    bar_->reset();
    bar_->setGeometry(0, lineHeight + du.py(1), width, lineHeight);

    cancel_ = new QPushButton(texts::cancelButton(), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setDefault(true);
    const int buttonWidth = std::max(du.px(50), fm.horizontalAdvance(texts::cancelButton()) + 24);
    const int buttonHeight = std::max(du.py(14), fm.height() + 10);
    const int buttonTop = bar_->geometry().bottom() + 1 + du.py(2);
    cancel_->setGeometry((width - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);

    setFixedSize(width, buttonTop + buttonHeight + du.py(2));
}

void ProgressDialog::showProgress(const QString& status, qint64 position) {
    status_->setText(status);
    setBarPosition(position);
}

void ProgressDialog::showFinished(qint64 position) {
    status_->setText(texts::finished());
    setBarPosition(position);
}

void ProgressDialog::setBarPosition(qint64 position) {
    // A position past the end shows a full bar; one before the start an empty one.
    if (position < bar_->minimum())
        bar_->reset();
    else
        bar_->setValue(int(std::min<qint64>(position, bar_->maximum())));
}

bool ProgressDialog::takeCancelRequest() {
    const bool asked = CancelRequested;
    CancelRequested = false;
    return asked;
}

void ProgressDialog::reject() {
    CancelRequested = true;
    hide();
}

}  // namespace sivrak
