#pragma once
// "3rd Party Control": the window (the shell's `Fm_amx`, made once at start) that lists the
// addressed parameters of the compiled design, lets the user select the ones an outside
// controller may use, stores their address table into the processor, and prints and exports
// the list. The table itself is the model of comm/third_party_table.h; the window shows it,
// draws the check boxes, sends the block through the link and shows the messages.
#include "comm/port_use.h"
#include "comm/third_party_table.h"

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>

class DesignContext;
class DspDesign;
class QLabel;
class QPushButton;
class QTableWidget;
class LinkSession;
namespace platform {
class ClockTimer;
}

class TFm_amx : public QWidget {
    Q_OBJECT
public:
    // The design context and the link outlive the window.
    TFm_amx(DesignContext& context, LinkSession& link, QWidget* parent = nullptr);
    ~TFm_amx() override;

    ThirdPartyTable& table() { return *table_; }

    // Refills the grid from a design that was compiled (or rebound); null, or a design that is
    // not compiled, leaves the title row only.
    void fill_table(const DspDesign* design);
    // The document section: the state to write, and the state read for the loaded design.
    third_party_state_s save_to_stream() const;
    void load_from_stream(const DspDesign* design, const third_party_state_s& state);
    // The store sequence ended (0 stored, 1 to 3 failures, 4 the port in use: `refusal` says
    // by what).
    void store_result(int code, const port_refusal_s& refusal = {});

    // Handlers of the grid and the buttons. A grid row counts the title row as row 0.
    void RzSG_amxMouseDown(int row, int column);
    void Bt_storeClick();
    void Bt_saveClick();
    void Bt_print_setupClick();
    void Bt_printClick();
    // The label's blink (a tick of blink_timer).
    void blink_tick();

    // The printer the print-out goes to ("Printer setup" sets it up); made when first needed.
    QPrinter& printer();
    // The save dialog of "Save to file": the chosen path, empty when cancelled (tests replace it).
    std::function<QString()> ask_export_path;
    // Where "Print" goes when no printer was set up and the system has none: a PDF file the
    // user names, empty when cancelled (tests replace it).
    std::function<QString()> ask_print_path;

    QTableWidget* RzSG_amx;
    QLabel *RzLabel1, *RzLb_addr_qty, *RzLabel2, *RzLb_stored, *RzLb_pnt_progress;
    QPushButton *Bt_print_setup, *Bt_print, *Bt_save, *Bt_store;
    platform::ClockTimer* blink_timer;

signals:
    // A page of the print-out went to the printer (as its own job, unless it goes to a file).
    void page_printed(int page);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuild_grid();
    // Every column at least as wide as its title and its cells need.
    void fit_columns();
    void show_row(int row);
    void show_state();

    DesignContext& context_;
    LinkSession& link_;
    ThirdPartyTable* table_;
    // A printer that failed to begin a job stays busy for good: it is replaced by one with the
    // same settings, so a later setup or print is taken.
    void renew_printer();
    // Makes the printer ready for "Print": the one set up, else the system's default printer,
    // else a PDF file the user names (asked for each print). False when the user cancelled.
    bool choose_print_output(bool* asked_file);
    std::unique_ptr<QPrinter> printer_; // made when first needed
    bool grid_stale_ = false; // the table changed while the window was hidden
    bool blink_shown_ = true;
};
