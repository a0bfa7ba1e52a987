/*
 * Exercises the editor commands shared by the compose, list and reply windows, on real text
 * widgets that are not shown. Commands act on the body they were built with, while the style
 * counters, the changed flag and the current file path are globals shared by the windows, so tests
 * that depend on them set them first. File dialogs and questions are answered from queues that a
 * test fills beforehand. The last tests bind the same commands to menus and toolbars by object
 * name and trigger them there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolBar>
#include <QWidget>
#include <memory>

#include "EditorCommands.h"
#include "EditorMenus.h"
#include "support/PipeWatch.h"
#include "support/ScriptedServices.h"

using namespace Qt::StringLiterals;
using editing::EditorCommands;
using editing::EditorWindow;
using editing::FontStyle;
using editing::SaveCommand;

namespace {

// Member order matters: body needs window as its parent, and commands needs both. Destruction runs
// in reverse, so commands goes before the widgets it refers to. The window owns body, hence the
// plain pointer.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPlainTextEdit* body = new QPlainTextEdit(window.get());
    EditorCommands commands;
    explicit Window(EditorWindow kind) : commands(window.get(), body, kind) {}
    // The second move keeps the anchor at start, which leaves the caret at the end of the
    // selection.
    void select(int start, int length) {
        QTextCursor c = body->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        body->setTextCursor(c);
    }
};

QString clip() { return QGuiApplication::clipboard()->text(); }

struct ClipCase {
    const char* name;
    enum { Copy, Cut, Paste } command;
    QString body;
    int start, length;
    QString clipboardBefore;
    QString bodyAfter;
    int caretAfter;
    QString clipboardAfter;
};

// Copy and cut replace the clipboard even when nothing is selected, leaving it empty. Copy also
// drops the selection: its caret goes to the selection's end, 5 + 3 = 8, or to 0 if there was
// none. Paste strips blanks at both ends of the inserted text but leaves the clipboard as it was:
// "  p q  " goes in as three characters at 1, so the caret ends at 4. Tabs, full-width blanks and
// line breaks are not stripped.
TEST(EditorCommandsTest, CopyCutPasteTable) {
    const ClipCase cases[] = {
        {"copy empty selection", ClipCase::Copy, u"abcdefghij"_s, 4, 0, u"old"_s, u"abcdefghij"_s,
         0, QString()},
        {"copy three from five", ClipCase::Copy, u"abcdefghij"_s, 5, 3, u"old"_s, u"abcdefghij"_s,
         8, u"fgh"_s},
        {"copy across a break", ClipCase::Copy, u"ab\ncd"_s, 1, 3, QString(), u"ab\ncd"_s, 4,
         u"b\nc"_s},
        {"cut empty selection", ClipCase::Cut, u"abc"_s, 1, 0, u"old"_s, u"abc"_s, 1, QString()},
        {"cut a selection", ClipCase::Cut, u"abcdef"_s, 1, 2, QString(), u"adef"_s, 1, u"bc"_s},
        {"cut across a break", ClipCase::Cut, u"ab\ncd"_s, 1, 3, QString(), u"ad"_s, 1, u"b\nc"_s},
        {"paste trims blanks", ClipCase::Paste, u"xy"_s, 1, 0, u"  p q  "_s, u"xp qy"_s, 4,
         u"  p q  "_s},
        {"paste keeps breaks and blanks before them", ClipCase::Paste, u"xy"_s, 1, 0, u"\np  \n"_s,
         u"x\np  \ny"_s, 6, u"\np  \n"_s},
        {"paste trims ASCII blanks only", ClipCase::Paste, u""_s, 0, 0, u"\u3000a\t"_s,
         u"\u3000a\t"_s, 3, u"\u3000a\t"_s},
        {"paste replaces the selection", ClipCase::Paste, u"abcdef"_s, 1, 3, u"Z"_s, u"aZef"_s, 2,
         u"Z"_s},
    };
    for (const ClipCase& c : cases) {
        Window w(EditorWindow::Compose);
        w.body->setPlainText(c.body);
        w.select(c.start, c.length);
        // The clipboard is shared by the whole process, so each case sets it instead of relying on
        // the one before.
        QGuiApplication::clipboard()->setText(c.clipboardBefore);
        switch (c.command) {
            case ClipCase::Copy:
                w.commands.EditCopy();
                break;
            case ClipCase::Cut:
                w.commands.EditCut();
                break;
            case ClipCase::Paste:
                w.commands.EditPaste();
                break;
        }
        EXPECT_EQ(w.body->toPlainText(), c.bodyAfter) << c.name;
        EXPECT_EQ(w.body->textCursor().position(), c.caretAfter) << c.name;
        EXPECT_FALSE(w.body->textCursor().hasSelection()) << c.name;
        EXPECT_EQ(clip(), c.clipboardAfter) << c.name;
        // Qt's selectedText marks line breaks with U+2029, which must be turned into a plain line
        // feed before it reaches the clipboard.
        EXPECT_FALSE(clip().contains(QChar::ParagraphSeparator)) << c.name;
        EXPECT_TRUE(w.body->isVisible() == w.window->isVisible()) << c.name;
    }
}

// An empty body is the first case: selecting everything there must leave the caret at 0 without a
// selection. Later the line break counts as one character, so "ab\ncd" selects 5.
TEST(EditorCommandsTest, SelectAllAndJumps) {
    Window w(EditorWindow::Reply);
    w.commands.SelectAll();
    EXPECT_EQ(w.body->textCursor().position(), 0);
    EXPECT_FALSE(w.body->textCursor().hasSelection());
    w.body->setPlainText(u"ab\ncd"_s);
    w.commands.SelectAll();
    EXPECT_EQ(w.body->textCursor().selectedText().size(), 5);
    w.commands.JumpToEnd();
    EXPECT_EQ(w.body->textCursor().position(), 5);
    w.commands.JumpToTop();
    EXPECT_EQ(w.body->textCursor().position(), 0);
}

TEST(EditorCommandsTest, StyleCountersAreSharedAcrossTheThreeWindows) {
    // Earlier presses in the same process would shift the on and off phases, so the counters start
    // from 0.
    editing::BoldToggle = editing::ItalicToggle = editing::UnderlineToggle = 0;
    Window compose(EditorWindow::Compose), list(EditorWindow::List), reply(EditorWindow::Reply);
    compose.commands.ToggleFontStyle(FontStyle::Bold);
    EXPECT_TRUE(compose.body->font().bold());
    // The reply body was never bold; its first press still switches bold off.
    reply.commands.ToggleFontStyle(FontStyle::Bold);
    EXPECT_FALSE(reply.body->font().bold());
    EXPECT_TRUE(compose.body->font().bold());
    // A counter goes 0, 1, 2, 1 and so on: reaching 1 switches the style on, reaching 2 switches
    // it off. The phase comes from the counter, not from the font of the body, and a press changes
    // the font of its own window alone.
    EXPECT_EQ(editing::BoldToggle, 2);
    list.commands.ToggleFontStyle(FontStyle::Bold);
    EXPECT_TRUE(list.body->font().bold());
    EXPECT_EQ(editing::BoldToggle, 1);
    // The counters are independent of each other.
    list.commands.ToggleFontStyle(FontStyle::Italic);
    EXPECT_TRUE(list.body->font().italic());
    reply.commands.ToggleFontStyle(FontStyle::Underline);
    EXPECT_TRUE(reply.body->font().underline());
    compose.commands.ToggleFontStyle(FontStyle::Underline);
    EXPECT_FALSE(compose.body->font().underline());
    EXPECT_EQ(editing::ItalicToggle, 1);
    EXPECT_EQ(editing::UnderlineToggle, 2);
}

// The flag is -1 for changed and 0 for unchanged. The list window is built after the first check,
// so the earlier 0 can come from the other two bodies alone.
TEST(EditorCommandsTest, OnlyTheListBodyMarksTheFileChanged) {
    editing::EditorModified = 0;
    Window compose(EditorWindow::Compose), reply(EditorWindow::Reply);
    compose.body->setPlainText(u"x"_s);
    reply.body->setPlainText(u"y"_s);
    EXPECT_EQ(editing::EditorModified, 0);
    Window list(EditorWindow::List);
    list.body->setPlainText(u"z"_s);
    EXPECT_EQ(editing::EditorModified, -1);
}

// The text for an unreadable file keeps it apart from an empty one, a difference the test of the
// new document relies on.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The second label depends on window and command together: the reply menu writes "to:" in lower
// case, its key "To:", and the compose menu "From:". The compose menu also leaves the three values
// blank although headerValues supplies them. Body text is encoded as CP932 and closed with CRLF.
TEST(EditorCommandsTest, SaveWithHeaderWritesCp932PerWindowAndCommand) {
    struct Case {
        EditorWindow window;
        SaveCommand command;
        QByteArray bytes;
    };
    const QByteArray body = "\x96\x7B\x95\xB6";  // 本文
    const Case cases[] = {
        {EditorWindow::List, SaveCommand::Menu,
         "Subject:  S\r\nFrom:  V\r\nDate:  D\r\nBody:  " + body + "\r\n"},
        {EditorWindow::Reply, SaveCommand::Menu,
         "Subject:  S\r\nto:  V\r\nDate:  D\r\nBody:  " + body + "\r\n"},
        {EditorWindow::Reply, SaveCommand::Key,
         "Subject:  S\r\nTo:  V\r\nDate:  D\r\nBody:  " + body + "\r\n"},
        {EditorWindow::Compose, SaveCommand::Key,
         "Subject:  S\r\nTo:  V\r\nDate:  D\r\nBody:  " + body + "\r\n"},
        {EditorWindow::Compose, SaveCommand::Menu,
         "Subject:  \r\nFrom:  \r\nDate:  \r\nBody:  " + body + "\r\n"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        testing_support::ScopedScriptedServices services;
        // n is stepped here, so the number in a failure message counts the cases from 1.
        const QString path = dir.filePath(QString::number(n++) + u".txt"_s);
        services->fileNames.push_back(path);
        Window w(c.window);
        // Set before saving, since the command asks for subject, address and date through this
        // callback while it builds the header.
        w.commands.headerValues = [](SaveCommand) {
            return std::array<QString, 3>{u"S"_s, u"V"_s, u"D"_s};
        };
        w.body->setPlainText(u"本文"_s);
        w.commands.SaveWithHeader(c.command);
        EXPECT_EQ(fileBytes(path), c.bytes) << n;
        EXPECT_EQ(w.window->windowTitle(), path) << n;
    }
}

// Without headerValues the three values are blank. Saving twice is the point: a header put into
// the body for the first save would appear twice in the second file. An empty file name stands for
// a cancelled dialog.
TEST(EditorCommandsTest, SaveWithHeaderPutsTheHeaderIntoTheFileAlone) {
    QTemporaryDir dir;
    testing_support::ScopedScriptedServices services;
    Window w(EditorWindow::List);
    w.window->setWindowTitle(u"before"_s);
    w.body->setPlainText(u"b"_s);
    // Cancelled: no file, the caption and the body as they were.
    services->fileNames.push_back(QString());
    w.commands.SaveWithHeader(SaveCommand::Key);
    EXPECT_EQ(w.body->toPlainText(), u"b"_s);
    EXPECT_EQ(w.window->windowTitle(), u"before"_s);
    // Saved twice: each file holds one header above the body.
    for (const QString& name : {u"1.txt"_s, u"2.txt"_s}) {
        services->fileNames.push_back(dir.filePath(name));
        w.commands.SaveWithHeader(SaveCommand::Menu);
        EXPECT_EQ(fileBytes(dir.filePath(name)),
                  QByteArray("Subject:  \r\nFrom:  \r\nDate:  \r\nBody:  b\r\n"));
        EXPECT_EQ(w.body->toPlainText(), u"b"_s);
    }
}

// The folder in the path does not exist, so the write cannot succeed. The caption follows the
// chosen name and not the outcome, so it is no proof that a file was written.
TEST(EditorCommandsTest, FailedSaveStillNamesTheChosenFileInTheCaption) {
    testing_support::ScopedScriptedServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/a.txt"_s);
    services->fileNames.push_back(path);
    Window w(EditorWindow::Reply);
    w.window->setWindowTitle(u"before"_s);
    w.commands.SaveFileAs();
    EXPECT_EQ(w.window->windowTitle(), path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(services->messages.empty()) << "a failed save shows no message";
}

TEST(EditorCommandsTest, ASaveThatWouldLoseCharactersAsksOnceFirst) {
    // 😀 and 한 have no CP932 form; 表 has one.
    const QString body = u"表😀a한😀"_s;
    struct Case {
        const char* name;
        bool withHeader;
        bool yes;
    };
    for (const Case c :
         {Case{"save as, yes", false, true}, Case{"save as, no", false, false},
          Case{"with header, yes", true, true}, Case{"with header, no", true, false}}) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedScriptedServices services;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.txt"_s);
        services->fileNames.push_back(path);
        services->answers.push_back(c.yes);
        Window w(EditorWindow::Compose);
        w.window->setWindowTitle(u"before"_s);
        w.body->setPlainText(body);
        if (c.withHeader)
            w.commands.SaveWithHeader(SaveCommand::Menu);
        else
            w.commands.SaveFileAs();
        // The size is asserted first because the next lines index the list; it also rules out a
        // second question for the same save.
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].question);
        EXPECT_TRUE(services->messages[0].text.contains(u"3 文字"_s))
            << services->messages[0].text.toStdString();
        const QByteArray header = c.withHeader ? "Subject:  \r\nFrom:  \r\nDate:  \r\nBody:  " : "";
        if (c.yes) {
            EXPECT_EQ(fileBytes(path), header + "\x95\x5c?a??\r\n");
            EXPECT_EQ(w.window->windowTitle(), path);
        } else {
            EXPECT_FALSE(QFile::exists(path)) << "No saves nothing";
            EXPECT_EQ(w.window->windowTitle(), u"before"_s);
        }
    }
}

// The circled digit is missing from plain Shift_JIS tables but has the CP932 form 87 40, and
// half-width kana take one byte each. A check against a narrower table would ask a needless
// question here.
TEST(EditorCommandsTest, ABodyWithEveryCharacterInCp932IsSavedWithoutAQuestion) {
    testing_support::ScopedScriptedServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    services->fileNames.push_back(path);
    Window w(EditorWindow::List);
    w.body->setPlainText(u"表①ｶﾅ"_s);
    w.commands.SaveFileAs();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(fileBytes(path), QByteArray("\x95\x5c\x87\x40\xB6\xC5\r\n"));
}

// A lone CR in the file becomes a line break, and the last line gains one although the file ends
// without it. The inner scope closes the file, so its bytes are on disk before the command reads
// them.
TEST(EditorCommandsTest, OpenFillsTheBodyAndTheCaption) {
    testing_support::ScopedScriptedServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.txt"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x87\x40\r\xB6\xC5");
    }
    services->fileNames.push_back(path);
    Window w(EditorWindow::Compose);
    w.body->setPlainText(u"old"_s);
    w.commands.OpenFile();
    EXPECT_EQ(w.body->toPlainText(), u"①\nｶﾅ\n"_s);
    EXPECT_EQ(w.window->windowTitle(), path);
}

// The kind of file has to be checked before opening: opening a named pipe for reading can block
// until a writer turns up, and the window would hang. A refusal keeps the old body and caption,
// unlike a failed save, which changes the caption. The reason follows the path on a line of its
// own.
TEST(EditorCommandsTest, APipeAFolderOrAnOversizedFileIsRefusedWithAMessage) {
    QTemporaryDir dir;
    testing_support::PipeWatch pipe(dir.filePath(u"fifo.txt"_s));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.txt"_s));
    {
        QFile big(dir.filePath(u"big.txt"_s));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte above the limit, the smallest size that must be refused; resizing reaches it
        // without writing the content.
        ASSERT_TRUE(big.resize(editing::EditorTextFile::kMaxFileBytes + 1));
    }
    const std::pair<QString, QString> cases[] = {
        {u"fifo.txt"_s, u"通常のファイルではありません（名前付きパイプや装置は開けません）。"_s},
        {u"folder.txt"_s, u"フォルダーは開けません。テキストファイルを選んでください。"_s},
        {u"big.txt"_s, u"64MB を超えるファイルは開けません。"_s},
        {u"missing.txt"_s, u"ファイルが見つかりません。"_s},
    };
    for (EditorWindow kind : {EditorWindow::Compose, EditorWindow::List, EditorWindow::Reply}) {
        for (const auto& [name, why] : cases) {
            SCOPED_TRACE(name.toStdString() + " in window " + std::to_string(int(kind)));
            testing_support::ScopedScriptedServices services;
            services->fileNames.push_back(dir.filePath(name));
            Window w(kind);
            w.window->setWindowTitle(u"before"_s);
            w.body->setPlainText(u"old"_s);
            w.commands.OpenFile();
            EXPECT_EQ(w.body->toPlainText(), u"old"_s);
            EXPECT_EQ(w.window->windowTitle(), u"before"_s);
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].text,
                      u"ファイルを開けません: "_s + dir.filePath(name) + u'\n' + why);
        }
    }
    // Asked after the three windows have tried the pipe, so one answer covers them together.
    EXPECT_FALSE(pipe.openedByAReader());
}

// New creates its file under a relative name, so the current folder is moved to a temporary one
// first. The path is cleared to start as in a fresh run; once the list window's New has set it,
// the reply window's New leaves body and caption alone.
TEST(EditorCommandsTest, NewEmptiesTheBodyOncePerRun) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    editing::EditorFilePath.clear();
    editing::EditorModified = 0;
    Window list(EditorWindow::List), reply(EditorWindow::Reply);
    list.body->setPlainText(u"mail"_s);
    EXPECT_EQ(editing::EditorModified, -1);
    list.commands.NewDocument();
    EXPECT_EQ(list.body->toPlainText(), QString());
    // Emptying the list body is itself a change that sets the flag to -1, so it has to be reset
    // after the body is emptied, not before.
    EXPECT_EQ(editing::EditorModified, 0);
    EXPECT_EQ(editing::EditorFilePath, u"新規作成.TXT"_s);
    EXPECT_EQ(list.window->windowTitle(), u"新規作成.TXT      新規作成.TXT"_s);
    // Empty bytes, not the text for a missing file: New really creates the file.
    EXPECT_EQ(fileBytes(dir.filePath(u"新規作成.TXT"_s)), QByteArray());
    reply.body->setPlainText(u"keep"_s);
    reply.commands.NewDocument();
    EXPECT_EQ(reply.body->toPlainText(), u"keep"_s);
    EXPECT_EQ(reply.window->windowTitle(), QString());
    // Folder and path are process-wide and must be put back for later tests. The checks above do
    // not stop the test, so these lines are reached even after a failed one.
    QDir::setCurrent(before);
    editing::EditorFilePath.clear();
}

}  // namespace

namespace {

// Writes a menu bar as one line: caption[name:text ...], with "-" for a separator and "(off)"
// after a disabled entry. Top-level actions must have a menu, since it is used without a check.
QString describe(QMenuBar* bar) {
    QStringList menus;
    for (QAction* top : bar->actions()) {
        QStringList entries;
        for (QAction* a : top->menu()->actions())
            entries << (a->isSeparator() ? u"-"_s
                                         : a->objectName() + u':' + a->text() +
                                               (a->isEnabled() ? u""_s : u"(off)"_s));
        menus << top->text() + u'[' + entries.join(u' ') + u']';
    }
    return menus.join(u' ');
}

// The entries are added first and bound to commands second, because binding works on entries that
// exist. The toolbar may be null.
TEST(EditorMenusTest, ReplyMenusFromTheTableActOnTheirOwnBody) {
    Window list(EditorWindow::List), reply(EditorWindow::Reply);
    auto* bar = new QMenuBar(reply.window.get());
    editing::addEditorMenus(bar, EditorWindow::Reply);
    editing::applyEditorMenus(reply.commands, bar, nullptr);
    EXPECT_EQ(describe(bar),
              u"ファイル(&F)[mnew:新規作成 mopen:開く msave:名前を付けて保存 mprint:印刷 - "
              u"mend:終了(off)] "
              u"編集(&E)[mall:全て選択 matamajump:文頭へジャンプ mbunmatujump:文末へジャンプ - "
              u"mcut:切り取り mcopy:コピー mpaste:貼り付け]"_s);
    list.body->setPlainText(u"list"_s);
    list.select(0, 4);
    reply.body->setPlainText(u"reply"_s);
    reply.select(1, 2);
    bar->findChild<QAction*>(u"mcopy"_s)->trigger();
    EXPECT_EQ(clip(), u"ep"_s);
    // Copy drops the selection of the body it acts on, so the list's surviving selection shows
    // that the command did not reach the other window.
    EXPECT_TRUE(list.body->textCursor().hasSelection());
}

// Comparing the end of the line limits the check to the edit menu, the last one on the bar.
TEST(EditorMenusTest, ListEditMenuHasFindReplaceAndItsOwnPasteCaption) {
    Window list(EditorWindow::List);
    auto* bar = new QMenuBar(list.window.get());
    editing::addEditorMenus(bar, EditorWindow::List);
    editing::applyEditorMenus(list.commands, bar, nullptr);
    EXPECT_TRUE(describe(bar).endsWith(
        u"編集(&E)[mall:全て選択 matamajump:文頭へジャンプ mbunmatujump:文末へジャンプ - "
        u"mkensaku:検索 mtikan:置換 - mcut:切り取り mcopy:コピー mpaste:貼付け]"_s))
        << describe(bar).toStdString();
}

// Keys are matched by object name. Those with a command for this window get a tip and are switched
// on; the two search keys keep "x", the tip Qt derives from the action's text.
TEST(EditorMenusTest, ToolbarKeysGetTheirTipsAndCommands) {
    Window compose(EditorWindow::Compose);
    auto* bar = new QToolBar(compose.window.get());
    // Every key starts off; the compose binding must leave find and replace off.
    for (const editing::EditorKey& k : editing::editorKeys()) {
        QAction* a = bar->addAction(u"x"_s);
        a->setObjectName(k.key);
        a->setEnabled(false);
    }
    editing::applyEditorMenus(compose.commands, nullptr, bar);
    QStringList keys;
    for (QAction* a : bar->actions())
        keys << a->objectName() + u':' + a->toolTip() + (a->isEnabled() ? u""_s : u"(off)"_s);
    EXPECT_EQ(keys.join(u' '),
              u"New:新規作成 Open:開く Save:名前を付けて保存 Print:印刷 Cut:切り取り Copy:ｺﾋﾟｰ "
              u"Paste:貼り付け Bold:太字 Italic:斜体 Underline:下線 Undo:アンドウ Kensaku:x(off) "
              u"Tikan:x(off)"_s);
    compose.body->setPlainText(u"ab"_s);
    compose.select(0, 1);
    // Undo restores the text only if cut edits through the document's undo history; replacing the
    // whole text would clear that history.
    bar->findChild<QAction*>(u"Cut"_s)->trigger();
    EXPECT_EQ(compose.body->toPlainText(), u"b"_s);
    bar->findChild<QAction*>(u"Undo"_s)->trigger();
    EXPECT_EQ(compose.body->toPlainText(), u"ab"_s);
}

}  // namespace
