// The start-up password: KojinForm sets it, KidouForm asks for it at start-up.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ClientState.h"
#include "KidouForm.h"
#include "KojinForm.h"
#include "Settings.h"
#include "forms/AccessibleNames.h"
#include "forms/LineBoxes.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "secrets/SecretsEngine.h"
#include "services.h"

namespace {

namespace keys = settings::keys;

forms::FormSlot<KojinForm>& kojinSlot() {
    static forms::FormSlot<KojinForm> s;
    return s;
}

forms::FormSlot<KidouForm>& kidouSlot() {
    static forms::FormSlot<KidouForm> s;
    return s;
}

// Shared by both password windows. The size is fixed in pixels after conversion from twips, so the
// boxes and buttons placed by hand keep fitting.
void fixedDialog(forms::Form* f, const QString& caption, int widthTwips, int heightTwips) {
    f->setWindowTitle(caption);
    f->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
    f->setFixedSize(forms::twipsToPx(widthTwips), forms::twipsToPx(heightTwips));
}

// Both windows place their boxes at left 1560; with the width of 2895 they end at 4455, inside
// KojinForm's 4680 and KidouForm's 4575.
QLineEdit* passwordBox(QWidget* parent, int left, int top) {
    auto* t = new QLineEdit(parent);
    forms::makePasswordBox(t);
    forms::placeTwips(t, left, top, 2895, 270);
    return t;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    // Without this QLabel would guess the format and could read a text with tags in it as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    forms::placeTwips(l, left, top, width, 270);
    return l;
}

}  // namespace

namespace forms {
KojinForm* kojinForm() { return kojinSlot().get(); }
bool kojinFormExists() { return kojinSlot().exists(); }
KidouForm* kidouForm() { return kidouSlot().get(); }
bool kidouFormExists() { return kidouSlot().exists(); }
}  // namespace forms

KojinForm::KojinForm() {
    setObjectName(QStringLiteral("KojinForm"));
    fixedDialog(this, QStringLiteral("個人用パスワード"), 4680, 1380);
    QLabel* passwordCaption = label(this, QStringLiteral("パスワード設定"), 120, 120, 1335);
    Text1 = passwordBox(this, 1560, 120);
    forms::nameAfter(Text1, passwordCaption);
    QLabel* confirmCaption = label(this, QStringLiteral("確認用"), 720, 480, 800);
    Text2 = passwordBox(this, 1560, 480);
    forms::nameAfter(Text2, confirmCaption);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    forms::placeTwips(Command1, 120, 960, 1095, 300);
    Command2 = new QPushButton(QStringLiteral("Cansel"), this);
    forms::placeTwips(Command2, 1320, 960, 1095, 300);
    connect(Command1, &QPushButton::clicked, this, &KojinForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &KojinForm::Command2_Click);
}

void KojinForm::load() { forms::centreOnScreen(this); }

void KojinForm::Command1_Click() {
    // On a mismatch only the confirmation is emptied and takes the focus; the first entry stays,
    // so the user can retype just the second.
    if (Text1->text() != Text2->text()) {
        platform::services().msgBox(
            QStringLiteral("入力間違いです。同じパスワードが入らなければいけません。\n"
                           "確認をしてもう一度入力し直して下さい。"));
        Text2->clear();
        Text2->setFocus();
        return;
    }
    // Nothing has been stored yet at this point. A refusal empties both boxes and leaves the
    // window open for another try.
    if (!platform::services().ask(QStringLiteral("設定をしてよろしいですか？　この設定をすると、次"
                                                 "回より正しいパスワードが入力されなければ起動"
                                                 "しなくなります。パスワードは絶対に忘れないように"
                                                 "どこかに保存しておくようにして下さい。"),
                                  QStringLiteral("確認"))) {
        Text1->clear();
        Text2->clear();
        return;
    }
    // Only a hash is kept; the confirmation is the same password, kept the same way.
    const secrets::SecretsEngine* e = secrets::secretsEngine();
    // A missing secrets module becomes a failed result here, so it ends in the same message box as
    // a failed hash or a failed write.
    const platform::Result<QString> stored =
        e ? e->hashStartupPassword(Text1->text())
          : platform::Status::failure(
                secrets::secretsModuleMissing(QStringLiteral("起動パスワードの設定")));
    // Each step runs only if the one before succeeded, so stored.value() is read only when there
    // is a hash, and saved ends up holding the first failure. The password is hashed once and that
    // one result goes to both keys, which keeps them equal.
    platform::Status saved = stored.status();
    if (saved) saved = settings::write(keys::startupPassword, stored.value());
    if (saved) saved = settings::write(keys::startupPasswordConfirmation, stored.value());
    if (!saved) {
        platform::services().msgBox(QStringLiteral("パスワードを保存できませんでした。\n") +
                                    saved.message());
        // The window stays open with both entries in place, so OK can be pressed again.
        return;
    }
    unloadForm();
}

// Leaves without writing anything; a password stored earlier stays in force.
void KojinForm::Command2_Click() {
    Text1->clear();
    Text2->clear();
    unloadForm();
}

KidouForm::KidouForm() {
    setObjectName(QStringLiteral("KidouForm"));
    fixedDialog(this, QStringLiteral("個人用パスワード（起動用）"), 4575, 975);
    QLabel* caption = label(this, QStringLiteral("パスワード"), 120, 120, 1335);
    Text1 = passwordBox(this, 1560, 120);
    forms::nameAfter(Text1, caption);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    forms::placeTwips(Command1, 2160, 600, 1095, 300);
    Command2 = new QPushButton(QStringLiteral("Cansel"), this);
    forms::placeTwips(Command2, 3360, 600, 1095, 300);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &KidouForm::Command1_Click);
    connect(Text1, &QLineEdit::returnPressed, this, &KidouForm::Command1_Click);
    // Cancelling closes the window through unloadForm(), and the unload() below then ends the
    // program.
    connect(Command2, &QPushButton::clicked, this, [this] { unloadForm(); });
}

void KidouForm::load() { forms::centreOnScreen(this); }

// Closing this window means giving up the start, so code that only wants it out of sight must hide
// it, as Command1_Click does after a correct password.
void KidouForm::unload() {
    // Without the password the program ends; the main window is never shown.
    platform::endProgramNow();
}

void KidouForm::Command1_Click() {
    // The check loads the secrets module; without it nobody gets in.
    const secrets::SecretsEngine* e = secrets::secretsEngine();
    // The window stays open after the message, with the typed text kept; the user can press OK
    // again or cancel.
    if (!e) {
        platform::services().msgBox(
            secrets::secretsModuleMissing(QStringLiteral("起動パスワードの確認")));
        return;
    }
    // The typed text is checked against the hash held in the client state, not read from the
    // settings here, so the state must have been filled before this window is answered.
    if (e->checkStartupPassword(Text1->text(), client::state().startupPasswordHash())) {
        // Hidden and not unloaded, since unload() would end the program just as the password was
        // accepted. Hiding comes before the signal, so whatever answers passwordAccepted starts
        // with the prompt already out of view.
        hide();
        emit passwordAccepted();
        return;
    }
    platform::services().msgBox(QStringLiteral("パスワードが違います。"));
    // A wrong password leaves the window open, with the box emptied and focused for the next try.
    Text1->clear();
    Text1->setFocus();
}
