/*
 * Builds the mail-list window in code and keeps its outer size and check box in the settings. The
 * constructor creates and places the controls, load() applies the stored values and unload()
 * writes them back. stage() only fills the boxes and neither shows the window nor saves the mail.
 * Both accessors go through one function-local slot.
 */
#include "TyakuForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "Placement.h"
#include "Settings.h"

namespace {

namespace keys = settings::keys;

// Client area as designed, and the outer size that goes with it.
constexpr int kClientWidthTwips = 9345;
constexpr int kClientHeightTwips = 7380;
// Outer minus client leaves 120 twips of width and 690 of height for the frame and title bar.
constexpr int kDesignOuterWidthTwips = 9465;
constexpr int kDesignOuterHeightTwips = 8070;

forms::FormSlot<TyakuForm>& slot() {
    static forms::FormSlot<TyakuForm> s;
    return s;
}

}  // namespace

namespace forms {
TyakuForm* tyakuForm() { return slot().get(); }
bool tyakuFormExists() { return slot().exists(); }
}  // namespace forms

TyakuForm::TyakuForm() {
    setObjectName(QStringLiteral("TyakuForm"));
    resize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));

    Check1 = new QCheckBox(this);
    forms::placeTwips(Check1, 5920, 60, 255, 180);
    auto* label3 = new QLabel(QStringLiteral("返事を出した後、自動画面消去"), this);
    label3->setTextFormat(Qt::PlainText);
    label3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    forms::placeTwips(label3, 6240, 70, 2535, 255);

    QFont boxFont(QStringLiteral("Noto Sans CJK JP"));
    boxFont.setPointSizeF(9.75);
    Text7 = new QLineEdit(this);
    Text8 = new QLineEdit(this);
    Text9 = new QLineEdit(this);
    // Neighbours overlap by 15 twips: Text7 ends at 4695 and Text8 starts at 4680.
    forms::placeTwips(Text7, 0, 2760, 4695, 375);
    forms::placeTwips(Text8, 4680, 2760, 3015, 375);
    forms::placeTwips(Text9, 7680, 2760, 1680, 375);
    for (QLineEdit* t : {Text7, Text8, Text9}) t->setFont(boxFont);
    rtfEd = new QTextEdit(this);
    rtfEd->setAcceptRichText(false);
    QFont bodyFont(QStringLiteral("Noto Sans Mono CJK JP"));
    bodyFont.setPointSizeF(11.25);
    rtfEd->setFont(bodyFont);
    forms::placeTwips(rtfEd, 0, 3120, 9375, 3735);

    Text5 = new QLineEdit(this);
    Text5->hide();
    Text11 = new QLineEdit(this);
    Text11->hide();
}

void TyakuForm::load() {
    setStoredOuterSizeTwips(settings::readInt(keys::NUMBER9), settings::readInt(keys::NUMBER10),
                            kDesignOuterWidthTwips, kDesignOuterHeightTwips);
    const int closeAfterReply = settings::readInt(keys::NUMBER29);
    // Any stored number but 0 or 1 leaves the box as it stands, which is unchecked on a new form.
    if (closeAfterReply == 1) Check1->setChecked(true);
    else if (closeAfterReply == 0) Check1->setChecked(false);
    // The editor's file comes with the editor; with no file set there is
    // nothing to load and nothing to report.
}

// Saves under the keys that load() reads; the box becomes 1 or 0, the two values load() acts on.
void TyakuForm::unload() {
    (void)settings::write(keys::NUMBER9, QString::number(outerWidthTwips()));
    (void)settings::write(keys::NUMBER10, QString::number(outerHeightTwips()));
    (void)settings::write(keys::NUMBER29, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TyakuForm::stage(const QString& subject, const QString& from, const QString& date, const QString& body) {
    Text7->setText(subject);
    Text8->setText(from);
    Text9->setText(date);
    // Set as plain text, so that markup in a mail shows as characters and is not rendered.
    rtfEd->setPlainText(body);
    Text5->clear();
}
