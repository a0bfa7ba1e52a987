#include "services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>

#include "forms/FontPicker.h"

namespace platform {
namespace {

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Qt's own file dialog sizes its detail columns for English samples ("128.88 GB",
// "10/29/81 02:02PM"): in Japanese the sizes, kinds and dates come out cut ("50…iB",
// "平…ト", "2026/1…"). Whenever a folder's rows come in, the size, kind and date columns
// take the width of what they show, and the dialog grows, as far as the screen allows,
// so that the name column keeps its room beside them.
void fitColumnsToContents(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return;
    auto* due = new QTimer(view);
    due->setSingleShot(true);
    due->setInterval(0);
    QObject::connect(due, &QTimer::timeout, view, [view, &dialog] {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        const int lack = header->length() - view->viewport()->width();
        if (lack <= 0 || !dialog.isVisible() || !dialog.screen()) return;
        const int frame = dialog.frameGeometry().width() - dialog.width();
        const int room = dialog.screen()->availableGeometry().width() - frame;
        dialog.resize(std::min(dialog.width() + lack, std::max(dialog.width(), room)),
                      dialog.height());
    });
    const auto fit = [due] { due->start(); };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, due, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, due, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, due, fit);
}

QString runFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filter, bool save) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    fitColumnsToContents(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString& titleStore() {
    static QString title = QStringLiteral("Tovaro");
    return title;
}

class RealServices final : public Services {
  public:
    RealServices() { clock_.start(); }

    void msgBox(const QString& text, const QString& title, MsgIcon icon) override {
        QMessageBox box(qtIcon(icon), title.isEmpty() ? programTitle() : title, text,
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();  // a nested event loop: timers keep running meanwhile
    }

    bool ask(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title.isEmpty() ? programTitle() : title, text,
                        QMessageBox::Yes | QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return runFileDialog(parent, caption, folder, filter, false);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return runFileDialog(parent, caption, folder, filter, true);
    }

    bool startProcess(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments, QFileInfo(program).path());
    }

    QDateTime now() override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceStart() override { return clock_.elapsed(); }
    double random() override { return QRandomGenerator::global()->generateDouble(); }

  private:
    QElapsedTimer clock_;
};

}  // namespace

bool Services::printDialog(QWidget* parent, QPrinter& printer, bool selectionOffered) {
    QPrintDialog dialog(&printer, parent);
    // The selection choice is always shown and greyed without a selection; hiding it,
    // as the option alone does, leaves the user looking for it.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (auto* choice = dialog.findChild<QRadioButton*>(QStringLiteral("printSelection")))
        choice->setEnabled(selectionOffered);
    if (selectionOffered) dialog.setPrintRange(QAbstractPrintDialog::Selection);
    return dialog.exec() == QDialog::Accepted;
}

bool Services::fontDialog(QWidget* parent, QFont& font, int minPoints, int maxPoints) {
    forms::FontPicker dialog(font, QColor(Qt::black), minPoints, maxPoints, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.chosenFont();
    return true;
}

namespace {

std::unique_ptr<Services>& current() {
    static std::unique_ptr<Services> s;
    return s;
}

std::function<void()>& endHandler() {
    static std::function<void()> h;
    return h;
}

}  // namespace

Services& services() {
    auto& s = current();
    if (!s) s = std::make_unique<RealServices>();
    return *s;
}

void setServices(std::unique_ptr<Services> replacement) { current() = std::move(replacement); }

QString programTitle() { return titleStore(); }
void setProgramTitle(const QString& title) { titleStore() = title; }

void endProgramNow() {
    if (auto& h = endHandler()) h();
    std::_Exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endHandler() = std::move(handler); }

}  // namespace platform
