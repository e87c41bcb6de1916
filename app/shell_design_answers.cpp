/*
 * Answers the link's questions about the open design on behalf of the shell. State queries read
 * the design context and the design window table. The build and compare calls work on the current
 * design window's tables, copying the rows' values in first when the design is compiled.
 * Rebuilding from the processor takes two calls in order: reverse_dsp_table keeps its result in
 * rebuilt_, and reverse_mcu_table completes it and hands it to install_rebuilt, which swaps it in
 * after the save question. The display and value calls pass straight through to the design
 * window's on-line object and do nothing when no design window exists.
 */
#include "app/shell_design_answers.h"

#include "app/main_form.h"
#include "app/retrieve_boxes.h"
#include "app/shell.h"
#include "comm/retrieve_steps.h"
#include "core/design_context.h"
#include "designer/component_form.h"
#include "designer/module_window_display.h"
#include "core/doc/document_commands.h"
#include "dsp/compile_driver.h"
#include "dsp/design_rebuild.h"
#include "dsp/device_images.h"
#include "dsp/row_values_in_tables.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/msgbox.h"
#include "platform/native_files.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {
// Clamps the reported length to the bytes actually held. With a 10-byte table, a length of 16
// gives 10 bytes, and a length of -3 gives an empty view.
QByteArrayView view(const QByteArray& table, int length)
{
    return QByteArrayView(table.constData(), std::min<qsizetype>(table.size(), std::max(length, 0)));
}
} // namespace

ShellDesignAnswers::ShellDesignAnswers(ProgramShell& shell) : shell_(shell) {}

ShellDesignAnswers::~ShellDesignAnswers() = default;

// The current design window, which may be null; every method below checks it before touching the
// design.
TDSPDForm* ShellDesignAnswers::window() const { return shell_.design_windows.current(); }

int ShellDesignAnswers::editor_kind() const { return static_cast<int>(shell_.context.editor_kind); }

// Only the single-design slot counts here, whereas any_design_open also accepts the deployment
// slot.
bool ShellDesignAnswers::design_window_open() const { return shell_.design_windows.slot(kSingleDesignSlot) != nullptr; }

bool ShellDesignAnswers::any_design_open() const
{
    return shell_.design_windows.slot(kSingleDesignSlot) != nullptr || shell_.design_windows.slot(kDeploymentSlot) != nullptr;
}

bool ShellDesignAnswers::design_compiled() const { return shell_.context.design_compiled() != 0; }

int ShellDesignAnswers::current_preset_slot() const { return shell_.context.current_preset_slot(); }

bool ShellDesignAnswers::dsp_test_running() const { return shell_.context.dsp_test_running != 0; }

// ---------------------------------------------------------------- images and compares

namespace {
// The header stamped on each image: the preset slot cut to 16 bits, the context's sample-rate code
// and the current file name as path bytes.
image_header_s header_of(const DesignContext& ctx)
{
    image_header_s h;
    h.preset_slot = uint16_t(ctx.current_preset_slot());
    h.sample_rate_code = ctx.sample_rate_code();
    h.file_name = platform::path_bytes(ctx.current_file_name);
    return h;
}
} // namespace

// The compiled tables take the values set since the compile first, so the images hold what
// the windows show; the document saved afterwards holds them too.
void ShellDesignAnswers::build_dsp_table(QByteArray* out)
{
    TDSPDForm* w = window();
    if (!w || !out)
        return;
    // When the design is not compiled, the tables are imaged as they stand, without the rows'
    // values.
    if (design_compiled())
        put_row_values(w->design().tables, shell_.context);
    *out = get_dsp_image(w->design().tables.pools, 0, header_of(shell_.context));
}

void ShellDesignAnswers::build_mcu_table(QByteArray* out)
{
    TDSPDForm* w = window();
    if (!w || !out)
        return;
    if (design_compiled())
        put_row_values(w->design().tables, shell_.context);
    *out = get_mcu_image(w->design().tables.pools, header_of(shell_.context));
}

