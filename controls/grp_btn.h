#pragma once
// Graph buttons: the push buttons that open a module's graph window. `TGrp_Btn` opens a
// parameter graph window (`TGrp_form` family), `TEQGrp_Btn` the multi-band EQ window
// (`TEQGrp_Form`). A module control window creates one next to the graph window it creates;
// mirrors pasted on panel windows open the same window. The button does not own the window.
#include "controls/param_control.h"

#include <QByteArray>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QAction;
class QMenu;

// What both graph buttons share: popup "Copy" / "Delete", operable switch, bindings, click.
class TGraphButtonBase : public QPushButton, public ParamControl {
    Q_OBJECT
public:
    explicit TGraphButtonBase(QWidget* owner = nullptr);

    // Shows the graph window (not modal) and announces it (graph_window_shown: the module
    // window lists it in the Window menu), while operable and a window is set; otherwise nothing.
    void Bt_Click();
    // Operable switch (control mode); the button is not repainted.
    void SetDrag(bool flag);
    bool AllowUserDrag() const { return allow_user_drag_; }

    // The window the button opens: the one set, else (a mirror whose module window is not made
    // yet) the one its source gives, asked once and kept; null when there is none.
    QWidget* graph_window() const;
    // The window set or taken from the source so far, without asking the source.
    QWidget* made_graph_window() const { return graph_window_; }
    void set_graph_window(QWidget* window) { graph_window_ = window; }
    // Where the window comes from while none is set (cleared with it by set_graph_window(null)
    // and clear_window_source).
    void set_window_source(std::function<QWidget*()> source) { window_source_ = std::move(source); }
    void clear_window_source() { window_source_ = nullptr; }

    // The popup menu and its two items, built when first needed (opened or asked for).
    QMenu* popup_menu() const;
    QAction* copy_item() const;
    QAction* delete_item() const;
    // What "Copy" and "Delete" do.
    void on_copy(std::function<void()> clicked) { copy_clicked_ = std::move(clicked); }
    void on_delete(std::function<void()> clicked) { delete_clicked_ = std::move(clicked); }

    QByteArray control_name;
    QByteArray hint_prefix;

    // ParamControl
    int32_t para_idx() const override { return para_idx_; }
    void set_para_idx(int32_t row) override { para_idx_ = row; }
    int32_t module_id() const override { return module_id_; }
    void set_module_id(int32_t id) override { module_id_ = id; }
    void set_drag(bool on) override { SetDrag(on); }
    void set_popup_item_visible(const QString& caption, bool visible) override;

signals:
    // The graph window was shown by a click.
    void graph_window_shown(QWidget* window);
    // The rows the graph window holds are to move down by `offset` (rows before them were
    // removed); the window's maker rebases them.
    void graph_rows_rebased(int32_t offset);

private:
    bool allow_user_drag_ = true;
    mutable QPointer<QWidget> graph_window_;
    std::function<QWidget*()> window_source_;
    void build_popup() const;
    mutable QMenu* popup_ = nullptr;
    mutable QAction* copy_item_ = nullptr;
    mutable QAction* delete_item_ = nullptr;
    bool copy_visible_ = true;
    bool delete_visible_ = true;
    std::function<void()> copy_clicked_;
    std::function<void()> delete_clicked_;
    int32_t module_id_ = 0;
    int32_t para_idx_ = -1;
};

// Opens a parameter graph window; the creator captions it with the control's name.
class TGrp_Btn : public TGraphButtonBase {
    Q_OBJECT
public:
    explicit TGrp_Btn(QWidget* owner = nullptr);
    // The graph window rebases every curve row by `offset` (graph_rows_rebased).
    void rebase_graph_rows(int32_t offset) override { emit graph_rows_rebased(offset); }
};

// Opens the EQ window; the creator captions it "Graphic".
class TEQGrp_Btn : public TGraphButtonBase {
    Q_OBJECT
public:
    explicit TEQGrp_Btn(QWidget* owner = nullptr);
    // The EQ window lowers its band rows and its bypass-all row by `offset` (graph_rows_rebased).
    void rebase_graph_rows(int32_t offset) override { emit graph_rows_rebased(offset); }
    // The band count a document gave this button (-1: none, it was pasted); the document
    // gets it back as it was.
    int32_t document_band_count = -1;
};
