#pragma once
// The model behind a parameter graph window: its axes, its curves with their parameter slots
// and pixel rows, the draw order, the control points with their hit boxes, and the mouse
// handling (press, drag, hover, release). A graph type derives from it and supplies the
// response of each curve, the place of each point and the row edits of a drag. The window only
// forwards mouse positions, stores the returned edits in their rows (set_param_widgets,
// queue_dsp_output), calls `compute` and paints what the model holds. Plain code, no widgets.
#include "controls/graph/graph_axes.h"
#include "controls/graph/graph_rows.h"
#include "controls/hit_test.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One curve of a graph.
struct graph_curve_s {
    uint32_t colour = 0;              // pen colour number (layout text 3)
    std::vector<int32_t> slot_rows;   // parameter row of each slot; kUnboundRow until bound
    std::vector<int32_t> pixels;      // pixel row at column plot_left + i, plot_width entries
};

// One control point: a 7 x 7 box on a curve that a drag moves.
struct ctl_point_s {
    rect_s box;             // hit box in client pixels, placed by the graph type
    uint32_t colour = 0;    // outline colour number
    int32_t curve = 0;      // curve that owns the point
    QString label;          // shown while the mouse is over the point
    int32_t role = 0;       // which point of its graph type it is
};

// What a mouse move asks of the window.
struct graph_move_s {
    std::vector<row_edit_s> edits;   // rows to store, in this order, before recomputing
    bool redraw = false;             // a point was dragged: compute and paint
    bool repaint = false;            // the hover label changed: paint only
};

class GraphModel {
public:
    virtual ~GraphModel() = default;
    GraphModel(const GraphModel&) = delete;
    GraphModel& operator=(const GraphModel&) = delete;

    int32_t x_axis_type() const { return x_axis_type_; }
    const QString& x_title() const { return x_title_; }
    const QString& y_title() const { return y_title_; }

    // Builds the frame, the axes and the curve colours from the three layout texts. Returns an
    // empty text, or an error naming the module (the model is then left unbuilt).
    QString init_graph(const QByteArray& text1, const QByteArray& text2, const QByteArray& text3,
                       const QString& module);
    bool built() const { return built_; }
    int32_t client_width() const { return client_width_; }
    int32_t client_height() const { return client_height_; }
    const GraphAxes& axes() const { return axes_; }

    int curve_count() const { return static_cast<int>(curves_.size()); }
    const graph_curve_s& curve(int c) const { return curves_[static_cast<size_t>(c)]; }
    // Curve indices in draw order; the last is drawn on top.
    const std::vector<int>& draw_order() const { return draw_order_; }
    void bring_curve_to_front(int curve);

    // Binds a slot of a curve to a parameter row (a negative row unbinds it). False, and
    // nothing changed, when the curve or slot does not exist.
    bool set_para_idx(int curve, int slot, int32_t row);
    // Lowers every bound slot row by `offset` (rows removed ahead of this module's rows); a row
    // that would fall below 0 becomes unbound.
    void rebase_para_idx(int32_t offset);
    // Whether a slot of some curve is bound to the row.
    bool binds_row(int32_t row) const;

    // Recomputes every curve's pixels from the rows, then every point's box.
    void compute(const GraphRows& rows);
    // The response (Y value) of a curve at X value x, from the values of the last `compute`.
    virtual double point_func(int curve, double x) const = 0;
    // The curve's line as it is drawn: one clipped segment per pair of neighbouring columns.
    std::vector<segment_s> curve_segments(int curve) const;

    // Control points in ring order: by curve, then in the order each curve added them.
    const std::vector<ctl_point_s>& points() const { return points_; }
    // A point's box clipped to the plot, as it is drawn.
    rect_s point_rect(int point) const;
    // The point hit box of a centre: (x - 3, y - 3) to (x + 3, y + 3).
    static rect_s point_box(int32_t x, int32_t y);
    // The first point in ring order whose box holds (x, y), edges included; -1 for none.
    int point_at(int32_t x, int32_t y) const;
    // Index into points() of the dragged and of the hovered point; -1 for none.
    int dragged() const { return dragged_; }
    int hovered() const { return hovered_; }

