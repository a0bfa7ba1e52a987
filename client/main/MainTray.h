#pragma once
// The main window's icon in the notification area and its menu. The main window hides
// into it only where a tray host runs to show the icon: without one the window could
// never be brought back.

#include <QList>
#include <QObject>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWidget;

class MainTray : public QObject {
    Q_OBJECT
  public:
    // The icon of the given window, which the menu brings back.
    explicit MainTray(QWidget* window);
    ~MainTray() override;

    // Whether a tray host runs now.
    static bool hostRunning();

    // Shows the icon with the given tip; the main window hides itself afterwards.
    void showIcon(const QIcon& icon, const QString& tip);
    bool iconShown() const;

    // A click on the icon: 0 the left button, 1 the right one.
    void TrayControl1_Click(int button);
    // An entry of the menu, by its index (the separators have one too).
    void mnu_Popup_Click(int index);

    // The main window went into the tray and has not come back yet.
    bool holdsWindow = false;

    QSystemTrayIcon* TrayControl1 = nullptr;
    QMenu* mnuPopup = nullptr;
    QList<QAction*> mnu_Popup;  // indices 0 to 8

  signals:
    // The menu's commands of the main window, which connects them.
    void composeAsked();
    void receiveAsked();
    void settingsAsked();

  private:
    QWidget* window_;
};
