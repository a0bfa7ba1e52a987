// The look of the lists and of the main window's left toolbar, read back from the
// pixels the widgets paint.

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "ListLook.h"
#include "MainForm.h"
#include "client/main/ClientTest.h"

namespace {

// A pixel's colour. A type of this file's own, so that failures print it as RGB without
// a printer for QColor that other test files might define differently.
struct Rgb {
    Rgb(int red, int green, int blue) : r(red), g(green), b(blue) {}
    Rgb(const QColor& c) : r(c.red()), g(c.green()), b(c.blue()) {}
    int lightness() const { return QColor(r, g, b).lightness(); }
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend void PrintTo(const Rgb& c, std::ostream* os) {
        *os << "RGB(" << c.r << "," << c.g << "," << c.b << ")";
    }
    int r, g, b;
};

const Rgb kHeaderBlue(58, 119, 165);
const Rgb kYellowRow(255, 255, 192);
const Rgb kBlueRow(201, 218, 247);
const Rgb kBlueButton(58, 115, 165);
const Rgb kYellowButton(255, 255, 192);
const Rgb kRedButton(255, 0, 0);

QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

Rgb pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Whether some pixel of the area is within the tolerance of the colour.
bool contains(const QImage& image, const QRect& area, const Rgb& colour, int tolerance) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(pixel(image, x, y), colour, tolerance)) return true;
    return false;
}

std::unique_ptr<QStandardItemModel> smallModel(int rows) {
    auto model = std::make_unique<QStandardItemModel>(rows, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("x%1").arg(r)));
    return model;
}

// Shown away from the pointer, so that nothing is under the mouse unless a test says so.
void showAndWait(QWidget* w) {
    QCursor::setPos(0, 0);
    w->move(200, 200);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

// A point well inside a cell, right of its short text and away from its edges.
QPoint inCell(const QAbstractItemView* view, const QModelIndex& index) {
    const QRect r = view->visualRect(index);
    return QPoint(r.right() - 8, r.center().y());
}

class ListLook : public ::testing::Test {
  protected:
    std::unique_ptr<QStandardItemModel> model = smallModel(4);
};

TEST_F(ListLook, HeaderCellsAreBlueWithAWhiteCaptionOnTheLeftAndARaisedEdge) {
    QTreeView view;
    view.setModel(model.get());
    view.setRootIsDecorated(false);
    view.resize(320, 200);
    view.header()->setSectionsClickable(true);
    view.header()->resizeSection(0, 120);
    look::applyListLook(&view);
    showAndWait(&view);

    QHeaderView* header = view.header();
    const int left = header->sectionViewportPosition(0);
    const int right = left + header->sectionSize(0) - 1;
    const int h = header->height();
    ASSERT_GT(h, 10);
    QImage image = shot(header);

    // The fill, away from the caption and the edge, in both columns.
    EXPECT_EQ(pixel(image, right - 15, h / 2), kHeaderBlue);
    EXPECT_EQ(pixel(image, header->sectionViewportPosition(1) + 60, h / 2), kHeaderBlue);

    // The caption is white, 5 px or a little more from the cell's left edge, not centred.
    const QRect captionArea(left + 1, 2, 60, h - 4);
    EXPECT_TRUE(contains(image, captionArea, Rgb(255, 255, 255), 20));
    int firstInk = -1;  // the first column with a clearly lighter pixel
    for (int x = captionArea.left(); x <= captionArea.right() && firstInk < 0; ++x)
        for (int y = captionArea.top(); y <= captionArea.bottom(); ++y)
            if (pixel(image, x, y).lightness() > kHeaderBlue.lightness() + 80) {
                firstInk = x - left;
                break;
            }
    EXPECT_GE(firstInk, 5);
    EXPECT_LE(firstInk, 9);

    // Raised: lighter than the fill at the top and left, darker at the bottom and right.
    // The cell's last column stays in the fill colour.
    const int mid = left + 80;
    EXPECT_GT(pixel(image, mid, 0).lightness(), kHeaderBlue.lightness());
    EXPECT_GT(pixel(image, left, h / 2).lightness(), kHeaderBlue.lightness());
    EXPECT_LT(pixel(image, mid, h - 1).lightness(), kHeaderBlue.lightness());
    EXPECT_LT(pixel(image, right - 1, h / 2).lightness(), kHeaderBlue.lightness());
    EXPECT_EQ(pixel(image, right, h / 2), kHeaderBlue);

    // Held down by the mouse: the same fill with a flat edge, one colour all round.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(mid, h / 2));
    image = shot(header);
    EXPECT_EQ(pixel(image, right - 15, h / 2), kHeaderBlue);
    EXPECT_EQ(pixel(image, mid, 0), pixel(image, mid, h - 1));
    EXPECT_EQ(pixel(image, left, h / 2), pixel(image, right - 1, h / 2));
    EXPECT_NE(pixel(image, mid, 0), kHeaderBlue);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(mid, h / 2));
}