// Unlike the DSP and MCU images, the display image does not copy the rows' values and does not
// depend on the compiled flag.
void ShellDesignAnswers::build_display_table(QByteArray* out)
{
    if (TDSPDForm* w = window(); w && out)
        *out = get_display_image(w->design().tables.pools);
}

bool ShellDesignAnswers::compare_dsp_table(int dsp, const QByteArray& table, int length)
{
    TDSPDForm* w = window();
    if (!w)
        return false;
    // The bytes are clamped by view, and the reported length is passed on separately. The compiled
    // flag goes along as well.
    const table_compare_result_s r =
        ::compare_dsp_table(w->design().tables.pools, dsp, design_compiled(), view(table, length), length);
    // Only a match that carries a sample-rate code changes anything; a mismatch just returns
    // false.
    if (r.match && r.sample_rate_code) {
        const uint16_t code = *r.sample_rate_code;
        TMainForm* main = shell_.windows.MainForm;
        // Codes 0 and 1 go into the context and the selector at once. Any other code leaves the
        // context as it is and reaches the selector on a later event-loop turn, through a
        // QPointer, in case the main window is gone by then.
        if (code == 0 || code == 1) {
            shell_.context.set_sample_rate_code(uint8_t(code));
            if (main)
                main->set_sample_rate_combo(code);
        } else if (main) {
            // The selector's own message: shown once the receive step has returned.
            QTimer::singleShot(0, main, [m = QPointer<TMainForm>(main), code] {
                if (m)
                    m->set_sample_rate_combo(code);
            });
        }
    }
    // The result is the match alone, whatever happened to the sample-rate code.
    return r.match;
}

bool ShellDesignAnswers::compare_mcu_table(const QByteArray& table, int length)
{
    TDSPDForm* w = window();
    return w && ::compare_mcu_table(w->design().tables.pools, design_compiled(), view(table, length), length).match;
}

// ---------------------------------------------------------------- rebuild

// The rebuild runs inside the link's receive and timer steps: its refusal is shown once the
// step has returned.
void ShellDesignAnswers::show_failure(const rebuild_failure_s& failure)
{
    // The detail, when present, goes on its own line under the text.
    QString text = failure.text;
    if (!failure.detail.isEmpty())
        text += QLatin1Char('\n') + failure.detail;
    show_retrieve_box(shell_.retrieve.get(), failure.caption, text, platform::MsgIcon::Stop);
}

bool ShellDesignAnswers::reverse_dsp_table(const QByteArray& table, int length)
{
    // Any earlier rebuilt design is dropped first, so a failed DSP step leaves nothing for a
    // following MCU step to complete.
    rebuilt_.reset();
    rebuild_failure_s failure;
    // A negative length becomes 0 here, and view also caps it at the table's size.
    rebuilt_ = ::reverse_dsp_table(shell_.design_env(), view(table, length), std::max(length, 0), &failure);
    if (!rebuilt_) {
        show_failure(failure);
        return false;
    }
    return true;
}

bool ShellDesignAnswers::reverse_mcu_table(const QByteArray& table, int length)
{
    // An MCU step with no kept DSP result is refused without a box.
    if (!rebuilt_)
        return false;
    rebuild_failure_s failure;
    if (!::reverse_mcu_table(*rebuilt_, view(table, length), std::max(length, 0), &failure)) {
        // On failure the kept design is dropped, so the next MCU step needs a fresh DSP step.
        rebuilt_.reset();
        show_failure(failure);
        return false;
    }
    // install_rebuilt reads rebuilt_, so the reset must come after it. The reset happens whether
    // or not the install succeeded, so each DSP result is installed at most once.
    const bool installed = install_rebuilt();
    rebuilt_.reset();
    return installed;
}

