// The main window's load (the client's start-up) and unload (its shutdown).

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Accessories.h"
#include "Account.h"
#include "AddressRecord.h"
#include "BrowserView.h"
#include "CcRecord.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "ComposeWindows.h"
#include "KidouForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "ReceiveJournal.h"
#include "SendJournal.h"
#include "SetForm.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "Sorting.h"
#include "StayForm.h"
#include "SubjectRecord.h"
#include "VaultMove.h"
#include "files/AtomicFile.h"
#include "forms/OnScreen.h"
#include "forms/Pictures.h"
#include "mail/MailEngine.h"
#include "paths/ProgramFolder.h"
#include "services.h"

namespace {

namespace keys = settings::keys;

// A compaction killed before its end leaves its temporary file beside a record file that
// is whole; nothing ever reads that file again.
void removeLeftovers() {
    QStringList temps{stores::addressBookTempPath(), stores::ccTempPath(),
                      stores::subjectTempPath(), sorting::keywordTempPath()};
    for (const stores::Store s :
         {stores::Store::Received, stores::Store::Sent, stores::Store::GoldVault,
          stores::Store::SilverVault, stores::Store::BronzeVault, stores::Store::Vip,
          stores::Store::HeldMail, stores::Store::HeldReply})
        temps.append(stores::storeTempPath(s));
    for (const QString& path : std::as_const(temps))
        if (QFileInfo(path).isFile()) QFile::remove(path);
    // Likewise a journal's replacement killed before its rename; only this client
    // writes the journals, and it is the one client of this folder.
    files::removeAtomicLeftovers({receive::ReceiveJournal::defaultPath(),
                                  compose::SendJournal::defaultPath(),
                                  stores::VaultMove::defaultJournalPath()});
}

void tickBy(QCheckBox* box, int value) {
    if (value == 1)
        box->setChecked(true);
    else if (value == 0)
        box->setChecked(false);
}

}  // namespace

void MainForm::load() {
    // Without its data folder the client can keep nothing: say so and stop.
    if (!QDir().mkpath(paths::dataDir())) {
        platform::services().msgBox(
            QStringLiteral(
                "データフォルダ「%"
                "1」を作成できません。\nフォルダの場所と書き込みの権限を確かめてください。")
                .arg(QDir::toNativeSeparators(paths::dataDir())),
            QString(), platform::MsgIcon::Critical);
        platform::endProgramNow();
    }

    // The memory switches that the receive and the memory watch follow; the memory
    // window itself is made when it is first opened, and reads the same files then.
    List1->hide();
    MemoryForm::readSwitches();
    if (MemoryForm::cleansAtStart()) startMemoryCleaner();

    // The count bars wait for a receive session; the picture area shows the standby view.
    Picture2->hide();
    Picture4->hide();
    const int standby = settings::readInt(keys::standbyView);
    client::state().setStandbyView(standby);
    if (standby == 1) {
        Picture5->show();
        WebBrowser1->show();
        Image1->hide();
        showPage(QStringLiteral("Flash"), forms::stayForm()->chosenPage());
    } else if (standby == 0) {
        Picture5->hide();
        WebBrowser1->hide();
        Image1->show();
    }

    // The growth count, and the pet fish's copy of the settings.
    client::state().setGrowthCount(settings::readInt(keys::growthCount));
    // The fish keeps its old copy when a new one cannot be written; it grows late then.
    (void)accessories::refreshPetCopy();

    // One client per program folder.
    if (!instance::acquireForProgramFolder(paths::programDir(),
                                           paths::dataPath(QStringLiteral("Tovaro.lock"))))
        platform::endProgramNow();
    // Mails that a session stopped midway had filed are told from those it had not,
    // before anything can change a store.
    if (platform::Status s =
            receive::ReceiveJournal(receive::ReceiveJournal::defaultPath(),
                                    receive::ReceiveJournal::defaultAttachmentFolder())
                .settle();
        !s)
        platform::services().msgBox(s.message());
    // Then a move into a vault that was cut short is finished or forgotten.
    if (platform::Status s = stores::VaultMove::settle(); !s)
        platform::services().msgBox(s.message());
    removeLeftovers();

    // The automatic check's counter and the kept switches.
    AutoCheckSeconds = 0;
    timeLabel1->setText(QStringLiteral("0"));
    Command3->hide();
    // The kept switch is written back as the number it starts with.
    const int keptSwitch = settings::readInt(keys::keptSwitch);
    client::state().setKeptSwitch(keptSwitch);
    (void)settings::write(keys::keptSwitch, QString::number(keptSwitch));
    client::state().setKeptText(settings::readText(keys::keptText));
    tickBy(Check1, settings::readInt(keys::showHoverHelp));

    // The counts of the received, sent and VIP stores; missing stores are created empty.
    RefreshStoreCounts();

    // The options that the receive, the send and the automatic check follow. The
    // settings window and the compose window are made when first opened: their loads
    // read the same files then, and the compose window's fortune switch starts unticked.
    SetForm::readStoredOptions();
    placeAtScreenCorner();

    // The account; the settings window shows it once it is made.
    account::AccountFileValues values;
    if (account::readAccountFile(account::accountFilePath(), values)) {
        account::current().SmtpServer = values.smtp;
        account::current().Pop3Server = values.pop3;
        account::current().ApopFlag = values.apop;
        account::current().SmtpAuth = values.smtpAuth;
        client::state().setOwnAddress(values.mail);
    }
    // The mail library is made ready by the first receive or send, which loads it.

    // The start-up password keeps the window hidden until it is given.
    client::state().setStartupPasswordHash(settings::readText(keys::startupPassword));
    const bool locked = !client::state().startupPasswordHash().isEmpty();
    if (locked) {
        KidouForm* prompt = forms::kidouForm();
        connect(prompt, &KidouForm::passwordAccepted, this, &QWidget::show, Qt::UniqueConnection);
        prompt->show();
    }

    // What follows new mail, and the still picture.
    tickBy(Check5, settings::readInt(keys::openVipRoomOnVipMail));
    tickBy(Check6, settings::readInt(keys::showArrivalPageOnNewMail));
    const QString background = settings::readText(keys::backgroundPicture);
    // The window keeps its design size in every case: its client area is fixed.
    QPixmap picture = readPicture(background);
    if (picture.isNull()) picture = forms::readPng(QStringLiteral(":/pictures/standby.png"));
    Image1->setPixmap(picture);

    Timer2_Timer();
    Timer1->start();
    Timer2->start();
    if (!locked) show();
}