TEST_F(ListLook, TreeRowsAreStripedByDisplayedPositionAndSelectionStaysVisible) {
    QTreeView view;
    view.setModel(model.get());
    view.setRootIsDecorated(false);
    view.resize(320, 300);
    // Without focus there is no current cell, which the style would tint.
    view.setFocusPolicy(Qt::NoFocus);
    look::applyListLook(&view);
    showAndWait(&view);

    QImage image = shot(view.viewport());
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const Rgb expected = row % 2 == 0 ? kYellowRow : kBlueRow;
        const QPoint p0 = inCell(&view, model->index(row, 0));
        const QPoint p1 = inCell(&view, model->index(row, 1));
        EXPECT_EQ(pixel(image, p0.x(), p0.y()), expected);
        EXPECT_EQ(pixel(image, p1.x(), p1.y()), expected);
        // The left end of the row, where a tree keeps its indentation.
        EXPECT_EQ(pixel(image, 1, p0.y()), expected);
    }
    // Below the last row the list is not striped.
    const int below = view.visualRect(model->index(3, 0)).bottom() + 30;
    ASSERT_LT(below, view.viewport()->height());
    const Rgb empty = pixel(image, 100, below);
    EXPECT_NE(empty, kYellowRow);
    EXPECT_NE(empty, kBlueRow);
    EXPECT_EQ(pixel(image, 100, below + view.visualRect(model->index(0, 0)).height()), empty);

    // The stripes follow what is shown: with the first row hidden, model row 1 is first.
    view.setRowHidden(0, QModelIndex(), true);
    image = shot(view.viewport());
    QPoint p = inCell(&view, model->index(1, 0));
    EXPECT_EQ(pixel(image, p.x(), p.y()), kYellowRow);
    p = inCell(&view, model->index(2, 0));
    EXPECT_EQ(pixel(image, p.x(), p.y()), kBlueRow);
    view.setRowHidden(0, QModelIndex(), false);

    // A selected row shows the selection colour, not its stripe, with or without focus.
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.selectionModel()->select(model->index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const Rgb highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_FALSE(near(highlight, kBlueRow, 16));
    ASSERT_FALSE(near(highlight, kYellowRow, 16));
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(view.isActiveWindow());
    image = shot(view.viewport());
    p = inCell(&view, model->index(1, 1));
    EXPECT_EQ(pixel(image, p.x(), p.y()), highlight);
    p = inCell(&view, model->index(2, 1));
    EXPECT_EQ(pixel(image, p.x(), p.y()), kYellowRow);

    // Another window takes the activation: the selection looks the same.
    QWidget other;
    showAndWait(&other);
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(view.isActiveWindow());
    image = shot(view.viewport());
    p = inCell(&view, model->index(1, 1));
    EXPECT_EQ(pixel(image, p.x(), p.y()), highlight);
}

TEST_F(ListLook, TableHeaderAndRowsHaveTheSameLook) {
    QTableView view;
    view.setModel(model.get());
    view.verticalHeader()->hide();
    view.horizontalHeader()->resizeSection(0, 100);
    view.resize(320, 240);
    look::applyListLook(&view);
    showAndWait(&view);

    QHeaderView* header = view.horizontalHeader();
    const QImage head = shot(header);
    EXPECT_EQ(pixel(head, header->sectionViewportPosition(0) + 80, header->height() / 2),
              kHeaderBlue);

    const QImage rows = shot(view.viewport());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QPoint p = inCell(&view, model->index(row, 1));
        EXPECT_EQ(pixel(rows, p.x(), p.y()), row % 2 == 0 ? kYellowRow : kBlueRow);
    }
}

// 32,766 rows that count what the views ask of them.
class CountingModel : public QAbstractTableModel {
  public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 32766;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        ++reads;
        if (role == Qt::DisplayRole) return QStringLiteral("m%1").arg(index.row());
        return {};
    }
    mutable long reads = 0;
};

TEST_F(ListLook, PaintingALongListReadsNoMoreThanWithoutTheLook) {
    long readsPerPaint[2] = {};
    for (int looked = 0; looked < 2; ++looked) {
        SCOPED_TRACE(looked ? "with the look" : "standard");
        CountingModel counting;
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setModel(&counting);
        view.resize(320, 300);
        if (looked) look::applyListLook(&view);
        showAndWait(&view);
        view.scrollTo(counting.index(20000, 0), QAbstractItemView::PositionAtTop);
        shot(&view);
        counting.reads = 0;
        shot(&view);
        readsPerPaint[looked] = counting.reads;
        EXPECT_GT(counting.reads, 0);
        EXPECT_LT(counting.reads, 5000) << "a paint reads only the rows in sight";
    }
    EXPECT_LE(readsPerPaint[1], readsPerPaint[0]);
}