bool ShellDesignAnswers::install_rebuilt()
{
    TMainForm* main = shell_.windows.MainForm;
    if (!main)
        return false;
    // The open design is asked about (Yes/No, naming its preset for "Retrieve all presets")
    // and closed by File > New; a save that did not happen keeps it open and the rebuilt design
    // is dropped.
    DocumentCommands& documents = main->documents();
    // The save question names the current preset only while "Retrieve all presets" runs; otherwise
    // the subject is empty.
    const QString subject = shell_.retrieve && shell_.retrieve->retrieve_all_running()
                                ? documents.slot_subject(documents.context().current_preset_slot())
                                : QString();
    // Either a No at the save question or a failed File > New leaves the open design untouched.
    if (!documents.ask_save_yes_no(subject) || !documents.file_new())
        return false;
    // The window is read again after File > New, because that step decides which design window is
    // current.
    TDSPDForm* form = window();
    if (!form)
        return false;
    // The design is replaced before the component forms are made, so the forms are built for the
    // rebuilt modules.
    form->replace_design(rebuilt_->install());
    DspDesign& design = form->design();
    form->create_component_forms();
    // The tables were built while the rows had no controls: compiled again now that every row
    // has its control (made, or planned until its module window is made), the display list
    // holds their meters.
    if (compile_silent(design, true) == kCompiled)
        design.services().design_compiled(design);
    shell_.controls.reset_meters();
    // The selector shows the context's code, which must already hold any value the rebuild set.
    main->set_sample_rate_combo(shell_.context.sample_rate_code());
    form->update_resource_status();
    form->redraw_background();
    // What the rebuild left out, and a sample-rate code the selector cannot show (its own
    // message; the selector keeps its item).
    for (const rebuild_failure_s& notice : rebuilt_->notices)
        show_failure(notice);
    // For a code other than 0 or 1, the next preset of the retrieve is held until the selector has
    // taken the code on a later turn, and then released. Both pointers are guarded in case either
    // object is deleted first.
    if (const uint16_t code = rebuilt_->retrieved_sample_rate_code; code != 0 && code != 1) {
        RetrieveSteps* retrieve = shell_.retrieve.get();
        if (retrieve)
            retrieve->hold_next_preset();
        QTimer::singleShot(0, main, [m = QPointer<TMainForm>(main), code, r = QPointer<RetrieveSteps>(retrieve)] {
            if (m)
                m->set_sample_rate_combo(code);
            if (r)
                r->release_next_preset();
        });
    }
    return true;
}

// ---------------------------------------------------------------- display list and values

void ShellDesignAnswers::display_resend(const QString&)
{
    // The system file name is not used. Only modules whose window has been made and is visible
    // resend their meters; hidden or deferred windows add nothing to the reset list.
    TDSPDForm* w = window();
    if (!w)
        return;
    DspDesign& design = w->design();
    design.tables.display_list.reset_for_resend();
    const shell_objects_s objects = shell_.objects();
    for (const dsp_node_s* m : design.modules())
        if (TComponentForm* form = shell_.module_windows.made_window_of(m); form && form->isVisible())
            resend_window_meters(objects, form);
}

void ShellDesignAnswers::clear_display_list()
{
    if (TDSPDForm* w = window())
        w->design().tables.display_list.clear();
}

// Returns empty address lists when no design window exists.
variable_reads_s ShellDesignAnswers::read_variables()
{
    variable_reads_s out;
    if (TDSPDForm* w = window()) {
        read_variable_request_s r = w->online().read_variables();
        out.dsp_addresses = std::move(r.dsp_addresses);
        out.mcu_addresses = std::move(r.mcu_addresses);
    }
    return out;
}

// Like the calls below it, the value is dropped silently when no design window exists.
void ShellDesignAnswers::mcu_value(uint16_t address, uint16_t value)
{
    if (TDSPDForm* w = window())
        w->online().mcu_value(address, value);
}

void ShellDesignAnswers::display_values(int count, int first_position, const QByteArray& values)
{
    if (TDSPDForm* w = window())
        w->online().display_values(count, first_position, values);
}

void ShellDesignAnswers::set_variables(const uint16_t* addresses, const uint16_t* values, int count)
{
    if (TDSPDForm* w = window())
        w->online().set_variables(addresses, values, count);
}

bool ShellDesignAnswers::may_modify_design() const
{
    // A bit test on the logged-in user's rights.
    return (shell_.session.logged_user.rights & right_modify_design) != 0;
}
