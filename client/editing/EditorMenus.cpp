/*
 * Builds an editor window's toolbar and its file and edit menus from two tables, then ties them to
 * that window's commands. The two steps meet only through object names: the add functions create
 * the actions disabled, and applyEditorMenus later finds them by name, connects them and enables
 * them. A window may bring bars of its own, as long as its actions carry the table's names. The
 * connections hold the EditorCommands by pointer, so it must outlive the last trigger.
 */
#include "EditorMenus.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "EditorCommands.h"
#include "EditorServices.h"
#include "forms/KeyboardWay.h"

using namespace Qt::StringLiterals;

namespace editing {

// The static table is built on the first call, so the returned reference stays valid afterwards. A
// key's first field becomes its action's object name; commandOf must know that name, or the key
// stays disabled.
const std::vector<EditorKey>& editorKeys() {
    static const std::vector<EditorKey> keys = {
        {u"New"_s, u"新規作成"_s, false, u"新"_s},
        {u"Open"_s, u"開く"_s, false, u"開"_s},
        {u"Save"_s, u"名前を付けて保存"_s, false, u"保"_s},
        {u"Print"_s, u"印刷"_s, false, u"印"_s},
        {u"Cut"_s, u"切り取り"_s, false, u"切"_s},
        {u"Copy"_s, u"ｺﾋﾟｰ"_s, false, u"写"_s},
        {u"Paste"_s, u"貼り付け"_s, false, u"貼"_s},
        {u"Bold"_s, u"太字"_s, false, u"B"_s},
        {u"Italic"_s, u"斜体"_s, false, u"I"_s},
        {u"Underline"_s, u"下線"_s, false, u"U"_s},
        {u"Undo"_s, u"アンドウ"_s, false, u"↶"_s},
        {u"Kensaku"_s, u"検索"_s, true, u"検"_s},
        {u"Tikan"_s, u"置換"_s, true, u"置"_s},
    };
    return keys;
}

// Rows marked listOnly are returned for every window, so callers have to skip them. The separator
// after find and replace is marked too: without it the other windows would show two separators in
// a row.
std::vector<EditorEntry> editorEntries(EditorWindow window) {
    const bool list = window == EditorWindow::List;
    return {
        {u"mFile"_s, u"mnew"_s, u"新規作成"_s, false},
        {u"mFile"_s, u"mopen"_s, u"開く"_s, false},
        {u"mFile"_s, u"msave"_s, u"名前を付けて保存"_s, false},
        {u"mFile"_s, u"mprint"_s, u"印刷"_s, false},
        {u"mFile"_s, QString(), QString(), false},
        {u"mFile"_s, u"mend"_s, u"終了"_s, false},
        {u"medit"_s, u"mall"_s, u"全て選択"_s, false},
        {u"medit"_s, u"matamajump"_s, u"文頭へジャンプ"_s, false},
        {u"medit"_s, u"mbunmatujump"_s, u"文末へジャンプ"_s, false},
        {u"medit"_s, QString(), QString(), false},
        {u"medit"_s, u"mkensaku"_s, u"検索"_s, true},
        {u"medit"_s, u"mtikan"_s, u"置換"_s, true},
        {u"medit"_s, QString(), QString(), true},
        {u"medit"_s, u"mcut"_s, u"切り取り"_s, false},
        {u"medit"_s, u"mcopy"_s, u"コピー"_s, false},
        {u"medit"_s, u"mpaste"_s, list ? u"貼付け"_s : u"貼り付け"_s, false},
    };
}

QString fileMenuCaption() { return u"ファイル(&F)"_s; }

// Every window's edit menu opens with Alt+E, as the list window's does.
QString editMenuCaption(EditorWindow) { return u"編集(&E)"_s; }

namespace {

// The picture a key shows: its sign drawn on a small square.
QIcon editorKeyIcon(const EditorKey& key) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it is cleared before the sign is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(13);
    // The three style keys show their own effect: the "B" is bold, the "I" slanted, the "U"
    // underlined.
    f.setBold(key.key == u"Bold");
    f.setItalic(key.key == u"Italic");
    f.setUnderline(key.key == u"Underline");
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(pm.rect(), Qt::AlignCenter, key.sign);
    return QIcon(pm);
}

}  // namespace

