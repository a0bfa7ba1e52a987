#include "MemoryForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "ClientState.h"
#include "Settings.h"
#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "forms/ValueViews.h"
#include "services.h"

namespace keys = settings::keys;

namespace {

// Client area as designed, in twips.
constexpr int kClientWidthTwips = 4905;
constexpr int kClientHeightTwips = 4005;

forms::FormSlot<MemoryForm>& slot() {
    static forms::FormSlot<MemoryForm> s;
    return s;
}

QString onOrEmpty(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QString();
}

}  // namespace

namespace forms {
MemoryForm* memoryForm() { return slot().get(); }
bool memoryFormExists() { return slot().exists(); }
}  // namespace forms

MemoryForm::MemoryForm() {
    setObjectName(QStringLiteral("MemoryForm"));
    setWindowTitle(QStringLiteral("Memory"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);

    // The captions are wider in the program's font than in the design's: the frames and
    // the captions reach nearer the window's edges, so that each shows whole in the
    // window's fixed size.
    Frame1 = new QGroupBox(QStringLiteral("メモリの掃除"), this);
    forms::placeTwips(Frame1, 60, 60, 4785, 1815);
    Check1 = new QCheckBox(QStringLiteral("起動時にメモリを掃除する"), Frame1);
    forms::placeTwips(Check1, 180, 300, 4545, 255);

    Frame2 = new QGroupBox(Frame1);
    forms::placeTwips(Frame2, 60, 660, 4665, 555);
    Check2 = new QCheckBox(QStringLiteral("新着メールチェック時にメモリを掃除する"), Frame2);
    forms::placeTwips(Check2, 90, 150, 3810, 255);
    Label1 = new QLabel(QStringLiteral("（推奨）"), Frame2);
    forms::placeTwips(Label1, 3900, 150, 720, 255);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);

    Check3 =
        new QCheckBox(QStringLiteral("空きメモリが１．０ＭＢ以下で自動的に掃除する。"), Frame1);
    forms::placeTwips(Check3, 180, 1380, 4545, 255);

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    forms::placeTwips(Line1, 60, 2040, 4785, 30);
    Label2 =
        new QLabel(QStringLiteral("これより以下は、分からない方は設定せずにご使用下さい"), this);
    forms::placeTwips(Label2, 60, 2160, 4785, 255);

    Check4 = new QCheckBox(QStringLiteral("メモリ掃除の進捗状態を表示する"), this);
    forms::placeTwips(Check4, 120, 2640, 4665, 255);

    Label3 = new QLabel(QStringLiteral("メモリ最適化割合"), this);
    forms::placeTwips(Label3, 120, 3240, 2400, 255);
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forms::placeTwips(Text1, 3735, 3180, 720, 345);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setRange(0, 100);
    forms::placeTwips(HScroll1, 120, 3600, 4335, 255);
    // In the Tab order after its value box; the arrow keys and Page Up/Down move it, Right
    // and Up to a larger share, as the bar grows to the right (a scroll bar's own keys
    // run the other way).
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    HScroll1->setInvertedControls(false);
    // One caption stands for the slider and the box that shows its value.
    forms::nameAfter(HScroll1, Label3);
    forms::nameAfter(Text1, Label3);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    // The receive and the memory watch follow these two switches through the client state.
    client::ClientState* state = &client::state();
    forms::showSwitch(Check2, state, state->cleanBeforeReceiving(),
                      &client::ClientState::cleanBeforeReceivingChanged,
                      &client::ClientState::setCleanBeforeReceiving);
    forms::showSwitch(Check3, state, state->cleanWhenMemoryLow(),
                      &client::ClientState::cleanWhenMemoryLowChanged,
                      &client::ClientState::setCleanWhenMemoryLow);
}

void MemoryForm::readSwitches() {
    client::state().setCleanBeforeReceiving(settings::readInt(keys::cleanMemoryBeforeReceiving) ==
                                            1);
    client::state().setCleanWhenMemoryLow(settings::readInt(keys::cleanMemoryWhenLow) == 1);
}

bool MemoryForm::cleansAtStart() { return settings::readInt(keys::cleanMemoryAtStart) == 1; }

void MemoryForm::load() {
    forms::centreOnScreen(this);
    Check1->setChecked(cleansAtStart());
    readSwitches();
    Check4->setChecked(settings::readInt(keys::showCleanerProgress) == 1);
    // The bar keeps to its range: a stored value beyond 100 shows (and is saved) as 100.
    HScroll1->setValue(settings::readInt(keys::memoryShareToClean));
    // Set here too: at 0 the bar does not move, so its handler does not run.
    Text1->setText(QString::number(HScroll1->value()));
}

void MemoryForm::HScroll1_Change() { Text1->setText(QString::number(HScroll1->value())); }

void MemoryForm::unload() {
    // One line per file that could not be written, with the reason.
    QList<settings::File> failedFiles;
    QStringList failed;
    auto save = [&](const settings::Key& key, const QString& value) {
        const platform::Status s = settings::write(key, value);
        if (s.ok() || failedFiles.contains(key.file)) return;
        failedFiles << key.file;
        failed << settings::filePath(key.file) + u'\n' + s.message();
    };
    save(keys::cleanMemoryAtStart, onOrEmpty(Check1));
    save(keys::cleanMemoryBeforeReceiving, onOrEmpty(Check2));
    save(keys::cleanMemoryWhenLow, onOrEmpty(Check3));
    save(keys::showCleanerProgress,
         Check4->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    save(keys::memoryShareToClean, QString::number(HScroll1->value()));
    // Once closed, the switches in force are those stored, as a window opened anew reads them.
    readSwitches();
    // The window closes all the same; the user learns that the options were not kept.
    if (!failed.isEmpty()) {
        platform::services().msgBox(
            QStringLiteral("メモリの設定を保存できませんでした。\n") + failed.join(u'\n'),
            QString(), platform::MsgIcon::Exclamation);
    }
}
