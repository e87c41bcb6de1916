#pragma once
// TGrp_form: the parameter graph window of a compressor, limiter, band filter, pass filter or
// crossover module. The window paints what its graph model (controls/graph) holds and routes
// the mouse to it: a press on a control point starts a drag, every move sets the dragged
// point's row edits in their rows (origin user: the rows' controls follow and the shell queues
// them for the processor), then redraws; a bound row changed elsewhere (a knob, a value from
// the processor) reaches it through the design context's signal and `para_changed`.
//
// The graph types are the subclasses of gfm_windows.h; the shell's `Grp_form` made at start is
// a plain TGrp_form without a model and is never built or shown.
#include "controls/graph/graph_model.h"
#include "core/ui/shell_objects.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>

class TGrp_form : public QWidget {
    Q_OBJECT
public:
    explicit TGrp_form(QWidget* parent = nullptr);
    ~TGrp_form() override;

    // The design data the window reads its rows from (it follows their values from then on).
    void set_shell_objects(const shell_objects_s& objects);
    const shell_objects_s& objects() const { return objects_; }

    // The graph model (null for the start-up instance) and its graph type (-1 none).
    GraphModel* model() const { return model_.get(); }
    int graph_type() const { return graph_type_; }

    // Builds the window from layout texts 1 to 3 (fields 7 to 9 of the "GrpBtn" row): size,
    // plot, axes, grid, labels and curve colours. Returns an empty text, or an error naming
    // `module` and the bad text; the window is then left unbuilt (it shows an empty plot and
    // no point reacts) at its old size.
    QString init_graph(const QByteArray& text1, const QByteArray& text2, const QByteArray& text3,
                       const QString& module);
    bool built() const { return model_ && model_->built(); }

    // Binds a curve slot to a parameter row; false for a curve or slot the type lacks.
    bool set_para_idx(int curve, int slot, int32_t row);
    // Lowers every bound row by `offset` (rows removed ahead of this module's); 0 refreshes.
    void rebase_para_idx(int32_t offset);
    // A bound row's value changed: recompute and redraw everything (the arguments are not used).
    void para_changed(int curve, int slot, float value);
    // Recomputes every curve and point from the rows and repaints.
    void redraw();
    // Number of redraws so far (each knob turn, value from the processor or drag step is one).
    int redraws() const { return redraws_; }

    // The static picture (background, frame, grid, labels, titles) and the picture with the
    // curves and points that the window shows under the hover label.
    const QImage& background() const;
    const QImage& work_bitmap() const;
    // The font of the labels and titles.
    const QFont& label_font() const { return font_; }

protected:
    // A graph window of a type: `model` supplies the curves, points and mathematics.
    TGrp_form(QWidget* parent, std::unique_ptr<GraphModel> model, int graph_type);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void draw_background();
    void draw_curves();
    // Draws what is stale of the two pictures.
    void draw_pictures() const;
    void apply_edits(const std::vector<row_edit_s>& edits);

    std::unique_ptr<GraphModel> model_;
    int graph_type_ = -1;
    shell_objects_s objects_;
    QMetaObject::Connection rows_followed_;
    QImage background_;
    QImage work_bitmap_;
    mutable bool background_stale_ = false;
    mutable bool curves_stale_ = false;
    mutable bool work_stale_ = false;
    QFont font_;
    GraphRowTable no_rows_;   // read while no design is set: every slot reads 0
    int redraws_ = 0;
};