QAction* addEditorKey(QToolBar* bar, const EditorKey& key, int keyWidth, int keyHeight) {
    QAction* a = bar->addAction(editorKeyIcon(key), key.tip);
    // The later lookups use this name. The bar owns the action, so findChild on the bar reaches
    // it.
    a->setObjectName(key.key);
    a->setToolTip(key.tip);
    a->setEnabled(false);
    // The size belongs to the button the bar made for the action, not to the action itself.
    if (QWidget* w = bar->widgetForAction(a)) w->setFixedSize(keyWidth, keyHeight);
    return a;
}

QToolBar* newEditorToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(u"tbToolBar"_s);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setStyleSheet(
        u"QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
        u"QToolButton { padding: 0px; margin: 0px; }"_s);
    // The layout keeps margins and spacing apart from the style sheet, so both are set to zero to
    // leave no gaps.
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    return bar;
}

QToolBar* addEditorToolBar(QWidget* parent, EditorWindow window, int keyWidth, int keyHeight) {
    QToolBar* bar = newEditorToolBar(parent);
    // The list window gets all 13 keys, the other two windows 11, without find and replace.
    for (const EditorKey& k : editorKeys())
        if (!k.listOnly || window == EditorWindow::List) addEditorKey(bar, k, keyWidth, keyHeight);
    return bar;
}

namespace {

// The command a key or entry starts; empty for those the binding does not carry. Find
// and replace belong to the list window only.
std::function<void()> commandOf(EditorCommands& c, const QString& name) {
    EditorCommands* e = &c;
    if (name == u"New" || name == u"mnew") return [e] { e->NewDocument(); };
    if (name == u"Open" || name == u"mopen") return [e] { e->OpenFile(); };
    // Key and entry share a command elsewhere, but saving must tell them apart: headerLabels and
    // headerHasValues answer differently for Menu and Key.
    if (name == u"Save") return [e] { e->SaveWithHeader(SaveCommand::Key); };
    if (name == u"msave") return [e] { e->SaveWithHeader(SaveCommand::Menu); };
    if (name == u"Cut" || name == u"mcut") return [e] { e->EditCut(); };
    if (name == u"Copy" || name == u"mcopy") return [e] { e->EditCopy(); };
    if (name == u"Paste" || name == u"mpaste") return [e] { e->EditPaste(); };
    if (name == u"Bold") return [e] { e->ToggleFontStyle(FontStyle::Bold); };
    if (name == u"Italic") return [e] { e->ToggleFontStyle(FontStyle::Italic); };
    if (name == u"Underline") return [e] { e->ToggleFontStyle(FontStyle::Underline); };
    if (name == u"Undo") return [e] { e->EditUndo(); };
    if (name == u"Print" || name == u"mprint") return [e] { printBody(e->body()); };
    // In the other windows these names fall through to the empty result, so such an action is
    // neither connected nor enabled.
    if (e->kind() == EditorWindow::List) {
        if (name == u"Kensaku" || name == u"mkensaku") return [e] { showFindDialog(e->body()); };
        if (name == u"Tikan" || name == u"mtikan") return [e] { showReplaceDialog(e->body()); };
    }
    if (name == u"mall") return [e] { e->SelectAll(); };
    if (name == u"matamajump") return [e] { e->JumpToTop(); };
    if (name == u"mbunmatujump") return [e] { e->JumpToEnd(); };
    // The exit entry "mend" ends here, which leaves it to the window.
    return {};
}

void bind(QAction* a, EditorCommands& commands, QObject* context) {
    if (!a) return;
    std::function<void()> run = commandOf(commands, a->objectName());
    if (!run) return;
    // The body is the context, so the connection ends when the body is destroyed. Each call adds a
    // connection: binding the same action twice would run its command twice per trigger.
    QObject::connect(a, &QAction::triggered, context, [run] { run(); });
    a->setEnabled(true);
}

// The font styles answer Ctrl+B, Ctrl+I and Ctrl+U while the body has the focus, so
// that they need no toolbar key; elsewhere those keys keep their own meaning.
void styleShortcut(QAction* a, QPlainTextEdit* body) {
    static const std::pair<QString, QKeyCombination> keys[] = {
        {u"Bold"_s, Qt::CTRL | Qt::Key_B},
        {u"Italic"_s, Qt::CTRL | Qt::Key_I},
        {u"Underline"_s, Qt::CTRL | Qt::Key_U}};
    for (const auto& [name, key] : keys) {
        // An enabled action counts as bound here, so bind has to run first.
        if (a->objectName() != name || !a->isEnabled()) continue;
        a->setShortcut(QKeySequence(key));
        // A widget shortcut answers only while a widget holding the action has the focus. Adding
        // the action to the body is what makes the keys work there.
        a->setShortcutContext(Qt::WidgetShortcut);
        body->addAction(a);
    }
}

// Each toolbar key names the keyboard's way to its command: the menu entry that runs
// it, or for the undo key the body itself, whose Ctrl+Z undoes the same. The style
// keys are their own way, by their shortcuts.
void nameKeyboardWays(QToolBar* toolBar, QMenuBar* menuBar, QPlainTextEdit* body) {
    static const std::pair<QString, QString> entryOf[] = {
        {u"New"_s, u"mnew"_s},     {u"Open"_s, u"mopen"_s},       {u"Save"_s, u"msave"_s},
        {u"Print"_s, u"mprint"_s}, {u"Cut"_s, u"mcut"_s},         {u"Copy"_s, u"mcopy"_s},
        {u"Paste"_s, u"mpaste"_s}, {u"Kensaku"_s, u"mkensaku"_s}, {u"Tikan"_s, u"mtikan"_s}};
    for (const auto& [key, entry] : entryOf) {
        QAction* a = toolBar->findChild<QAction*>(key);
        // Without a menu bar these keys have no entry to name, and only the undo key below still
        // gets its way.
        QAction* e = menuBar ? menuBar->findChild<QAction*>(entry) : nullptr;
        if (a && e) forms::setKeyboardWay(a, e);
    }
    if (QAction* undo = toolBar->findChild<QAction*>(u"Undo"_s)) forms::setKeyboardWay(undo, body);
}

}  // namespace