void MainForm::placeAtScreenCorner() {
    move(0, 0);
    cornerPending_ = true;
}

void MainForm::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    // A send that the last run left cut off is told once the user is in: at the first
    // showing, after the start-up password when one is asked.
    if (!cutOffSendTold_) {
        cutOffSendTold_ = true;
        // Shown once the window is up, not inside its showing.
        const QString report = compose::takeCutOffSendReport();
        if (!report.isEmpty())
            QTimer::singleShot(0, this, [report] {
                platform::services().msgBox(report, compose::cutOffSendTitle(),
                                            platform::MsgIcon::Exclamation);
            });
    }
    if (!cornerPending_) return;
    cornerPending_ = false;
    // The window's outer corner, frame included, goes to the corner of the screen.
    // The frame is known only once the window manager has framed the window, so
    // the position is put right as soon as it is, and looked at again for a
    // while, as window managers frame a window at their own pace.
    for (int ms : {0, 50, 150, 400, 1000}) {
        QTimer::singleShot(ms, this, [this] {
            if (isVisible() && forms::frameOf(this).topLeft() != QPoint(0, 0))
                forms::moveFrameTo(this, QPoint(0, 0));
        });
    }
}

bool MainForm::queryUnload() {
    // Qt draws every list and toolbar itself: there are no drawing hooks to
    // remove, and no window needs creating for it. A send that runs is not cut off
    // unasked.
    return compose::mayEndProgram();
}

void MainForm::unload() {
    (void)settings::write(keys::keptText, client::state().keptText());
    (void)settings::write(keys::showHoverHelp,
                          Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    (void)settings::write(keys::openVipRoomOnVipMail,
                          Check5->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    (void)settings::write(keys::showArrivalPageOnNewMail,
                          Check6->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A session still running on the worker thread keeps its connection: it ends
    // with the process, without QUIT, so nothing is deleted on the server, and
    // the next start knows by the journal what it had filed.
    // A send still running, which the user chose to give up, is left alike: the mail
    // layer is not taken from under it.
    if (const mail::MailEngine* nm = mail::loadedMailEngine();
        nm && !receiving() && !compose::ComposeSend::sending())
        nm->NMailEndWinSock();
    // The process ends with the main window; no other window's unload runs.
    platform::endProgramNow();
}
