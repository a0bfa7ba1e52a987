// The file commands and the hold of the three editor windows through their own toolbar
// keys, menu entries and buttons: what a refused open tells the user, what a save leaves
// in the body, and what a hold asks before it would store characters as "?".

#include <unistd.h>

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include "BackForm.h"
#include "EditorTextFile.h"
#include "HeldBox.h"
#include "WriteForm.h"
#include "client/stores/ListWindowTesting.h"
#include "support/PipeWatch.h"

namespace {

using namespace list_window_testing;
using editing::EditorTextFile;

// One editor window as the user meets it: its caption, body and the editor's actions.
struct Editor {
    // Names the window in the trace of a failure, as the tests run the same steps on each editor.
    const char* name;
    QWidget* window;
    QPlainTextEdit* body;

    // Gives null when the window has no action of that name, so callers must pass names that exist
    // in all three windows.
    QAction* action(const QString& objectName) const {
        return window->findChild<QAction*>(objectName);
    }
};

class EditorWindowFiles : public ListWindow {
  protected:
    // The compose, reply and list windows, each shown with a body of its own.
    std::vector<Editor> editors() {
        // The forms come from shared accessors and are only borrowed here. They are shown because
        // the tests look at visible labels and type into the bodies.
        WriteForm* w = forms::writeForm();
        w->show();
        BackForm* b = forms::backForm();
        b->show();
        TyakuForm* t = open(Store::Received);
        return {{"compose", w, w->rtfEd}, {"reply", b, b->rtfEd}, {"list", t, t->rtfEd}};
    }

    // A body with an undo history of its own: set, then typed into.
    static void typeInto(QPlainTextEdit* body, const QString& start, const QString& typed) {
        // Setting the text clears the undo history, so only the typing that follows can be undone.
        body->setPlainText(start);
        body->setFocus();
        // Setting the text leaves the caret at the start, and without this move the typed letters
        // would land in front of the text.
        body->moveCursor(QTextCursor::End);
        QTest::keyClicks(body, typed);
    }

    QTemporaryDir dir;
};

TEST_F(EditorWindowFiles, OpenRefusesWhatIsNotAFileAloudAndChangesNothing) {
    testing_support::PipeWatch pipe(dir.filePath(u"pipe.txt"_s));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.txt"_s));
    struct Target {
        QString path;
        QString why;  // the second line of the message
    };
    // Each target fails for another reason. /dev/zero has no end, so a read up to the end of the
    // file would not return.
    std::vector<Target> targets = {
        {dir.filePath(u"pipe.txt"_s), u"通常のファイルではありません"_s},
        {u"/dev/zero"_s, u"通常のファイルではありません"_s},
        {dir.filePath(u"folder.txt"_s), u"フォルダーは開けません"_s},
        {dir.filePath(u"gone.txt"_s), u"ファイルが見つかりません"_s},
    };
    // A file without read rights refuses only a reader that is not root.
    if (::geteuid() != 0) {
        writeBytes(dir.filePath(u"locked.txt"_s), "secret");
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(u"locked.txt"_s), {}));
        targets.push_back({dir.filePath(u"locked.txt"_s), u"読み取りが許可されていない"_s});
    }
    for (const Editor& e : editors()) {
        for (const QString& command : {u"Open"_s, u"mopen"_s}) {
            // Three windows, two commands and four or five targets give 24 or 30 refusals.
            for (const Target& t : targets) {
                SCOPED_TRACE(std::string(e.name) + " " + command.toStdString() + " " +
                             t.path.toStdString());
                // Title, body and messages are set anew on each pass, so nothing left by the pass
                // before can satisfy the checks.
                e.window->setWindowTitle(u"元の題"_s);
                e.body->setPlainText(u"元の本文"_s);
                services->messages.clear();
                // The path that the next file dialog answers with.
                services->fileNames = {t.path};
                ASSERT_TRUE(e.action(command));
                e.action(command)->trigger();
                ASSERT_EQ(services->messages.size(), 1u);
                const auto& m = services->messages[0];
                EXPECT_FALSE(m.question);
                EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
                // The first line of the message names the full path, and the reason follows after
                // the line break.
                EXPECT_TRUE(m.text.startsWith(u"ファイルを開けません: "_s + t.path + u'\n'))
                    << m.text.toStdString();
                EXPECT_TRUE(m.text.contains(t.why)) << m.text.toStdString();
                EXPECT_EQ(e.window->windowTitle(), u"元の題"_s);
                EXPECT_EQ(e.body->toPlainText(), u"元の本文"_s);
                EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor ends";
                EXPECT_EQ(e.body->findChild<QLabel*>(u"loadingNotice"_s), nullptr);
            }
        }
    }
    // Checked once after all the passes: the pipe has to be refused by its kind, before anything
    // opens it for reading.
    EXPECT_FALSE(pipe.openedByAReader());
}