void addEditorMenus(QMenuBar* menuBar, EditorWindow window) {
    // This is null for an empty menu bar, and insertMenu then appends. Both menus go in front of
    // the same action, so file stays left of edit.
    QAction* before = menuBar->actions().value(0);
    auto* file = new QMenu(fileMenuCaption(), menuBar);
    file->setObjectName(u"mFile"_s);
    auto* edit = new QMenu(editMenuCaption(window), menuBar);
    edit->setObjectName(u"medit"_s);
    menuBar->insertMenu(before, file);
    menuBar->insertMenu(before, edit);
    for (const EditorEntry& e : editorEntries(window)) {
        // The edit menu ends up with 10 rows in the list window and 7 in the others.
        if (e.listOnly && window != EditorWindow::List) continue;
        QMenu* menu = e.menu == u"mFile" ? file : edit;
        if (e.name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        // The menu belongs to the menu bar and the action to the menu, so a recursive findChild
        // from the bar finds the entry by this name.
        a->setObjectName(e.name);
        a->setEnabled(false);
    }
}

// Either bar may be null and is then passed over. Call it once per window, after the bars have
// their actions.
void applyEditorMenus(EditorCommands& commands, QMenuBar* menuBar, QToolBar* toolBar) {
    QObject* context = commands.body();
    const bool list = commands.kind() == EditorWindow::List;
    if (toolBar) {
        for (const EditorKey& k : editorKeys()) {
            if (k.listOnly && !list) continue;
            QAction* a = toolBar->findChild<QAction*>(k.key);
            // A window need not carry every key of the table; an absent one is skipped.
            if (!a) continue;
            a->setToolTip(k.tip);
            bind(a, commands, context);
            styleShortcut(a, commands.body());
        }
    }
    if (menuBar) {
        for (const EditorEntry& e : editorEntries(commands.kind())) {
            // Separators must be left out before the lookup, because findChild with a null name
            // matches an action of any name.
            if (e.name.isEmpty() || (e.listOnly && !list)) continue;
            QAction* a = menuBar->findChild<QAction*>(e.name);
            if (!a) continue;
            a->setText(e.caption);
            bind(a, commands, context);
        }
    }
    // Runs last, when both bars have their captions, connections and shortcuts.
    if (toolBar) nameKeyboardWays(toolBar, menuBar, commands.body());
}

}  // namespace editing
