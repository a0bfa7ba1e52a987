// Pictures of the client's windows for review: starts the client in this
// process (its real start-up, in the program folder TOVARO_PROGRAM_DIR names),
// opens its windows and writes a PNG of each into the folder given.
//
//   window_shots OUT_DIR [PREFIX]
//
// PREFIX "dialogs-" takes Qt's own dialogs as the program shows them (the file dialog on
// a folder of two files, the print dialog); the script runs it in a Japanese session.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "AddressRecord.h"
#include "AttachmentFolder.h"
#include "BackForm.h"
#include "BodyPrinting.h"
#include "CcForm.h"
#include "EditorServices.h"
#include "FriendForm.h"
#include "GreetingBox.h"
#include "HeldBox.h"
#include "HelpForm.h"
#include "KaoForm.h"
#include "KensakuForm.h"
#include "KidouForm.h"
#include "KojinForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "MainTray.h"
#include "MemoryForm.h"
#include "MonthForm.h"
#include "Msg2Form.h"
#include "SetForm.h"
#include "StayForm.h"
#include "SubjectList.h"
#include "SubjectRecord.h"
#include "SubjectRegistry.h"
#include "TaikiForm.h"
#include "TenpFoldForm.h"
#include "TimeForm.h"
#include "TyakuForm.h"
#include "WriteForm.h"
#include "app/AppSetup.h"
#include "services.h"
#include "support/BuiltModules.h"
#include "support/mail/DovecotServer.h"

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget* w, const QString& path) {
    w->show();
    w->raise();
    settle(300);
    w->grab().save(path);
}

// The screen around a window and what opened from it (a drop-down), with a margin.
void shootScreen(const QRect& area, const QString& path) {
    const QRect around = area.adjusted(-8, -8, 8, 8);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
        .save(path);
}

