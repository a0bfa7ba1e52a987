// The main window's once-a-second watch (the date-time text and the memory figures),
// the accessory programs it starts, and hiding into the notification area.

#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include "Accessories.h"
#include "ClientState.h"
#include "MainForm.h"
#include "MainTray.h"
#include "MemoryStatus.h"
#include "services.h"
#include "wait/DelayMs.h"

namespace {

// The window's own icon, or one drawn here when the program folder has none: a tray
// icon without a picture is not shown at all.
QIcon trayIcon(const QIcon& own) {
    if (!own.isNull() && !own.availableSizes().isEmpty()) return own;
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 64, 0));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 5, 30, 22), 3, 3);
    painter.setPen(QPen(QColor(255, 224, 192), 2.5));
    painter.drawLine(QPointF(3, 8), QPointF(16, 18));
    painter.drawLine(QPointF(16, 18), QPointF(29, 8));
    painter.end();
    return QIcon(p);
}

// The room a list row leaves on each side of its text.
constexpr int kMemoryRowMargin = 3;

}  // namespace

void MainForm::Timer2_Timer() {
    const QDateTime now = platform::services().now();
    client::state().setDateText(now.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("  ") +
                                now.toString(QStringLiteral("HH:mm:ss")));

    // Unreadable figures leave the list empty rather than show nonsense.
    List1->clear();
    const std::optional<memory::MemoryFigures> figures = memory::currentFigures();
    if (figures) {
        // A row too wide for the narrow list would be cut and bring a scroll bar over
        // the third row: it shows its figures in megabytes instead.
        const QStringList full = memory::memoryRows(*figures);
        const QStringList brief = memory::shortMemoryRows(*figures);
        const QFontMetrics metrics(List1->font());
        const int room = List1->contentsRect().width() - 2 * kMemoryRowMargin;
        for (qsizetype i = 0; i < full.size(); ++i)
            List1->addItem(metrics.horizontalAdvance(full[i]) <= room ? full[i] : brief[i]);
    }
    if (figures && client::state().cleanWhenMemoryLow() && memory::cleanerDue(*figures))
        startMemoryCleaner();

    // A tray host that went away would leave the window hidden for good.
    if (tray_->holdsWindow && isVisible()) tray_->holdsWindow = false;
    if (tray_->holdsWindow && !MainTray::hostRunning()) {
        tray_->holdsWindow = false;
        show();
        raise();
    }
}

void MainForm::startMemoryCleaner() {
    const platform::Status s = accessories::start(accessories::Program::Sivrak);
    if (s || cleanerFailureTold_) return;
    cleanerFailureTold_ = true;
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

void MainForm::startAccessory(accessories::Program program) {
    const platform::Status s = accessories::start(program);
    if (!s) platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

void MainForm::cleanMemoryNow() {
    List1->show();
    startAccessory(accessories::Program::Sivrak);
    DelayMs(3000);
    List1->hide();
}

void MainForm::hideToTray() {
    // Hidden with nothing to show it, the window could not be brought back.
    if (!MainTray::hostRunning()) {
        platform::services().msgBox(
            QStringLiteral("タスクトレイが見つからないため、常駐できません。\n"
                           "メイン画面はこのまま表示しておきます。"),
            QString(), platform::MsgIcon::Information);
        return;
    }
    const QDateTime now = platform::services().now();
    tray_->showIcon(trayIcon(windowIcon()), now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    tray_->holdsWindow = true;
    hide();
}