// A toolbar of three text buttons, large enough to sample faces and captions apart.
struct Bar {
    explicit Bar(bool withStyleSheet) {
        bar.setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font = bar.font();
        font.setPixelSize(18);
        font.setBold(true);
        bar.setFont(font);
        if (withStyleSheet)
            bar.setStyleSheet(
                QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
                               "QToolButton { padding: 0px; margin: 0px; }"));
        for (int i = 0; i < 3; ++i) {
            QAction* a = bar.addAction(QStringLiteral("■"));
            buttons.push_back(qobject_cast<QToolButton*>(bar.widgetForAction(a)));
            buttons.back()->setFixedSize(48, 32);
        }
        bar.resize(200, 40);
        look::applyToolbarLook(&bar);
    }
    QImage button(int i) { return shot(buttons[i]); }
    QToolBar bar;
    std::vector<QToolButton*> buttons;
};

Rgb faceOf(const QImage& button) { return pixel(button, 5, button.height() / 2); }
QRect captionOf(const QImage& button) { return button.rect().adjusted(12, 4, -12, -4); }

TEST_F(ListLook, ToolbarButtonsAlternateFromABlueFirstButton) {
    for (bool withStyleSheet : {false, true}) {
        SCOPED_TRACE(withStyleSheet ? "under a style sheet" : "plain");
        Bar b(withStyleSheet);
        showAndWait(&b.bar);
        const Rgb faces[] = {kBlueButton, kYellowButton, kBlueButton};
        const Rgb white(255, 255, 255), black(0, 0, 0);
        const Rgb captions[] = {white, black, white};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QImage image = b.button(i);
            EXPECT_EQ(faceOf(image), faces[i]);
            EXPECT_EQ(pixel(image, image.width() - 6, 5), faces[i]);
            EXPECT_TRUE(contains(image, captionOf(image), captions[i], 40));
            EXPECT_FALSE(contains(image, captionOf(image), captions[(i + 1) % 2], 40));
        }
    }
}

TEST_F(ListLook, ToolbarButtonsTurnRedWhenHeldDownAndBlueLetteredUnderTheMouse) {
    Bar b(true);
    showAndWait(&b.bar);
    const Rgb blueText(0, 0, 255), white(255, 255, 255);

    // Held down, either kind of button is red with a white caption.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        b.buttons[i]->setDown(true);
        const QImage image = b.button(i);
        EXPECT_EQ(faceOf(image), kRedButton);
        EXPECT_TRUE(contains(image, captionOf(image), white, 40));
        b.buttons[i]->setDown(false);
        EXPECT_NE(faceOf(b.button(i)), kRedButton);
    }

    // Under the mouse the caption turns blue and the face stays.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(contains(b.button(i), captionOf(b.button(i)), blueText, 40));
        b.buttons[i]->setAttribute(Qt::WA_UnderMouse, true);
        const QImage image = b.button(i);
        EXPECT_EQ(faceOf(image), i == 0 ? kBlueButton : kYellowButton);
        EXPECT_TRUE(contains(image, captionOf(image), blueText, 40));
        // Held down under the mouse: red, still with a blue caption.
        b.buttons[i]->setDown(true);
        const QImage down = b.button(i);
        EXPECT_EQ(faceOf(down), kRedButton);
        EXPECT_TRUE(contains(down, captionOf(down), blueText, 40));
        b.buttons[i]->setDown(false);
        b.buttons[i]->setAttribute(Qt::WA_UnderMouse, false);
    }

    // An action put in front renumbers the buttons after it.
    b.bar.insertAction(b.bar.actions().first(), new QAction(QStringLiteral("■"), &b.bar));
    EXPECT_EQ(faceOf(b.button(0)), kYellowButton);
    EXPECT_EQ(faceOf(b.button(1)), kBlueButton);
}

class MainWindowLook : public testing_support::ClientTest {};

TEST_F(MainWindowLook, TheLeftToolbarKeepsItsSixSmallButtonsInAlternatingColours) {
    MainForm* f = forms::mainForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QList<QAction*> actions = f->Toolbar1->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(f->Toolbar1->width(), 116);
    int x = -1;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QWidget* button = f->Toolbar1->widgetForAction(actions[i]);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->size(), QSize(19, 19));
        EXPECT_GT(button->x(), x);
        EXPECT_LE(button->geometry().right(), 115);
        x = button->geometry().right();
        // Between the edge and the 15-px icon.
        const QImage image = shot(button);
        const Rgb face = i % 2 == 0 ? kBlueButton : kYellowButton;
        EXPECT_EQ(pixel(image, 1, 9), face);
        EXPECT_EQ(pixel(image, 17, 9), face);
    }
}

}  // namespace