    // Press (any button): the first point in ring order whose box holds (x, y) is dragged, its
    // curve comes to the front and the hover label goes. True when the window must redraw.
    bool mouse_down(int32_t x, int32_t y);
    // Move: drags the dragged point (its row edits are returned) or finds the hovered point
    // (the last hit in ring order).
    graph_move_s mouse_move(int32_t x, int32_t y, const GraphRows& rows);
    // Release: the drag ends.
    void mouse_up(int32_t x, int32_t y);
    // The hover label and its place: above the point, or below it near the top edge, kept
    // inside the plot's sides. Nothing when no point is hovered.
    std::optional<placed_text_s> hover_label(const TextMeasure& m) const;

    int32_t mouse_x() const { return mouse_x_; }
    int32_t mouse_y() const { return mouse_y_; }
    int32_t target_x() const { return target_x_; }
    int32_t target_y() const { return target_y_; }

protected:
    GraphModel(int32_t x_axis_type, const QString& x_title, const QString& y_title);

    // Adds a curve with `slot_count` unbound slots; returns its index.
    int add_curve(int slot_count);
    void add_ctl_point(int curve, int32_t role, uint32_t colour, const QString& label);
    // Orders the points by curve (stable); the constructor of a graph type calls it last.
    void link_ctl_points();

    // Fills the pixels of a curve (and maybe of another); called for every curve in index order.
    virtual void curve_func(int curve, const GraphRows& rows) = 0;
    // Places a point's box from the values of the last curve_func.
    virtual void pos_fn(ctl_point_s& point) = 0;
    // Turns the current mouse position into row edits.
    virtual void update_fn(const ctl_point_s& point, const GraphRows& rows,
                           std::vector<row_edit_s>& edits) = 0;

    // The row bound to a slot, or nothing when the slot is unbound or its row does not exist.
    std::optional<graph_row_s> slot_row(const GraphRows& rows, int curve, int slot) const;
    // The slot's current value; 0 for an unbound slot.
    float slot_value(const GraphRows& rows, int curve, int slot) const;
    // The slot's row when a drag may change it: bound, existing and free.
    std::optional<graph_row_s> free_slot(const GraphRows& rows, int curve, int slot) const;
    // Appends the edit of a slot's row with the value clamped to the row's limits.
    void commit_value(std::vector<row_edit_s>& edits, int curve, int slot, const graph_row_s& row,
                      float value) const;
    bool column_in_plot(int32_t x) const;
    bool row_in_plot(int32_t y) const;
    // Fills every pixel of a curve with value_to_y of f(x_to_value(column)).
    template <class F>
    void fill_pixels(int curve, F f)
    {
        std::vector<int32_t>& px = curves_[static_cast<size_t>(curve)].pixels;
        for (size_t c = 0; c < px.size(); ++c)
            px[c] = axes_.value_to_y(
                static_cast<float>(f(axes_.x_to_value(axes_.plot_left() + int32_t(c)))));
    }

    GraphAxes axes_;
    std::vector<graph_curve_s> curves_;

private:
    int32_t x_axis_type_ = kLinearAxis;
    QString x_title_;
    QString y_title_;
    bool built_ = false;
    int32_t client_width_ = 0;
    int32_t client_height_ = 0;
    std::vector<int> draw_order_;
    std::vector<ctl_point_s> points_;
    int dragged_ = -1;
    int hovered_ = -1;
    int32_t last_x_ = 0;
    int32_t last_y_ = 0;
    int32_t mouse_x_ = 0;
    int32_t mouse_y_ = 0;
    int32_t grab_dx_ = 0;
    int32_t grab_dy_ = 0;
    int32_t target_x_ = 0;
    int32_t target_y_ = 0;
};
