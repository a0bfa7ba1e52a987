#include "VipFlashForm.h"

#include <QCheckBox>
#include <QLabel>

#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "text/Strings.h"

namespace keys = settings::keys;

namespace {

forms::FormSlot<VipFlashForm>& slot() {
    static forms::FormSlot<VipFlashForm> s;
    return s;
}

// A stored switch counts as on only when it reads as the number 1; the marker, an
// empty or a non-numeric text leave it off.
bool readsAsOne(const QString& stored) {
    bool ok = false;
    const double value = text::trimBlanks(stored).toDouble(&ok);
    return ok && value == 1.0;
}

}  // namespace

namespace forms {
VipFlashForm* vipFlashForm() { return slot().get(); }
bool vipFlashFormExists() { return slot().exists(); }
}  // namespace forms

VipFlashForm::VipFlashForm()
    : PageChoiceForm(QStringLiteral("VIP用フラッシュ画像の選択"), 4155, 1995, keys::vipPage) {
    setObjectName(QStringLiteral("VipFlashForm"));

    // Only the box shows: the label beside it says what it does.
    Check1 = new QCheckBox(this);
    forms::placeTwips(Check1, 120, 820, 255, 255);

    // The second sentence stands on a line of its own.
    Label2 = new QLabel(
        QStringLiteral("チェックを行うと、設定が有効となります。通常メールと、VIPメールが同時受信"
                       "された場合、ここで選択された画像が表示されます。\n"
                       "チェックを行わないと、VIPメールがあっても通常メール用のフラッシュ画像が表"
                       "示されます。"),
        this);
    Label2->setTextFormat(Qt::PlainText);
    // The window's own face spaces its lines too wide for the room the note has; the
    // rounded face sets them closer, so the whole note shows.
    QFont note(QStringLiteral("MotoyaLMaru"));
    note.setPointSize(9);
    Label2->setFont(note);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label2->setPalette(blue);
    forms::placeTwips(Label2, 360, 840, 3735, 1215);
    forms::nameAfter(Check1, Label2);
}

bool VipFlashForm::showsVipPage() const { return Check1->isChecked(); }

void VipFlashForm::load() {
    PageChoiceForm::load();
    Check1->setChecked(readsAsOne(settings::readText(keys::showVipPage)));
}

platform::Status VipFlashForm::saveChoice() {
    const platform::Status page = PageChoiceForm::saveChoice();
    if (!page.ok()) return page;
    return settings::write(keys::showVipPage,
                           Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}
