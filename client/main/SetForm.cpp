/*
 * Builds the settings window with its three tabs and moves values between its boxes, the running
 * account, the client state and the settings files. The constructor ties the option boxes to the
 * client state, and load() fills that state from the files, so the boxes follow; unload() writes
 * the options back. The account and login boxes work differently: they change nothing until their
 * own button is pressed, which first puts the values in force and then tries to store them. A
 * protected password waits from load() until showEvent() recovers it.
 */
#include "SetForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <utility>

#include "Account.h"
#include "ClientState.h"
#include "GekitaiForm.h"
#include "Settings.h"
#include "forms/AccessibleNames.h"
#include "forms/LineBoxes.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "forms/ValueViews.h"
#include "secrets/Secrets.h"
#include "secrets/SecretsEngine.h"
#include "services.h"
#include "text/Strings.h"

namespace {

namespace keys = settings::keys;

// One slot serves both accessors below, so they speak of the same window. As a function-local
// static it is made at first use and does not depend on the start-up order of other globals.
forms::FormSlot<SetForm>& slot() {
    static forms::FormSlot<SetForm> s;
    return s;
}

// Plain text is forced because QLabel otherwise guesses the format, and one caption here holds an
// address in angle brackets that must show as written.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    forms::placeTwips(l, left, top, width, height);
    return l;
}

// A check box whose text stands in a label beside it.
QCheckBox* checkWithLabel(QWidget* parent, const QString& text, int left, int top, int labelWidth,
                          int labelHeight) {
    // QCheckBox does not wrap its own text, so a wrapping label carries it. The label starts 300
    // twips from the box's left edge, just past its width of 255: with left at 480 the box ends at
    // 735 and the label begins at 780.
    auto* c = new QCheckBox(parent);
    forms::placeTwips(c, left, top, 255, 255);
    forms::nameAfter(c, label(parent, text, left + 300, top + 15, labelWidth, labelHeight));
    return c;
}

QLineEdit* textBox(QWidget* parent, int left, int top, int width, int height = 300) {
    auto* t = new QLineEdit(parent);
    forms::placeTwips(t, left, top, width, height);
    return t;
}

QPushButton* button(QWidget* parent, const QString& caption, int left, int top, int width = 975,
                    int height = 375) {
    return forms::placedButton(parent, caption, left, top, width, height);
}

// The page has no parent until addTab() hands it to the tab widget, which then owns it and,
// through it, the frame. Pages are numbered in the order of these calls, and load() selects one by
// that number.
QFrame* frameOn(QTabWidget* tabs, const QString& caption, const QString& name) {
    auto* page = new QWidget;
    auto* frame = new QFrame(page);
    frame->setObjectName(name);
    forms::placeTwips(frame, 60, 60, 4000, 4800);
    tabs->addTab(page, caption);
    return frame;
}

// The stored form of a switch. readStoredOptions() takes exactly 1 as on, so the two must stay in
// step.
QString switchText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

namespace forms {
SetForm* setForm() { return slot().get(); }
bool setFormExists() { return slot().exists(); }
}  // namespace forms

