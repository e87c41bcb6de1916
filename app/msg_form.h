#pragma once
// "System Status": the program's log and status bar (the shell's `MSGForm`). Its panes follow
// the design context the shell gives it (design_compiled, design_modified, pm_file_modified
// and the document kind); its three flag setters set the context's flags, and the main
// window's commands follow the context as the panes do.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class DesignContext;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTimer;

// Fixed-point text of a value rounded to `precision` significant digits and `digits`
// decimals, half away from zero (45.678, 4, 1 -> "45.7"; 12.25, 4, 1 -> "12.3").
QString float_to_fixed_text(double value, int precision, int digits);

// Text of the DSP-load pane for a document kind (`editor_kind`: 1 single-processor design,
// 0 BRIX system); nothing for any other kind (the pane keeps its text).
std::optional<QString> dsp_usage_text(int kind, float dsp0_load, uint32_t dsp0_lines, float dsp1_load);

constexpr int kMaxDisplayLines = 512;
constexpr float kDspLoadLimit = 103.0f;

// Link-state pane: a glyph (image 0 off line, 1 on line) and a text.
class TRzGlyphStatus : public QWidget {
    Q_OBJECT
public:
    explicit TRzGlyphStatus(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    int image_index() const { return image_index_; }
    // Shows glyph `index`; the pane is repainted only when the glyph changes.
    void set_image_index(int index);

private:
    QLabel* glyph_;
    QLabel* text_;
    QPixmap glyphs_[2]; // off line, on line: drawn once
    int image_index_ = 0;
};

class TMSGForm : public QWidget {
    Q_OBJECT
public:
    explicit TMSGForm(QWidget* parent = nullptr);

    // The design data whose flags the window sets and shows (at once, then as they change) and
    // whose document kind it shows.
    void set_design_context(DesignContext* context);

    // Appends one line to the status log (the second argument is ignored).
    void add_log_line(const QString& text, int ignored = 0);
    // design_compiled := flag; the pane shows "Compiled" / "Not Compiled".
    void set_compiled(int flag);
    // design_modified := flag; the pane shows "Modified" / empty.
    void set_modified(int flag);
    // pm_file_modified := flag; the pane shows "Pm file modified" / empty.
    void set_pm_modified(int flag);
    // DSP load of the last estimate into SzSP_resource (text by dsp_usage_text).
    void show_dsp_usage(float dsp0_load, uint32_t dsp0_lines, float dsp1_load);
    // Link pane: image 1 "Communication on" while on line, image 0 "Communication off".
    void set_link_state(bool on_line);

    QPlainTextEdit* MSG_RzRichEdit;
    QStatusBar* MSG_RSBar;
    TRzGlyphStatus* CON_RzGlyphStatus;
    QLabel* RzSP_pmfile;
    QLabel* FreezePane1;
    QLabel* SzSP_modify;
    QLabel* SzSP_compile;
    QLabel* SzSP_resource;
    QLabel* RzClockStatus1;

protected:
    void showEvent(QShowEvent* e) override;
    // On a screen too narrow for every pane the clock gives way, so the others stay whole.
    void resizeEvent(QResizeEvent* e) override;

private:
    void update_clock();
    void show_compiled(int flag);
    void show_modified(int flag);
    void show_pm_modified(int flag);
    QTimer* clock_timer_;
    DesignContext* context_ = nullptr;
    int panes_width_ = 0; // width the status bar needs with every pane, the clock included
};
