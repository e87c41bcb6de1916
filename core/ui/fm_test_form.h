#pragma once
// "test": the developer test window (the shell's `Fm_test`, made once at start, stays on top,
// sized to its contents; no command of the program shows it). Its buttons dump the compiled
// tables and the shared design data into the debug logs, drive the display list with test
// values, keep a compiled DSP and MCU table and compare or rebuild from them, read and write
// single MCU words, send preset requests, and set the overload thresholds of the next compile.
// Three check boxes switch the debug lines of the value paths on. The texts come from
// core/developer_dumps.h; every call to the link is in the "link" part of the .cpp.
#include "dsp/online_values.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class DesignContext;
class DesignWindowTable;
class ModuleLibrary;
class ParameterOutput;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class AddressAccess;
class DesignSync;
class LinkSession;
class OpenDesignLink;
class RequestQueue;
class TDSPDForm;

namespace platform {
class ClockTimer;
}

// The objects the window works on; each may be null in a test that builds part of the program.
struct fm_test_links_s {
    DesignContext* context = nullptr;
    DesignWindowTable* design_windows = nullptr;
    ModuleLibrary* library = nullptr; // the overload thresholds of the compiler
    ParameterOutput* output = nullptr; // "show address out"
    LinkSession* link = nullptr;
    // The preset window's slot of the request queue ("P1".."P3" send through it); -1 none.
    std::function<int()> preset_request_slot;
    // "close element": the module control windows close.
    std::function<void()> close_elements;
    // "para": the "Debug View" window is shown.
    std::function<void()> show_debug_view;
};

class TFm_test : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRunDisplayMs = 1000;
    static constexpr int kRunDisplayValues = 5;

    explicit TFm_test(const fm_test_links_s& links = {}, QWidget* parent = nullptr);
    ~TFm_test() override;

    // Button handlers, by their captions.
    void Button1Click();  // "float"
    void Button2Click();  // "para"
    void Button3Click();  // "mcu"
    void Button4Click();  // "dsp"
    void Button5Click();  // "display"
    void Button6Click();  // "run disp"
    void Button7Click();  // "re_display"
    void Button8Click();  // "set" input overload threshold
    void Button9Click();  // "set" output overload threshold
    void Button10Click(); // "table"
    void Button11Click(); // "node info"
    void Button12Click(); // "btn_group"
    void Button13Click(); // "tmp table"
    void Button14Click(); // "compare table"
    void Button15Click(); // "table restore"
    void Button16Click(); // "Load variable"
    void Button17Click(); // "close element"
    void Button20Click(); // "go" of "mcu read"
    void Button21Click(); // "go" of "mcu write"
    void RzButton1Click(); // "On"
    void RzButton2Click(); // "Off"
    void preset_button_click(int preset); // "P1".."P3": preset 0..2
    // "run disp" tick: ten test values at display positions 0..9 of the design window.
    void Timer1Timer();

    // The check boxes of the group "debug" as the design windows' value paths read them.
    value_debug_flags_s value_debug() const;
    // An MCU access of this window waits for its answer (the loggers write to the memo).
    bool access_pending() const { return access_pending_; }
    // The tables "tmp table" kept (empty until then).
    const QByteArray& kept_dsp_table() const { return kept_dsp_; }
    const QByteArray& kept_mcu_table() const { return kept_mcu_; }

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    QPushButton *Button10, *Button11, *Button12, *Button13, *Button14, *Button15, *Button16, *Button17;
    QPushButton *Button20, *Button21, *Button22, *Button23, *Button24, *RzButton1, *RzButton2;
    QLineEdit *Edit_input_overload_threshold, *Edit_output_overload_threshold;
    QLineEdit *Edit_mcuread, *Edit_mcuwrite, *Edit_mcuwrite_data;
    QCheckBox *CB_address_in, *CB_mcu_address_in, *CB_address_out;
    QPlainTextEdit* Me;
    platform::ClockTimer* Timer1;

private:
    // The open single-processor design's window; null otherwise.
    TDSPDForm* design_window() const;
    // 0 BRIX system, 1 single-processor design, 2 none.
    int editor_kind() const;
    // The three dumps: "No working edit window" with no design, nothing for a BRIX system.
    void dump_table(int which);
    void debug_flags_changed();
    void error_box(const QString& text);
    QByteArray module_name(int32_t dsp_index, int32_t module_id) const;
    // An MCU word access from the fields; the answer is logged.
    void mcu_access(QLineEdit* address_field, QLineEdit* value_field, int write);

    // ---- link: the only calls to the link
    QByteArray link_build_table(int which) const;
    void connect_link();

    fm_test_links_s links_;
    // The parts of links_.link the window uses, taken once (null without a link).
    OpenDesignLink* design_link_ = nullptr;
    AddressAccess* access_ = nullptr;
    RequestQueue* requests_ = nullptr;
    DesignSync* sync_ = nullptr;
    QByteArray kept_dsp_;
    QByteArray kept_mcu_;
    qsizetype kept_mcu_compared_ = 0; // the part a processor reads back
    bool tables_kept_ = false;
    bool access_pending_ = false;
};
