#pragma once
// The viewer's one window: the handed-over text in vertical writing over the whole
// client area, a notice strip and a strip of scroll and colour buttons at the bottom.

#include <QImage>
#include <QString>
#include <memory>

#include "HandOverText.h"
#include "Status.h"
#include "forms/Form.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace columbra {

class VerticalForms;

class Form1 : public forms::Form {
    Q_OBJECT
  public:
    // The viewer's folder, where its settings and the hand-over file are; by default
    // the folder of the running program.
    explicit Form1(const QString& folder = QString());
    ~Form1() override;

    void load() override;

    void Command1_Click();  // →
    void Command2_Click();  // ←
    void Command3_Click();  // L Quick
    void Command4_Click();  // R Quick
    void Command5_Click();  // 文字色
    void Command6_Click();  // 背景色
    void Timer1_Timer();
    void Form_Resize();

    QFrame* Picture3;  // notice strip
    QLabel* Label1;
    QFrame* Picture2;  // button strip
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command1;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QTimer* Timer1;

    // x of the first (rightmost) column's left edge.
    int startPosition() const { return start_; }
    // The column height the resize rule gave, before rounding.
    double columnHeight() const { return columnHeight_; }
    qint64 textColour() const { return textColour_; }
    qint64 backgroundColour() const { return backgroundColour_; }
    const QImage& glyphStrip() const { return Picture1; }
    const QString& iniPath() const { return IniPath; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void arrangeLater();
    void scrollBy(int step);
    void reportUnsaved(const platform::Status& saved);

    QString folder_;
    QString IniPath;
    HandOverReader reader_;
    QImage Picture1;  // the glyph strip, for symbols the font has no vertical form of
    std::unique_ptr<VerticalForms> forms_;
    bool arrangePending_ = false;
    QSize arrangedFrame_;  // the outer size, frame included, at the last arrangement
    int start_ = 500;
    double columnHeight_ = 0;
    qint64 textColour_ = 0;
    qint64 backgroundColour_ = 0;
};

// The program's window, created and loaded on first use.
Form1* form1();

}  // namespace columbra
