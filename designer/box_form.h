#pragma once
// A group window (`TBoxForm`, form "BoxForm"): the nested control panel of one group button.
// A frameless tool window (kept above the Monitor window it is transient for) in the window
// colour clInfoBk with its own title strip: `RzBitBtn1`
// closes it, `RzBitBtn2` closes it with every group open below it, `Image1` is the move grip;
// the button's member number stands at its top left. Its edges are dragged inside it (5-pixel
// zone, 6 pixels for a press); it never gets smaller than 50 x 50. Mirrors, labels, pictures
// and further rows of group buttons are placed and edited on it as on the Monitor window, with
// the differences of a group window that its editor knows.
//
// The window is thin: the panel lives in its editor and `PanelWidgets`; what concerns the rows
// and the nesting (its button, opening and closing, the row's shared place and size, the group
// dialog, members) is the group windows' keeper's, which it tells through signals. Shown, its
// lamps and meters enter the display list and it is listed in the Window menu; hidden, both go.
#include "core/ui/shell_objects.h"
#include "designer/panel/group_window_edges.h"
#include "designer/panel/panel_editing.h"
#include "designer/panel_painter.h"
#include "designer/panel_widgets.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TCont_Button;
class PanelSession;

class TBoxForm : public QWidget {
    Q_OBJECT
public:
    // Its labels' texts are measured and laid out in `texts`, which outlives it.
    TBoxForm(PanelSession& session, LaidOutLabels& texts, QWidget* parent = nullptr);
    ~TBoxForm() override;

    void set_shell_objects(const shell_objects_s& objects);

    // The group button that owns the window (set by its maker, never changed).
    QPointer<TCont_Button> group_button;
    // Window number (`serial`): the document finds a nested row's parent window by it.
    int32_t serial = 0;
    // A window of a level-19 button holds no row: its "Add Group" item stays disabled.
    void set_holds_no_rows() { holds_no_rows_ = true; }

    // ---- handlers
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void PopupMenu1Popup();
    void PasteClick();
    void LoadPicture1Click();
    void EditModlClick();
    void ControlModeClick();
    void DeleteModelClick() {}
    void AddLabelClick();
    void AddinnerArea1Click();
    void Delete1Click();
    void Edit1Click();
    void property1Click();
    void fader_orientation_click(QWidget* control, const QByteArray& item_name)
    {
        widgets_.orientation_click(control, item_name);
    }
    void refresh_image() { update(); }

    // The window is freed later: hidden, its editor out of the panel session.
    void retire();
    // Moves and sizes the window to `g` (at least 50 x 50).
    void set_window_geometry(const window_geometry_s& g);
    window_geometry_s window_geometry() const;

    // ---- what tests and the keeper look at
    PanelEditor& editor() { return editor_; }
    PanelWidgets& widgets() { return widgets_; }
    const GroupEdgeState& edges() const { return edges_; }
    bool window_moving() const { return moving_; }

    // Published parts.
    QToolButton* RzBitBtn1;
    QToolButton* RzBitBtn2;
    QLabel* Image1;
    QMenu* PopupMenu1;
    QAction *Paste, *LoadPicture1, *EditModl, *ControlMode, *DeleteModel, *AddLabel, *AddinnerArea1;
    QMenu* PopupMenu2;
    QAction *Delete1, *Edit1, *property1;

    // Size of the title-strip buttons and of the move grip.
    static constexpr QSize kStripButton{17, 15};
    static constexpr QSize kGripPicture{14, 15};

signals:
    // `RzBitBtn1` (false) or `RzBitBtn2` (true) was clicked.
    void close_requested(bool with_groups_below);
    // "Add Group": the group dialog, this window as its target.
    void group_dialog_requested();
    // "property" over a label.
    void label_properties_requested(int32_t label);
    // An edge drag gave the window a new place or size.
    void resized_by_edge();
    // The move grip was released.
    void moved_by_grip();
    // Controls were pasted onto the window (their ids).
    void controls_pasted(const std::vector<panel_control_id>& ids);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build_strip();
    void build_popups();
    void sync_window();

    PanelSession& session_;
    FontLabelMeasure measure_;
    PanelEditor editor_;
    PanelWidgets widgets_;
    shell_objects_s objects_;
    GroupEdgeState edges_;
    panel_cursor edge_cursor_ = panel_cursor::arrow;
    bool moving_ = false;
    QPoint grip_press_;   // global point of the press on the grip
    QPoint grip_start_;   // the window's place then
    bool holds_no_rows_ = false;
    bool listed_ = false; // shown: in the display list and the Window menu
};