TEST_F(EditorWindowFiles, AnOpenShowsTheWaitCursorAndAWordUntilTheBodyHoldsTheFile) {
    const QString path = dir.filePath(u"手紙.txt"_s);
    // The file ends without a line break, yet the body is expected to end with one, because
    // opening a file completes its last line.
    writeBytes(path, text::encodeCp932(u"一行目\r\n二行目"_s));
    for (const Editor& e : editors()) {
        SCOPED_TRACE(e.name);
        e.body->setPlainText(u"old"_s);
        // What the user sees at the moment the body takes the text.
        bool waitCursor = false;
        QString notice;
        // The signal runs this lambda while the body is being filled, the only moment at which the
        // passing cursor and notice can be sampled. If it comes more than once, the last sample
        // counts.
        const auto seen = QObject::connect(e.body, &QPlainTextEdit::textChanged, e.body, [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            waitCursor = c && c->shape() == Qt::WaitCursor;
            const QLabel* label = e.body->findChild<QLabel*>(u"loadingNotice"_s);
            // isVisible is true only if the windows above the label are shown too, which editors()
            // has seen to.
            notice = label && label->isVisible() ? label->text() : QString();
        });
        services->fileNames = {path};
        e.action(u"Open"_s)->trigger();
        // The lambda holds references to locals of this pass, so it must be gone before they are.
        QObject::disconnect(seen);
        EXPECT_TRUE(waitCursor);
        // The notice shows the bare file name, while the title takes the whole path.
        EXPECT_EQ(notice, u"「手紙.txt」を読み込んでいます…"_s);
        EXPECT_EQ(e.body->toPlainText(), u"一行目\n二行目\n"_s);
        EXPECT_EQ(e.window->windowTitle(), path);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The label must be gone from the body, not merely hidden.
        EXPECT_EQ(e.body->findChild<QLabel*>(u"loadingNotice"_s), nullptr);
    }
}

TEST_F(EditorWindowFiles, ADeclinedOrCancelledSaveLeavesTheBodyAndItsUndoHistory) {
    // 😀 and 𠮷 have no CP932 form, so the save asks.
    for (const Editor& e : editors()) {
        for (const QString& command : {u"Save"_s, u"msave"_s}) {
            // Two ways to back out: an empty file name cancels the dialog, and a chosen file is
            // followed by No to the question about lost characters.
            for (const bool cancel : {true, false}) {
                SCOPED_TRACE(std::string(e.name) + " " + command.toStdString() +
                             (cancel ? " cancelled" : " declined"));
                typeInto(e.body, u"😀𠮷"_s, u"abc"_s);
                const int steps = e.body->document()->availableUndoSteps();
                // Makes sure there is typing to undo; with no steps the comparison after the save
                // would prove nothing.
                ASSERT_GT(steps, 0);
                const QString out = dir.filePath(u"out.txt"_s);
                services->messages.clear();
                services->fileNames = {cancel ? QString() : out};
                services->answers = {false};
                e.action(command)->trigger();
                // A cancelled dialog ends the save before the question, so only the declined pass
                // shows a message.
                EXPECT_EQ(services->messages.size(), cancel ? 0u : 1u);
                EXPECT_FALSE(QFile::exists(out));
                EXPECT_EQ(e.body->toPlainText(), u"😀𠮷abc"_s);
                // The same number of steps shows that the save did not work on the user's text,
                // for instance by setting it to the converted one.
                EXPECT_EQ(e.body->document()->availableUndoSteps(), steps);
                e.body->undo();
                EXPECT_EQ(e.body->toPlainText(), u"😀𠮷"_s) << "undo takes back the typing";
            }
        }
    }
}

