#pragma once
// "Machine Deployment": the main window of a BRIX system. The "BRIX System" entry of the
// palette's system tree is dragged onto it; each drop places a DSP tile (TBRXDSP) and makes
// that unit's design window ("DSP Edit Window", slot 0..3 of the design-window table, listed in
// the Window menu). Tiles are joined by link lines in placement order, the fourth back to the
// first. A tile is dragged with the left button; a double click shows its unit's window. The
// geometry is DeploymentLayout's; the window places widgets and draws lines. The tiles sit on
// an area in a scroll area, as large as the window shows and as the tiles reach, so a tile a
// document placed beyond the window's size is scrolled to.
#include "dsp/deployment_layout.h"
#include "dsp/dsp_design.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <cstdint>

class DesignWindowTable;
class QScrollArea;
class TDSPDForm;
class TTreeForm;
class WindowMenu;

// What the window works on: the design data its units' designs use, the design-window table
// (slots 0..3 for the units), the Window menu, the palette (its system tree is the drag source)
// and the main window (unit windows are placed from it and the palette). The pointers may be
// null in a test that builds part of the program.
struct deployment_env_s {
    design_env_s design;
    DesignWindowTable* design_windows = nullptr;
    WindowMenu* menu = nullptr;
    TTreeForm* palette = nullptr;
    QWidget* main_window = nullptr;
    // Whether the logged-in user may modify designs (unset: may); without it no tile is placed
    // and no unit's window opens.
    std::function<bool()> modify_permitted;
};

// One DSP unit's tile (68 x 220): a frame, two columns of 16 cells and two extra cells, an
// upper and a lower caption. Its mouse events go to the Machine Deployment window.
class TBRXDSP : public QWidget {
    Q_OBJECT
public:
    explicit TBRXDSP(QWidget* parent = nullptr);

    QColor FrameColor() const { return frame_colour_; }
    QColor MainColor() const { return main_colour_; }
    const QString& CaptionUp() const { return caption_up_; }
    const QString& CaptionDown() const { return caption_down_; }
    // Each setter stores the value and repaints.
    void SetFrameColor(const QColor& c);
    void SetMainColor(const QColor& c);
    void SetUpText(const QString& text);
    void SetDownText(const QString& text);
    // A set cell (0..33) is drawn black.
    void set_cell(int cell, bool on);
    bool cell(int cell) const;
    void RePaint() { update(); }

    // The unit's design window, none until opened.
    QPointer<TDSPDForm> design_window;
    // The tile number 0..3 (the unit number).
    int number = 0;

signals:
    void mouse_down(TBRXDSP* tile, Qt::MouseButton button, QPoint at);
    void mouse_move(TBRXDSP* tile, QPoint at);
    void mouse_up(TBRXDSP* tile);
    void double_clicked(TBRXDSP* tile);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QColor frame_colour_{Qt::black};
    QColor main_colour_;
    std::array<uint8_t, kTileCells> cells_{};
    QString caption_up_ = QStringLiteral("ID #");
    QString caption_down_ = QStringLiteral("Ring #");
};

class TMDForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 696, kDesignHeight = 480;
    // Unit windows are placed 20 pixels apart, the first 20 pixels in.
    static constexpr int kUnitWindowStep = 20;

    explicit TMDForm(const deployment_env_s& env, QWidget* parent = nullptr);
    // The unit windows go with the window (their modules take their parameter rows along).
    ~TMDForm() override;

    // The palette shows its system tree instead of the module tree.
    void FormActivate();
    // A drag is accepted while the palette shows its system tree.
    bool FormDragOver() const;
    // A drop at (x, y) of the tiles' area: add_dsp_box with the palette's selected system-tree
    // entry (nothing for a user who may not modify designs); a placed tile marks the system
    // modified.
    void FormDragDrop(int x, int y);
    // Places a tile for the entry "BRIX System" (fewer than four tiles) and makes its unit's
    // design window; otherwise "BRIX DSP need to be smaller than 4 piece" or "Remote"
    // ("Error") and null. A dropped tile is kept inside the area shown, a tile of a document
    // (as_stored) keeps its place. Marks nothing modified: the document reader places its
    // tiles so.
    TBRXDSP* add_dsp_box(const QString& text, int x, int y, tile_place place = tile_place::inside_area);
    // The tile's design window, made on first use: placed from the main window and the palette,
    // put into its slot, captioned "DSP Edit Window", given the tile's unit number and listed
    // in the Window menu. Not shown.
    TDSPDForm* open_dsp_window(TBRXDSP* tile);
    // Tile drag: the left button starts it at a point of the tile, moves follow it (the window
    // repaints its links; a tile that moved marks the system modified), the release ends it.
    void DSPMouseDown(TBRXDSP* tile, Qt::MouseButton button, QPoint at);
    void DSPMouseMove(TBRXDSP* tile, QPoint at);
    void DSPMouseUp(TBRXDSP* tile);
    // Shows the tile's design window (the same one however often; none for a user who may not
    // modify designs).
    void DSPDblClick(TBRXDSP* tile);

    const DeploymentLayout& layout() const { return layout_; }
    int tile_count() const { return layout_.tile_count(); }
    // Tile n, null when not placed.
    TBRXDSP* tile(int n) const;
    // The design window of unit n, null when none.
    TDSPDForm* unit_window(int n) const;
    // Takes the unit windows out of the Window menu and the design-window table and frees them.
    void close_unit_windows();
    // The area the tiles sit on and the scroll area that shows it.
    QWidget* tile_area() const { return area_; }
    QScrollArea* scroll_area() const { return scroll_; }

signals:
    // A unit's design window was made (before it is listed or shown).
    void unit_window_made(TDSPDForm* window);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool modify_permitted() const;
    void mark_modified();
    // The area is as large as the window shows and as the tiles reach; tiles placed or dragged
    // from now on stay inside it.
    void fit_area();
    void draw_links(class QPainter& p);
    void draw_link(class QPainter& p, const tile_link_s& link);

    deployment_env_s env_;
    QScrollArea* scroll_ = nullptr;
    QWidget* area_ = nullptr;
    DeploymentLayout layout_;
    std::array<TBRXDSP*, kMaxDspTiles> tiles_{};
    // Dragging state.
    bool dragging_ = false;
    QPoint drag_start_;
};
