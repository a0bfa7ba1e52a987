#pragma once
// The compose window's subject list: the rows of a SubjectRegistry, which the compose
// window owns and shows here. A press on a row puts its subject into the subject box;
// a drag with the button held moves the list, dropped on the background it is bound to;
// the register and delete buttons of the compose window call in here.

#include <QListWidget>
#include <QPoint>

class QDropEvent;
class QLineEdit;

namespace compose {
class SubjectRegistry;
}

class SubjectList : public QListWidget {
    Q_OBJECT
  public:
    SubjectList(compose::SubjectRegistry& registry, QWidget* parent);

    // The compose window's subject box, which picks fill and the commands read.
    void setSubjectBox(QLineEdit* box) { subjectBox_ = box; }

    // A move over the subject box: the list shows, read again from the file.
    void showAndRefill();
    void refill();
    void registerSubject();  // the register button 登録
    void deleteSubject();    // the delete button 削除

    // Drops of this list on background itself (not on its controls) move the list so
    // that the point pressed lands on the drop point.
    void acceptDropsOn(QWidget* background);
    // Moves the list for a drop at a point of the background, in pixels.
    void dropAt(QPoint backgroundPx);
    // A drag event on the background: true when it was this list's drag, which moves
    // the list on a drop on the background itself and is refused on its controls.
    bool takeBackgroundDrop(QDropEvent* drop);

    static QString dragMimeType();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void syncRows();

    compose::SubjectRegistry& registry_;
    QLineEdit* subjectBox_ = nullptr;
    QWidget* background_ = nullptr;
    QPoint pressPx_;
    bool pressed_ = false;
};
