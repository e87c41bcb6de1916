#pragma once
// "Communication": the hidden link window (the shell's `COM_Form`), a diagnostic view
// over the link object: its buttons call the link's operations, its lamps, memos and frame
// log follow the link's signals. It holds the link by reference; the shell owns the link.
#include "comm/link_state.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <deque>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class AddressAccess;
class DesignSync;
class FrameEngine;
class LinkDiagnostics;
class LinkSession;
class PortScanner;

// The frame log bitmap: 16 rows 15 pixels apart in a bitmap 260 pixels high and as wide as
// the window, a black marker beside the newest row.
constexpr int kFrameLogRows = 16;
constexpr int kFrameLogRowHeight = 15;
constexpr int kFrameLogHeight = 260;
constexpr int kFrameLogMarkerWidth = 10;
// Lines the memos of the window keep (Connect_Memo, RX_Even_Memo, Memo2, Memo3).
constexpr int kMemoLineLimit = 2000;

// A lamp of the "System State Flag" panel: type 1 normal colour, type 2 failure colour.
class TLinkLed : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLed(const QString& caption, QWidget* parent = nullptr);
    void set_lit(bool on);
    bool lit() const { return lit_; }
    void set_type(int type);
    int type() const { return type_; }

private:
    void repaint_lamp();
    bool lit_ = false;
    int type_ = 1;
};

class TCOM_Form : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TCOM_Form(LinkSession& link, QWidget* parent = nullptr);

    LinkSession& link() { return link_; }

    // The frame log: the line is written as row frame_log_row of frame_log_bitmap, the
    // marker moves beside it, the window repaints it, and frame_log_row advances (0..15,
    // wrapping). The link calls it for every logged line.
    void log_line(const QString& text);
    // A white bitmap as wide as the window, from row 0 (the return to off line). The bitmap
    // is made when it is first drawn on or read, so a hidden window holds none.
    void prepare_frame_log();
    // The frame log bitmap (made white and as wide as the window when there is none yet).
    const QImage& frame_log_bitmap() const;
    // "Save" of the connection panel: Connect_Memo as Table_MSG.TXT in the program folder.
    bool save_connect_memo();
    // A line of Connect_Memo: a hidden window keeps its lines (as many as the memo keeps) and
    // lays them out when it shows, so a probe that fails every tick costs no text layout.
    void add_connect_line(const QString& line);
    TLinkLed* led(LinkLed which) const;

    // Controls.
    QPlainTextEdit* Connect_Memo;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo3;
    QPlainTextEdit* RX_Even_Memo;
    QWidget* frame_log_pane;   // paints frame_log_bitmap
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* RzCheckBox1;
    QCheckBox* RzCheckBox2;
    QPushButton *Button1, *Button2, *Button3, *Button6, *Button8, *Button20, *Button21;
    QPushButton *RzButton1, *RzButton2, *RzButton3, *RzButton4, *RzButton5, *RzButton6, *RzButton8, *RzButton9;
    QPushButton *RzButton10, *RzButton11, *Save_CMD_RzBtn, *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;
    QSpinBox* RzSpinEdit1;
    QLineEdit *Edit_mcuread, *Edit_mcuwrite, *Edit_mcuwrite_data, *RzEdit1;
    QLabel *Label14, *Label16;
    TLinkLed *On_LineLed, *DSP_CFGLed, *MCU_CFGLed, *DSP_UPLed, *MCU_UPLed;
    int frame_log_row = 0;
    int test_range = 50;
    int test_counter = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

signals:
    // "Q Info": the status dialog with the structure-mismatch question.
    void status_dialog_requested(const QString& caption, const QString& text, int type);

private:
    void build_controls();
    void follow_link();
    // The bitmap follows the window's width, keeping what it holds.
    void fit_frame_log_width();
    void show_buffers();
    void vr_request(uint8_t a, uint8_t b, const char* label);

    void flush_connect_lines();
    QImage& frame_log_image() { return const_cast<QImage&>(frame_log_bitmap()); }

    LinkSession& link_;
    // The parts of the link it shows and drives: the frame log, lamps and check boxes, the
    // address access and link acquisition, the table upload, the power port, the transmit
    // queue ("Buffer").
    LinkDiagnostics& diagnostics_;
    AddressAccess& access_;
    DesignSync& sync_;
    PortScanner& scanner_;
    FrameEngine& engine_;
    std::deque<QString> pending_connect_lines_;
    mutable QImage frame_log_bitmap_; // null until first drawn on or read
};