TEST_F(EditorWindowFiles, ASavedFileHoldsTheHeaderOnceAndTheBodyStaysTheUsers) {
    BackForm* b = forms::backForm();
    b->show();
    b->SubjectText->setText(u"件名"_s);
    b->ToText->setText(u"to@example.jp"_s);
    b->rtfEd->setPlainText(u"本文"_s);
    client::state().setDateText(u"2026/01/02 03:04"_s);
    // The expected header is spelled out in bytes. The menu command of the reply window writes
    // "to:" in lower case, and the date comes from the client state set above.
    const QByteArray header = "Subject:  " + text::encodeCp932(u"件名"_s) +
                              "\r\nto:  to@example.jp\r\nDate:  2026/01/02 03:04\r\nBody:  ";
    const QByteArray body = text::encodeCp932(u"本文"_s);
    // The second save is the real check: had the first one put its header into the body,
    // second.txt would hold the header twice.
    for (const char* name : {"first.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        const QString out = dir.filePath(QString::fromLatin1(name));
        services->fileNames = {out};
        b->action(u"msave"_s)->trigger();
        EXPECT_EQ(readBytes(out), header + body + "\r\n");
        EXPECT_EQ(b->rtfEd->toPlainText(), u"本文"_s);
        EXPECT_EQ(b->windowTitle(), out);
    }
    // The text has a CP932 form throughout, so no question is asked.
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(EditorWindowFiles, AHoldOfTextWithoutACp932FormAsksAsTheSaveDoesAndNoHoldsNothing) {
    WriteForm* w = forms::writeForm();
    w->show();
    BackForm* b = forms::backForm();
    b->show();
    QTest::mouseClick(b->Command7, Qt::LeftButton);
    QTest::mouseClick(w->Command7, Qt::LeftButton);

    // The question a save of the same text asks, word for word.
    b->rtfEd->setPlainText(u"お返事です😀"_s);
    services->fileNames = {dir.filePath(u"saved.txt"_s)};
    // The save is declined; it runs only to obtain its question, which both holds are compared
    // with below.
    services->answers = {false};
    b->tbToolBar->findChild<QAction*>(u"Save"_s)->trigger();
    ASSERT_EQ(services->messages.size(), 1u);
    const QString saveQuestion = services->messages[0].text;
    // The emoji is two UTF-16 units but counts as one character.
    EXPECT_TRUE(saveQuestion.contains(u"1 文字"_s)) << saveQuestion.toStdString();

    struct Window {
        const char* name;
        QPushButton* hold;
        QLineEdit* subject;
        QPlainTextEdit* body;
        Store store;
    };
    const Window windows[] = {
        {"compose", w->Command13, w->SubjectText, w->rtfEd, Store::HeldMail},
        {"reply", b->Command13, b->SubjectText, b->rtfEd, Store::HeldReply},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        // Reads the store that this window's hold writes to, so the result is checked on disk and
        // not in the window.
        const compose::HeldBox box(win.store);
        win.subject->setText(u"件名"_s);
        win.body->setPlainText(u"お返事です😀"_s);
        // Yes to the hold, No to the characters.
        services->messages.clear();
        // Answers are used up in the order of the questions, so the hold itself is agreed to and
        // the loss of characters refused.
        services->answers = {true, false};
        QTest::mouseClick(win.hold, Qt::LeftButton);
        ASSERT_EQ(services->messages.size(), 2u);
        EXPECT_TRUE(services->messages[1].question);
        EXPECT_EQ(services->messages[1].title, u"確認"_s);
        EXPECT_EQ(services->messages[1].text, saveQuestion);
        EXPECT_FALSE(QFile::exists(box.path())) << "nothing is held";
        // Subject and body must survive the refusal, so that the user can change the text and try
        // again.
        EXPECT_EQ(win.subject->text(), u"件名"_s);
        EXPECT_EQ(win.body->toPlainText(), u"お返事です😀"_s);

        // Yes holds it, with "?" where the character was.
        services->answers = {true, true};
        QTest::mouseClick(win.hold, Qt::LeftButton);
        const auto held = box.read(1);
        // Two checks, because a read can succeed and still find no entry under that number.
        ASSERT_TRUE(held.ok());
        ASSERT_TRUE(held.value());
        EXPECT_EQ(held.value()->body, u"お返事です?"_s);
        // A hold that went through empties the body, unlike the refused one above.
        EXPECT_TRUE(win.body->toPlainText().isEmpty());
    }
}

}  // namespace
