/*
 * Connects the language editor to the program's windows. start_languages gives the editor a
 * ShellLangWindows host and the progress window, then starts it. The host lists the windows to
 * translate and makes a design window and a Monitor window when none exists. It also rebuilds the
 * palette. translate_new_window applies the current language to a window made later, using the
 * section lang_window_section picks for it.
 */
#include "app/lang_shell.h"

#include "admin/ui/lang_walk.h"
#include "admin/ui/language_main_form.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "core/ui/tree_form.h"
#include "designer/image_form.h"
#include "dsp/ui/dspd_form.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>

namespace {

// Windows made per module or per group keep their designed texts: module control windows and
// their second-level windows, graph and equaliser windows, group windows.
bool keeps_designed_texts(const QWidget* w)
{
    // inherits also matches subclasses, so windows derived from these classes are left out as
    // well.
    static const char* const kClasses[] = {"TComponentForm", "TGrp_form", "TEQGrp_Form", "TLogoForm", "TBoxForm"};
    for (const char* c : kClasses)
        if (w->inherits(c))
            return true;
    return false;
}

class ShellLangWindows : public LangWindowHost {
public:
    explicit ShellLangWindows(ProgramShell& shell) : shell_(shell) {}

    // The start-up windows in their order, then every other window of the program that shows
    // translatable texts (the Monitor window, design windows, dialogs), by class and name.
    QList<QWidget*> program_windows() override
    {
        QList<QWidget*> windows;
        for (QWidget* w : shell_.startup_windows_made())
            if (w)
                windows.append(w);
        QList<QWidget*> others;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Skipped: windows already in the start-up list, unnamed windows, menus, popups,
            // tooltips and per-module windows.
            if (windows.contains(w) || w->objectName().isEmpty() || qobject_cast<QMenu*>(w)
                || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || keeps_designed_texts(w))
                continue;
            others.append(w);
        }
        // Sorted by class name, then object name, so the list has the same order on each call
        // whatever order the windows were made in.
        std::sort(others.begin(), others.end(), [](const QWidget* a, const QWidget* b) {
            const int by_class = qstrcmp(a->metaObject()->className(), b->metaObject()->className());
            return by_class != 0 ? by_class < 0 : a->objectName() < b->objectName();
        });
        return windows + others;
    }

    std::vector<std::unique_ptr<QWidget>> make_run_time_windows() override
    {
        std::vector<std::unique_ptr<QWidget>> made;
        const QList<QWidget*> windows = program_windows();
        const bool has_design = std::any_of(windows.begin(), windows.end(),
                                            [](const QWidget* w) { return w->inherits("TDSPDForm"); });
        // Made only when no such window is listed; the returned unique_ptrs own them, and they are
        // freed with the vector.
        if (!has_design)
            made.push_back(std::make_unique<TDSPDForm>(shell_.design_env(), nullptr, QRect()));
        const bool has_monitor = std::any_of(windows.begin(), windows.end(),
                                             [](const QWidget* w) { return w->inherits("TImageForm"); });
        // Same rule for the Monitor window, built from the shell's panels and label texts.
        if (!has_monitor)
            made.push_back(std::make_unique<TImageForm>(shell_.panels, shell_.label_texts, nullptr));
        return made;
    }

    void rebuild_palette() override
    {
        if (TTreeForm* palette = shell_.windows.TreeForm)
            palette->load_component_tree(document_kind::single_design);
    }

    QWidget* main_window() override { return shell_.windows.MainForm; }

private:
    ProgramShell& shell_;
};

} // namespace

void start_languages(ProgramShell& shell)
{
    TLanguage_Main* editor = shell.windows.Language_Main;
    if (!editor)
        return;
    editor->set_host(std::make_unique<ShellLangWindows>(shell));
    editor->set_progress_form(shell.windows.Progress_Form);
    editor->start();
}

void translate_new_window(ProgramShell& shell, QWidget* window)
{
    // Nothing happens when the editor or the window is missing.
    if (TLanguage_Main* editor = shell.windows.Language_Main; editor && window)
        editor->apply_language_to_form(window, lang_window_section(window));
}
