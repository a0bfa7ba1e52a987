#include "MainForm.h"

#include "services.h"

namespace {

// Outer size of the window as designed, in twips.
constexpr int kDesignWidthTwips = 7875;
constexpr int kDesignHeightTwips = 6120;

forms::FormSlot<MainForm>& slot() {
    static forms::FormSlot<MainForm> s;
    return s;
}

}  // namespace

namespace forms {
MainForm* mainForm() { return slot().get(); }
bool mainFormExists() { return slot().exists(); }
}  // namespace forms

MainForm::MainForm() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tovaro　Ver 1.30"));
}

void MainForm::load() { setOuterSizeTwips(kDesignWidthTwips, kDesignHeightTwips); }

void MainForm::unload() {
    // The process ends with the main window; no other window's unload runs.
    platform::endProgramNow();
}
