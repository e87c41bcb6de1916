#include "app/design_windows.h"

#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/module_window_changes.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"

namespace {

// The frame room of the design window: right of the palette, below the main window, down to
// the status window, when the three show.
QRect design_window_room(const startup_windows_s& w)
{
    if (!w.MainForm || !w.MSGForm || !w.TreeForm || !w.MSGForm->isVisible())
        return QRect();
    const QRect main = window_frame(w.MainForm);
    const int left = window_frame(w.TreeForm).right() + 1;
    const int top = main.bottom() + 1;
    return QRect(QPoint(left, top), QPoint(main.right(), window_frame(w.MSGForm).top() - 1));
}

// The size the design window takes as its fit: the room less the frame, plus the frame the
// window itself takes off again.
QSize design_window_fit(const QRect& room, const QMargins& frame)
{
    if (!room.isValid())
        return QSize();
    return room.size().shrunkBy(frame) + QSize(TDSPDForm::kFrameWidth, TDSPDForm::kFrameHeight);
}

} // namespace

void close_dsp_window(ProgramShell& shell)
{
    QWidget* w = shell.design_windows.slot(kSingleDesignSlot);
    if (!w)
        return;
    if (TMainForm* main = shell.windows.MainForm)
        main->remove_window_menu(w);
    shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
    delete w;
}

TDSPDForm* new_dsp_window(ProgramShell& shell, bool show)
{
    close_dsp_window(shell);
    const startup_windows_s& windows = shell.windows;
    shell.context.editor_kind = document_kind::single_design;
    const QRect room = design_window_room(windows);
    // The status window's frame stands for the one the new window will be given.
    const QMargins frame = window_frame_margins(windows.MSGForm);
    auto* form = new TDSPDForm(shell.design_env(), nullptr, design_window_fit(room, frame));
    if (windows.TreeForm && windows.MainForm)
        move_window_frame(form, QPoint(window_frame(windows.TreeForm).right() + 1, window_frame(windows.MainForm).bottom() + 1));
    form->setWindowTitle(QStringLiteral("DSP Design Window"));
    form->set_dsp_number(0);
    shell.design_windows.set_slot(kSingleDesignSlot, form);
    // Values read back from the processor end their display tick with every equaliser window
    // redrawn (the rows' windows follow each value themselves).
    ProgramShell* program = &shell;
    DesignOnline& online = form->online();
    QObject::connect(&online, &DesignOnline::eq_recalc_all, form,
                     [program] { recalc_eq_windows(program->objects()); });
    if (TTreeForm* palette = windows.TreeForm) {
        QObject::connect(form, &TDSPDForm::design_window_activated, palette, &TTreeForm::show_module_tree);
        palette->DSP_RTView->show();
        palette->show();
        palette->load_component_tree(document_kind::single_design);
    }
    if (show) {
        form->show();
        if (TMainForm* main = windows.MainForm)
            main->add_window_menu(form);
    }
    return form;
}
