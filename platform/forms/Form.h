#pragma once
// The life of a window: created on first use through its program-wide accessor, which
// runs its load steps and gives it back hidden; unloaded by its close box or by code,
// which runs its unload steps and destroys it, so that the next use creates it anew.
//
// Load and unload are explicit methods, never the constructor and destructor, because
// the system's windows read and write other windows (and themselves) while loading.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "forms/LineBoxes.h"

namespace forms {

class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The window's load steps; run once, by its accessor, right after construction.
    virtual void load() {}
    // Asked before an unload; false keeps the window.
    virtual bool queryUnload() { return true; }
    // The window's unload steps (saving its size and options, as a rule).
    virtual void unload() {}

    // Unloads from code: queryUnload, unload, then the window is destroyed. Gives false
    // when queryUnload kept the window.
    bool unloadForm();

    bool isUnloaded() const { return unloaded_; }

    // Outer size in twips. The size given is remembered and given back as long as the
    // window keeps the pixel size it got, so stored sizes do not drift by rounding.
    void setOuterSizeTwips(int widthTwips, int heightTwips);
    int outerWidthTwips() const;
    int outerHeightTwips() const;
    void moveTwips(int leftTwips, int topTwips);
    // A size read from the settings: one that is 0, negative or larger than the
    // screen would leave the window invisible or out of reach, and one below the
    // window's least size would show its content cut, so the design size stands in.
    void setStoredOuterSizeTwips(int widthTwips, int heightTwips, int designWidthTwips,
                                 int designHeightTwips);

  signals:
    // Emitted when the unload has run, before the window is destroyed.
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab passes over controls the window's edge hides wholly (a side panel of a window
    // kept narrow): the focus never goes where it cannot be seen.
    bool focusNextPrevChild(bool next) override;

  private:
    QSize frameExtra() const;

    bool unloaded_ = false;
    bool unloading_ = false;
    int givenWidthTwips_ = -1;
    int givenHeightTwips_ = -1;
    QSize givenPixels_;
};

// The program-wide slot of one window class: creates and loads the window on first use.
template <typename T>
class FormSlot {
  public:
    // The window, created hidden and loaded when it does not exist.
    T* get() {
        if (!form_) {
            T* f = new T();
            form_ = f;
            // Before the load, which may show the window and keep events running in a
            // message box: the user can paste from then on.
            keepBoxesOnOneLine(f);
            QObject::connect(f, &Form::unloaded, f, [this, f] {
                if (form_ == f) form_ = nullptr;
            });
            // The window is reachable while its load runs (it may read its own controls
            // through the accessor).
            f->load();
        }
        return form_;
    }
    bool exists() const { return !form_.isNull(); }
    T* peek() const { return form_; }

  private:
    QPointer<T> form_;
};

// Shows a window, raised above the program's others and given the focus.
void showInFront(QWidget* w);

}  // namespace forms
