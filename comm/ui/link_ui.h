#pragma once
// How the link reaches controls of other windows (main window, Monitor window, preset
// window, status window): by window and control object names, so the link needs none of
// their headers. Missing windows or controls are skipped.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

namespace link_ui {

QWidget* find_window(const char* window);
QObject* find_control(const char* window, const char* control);
void set_enabled(const char* window, const char* control, bool on);
void set_window_enabled(const char* window, bool on);
void set_combo_items(const char* window, const char* control, const QStringList& items);
void set_combo_text(const char* window, const char* control, const QString& text);

// "System Status" log line and link pane.
void status_log(const QString& line, int colour = 0);
void status_link_state(bool on_line);
// The program's non-modal status dialog.
void status_dialog(const QString& caption, const QString& text, int type);

// Hooks of the panel windows for the return to off line (edit mode, meters, menus).
struct PanelHooks {
    std::function<void()> panels_edit_mode;
    std::function<void()> reset_meters;
    std::function<void(bool)> param_menus_visible;
    std::function<void()> clear_table_store_state;
};
PanelHooks& panel_hooks();

} // namespace link_ui