// Makes all the boxes before wiring any, since the ties and slots at the end use the pointers
// without checking them.
SetForm::SetForm() {
    setObjectName(QStringLiteral("SetForm"));
    setWindowTitle(QStringLiteral("設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(forms::twipsToPx(4215), forms::twipsToPx(5400));

    SSTab1 = new QTabWidget(this);
    SSTab1->setGeometry(rect());

    QFrame* f1 = frameOn(SSTab1, QStringLiteral("迷惑、その他"), QStringLiteral("Frame1"));
    Command4 = button(f1, QStringLiteral("Spam/迷惑メール撃退"), 840, 480, 2415, 495);
    Check1 = checkWithLabel(f1, QStringLiteral("送信履歴を残さない"), 480, 1200, 3000, 300);
    Check2 = checkWithLabel(
        f1, QStringLiteral("受信（新着メールのチェック）の後、自動で電話回線の切断を行う）"), 480,
        1600, 3100, 480);
    Text6 = textBox(f1, 120, 2160, 615);
    Text6->setAlignment(Qt::AlignRight);
    forms::nameAfter(
        Text6, label(f1, QStringLiteral("分間隔でメールチェックを行う。"), 780, 2200, 3100, 300));
    label(
        f1,
        QStringLiteral(
            "１以上の数値を入力すると自動的にその数値間隔でメールチェックを開始します。（分単位）"),
        120, 2520, 3800, 600);
    Check4 = checkWithLabel(
        f1,
        QStringLiteral(
            "タスクトレイに常駐させてメールの自動チェックをさせている場合、新着メールがあればメイン"
            "画面表示を行う。             （HELP参照）。"),
        480, 3160, 3100, 1560);

    QFrame* f2 = frameOn(SSTab1, QStringLiteral("サーバー設定"), QStringLiteral("Frame2"));
    SmtpText = textBox(f2, 240, 600, 3495);
    forms::nameAfter(SmtpText,
                     label(f2, QStringLiteral("SMTPサーバー名(&S)"), 240, 300, 3000, 270));
    Pop3Text = textBox(f2, 240, 1680, 3495);
    forms::nameAfter(Pop3Text,
                     label(f2, QStringLiteral("POP3サーバー名(&P)"), 240, 1380, 3000, 270));
    MailText = textBox(f2, 240, 2640, 3495);
    forms::nameAfter(MailText,
                     label(f2, QStringLiteral("メールアドレス(&M)"), 240, 2340, 3000, 270));
    ApopCheck = new QCheckBox(QStringLiteral("ユーザー認証でAPOP を使用する(&A)"), f2);
    forms::placeTwips(ApopCheck, 240, 3480, 3495, 300);
    SmtpAuthCheck = new QCheckBox(QStringLiteral("SMTP 認証を使用する(&U)"), f2);
    forms::placeTwips(SmtpAuthCheck, 240, 3780, 3495, 300);
    OkCommand = button(f2, QStringLiteral("設定"), 720, 4080);
    CancelCommand = button(f2, QStringLiteral("中止"), 1800, 4080);

    QFrame* f3 = frameOn(SSTab1, QStringLiteral("ID,PASS"), QStringLiteral("Frame3"));
    QLabel* idCaption = label(f3, QStringLiteral("ID"), 480, 270, 600, 270);
    IdText = textBox(f3, 1200, 240, 2415);
    forms::nameAfter(IdText, idCaption);
    QLabel* passCaption = label(f3, QStringLiteral("Password"), 240, 750, 900, 270);
    PassText = textBox(f3, 1200, 720, 2415);
    forms::nameAfter(PassText, passCaption);
    forms::makePasswordBox(PassText);
    Check3 = checkWithLabel(f3, QStringLiteral("IDパスワードを保存する"), 660, 1200, 2700, 300);
    Command6 = button(f3, QStringLiteral("OK"), 1140, 1680, 855);
    Command5 = button(f3, QStringLiteral("Cansel"), 2100, 1680, 855);
    QLabel* explanation =
        label(f3,
              QStringLiteral("この空白に任意の文字を入力しますと、相手のFrom欄に表示されます。必要"
                             "ない場合は入力しなくても結構です。"),
              120, 2100, 3800, 780);
    // The two smaller texts on this page share one font at 85 percent of the label's size, so 10
    // points become 8.5.
    QFont small = explanation->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    explanation->setFont(small);
    Text2 = textBox(f3, 600, 2880, 3015);
    // The explanation above the box is its only caption.
    forms::nameAfter(Text2, explanation);
    label(f3, QStringLiteral("例）taro@example.jp　→　山田太郎<taro@example.jp>"), 120, 3240, 3800,
          540)
        ->setFont(small);
    QLabel* vipCaption =
        label(f3, QStringLiteral("VIP設定（メールアドレス）"), 600, 4020, 3000, 270);
    Text3 = textBox(f3, 600, 4320, 3015);
    forms::nameAfter(Text3, vipCaption);

    // The boxes that the receive, the send and the automatic check follow show the
    // client state: a change made elsewhere shows here, a change made here is in force.
    client::ClientState* state = &client::state();
    using State = client::ClientState;
    forms::showSwitch(Check1, state, state->keepNoHistory(), &State::keepNoHistoryChanged,
                      &State::setKeepNoHistory);
    forms::showSwitch(Check2, state, state->hangUpAfterReceiving(),
                      &State::hangUpAfterReceivingChanged, &State::setHangUpAfterReceiving);
    forms::showSwitch(Check4, state, state->showOnNewMail(), &State::showOnNewMailChanged,
                      &State::setShowOnNewMail);
    forms::showText(Text2, state, state->displayName(), &State::displayNameChanged,
                    &State::setDisplayName);
    forms::showText(Text3, state, state->vipAddress(), &State::vipAddressChanged,
                    &State::setVipAddress);
    forms::showText(Text6, state, state->checkIntervalText(), &State::checkIntervalTextChanged,
                    &State::setCheckIntervalText);
    // Qt runs slots in the order they were connected. Text6_Change() reads the interval from the
    // client state, not from the box, so the tie that passes the typed text on to the state has to
    // be connected before it.
    connect(Check2, &QCheckBox::toggled, this, &SetForm::Check2_Click);
    connect(Text6, &QLineEdit::textChanged, this, &SetForm::Text6_Change);
    // A value set before the two connections above existed triggered neither slot, so both rules
    // are applied once by hand.
    Check2_Click();
    Text6_Change();
    connect(OkCommand, &QPushButton::clicked, this, &SetForm::OkCommand_Click);
    connect(Command6, &QPushButton::clicked, this, &SetForm::Command6_Click);
    connect(CancelCommand, &QPushButton::clicked, this, [this] { unloadForm(); });
    connect(Command5, &QPushButton::clicked, this, [this] { unloadForm(); });
    connect(Command4, &QPushButton::clicked, this, [] {
        GekitaiForm* keywords = forms::gekitaiForm();
        keywords->show();
        keywords->raise();
    });
}

// readStoredOptions() must come before the two enabling checks at the end, because they read the
// boxes that it updates through the client state.
void SetForm::load() {
    // Index 2 is the third page added, "ID,PASS"; a page put before it in the constructor would
    // shift this number.
    SSTab1->setCurrentIndex(2);
    forms::centreOnScreen(this);

    IdText->setText(settings::readText(keys::popUserId));
    const QString storedPassword = settings::readText(keys::popPassword);
    // After load() alone PassText does not yet hold a protected password, so code that reads the
    // box must wait for showEvent(). Any other stored text goes into the box at once.
    if (secrets::isProtected(storedPassword)) {
        passwordToRecover_ = storedPassword;
    } else {
        secrets::keepOutOfCoreFiles();
        PassText->setText(storedPassword);
    }
    readStoredOptions();
    ShowAccount();
    // Applies the exclusion to the values just read, even where a box kept its text and so sent no
    // change signal. An interval of 15, for instance, greys out the hang-up switch.
    if (Text6->text().toInt() > 0) Check2->setEnabled(false);
    if (Check2->isChecked()) Text6->setEnabled(false);
}

// The pending password is used once: std::exchange() empties the member before the recovery runs,
// so a later show returns early and leaves alone what the user has typed since.
void SetForm::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    if (passwordToRecover_.isEmpty()) return;
    // A password that can no longer be recovered counts as none: the user is asked again.
    bool moduleMissing = false;
    PassText->setText(
        secrets::recoverStoredPopPassword(std::exchange(passwordToRecover_, {}), moduleMissing)
            .value_or(QString()));
    if (moduleMissing) {
        // The message waits for the event loop, so the message box does not open while this show
        // event is still being handled. With the window as context, the call is dropped if the
        // window is destroyed first.
        QTimer::singleShot(0, this, [] {
            platform::services().msgBox(
                secrets::secretsModuleMissing(QStringLiteral("保存したパスワードの読み込み")));
        });
    }
}

// Writes only to the client state and touches no box, so it needs no window; an existing one
// follows through the ties made in the constructor. A switch is on only for a stored 1, and a
// missing interval becomes the text "0".
void SetForm::readStoredOptions() {
    client::ClientState& state = client::state();
    state.setDisplayName(settings::readText(keys::senderDisplayName));
    state.setVipAddress(settings::readText(keys::vipSenderAddress));
    state.setKeepNoHistory(settings::readInt(keys::keepNoSentHistory) == 1);
    state.setHangUpAfterReceiving(settings::readInt(keys::hangUpAfterReceiving) == 1);
    state.setCheckIntervalText(QString::number(settings::readInt(keys::checkIntervalMinutes)));
    state.setShowOnNewMail(settings::readInt(keys::showOnNewMail) == 1);
}

void SetForm::unload() {
    // Every closing stores the options, "中止" and "Cansel" too. A typed text that the
    // file cannot hold as it is keeps its stored value; the others are stored all the same.
    struct Value {
        settings::Key key;
        QString value;
        const char16_t* field;  // the name of a typed text, null for a switch or the number
    };
    // The boxes are read once, up front, so the later read-back, which changes them through the
    // client state, cannot alter what is written.
    const Value values[] = {
        {keys::senderDisplayName, Text2->text(), u"差出人の表示名"},
        {keys::keepNoSentHistory, switchText(Check1), nullptr},
        {keys::hangUpAfterReceiving, switchText(Check2), nullptr},
        {keys::checkIntervalMinutes, Text6->text(), nullptr},
        {keys::showOnNewMail, switchText(Check4), nullptr},
        {keys::vipSenderAddress, Text3->text(), u"VIPアドレス"},
    };
    // Once closed, the options in force are those stored, as a window opened anew reads
    // them: a value that was not stored is not used either.
    struct ReadBack {
        // As a destructor this runs on both ways out: the end of the loop and the early return
        // after a failed write.
        ~ReadBack() { SetForm::readStoredOptions(); }
    } readBack;
    for (const auto& [key, value, field] : values) {
        if (field) {
            if (platform::Status s = settings::storable(QString::fromUtf16(field), value); !s) {
                platform::services().msgBox(s.message() +
                                            QStringLiteral("\nこの項目は保存しませんでした。"));
                continue;
            }
        }
        // A failed write ends the loop, so the user gets one message rather than one for each
        // remaining row. If the second row fails, the display name is already stored and the four
        // rows after it are not tried.
        if (platform::Status s = settings::write(key, value); !s) {
            platform::services().msgBox(QStringLiteral("設定を保存できませんでした。\n") +
                                        s.message());
            return;
        }
    }
}

// Puts the account in force first and stores it second, so when the file cannot be written the new
// values still hold for this run, as the message says.
void SetForm::OkCommand_Click() {
    account::current().SmtpServer = SmtpText->text();
    account::current().Pop3Server = Pop3Text->text();
    // The compose and reply sends take the address from the client state: the next send
    // goes out from it.
    client::state().setOwnAddress(MailText->text());
    account::current().ApopFlag = ApopCheck->isChecked() ? 1 : 0;
    account::current().SmtpAuth = SmtpAuthCheck->isChecked();
    // Taken back from the account and the client state rather than from the boxes, so the file
    // gets the values in force.
    const account::AccountFileValues values{
        account::current().SmtpServer, account::current().Pop3Server, client::state().ownAddress(),
        account::current().ApopFlag, account::current().SmtpAuth};
    platform::Status s;
    const std::pair<const char16_t*, QString> typed[] = {{u"SMTPサーバー名", values.smtp},
                                                         {u"POP3サーバー名", values.pop3},
                                                         {u"メールアドレス", values.mail}};
    // The first failure is kept and all later steps are skipped: an SMTP name that cannot be
    // stored leaves the other two fields unchecked and the account file unwritten.
    for (const auto& [field, value] : typed)
        if (s) s = settings::storable(QString::fromUtf16(field), value);
    if (s) s = account::writeAccountFile(account::accountFilePath(), values);
    if (!s)
        platform::services().msgBox(QStringLiteral("アカウントの設定をファイルに保存できませんでし"
                                                   "た。この設定は今回だけ使われます。\n") +
                                    s.message());
}

void SetForm::Command6_Click() {
    // The login applies to this run whether or not it is stored, so it is set before any step that
    // can fail.
    account::current().PopUserId = IdText->text();
    account::current().PopPassword = PassText->text();
    platform::Status saved;
    if (Check3->isChecked()) {
        // Only the ID is checked this way, because the password is not stored as typed but in the
        // form that protectPopPassword() returns.
        saved = settings::storable(QStringLiteral("ID"), IdText->text());
        platform::Result<QString> stored{QString()};
        if (saved) {
            // Without the engine the missing module becomes a failure and nothing is written; the
            // password is not stored as plain text instead.
            const secrets::SecretsEngine* e = secrets::secretsEngine();
            stored = e ? e->protectPopPassword(PassText->text())
                       : platform::Status::failure(
                             secrets::secretsModuleMissing(QStringLiteral("パスワードの保存")));
            saved = stored.status();
        }
        // Each write needs the one before it to succeed. The flag comes last, so it becomes 1 only
        // once both the ID and the password are in the file.
        if (saved) saved = settings::write(keys::popUserId, IdText->text());
        if (saved) saved = settings::write(keys::popPassword, stored.value());
        if (saved) saved = settings::write(keys::popLoginSaved, QStringLiteral("1"));
    } else {
        saved = settings::write(keys::popLoginSaved, QStringLiteral("0"));
    }
    if (!saved)
        platform::services().msgBox(QStringLiteral("IDとパスワードを保存できませんでした。\n") +
                                    saved.message());
}

// The other half of the exclusion in Text6_Change(): while the hang-up switch is ticked, no
// interval can be typed.
void SetForm::Check2_Click() { Text6->setEnabled(!Check2->isChecked()); }

void SetForm::Text6_Change() {
    // An automatic check every N minutes and hanging up after each receive exclude each
    // other: the switch is off exactly while an interval is in force.
    if (Text6->text().isEmpty()) {
        // Setting the text sends textChanged again, so this method runs a second time with "0",
        // and that inner call sets the switch. The outer call has nothing left to do.
        Text6->setText(QStringLiteral("0"));
        return;
    }
    Check2->setEnabled(checkInterval() == 0);
}

int SetForm::checkInterval() const { return client::state().checkInterval(); }

// Without dropping the pending password, the next showEvent() would replace the password given
// here with the stored one.
void SetForm::showLogin(const QString& user, const QString& password) {
    IdText->setText(user);
    PassText->setText(password);
    passwordToRecover_.clear();
}

// The address comes from the client state, where OkCommand_Click() puts it, and the other values
// from the running account. ApopFlag is a number, and any value but 0 ticks the box.
void SetForm::ShowAccount() {
    SmtpText->setText(account::current().SmtpServer);
    Pop3Text->setText(account::current().Pop3Server);
    MailText->setText(client::state().ownAddress());
    ApopCheck->setChecked(account::current().ApopFlag != 0);
    SmtpAuthCheck->setChecked(account::current().SmtpAuth);
}
