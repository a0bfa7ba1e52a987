/*
 * Keeps one choice out of five pages, with the text in Text1 as the single record of it. Loading
 * copies the stored text into Text1 and checks the matching button; a button that goes on writes
 * its number back there, and unloading saves whatever Text1 then holds. A stored text that names
 * no page therefore checks no button and is written back unchanged unless the user picks one.
 */
#include "PageChoiceForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "services.h"

namespace {

constexpr int kPages = 5;
// Design left edges, in twips, of each option button and of the number beside it.
constexpr int kOptionLeft[kPages] = {120, 840, 1560, 2280, 3000};
constexpr int kLabelLeft[kPages] = {480, 1200, 1920, 2640, 3480};

// The page an exact "1".."5" names, 0 for anything else.
int pageOf(const QString& text) {
    // The length test comes first, so " 1" and "12" give 0 and at(0) is never asked of an empty
    // text. For "4", u'4' - u'0' gives 4.
    if (text.size() != 1) return 0;
    const char16_t c = text.at(0).unicode();
    return c >= u'1' && c <= u'5' ? c - u'0' : 0;
}

}  // namespace

PageChoiceForm::PageChoiceForm(const QString& caption, int clientWidthTwips, int clientHeightTwips,
                               const settings::Key& choiceKey)
    : choiceKey_(choiceKey) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, clientWidthTwips, clientHeightTwips);

    Frame1 = new QGroupBox(this);
    forms::placeTwips(Frame1, 120, 0, 3975, 735);
    // Addresses of the members, so that the loop can fill Option1 to Option5 and Label1 to Label5
    // by index.
    QRadioButton** options[kPages] = {&Option1, &Option2, &Option3, &Option4, &Option5};
    QLabel** labels[kPages] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    void (PageChoiceForm::*handlers[kPages])() = {
        &PageChoiceForm::Option1_Click, &PageChoiceForm::Option2_Click,
        &PageChoiceForm::Option3_Click, &PageChoiceForm::Option4_Click,
        &PageChoiceForm::Option5_Click};
    for (int i = 0; i < kPages; ++i) {
        // Only the round button shows; the number beside it is a label of its own.
        QRadioButton* b = *options[i] = new QRadioButton(Frame1);
        forms::placeTwips(b, kOptionLeft[i], 300, 255, 255);
        // Copied for the lambda, because the handlers array is gone once the constructor returns.
        const auto handler = handlers[i];
        // Changing the choice toggles two buttons, the old one off and the new one on; only the
        // one going on may write its number. A setChecked from load() comes through here as well.
        connect(b, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
        QLabel* l = *labels[i] = new QLabel(QString::number(i + 1), Frame1);
        forms::placeTwips(l, kLabelLeft[i], 300, 255, 255);
        forms::nameAfter(b, l);
    }

    // Below the client area and hidden: it only carries the choice.
    Text1 = new QLineEdit(this);
    forms::placeTwips(Text1, 120, clientHeightTwips + 120, 1215, 285);
    Text1->hide();
}

QString PageChoiceForm::chosenPage() const { return Text1->text(); }

QRadioButton* PageChoiceForm::option(int page) const {
    switch (page) {
        case 1:
            return Option1;
        case 2:
            return Option2;
        case 3:
            return Option3;
        case 4:
            return Option4;
        case 5:
            return Option5;
    }
    // load() relies on this null for page 0, when the stored text names no page.
    return nullptr;
}

void PageChoiceForm::load() {
    forms::centreOnScreen(this);
    Text1->setText(settings::readText(choiceKey_));
    if (QRadioButton* b = option(pageOf(Text1->text()))) b->setChecked(true);
}

void PageChoiceForm::choose(int page) { Text1->setText(QString::number(page)); }

platform::Status PageChoiceForm::saveChoice() { return settings::write(choiceKey_, Text1->text()); }

// A failed write is reported but does not hold the window open.
void PageChoiceForm::unload() {
    const platform::Status s = saveChoice();
    if (!s.ok()) {
        platform::services().msgBox(QStringLiteral("選んだページを保存できませんでした。\n") +
                                        settings::filePath(choiceKey_.file) + u'\n' + s.message(),
                                    QString(), platform::MsgIcon::Exclamation);
    }
}
