#pragma once
// TEQGrp_Form: the equaliser graph window. It paints what its EQ model (controls/graph/
// eq_model.h) holds: every shown band's bell curve, the sum, the numbered and bandwidth markers,
// the cursor read-out and the three drawn buttons "All", "show" and "bypass"; and it routes the
// mouse to the model. A value the user drags or a button sends is set in its row (origin user:
// the row's controls follow and the shell queues it for the processor); a row that follows a
// TTL input or an analogue channel is left alone and the band goes back to the row's value.
// The window follows its bound rows' values from elsewhere (knob turns, values from the
// processor) through the design context's signal; values the display tick shows are taken
// without redraw, and the tick ends with recalc_all.
//
// Drawing goes to three off-screen pictures: `back_bmp` (axes, grid, labels; drawn once),
// `curve_bmp` (curves and markers; redrawn when a band changes) and `paint_bmp` (what the
// window shows: the curves with the read-out and the buttons; made at every paint).
#include "controls/graph/eq_model.h"
#include "core/ui/shell_objects.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <array>

// The font of a drawn button's caption: the window's font, made smaller where the caption would
// not fit the button in it ("bypass" in a font wider than the designed one).
QFont eq_button_caption_font(const QFont& window_font, const QString& caption);

class TEQGrp_Form : public QWidget {
    Q_OBJECT
public:
    explicit TEQGrp_Form(QWidget* parent = nullptr);
    ~TEQGrp_Form() override;

    // The design data the bound rows live in (the window follows their values from then on).
    void set_shell_objects(const shell_objects_s& objects);
    const shell_objects_s& objects() const { return objects_; }

    const EqModel& model() const { return model_; }

    // Sets up `count` bands with their numbered markers. More than 16 (or fewer than 0) are
    // refused: an error naming `module` comes back and the window keeps no bands.
    QString init_bands(int count, const QString& module);
    int band_count() const { return model_.band_count(); }

    // Row binding of a band's bandwidth, frequency and gain (which: eq_quantity of
    // module_window_graph.h order 0, 1, 2), of a band's bypass, and of "Bypass_All" (band -2).
    void set_band_row(int band, int which, int32_t row);
    void set_bypass_row(int band, int32_t row);
    void set_symm_row(int32_t row);
    // Lowers every bound row by `offset`; a row that would fall below 0 becomes unbound.
    void rebase_rows(int32_t offset);

    // Band setters (band from 0; -2 is the whole equaliser for the bypass). With redraw the
    // band (or every band) is recomputed and the curves are redrawn. A band out of range is
    // ignored.
    void set_band_bandwidth(int band, float value, bool redraw);
    void set_band_freq(int band, float value, bool redraw);
    void set_band_gain(int band, float value, bool redraw);
    void set_band_bypass(int band, bool flag, bool redraw);
    void set_symm(int32_t value, bool redraw);
    void set_band_max_bandwidth(int band, float value);
    void set_band_max_gain(int band, float value);
    void set_band_max_freq(int band, float value);
    void set_band_min_bandwidth(int band, float value);
    void set_band_min_gain(int band, float value);
    void set_band_min_freq(int band, float value);
    // Every band from zero (unless skip, recomputed), markers placed, curves redrawn.
    void recalc_all(bool skip);
    // Band recomputations with redraw so far (setters with redraw and recalc_all).
    int redraws() const { return redraws_; }

    // The three pictures.
    const QImage& back_bmp() const { return drawn_background(); }
    const QImage& curve_bmp() const { return drawn_curves(); }
    // Times the curves were drawn into their picture: a change only marks them, the picture
    // is drawn when it is next asked for (a hidden window draws nothing).
    int curve_drawings() const { return curve_drawings_; }
    // What the window shows now (curves, read-out, buttons), made afresh by each call.
    const QImage& paint_bmp() const;
    // The window's font (8 points).
    const QFont& text_font() const { return font_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void draw_background() const;
    // The background, drawn when first needed (the window is made at start-up and shown
    // only when an EQ module's graph is opened); until curves are drawn, they are the
    // background alone.
    const QImage& drawn_background() const;
    // Marks the curves to be drawn again; drawn_curves draws them when they are asked for.
    void draw_curves();
    const QImage& drawn_curves() const;
    void make_band_markers(int band);
    QImage button_face(int button) const;
    void send_edits(const std::vector<row_edit_s>& edits);
    // A bound row's value, as the row holds it, reaches its band (with redraw as asked).
    void follow_row(int32_t row, bool redraw);
    void after_change(bool redraw);

    EqModel model_;
    shell_objects_s objects_;
    QMetaObject::Connection rows_followed_;
    QFont font_;
    mutable QImage back_bmp_;
    mutable QImage curve_bmp_;
    mutable QImage paint_bmp_;
    // Numbered markers per band: red, lime, grey.
    std::array<std::array<QImage, 3>, eq_geometry::max_bands> band_markers_;
    int redraws_ = 0;
    mutable bool curves_stale_ = true;
    mutable int curve_drawings_ = 0;
};
