#include "core/ui/fm_preset_form.h"

#include "app/main_form.h"
#include "core/design_context.h"
#include "core/online_state.h"
#include "core/doc/pm_file.h"
#include "app/msg_form.h"
#include "core/doc/preset_slots.h"
#include "core/ui/tree_form.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/vcl_timer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFm_preset* Fm_preset = nullptr;

namespace {
constexpr int kPresetWindowHeight = 96;
constexpr int kDefaultPaletteWidth = 220;
} // namespace

TFm_preset::TFm_preset(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Fm_preset"));
    setWindowTitle(QStringLiteral("Preset"));

    RzLabel1 = new QLabel(QStringLiteral("Preset number:"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzCB_preset = new QComboBox(this);
    RzCB_preset->setObjectName(QStringLiteral("RzCB_preset"));
    RzCB_preset->addItems({QStringLiteral("Preset 1"), QStringLiteral("Preset 2"), QStringLiteral("Preset 3")});
    RzCB_preset->setEditable(false);
    connect(RzCB_preset, &QComboBox::activated, this, &TFm_preset::RzCB_presetPropertiesCloseUp);

    RzGroupBox1 = new QGroupBox(QStringLiteral("File name"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzLb_pfilename = new QLabel(QStringLiteral("New"), RzGroupBox1);
    RzLb_pfilename->setObjectName(QStringLiteral("RzLb_pfilename"));
    auto* gl = new QVBoxLayout(RzGroupBox1);
    gl->setContentsMargins(6, 2, 6, 4);
    gl->addWidget(RzLb_pfilename);

    auto* row = new QHBoxLayout;
    row->addWidget(RzLabel1);
    row->addWidget(RzCB_preset, 1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);
    lay->addLayout(row);
    lay->addWidget(RzGroupBox1);

    Tm_check_offline = new platform::VclTimer(this, kCheckOfflineMs, false);
    Tm_check_offline->setObjectName(QStringLiteral("Tm_check_offline"));
    Tm_check_offline->set_handler([this] { Tm_check_offlineTimer(); });
    // Seam: the preset window's request-queue client (code 0xC4, word 0, callbacks
    // preset_change_failed / preset_change_succeeded) is registered with the link.
}

void TFm_preset::FormCreate()
{
    // Visible from creation.
    show();
    if (MainForm)
        MainForm->show(); // runs the main window's first-showing duties
    if (MSGForm)
        MSGForm->show();
    if (TreeForm)
        TreeForm->show();
    place_windows();

    if (MainForm)
        MainForm->design_context().current_preset_slot = 0;
    show_file_name(QString());
    RzCB_preset->setCurrentIndex(0);

    // A new design in each slot: slot 0, 1, 2, then back to slot 0.
    if (MainForm)
        MainForm->preset_commands().new_in_all_slots();
    if (MSGForm)
        MSGForm->set_pm_modified(0);
}

namespace {
// Places a window so that its frame (title bar and border included) covers `frame`.
void set_frame_geometry(QWidget* w, const QRect& frame)
{
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    w->setGeometry(frame.adjusted(g.left() - f.left(), g.top() - f.top(), g.right() - f.right(), g.bottom() - f.bottom()));
}

int frame_extra_width(QWidget* w) { return w->frameGeometry().width() - w->geometry().width(); }
int frame_extra_height(QWidget* w) { return w->frameGeometry().height() - w->geometry().height(); }
} // namespace

void TFm_preset::place_windows()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    // The main window: a bar across the top of the screen; the status window along the bottom.
    int main_bottom = avail.top() - 1;
    if (MainForm) {
        set_frame_geometry(MainForm, QRect(avail.left(), avail.top(), avail.width(), MainForm->frameGeometry().height()));
        main_bottom = MainForm->frameGeometry().bottom();
    }
    int status_top = avail.bottom() + 1;
    if (MSGForm) {
        const int h = MSGForm->frameGeometry().height();
        set_frame_geometry(MSGForm, QRect(avail.left(), avail.bottom() + 1 - h, avail.width(), h));
        status_top = MSGForm->frameGeometry().top();
    }

    // The preset window: left 0, the palette's width, directly below the main window; fixed.
    const int palette_width = TreeForm && TreeForm->testAttribute(Qt::WA_Resized) ? TreeForm->frameGeometry().width()
                                                                                  : kDefaultPaletteWidth;
    const QSize client(palette_width - frame_extra_width(this), kPresetWindowHeight);
    setFixedSize(client);
    set_frame_geometry(this, QRect(avail.left(), main_bottom + 1, palette_width, client.height() + frame_extra_height(this)));

    // The palette directly below the preset window, down to the top of the status window.
    if (TreeForm) {
        const int top = frameGeometry().bottom() + 1;
        set_frame_geometry(TreeForm, QRect(avail.left(), top, palette_width, std::max(1, status_top - top)));
    }
}

void TFm_preset::RzCB_presetPropertiesCloseUp(int index)
{
    if (!MainForm || index == MainForm->design_context().current_preset_slot || index < 0 || index >= kPresetSlots)
        return;
    if (!MainForm->change_preset(index)) {
        RzCB_preset->setCurrentIndex(MainForm->design_context().current_preset_slot); // the switch was refused
        return;
    }
    show_file_name(MainForm->design_context().preset_slots[index].file_name);
    // Seam: the Monitor window's preset combo and file label follow.
    MainForm->check_preset_menu(index);
    recheck_online();
}

void TFm_preset::Tm_check_offlineTimer()
{
    if (MainForm && MainForm->online().device_on_line())
        return;
    Tm_check_offline->set_enabled(false);
    // Seam: go on line again on the remembered port and ask the processor to change to the
    // current preset (connect_and_change_preset).
}

void TFm_preset::select_preset(int slot)
{
    if (slot < 0 || slot >= kPresetSlots || !MainForm)
        return;
    show_file_name(MainForm->design_context().preset_slots[slot].file_name);
    RzCB_preset->setCurrentIndex(slot);
    // Seam: the Monitor window's RzCobx_preset follows.
}

void TFm_preset::show_file_name(const QString& path)
{
    RzLb_pfilename->setText(path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path));
}

void TFm_preset::recheck_online()
{
    if (!MainForm || !MainForm->online().device_on_line())
        return;
    // Seam: go off line (go_off_line) and set sync_in_progress before waiting.
    Tm_check_offline->set_enabled(true);
}

// ---- Preset manager ----

void preset_manager_select(int slot)
{
    if (slot < 0 || slot >= kPresetSlots || !MainForm)
        return;
    MainForm->preset_commands().preset_manager_select(slot);
}

bool preset_manager_query_save()
{
    return !MainForm || MainForm->preset_manager().query_save();
}

void preset_manager_new()
{
    if (MainForm)
        MainForm->preset_manager().pm_new();
}

void preset_manager_save()
{
    if (MainForm)
        MainForm->preset_manager().pm_save();
}

void preset_manager_save_as()
{
    if (MainForm)
        MainForm->preset_manager().pm_save_as();
}

void preset_manager_open()
{
    if (MainForm)
        MainForm->preset_manager().pm_open();
}

void preset_manager_open_file(const QString& path)
{
    if (MainForm)
        MainForm->preset_manager().open_file(path);
}
