#pragma once
// The toolbar keys and menu entries of the editor windows, from one table, and their
// binding to a window's editor commands.

#include <QString>
#include <QStringList>
#include <vector>

#include "EditorTextFile.h"

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

namespace editing {

class EditorCommands;

struct EditorKey {
    QString key;  // the toolbar key's name
    QString tip;
    bool listOnly;
    QString sign;  // what its picture shows
};

struct EditorEntry {
    QString menu;  // "mFile" or "medit"
    QString name;  // empty for a separator line
    QString caption;
    bool listOnly;
};

// Left to right.
const std::vector<EditorKey>& editorKeys();
// Top to bottom, file menu first; the paste caption is the one of the window asked for.
std::vector<EditorEntry> editorEntries(EditorWindow window);
QString fileMenuCaption();
QString editMenuCaption(EditorWindow window);

// Adds the key to bar, with its picture and tip, keyWidth by keyHeight pixels, disabled
// until a binding takes it.
QAction* addEditorKey(QToolBar* bar, const EditorKey& key, int keyWidth, int keyHeight);

// An empty toolbar "tbToolBar" on parent, its keys packed edge to edge.
QToolBar* newEditorToolBar(QWidget* parent);

// A toolbar "tbToolBar" on parent with the window's keys, left to right, each with its
// picture and tip, each keyWidth pixels wide and disabled until a binding takes it.
QToolBar* addEditorToolBar(QWidget* parent, EditorWindow window, int keyWidth, int keyHeight);

// Puts the file and edit menus from the table in front of the window's other menus,
// every entry disabled until a binding takes it.
void addEditorMenus(QMenuBar* menuBar, EditorWindow window);

// Gives the window's existing keys and entries (found by name) the table's captions and
// tips, and connects and enables those the binding carries. The exit entry stays as the
// window left it.
void applyEditorMenus(EditorCommands& commands, QMenuBar* menuBar, QToolBar* toolBar);

}  // namespace editing
