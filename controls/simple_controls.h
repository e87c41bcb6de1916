#pragma once
// Thin wrappers of standard controls that the panel code tells apart by class name: a label,
// two push buttons, a check box, an edit box, a combo box and a scroll bar.
#include "controls/control_common.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

class QLabel;
class QMenu;

// A caption on a panel: an inner label ("Label" at first) whose size the control takes; with
// AutoSize it follows the inner label whenever the caption or font changes.
class TPanLabel : public QWidget {
    Q_OBJECT
public:
    explicit TPanLabel(QWidget* parent = nullptr);

    // Stores the text when it differs and always sets it on the inner label.
    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }
    void SetAutoSize(bool on);
    bool AutoSize() const { return auto_size_; }
    void SetFont(const QFont& f);
    void SetColor(const QColor& c);
    QLabel* inner_label() const { return label_; }

    control_mouse_event OnMouseDown;
    control_mouse_event OnMouseMove;
    control_mouse_event OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void follow_label();

    QString caption_;
    QLabel* label_ = nullptr;
    bool auto_size_ = false;
};

// Push button that opens its "Data Bus Stream" dialog.
class TBRIX_Button : public QPushButton {
    Q_OBJECT
public:
    explicit TBRIX_Button(QWidget* parent = nullptr);
    // Stores the operable flag; no repaint.
    void SetDrag(bool on) { allow_drag_ = on; }
    bool AllowUserDrag() const { return allow_drag_; }
    QWidget* bus_form = nullptr;   // set by the creator

private:
    bool allow_drag_ = true;
};

// Check box bound to a parameter row.
class TBrixCheckBox : public QCheckBox, public ParamControl {
    Q_OBJECT
public:
    explicit TBrixCheckBox(QWidget* parent = nullptr);
    int32_t para_idx() const override { return para_idx_; }
    void set_para_idx(int32_t row) override { para_idx_ = row; }
    int32_t module_id() const override { return module_id_; }
    void set_module_id(int32_t id) override { module_id_ = id; }

private:
    int32_t para_idx_ = -1;
    int32_t module_id_ = 0;
};

// Push button that opens (creating it the first time) its module's second-level window.
class Tleve_button : public QPushButton {
    Q_OBJECT
public:
    explicit Tleve_button(QWidget* parent = nullptr);
    QWidget* level_window = nullptr;   // none until the module window creates it
};

// The borderless edit box of the panel labels.
class TBrixEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TBrixEdit(QWidget* parent = nullptr);
};

// Plain combo box of the properties window.
class TBrixComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TBrixComboBox(QWidget* parent = nullptr);
    QList<QObject*> objects;   // empty; nothing fills it
};

// Scroll bar of the form designer's palette; no window creates it.
class TNewBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TNewBar(QWidget* parent = nullptr);
    void SetDrag(bool on) { allow_drag_ = on; }
    bool AllowUserDrag() const { return allow_drag_; }
    void SetDown(bool on) { down_ = on; }
    bool Down() const { return down_; }
    QMenu* popup_menu() const { return popup_; }
    QList<QObject*> objects;

    control_mouse_event OnMouseDown;
    control_mouse_event OnMouseMove;
    control_mouse_event OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool allow_drag_ = false;
    bool down_ = false;
    QMenu* popup_ = nullptr;
};