// Takes the modal dialog of type T that `open` shows, once it has settled, and closes it.
template <typename T>
void shootDialog(const QString& path, const std::function<void()>& open) {
    QTimer::singleShot(300, [path] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The print dialog with its options open, where its page list is.
        for (QPushButton* b : dialog->template findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("オプション"))) b->click();
        settle(1500);
        dialog->grab().save(path);
        dialog->reject();
    });
    open();
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::useBuiltModules();
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    if (prefix == u"received-") {
        // After a receive session from a local server: counts, bars, the arrival page.
        testing_support::DovecotServer server;
        const QByteArray mails[] = {
            "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>\r\nSubject: "
            "=?UTF-8?B?5Lya6K2w44Gu44GK55+l44KJ44Gb?=\r\n\r\n本文\r\n",
            "From: shop@example.jp\r\nSubject: =?UTF-8?B?5pys5pel44K744O844Or?=\r\n\r\nsale\r\n",
            "From: vip@example.jp\r\nSubject: VIP\r\n\r\nvip\r\n",
        };
        for (const QByteArray& m : mails) server.deliver(m);
        const QString dataDir =
            qEnvironmentVariable("TOVARO_PROGRAM_DIR") + QStringLiteral("/★MailData/");
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        };
        write(qEnvironmentVariable("TOVARO_PROGRAM_DIR") + QStringLiteral("/korvel.ini"),
              "SMTP=\r\nPOP3=" + server.server().toUtf8() +
                  "\r\nMAIL=alice@example.jp\r\nAPOP= 1\r\n");
        write(dataDir + QStringLiteral("iniIdPass.ini"),
              "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
        write(dataDir + QStringLiteral("ini.ini"),
              "[EXEINI]\r\nNAME12=vip@example.jp\r\nNUMBER31=1\r\n");
        write(dataDir + QStringLiteral("Flash.ini"), "[EXEINI]\r\nNAME=3\r\n");
        QByteArray keyword = QByteArray("\r\n\x01\x00", 4) +
                             QByteArray("\x83\x5A\x81\x5B\x83\x8B") + QByteArray(194, ' ');
        write(dataDir + QStringLiteral("kvldata50.data"), keyword);
        MainForm* main = forms::mainForm();
        settle(500);
        main->Label8_Click();
        settle(2500);
        shoot(main, out + QStringLiteral("/received-main-window.png"));
        return 0;
    }

    if (prefix == u"dialogs-") {
        // The file dialog on a folder of a text of 50 KiB and a settings file, and the print
        // dialog with a selection.
        const QString folder = out + QStringLiteral("/.files");
        QDir().mkpath(folder);
        const QDateTime changed(QDate(2026, 12, 10), QTime(13, 45));
        for (const auto& [name, size] : {std::pair{QStringLiteral("報告書.txt"), 51200},
                                         std::pair{QStringLiteral("設定.ini"), 120}}) {
            QFile f(folder + u'/' + name);
            if (!f.open(QIODevice::WriteOnly)) continue;
            f.write(QByteArray(size, 'a'));
            f.setFileTime(changed, QFileDevice::FileModificationTime);
        }
        shootDialog<QFileDialog>(out + QStringLiteral("/dialogs-file-open.png"), [&] {
            platform::services().openFileName(nullptr, QStringLiteral("ファイルを開く"), folder,
                                              QStringLiteral("txtファイル(*.txt *.ini)"));
        });
        QDir(folder).removeRecursively();
        shootDialog<QPrintDialog>(out + QStringLiteral("/dialogs-print.png"), [] {
            QPrinter printer;
            platform::services().printDialog(nullptr, printer, true);
        });
        return 0;
    }

    if (prefix == u"desktop-") {
        // The whole screen under a window manager, title bar and all, as a user first
        // sees the client; the frame's place goes to standard output.
        MainForm* main = forms::mainForm();
        settle(2500);
        const QRect frame = main->frameGeometry();
        std::printf("main window frame at %d,%d size %dx%d\n", frame.x(), frame.y(), frame.width(),
                    frame.height());
        QGuiApplication::primaryScreen()->grabWindow(0).save(out +
                                                             QStringLiteral("/desktop-start.png"));
        // The memory rows, the standby clock and the compose window with their frames.
        main->menuAction(QStringLiteral("mshow"))->trigger();
        forms::taikiForm()->Timer1_Timer();
        main->menuAction(QStringLiteral("mshinki"))->trigger();
        settle(2500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            out + QStringLiteral("/desktop-windows.png"));
        // The analog clock with its title bar.
        main->menuAction(QStringLiteral("mtime"))->trigger();
        settle(2000);
        shootScreen(forms::timeForm()->frameGeometry(), out + QStringLiteral("/desktop-clock.png"));
        forms::timeForm()->unloadForm();
        // A notice that comes while a message box is open: the board keeps off the box.
        {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("送信エラー"),
                            QStringLiteral("SMTP サーバーに接続できませんでした。"),
                            QMessageBox::Ok);
            box.show();
            settle(1500);
            Msg2Form* board = forms::msg2Form();
            board->Text1->setText(QStringLiteral("新着メールはありませんでした。"));
            board->show();
            settle(1500);
            shootScreen(board->frameGeometry().united(box.frameGeometry()),
                        out + QStringLiteral("/desktop-notice-over-box.png"));
            board->unloadForm();
        }
        return 0;
    }

    MainForm* main = forms::mainForm();
    settle(2500);  // the standby page, when there is one, has loaded and moved
    shoot(main, out + u'/' + prefix + QStringLiteral("main-window.png"));
    if (!prefix.isEmpty()) return 0;

    SetForm* set = forms::setForm();
    for (int tab = 0; tab < set->SSTab1->count(); ++tab) {
        set->SSTab1->setCurrentIndex(tab);
        shoot(set, out + QStringLiteral("/settings-tab%1.png").arg(tab + 1));
    }
    // The list window on a received store of a few mails, the second one read.
    {
        QFile store(qEnvironmentVariable("TOVARO_PROGRAM_DIR") +
                    QStringLiteral("/★MailData/kvldata2.data"));
        if (store.open(QIODevice::WriteOnly)) {
            const QString senders[] = {QStringLiteral("山田太郎 <taro@example.jp>"),
                                       QStringLiteral("hanako@example.jp"),
                                       QStringLiteral("お店 <shop@example.jp>")};
            const QString subjects[] = {QStringLiteral("会議のお知らせ"),
                                        QStringLiteral("週末の予定"),
                                        QStringLiteral("ご注文ありがとうございます")};
            for (int i = 0; i < 3; ++i) {
                stores::MailRecord r;
                r.fill(
                    subjects[i], QStringLiteral("2026/12/1%1 09:3%1:00").arg(i + 1), senders[i],
                    QStringLiteral("こんにちは。\n%1 の件でご連絡します。\nよろしくお願いします。")
                        .arg(subjects[i]));
                store.write(r.data(), stores::kMailRecordLength);
            }
        }
    }
    TyakuForm* list = forms::tyakuForm();
    list->ShowStoreList(stores::Store::Received);
    list->MailListView->setCurrentIndex(list->MailListView->model()->index(1, 0));
    list->ShowSelectedMail();
    shoot(list, out + QStringLiteral("/list-window.png"));
    {
        const std::pair<QString, QString> friends[] = {
            {QStringLiteral("山田太郎"), QStringLiteral("taro@example.jp")},
            {QStringLiteral("佐藤花子"), QStringLiteral("hanako@example.jp")},
            {QStringLiteral("営業部 鈴木"), QStringLiteral("suzuki@example.co.jp")},
        };
        for (const auto& [name, address] : friends) (void)stores::WriteAddressRecord(name, address);
        FriendForm* book = forms::friendForm();
        book->LoadAddressList();
        shoot(book, out + QStringLiteral("/address-book.png"));
    }
    shoot(forms::memoryForm(), out + QStringLiteral("/memory-window.png"));
    // The tray icon's menu, as a right click on the icon opens it.
    shoot(main->tray()->mnuPopup, out + QStringLiteral("/tray-menu.png"));
    main->tray()->mnuPopup->close();
    // The main window's menus, as their access keys open them.
    for (QAction* top : main->menuBar()->actions()) {
        QMenu* menu = top->menu();
        shoot(menu, out + QStringLiteral("/main-menu-%1.png").arg(menu->objectName()));
        menu->close();
    }
    shoot(forms::stayForm(), out + QStringLiteral("/standby-page-choice.png"));
    shoot(forms::kojinForm(), out + QStringLiteral("/password-window.png"));
    shoot(forms::kidouForm(), out + QStringLiteral("/password-prompt.png"));
    {
        // The standby clock, the analog clock on its shipped dial, the calendar and the
        // help window on its start page (which needs a moment to load).
        TaikiForm* standby = forms::taikiForm();
        standby->Timer1_Timer();
        shoot(standby, out + QStringLiteral("/standby-window.png"));
        standby->hide();
        shoot(forms::timeForm(), out + QStringLiteral("/clock-window.png"));
        shoot(forms::monthForm(), out + QStringLiteral("/calendar-window.png"));
        HelpForm* help = forms::helpForm();
        help->show();
        settle(2500);
        shoot(help, out + QStringLiteral("/help-window.png"));
    }
    {
        CcForm* cc = forms::ccForm();
        for (const char16_t* a :
             {u"taro@example.jp", u"山田 <hanako@example.jp>", u"suzuki@example.co.jp"})
            cc->AddPickedAddress(QString::fromUtf16(a));
        shoot(cc, out + QStringLiteral("/cc-window.png"));
        cc->unloadForm();
    }
    {
        for (const char16_t* s : {u"会議のお知らせ", u"週末の予定", u"ご注文ありがとうございます"})
            (void)compose::SubjectRegistry().WriteSubjectRecord(QString::fromUtf16(s));
        QWidget host;
        host.resize(400, 200);
        compose::SubjectRegistry registry;
        auto* subjects = new SubjectList(registry, &host);
        subjects->setGeometry(10, 10, 380, 120);
        subjects->refill();
        subjects->setCurrentRow(1);
        shoot(&host, out + QStringLiteral("/subject-list.png"));
    }
    {
        // A draft with the address list open beside it.
        WriteForm* compose = forms::writeForm();
        compose->ToText->setPlainText(QStringLiteral("taro@example.jp"));
        compose->SubjectText->setText(QStringLiteral("週末の予定"));
        compose->rtfEd->setPlainText(
            QStringLiteral("山田様\n\nいつもお世話になっております。\n"
                           "週末の打ち合わせは土曜日の午後二時からでいかがでしょうか。\n\n佐藤"));
        compose->List1->setCurrentRow(0);
        shoot(compose, out + QStringLiteral("/compose-window.png"));
        // The greeting phrases dropped down, and the status a send leaves when some
        // recipients did not get the mail.
        compose->Combo1->showPopup();
        settle(500);
        shootScreen(compose->geometry().united(compose->Combo1->view()->window()->geometry()),
                    out + QStringLiteral("/compose-greetings.png"));
        compose->Combo1->hidePopup();
        compose->Label7->setText(
            QStringLiteral("送信できなかった宛先が 2 件あります。もう一度「送信」を押すと、"
                           "その宛先にだけ送信します。"));
        shoot(compose, out + QStringLiteral("/compose-status.png"));
        compose->Label7->clear();
        // The same window with its list switched to three held mails.
        const compose::HeldBox held(stores::Store::HeldMail);
        for (const char16_t* subject : {u"会議の議事録", u"旅行の写真", u"見積もりのご依頼"})
            (void)held.hold({QStringLiteral("taro@example.jp"), QString::fromUtf16(subject),
                             QStringLiteral("下書きの本文です。")});
        compose->Command17_Click();
        compose->List1->setCurrentRow(1);
        shoot(compose, out + QStringLiteral("/compose-held.png"));
    }
    {
        // A reply to the shown mail, with its hold panel and two held replies listed.
        const compose::HeldBox held(stores::Store::HeldReply);
        for (const char16_t* subject : {u"Re:  会議のお知らせ", u"Re:  ご注文ありがとうございます"})
            (void)held.hold({QStringLiteral("taro@example.jp"), QString::fromUtf16(subject),
                             QStringLiteral("返事の下書きです。")});
        TyakuForm* shown = forms::tyakuForm();
        shown->ShowSelectedMail();
        shown->ReplyToShownMail();
        BackForm* reply = forms::backForm();
        reply->Command7_Click();
        reply->Command14_Click();
        shoot(reply, out + QStringLiteral("/reply-window.png"));
    }
    {
        // The emoticon palette on the seed texts that ship, as a first start shows it.
        const QString seeds = QStringLiteral(TOVARO_EMOTICON_SEEDS);
        const QString folder = editing::EmoticonFiles::defaultFolder();
        QDir().mkpath(folder);
        for (const QString& name : QDir(seeds).entryList(QDir::Files))
            QFile::copy(seeds + u'/' + name, folder + u'/' + name);
        shoot(forms::kaoForm(), out + QStringLiteral("/emoticon-palette.png"));
    }
    {
        // The find dialog over the list window, after finding a word in its body.
        TyakuForm* shown = forms::tyakuForm();
        shown->rtfEd->setPlainText(
            QStringLiteral("こんにちは。\n会議の件でご連絡します。\n会議は月曜日です。"));
        editing::showFindDialog(shown->rtfEd);
        editing::KensakuForm* find = editing::openKensakuForm();
        find->Text1->setText(QStringLiteral("会議"));
        find->Text2->setText(QStringLiteral("打ち合わせ"));
        find->Command1_Click();
        shoot(find, out + QStringLiteral("/find-dialog.png"));
        find->close();

        // The first printed page of that body, drawn as the printer lays it out, at 96 dpi.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QPageLayout layout = printer.pageLayout();
        const int dpi = 96;
        QImage page(layout.fullRectPixels(dpi).size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        page.setDotsPerMeterX(int(dpi / 0.0254));
        page.setDotsPerMeterY(int(dpi / 0.0254));
        const QRect paintRect = layout.paintRectPixels(dpi);
        QFont font = shown->rtfEd->font();
        font.setPointSize(12);
        QPainter painter(&page);
        painter.translate(paintRect.topLeft());
        auto doc = editing::layOutPages(shown->rtfEd->toPlainText(), font, &page,
                                        QSizeF(paintRect.size()));
        editing::drawPage(painter, *doc, 0, QSizeF(paintRect.size()));
        painter.end();
        page.save(out + QStringLiteral("/printed-page.png"));
    }
    {
        // The attachment folder's window after previewing a picture that came in a mail;
        // the virus warning is answered Yes as a user would.
        const QString folder = stores::AttachmentFolder().path();
        QDir().mkpath(folder);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(200, 230, 255));
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 170, 0));
            p.drawEllipse(QPoint(240, 70), 36, 36);
            p.setBrush(QColor(70, 160, 90));
            p.drawRect(0, 170, 320, 70);
        }
        picture.save(folder + QStringLiteral("/写真.png"));
        QFile note(folder + QStringLiteral("/メモ.txt"));
        if (note.open(QIODevice::WriteOnly)) note.write("memo\r\n");
        note.close();
        TenpFoldForm* attachments = forms::tenpFoldForm();
        attachments->show();
        settle(300);
        QTimer::singleShot(300, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        const auto items =
            attachments->File1->findItems(QStringLiteral("写真.png"), Qt::MatchExactly);
        if (!items.isEmpty()) attachments->File1_Click(attachments->File1->row(items.first()));
        shoot(attachments, out + QStringLiteral("/attachment-folder.png"));
    }
    return 0;
}
