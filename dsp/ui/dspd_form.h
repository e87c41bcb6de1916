#pragma once
// "DSP Design Window": the canvas on which modules are placed and wired. The window draws
// its DspDesign (background bitmap with every module and wire, plus the transient drawing of
// drags, pending wires, hover and rubber band) and turns mouse, key, drag-and-drop, scroll
// bar and timer events into operations of its DesignEditor. Created by new_dsp_window.
#include "dsp/design_editor.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/module_pictures.h"

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QWidget>

#include <memory>

class DesignOnline;
class QAction;
class QFrame;
class QMenu;
class QScrollBar;

namespace platform {
class ClockTimer;
}

class TDSPDForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 800, kDesignHeight = 550;   // window
    static constexpr int kClientWidth = 792, kClientHeight = 523;   // client area
    static constexpr int kFrameWidth = 8, kFrameHeight = 27;        // window minus client
    static constexpr int kScrollStep = 100;

    // A window over a new empty design on the program's objects; `room` is the frame the window
    // takes between the main, status and palette windows (none: its design size, unplaced).
    explicit TDSPDForm(const design_env_s& env, QWidget* owner = nullptr, QRect room = QRect());
    ~TDSPDForm() override;

    DspDesign& design() { return *design_; }
    const DspDesign& design() const { return *design_; }
    // The canvas editor of the window's design.
    DesignEditor& editor() { return *editor_; }
    const DesignEditor& editor() const { return *editor_; }
    // Puts a design built elsewhere (e.g. from a document) into the window with a new editor
    // and shows it in its edit mode; returns the design the window held before (null
    // argument: ignored).
    std::unique_ptr<DspDesign> replace_design(std::unique_ptr<DspDesign> design);

    // Model operations the other windows call on the design window.
    void design_changed(int flags);
    void update_resource_status();
    dsp_node_s* find_module(uint32_t id) const { return design_->find_module(id); }
    int module_count() const { return design_->module_count(); }
    int wire_count() const { return design_->wire_count(); }
    void create_component_forms() { design_->create_component_forms(); }
    // The values the processor reports for this window's design (display queue, Tm_display).
    DesignOnline& online() { return *online_; }
    // DSP unit number (0 in a single-processor design).
    uint32_t dsp_number() const { return design_->brix_unit; }
    void set_dsp_number(uint32_t unit) { design_->brix_unit = unit; }

    // Redraws the background bitmap (pattern, modules, wires) and paints the window; the
    // bitmap is drawn when the window is next painted or the bitmap is asked for.
    void redraw_background();
    void place_scroll_bars();
    void refresh();
    // The window's current picture (background plus transient drawing), as painted.
    QImage work_image();
    const QImage& background_image();

    // Menu and timer handlers.
    void Edit1Click();
    void Wire1Click();
    void Delete1Click();
    void Tm_dragTimer();
    void Tm_editselTimer();
    void Tm_connectTimer();
    void SB_hScroll(int position);
    void SB_vScroll(int position);

    QScrollBar* SB_h;
    QScrollBar* SB_v;
    QFrame* CBar_0;
    QMenu* PM_mode;
    QAction* Edit1;
    QAction* Wire1;
    QMenu* PM_node;
    QAction* Delete1;
    QAction* Properity1;
    platform::ClockTimer* Tm_drag;
    platform::ClockTimer* Tm_editsel;
    platform::ClockTimer* Tm_connect;
    platform::ClockTimer* Tm_display;
    // The popup the last right click chose (PM_mode or PM_node).
    QMenu* current_popup() const { return popup_; }

signals:
    // The window came to the front: the palette shows the module tree (the shell connects it).
    void design_window_activated();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A frame that arrives or changes (the window decorated once shown) fits the room again.
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void FormCreate();
    void FormActivate();
    void sync_view();
    void set_mode_caption();
    void draw_background();
    void draw_stale_background();
    void draw_transient(class QPainter& p);
    void draw_module_wires(class QPainter& p, const dsp_node_s* m);
    void draw_hover_outline(class QPainter& p, const dsp_node_s* m);

    std::unique_ptr<DspDesign> design_;
    std::unique_ptr<DesignEditor> editor_; // goes before the design
    DesignOnline* online_ = nullptr;       // child object
    ModulePictures pictures_;              // the modules' pictures by module id
    QImage background_;
    bool background_stale_ = false;
    QImage work_;
    QMenu* popup_ = nullptr;
    // Fills room_ with the window's frame: its client size is the room less its own frame as
    // the window system reports it (an assumed one until the window is decorated), so the frame
    // ends where the room does whatever the frames of the other windows are.
    void fit_to_room();
    QRect room_;
    QMargins fitted_margins_;
};
