// The "Preset" window (TFm_preset): the current preset slot and its file.
#include "core/ui/fm_preset_form.h"

#include "core/design_context.h"
#include "core/online_state.h"
#include "core/doc/preset_slots.h"
#include "core/ui/window_frames.h"
#include "platform/paths.h"
#include "platform/clock_timer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kPresetWindowHeight = 96;
constexpr int kDefaultPaletteWidth = 220;
} // namespace

TFm_preset::TFm_preset(const preset_window_links_s& links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(links.context), online_(links.online), host_(links.host), main_window_(links.main_window),
      status_window_(links.status_window), palette_(links.palette)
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

    // The label above its selector: the window is as narrow as the palette, and a longer
    // translation of the label keeps the whole width.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);
    lay->addWidget(RzLabel1);
    lay->addWidget(RzCB_preset);
    lay->addWidget(RzGroupBox1);

    Tm_check_offline = new platform::ClockTimer(this, kCheckOfflineMs, false);
    Tm_check_offline->setObjectName(QStringLiteral("Tm_check_offline"));
    Tm_check_offline->set_handler([this] { Tm_check_offlineTimer(); });
    // The request-queue client of the window (code 0xC4) is registered by the shell's link
    // wiring, which keeps its slot in request_slot.

    if (context_) {
        connect(context_, &DesignContext::current_preset_slot_changed, this, &TFm_preset::select_preset);
        connect(context_, &DesignContext::preset_slot_changed, this, [this](int slot) {
            if (slot == context_->current_preset_slot())
                show_file_name(context_->preset_slot_file(slot));
        });
    }
}

void TFm_preset::FormCreate()
{
    // Visible from creation.
    show();
    if (main_window_)
        main_window_->show(); // runs the main window's first-showing duties
    if (status_window_)
        status_window_->show();
    if (palette_)
        palette_->show();
    place_windows();

    if (context_) {
        context_->set_current_preset_slot(0);
    } else {
        show_file_name(QString());
        RzCB_preset->setCurrentIndex(0);
    }

    if (host_)
        host_->new_in_all_slots();
}

void TFm_preset::place_windows()
{
    // Frames include a title bar even before the window manager has decorated the windows.
    const QRect avail = available_screen_area(this);

    // The main window: a bar across the top of the screen; the status window along the bottom.
    int main_bottom = avail.top() - 1;
    if (QWidget* main = main_window_) {
        set_window_frame(main, QRect(avail.left(), avail.top(), avail.width(), window_frame(main).height()));
        main_bottom = window_frame(main).bottom();
    }
    int status_top = avail.bottom() + 1;
    if (QWidget* status = status_window_) {
        const int h = window_frame(status).height();
        set_window_frame(status, QRect(avail.left(), avail.bottom() + 1 - h, avail.width(), h));
        status_top = window_frame(status).top();
    }

    // The preset window: left 0, the palette's width, directly below the main window; fixed.
    const int palette_width = palette_ && palette_->testAttribute(Qt::WA_Resized) ? window_frame(palette_).width()
                                                                                  : kDefaultPaletteWidth;
    const QMargins margins = window_frame_margins(this);
    const QSize client(palette_width - margins.left() - margins.right(),
                       std::max(kPresetWindowHeight, minimumSizeHint().height()));
    setFixedSize(client);
    set_window_frame(this, QRect(avail.left(), main_bottom + 1, palette_width, client.height() + margins.top() + margins.bottom()));

    // The palette directly below the preset window, down to the top of the status window.
    if (QWidget* palette = palette_) {
        const int top = window_frame(this).bottom() + 1;
        set_window_frame(palette, QRect(avail.left(), top, palette_width, std::max(1, status_top - top)));
    }
}

bool TFm_preset::on_line() const
{
    return online_ && online_->device_on_line();
}

void TFm_preset::RzCB_presetPropertiesCloseUp(int index)
{
    if (!context_ || !host_ || index == context_->current_preset_slot() || index < 0 || index >= kPresetSlots)
        return;
    // The windows that show the slot follow the context, also back to the open slot after a
    // refused switch.
    if (!host_->change_preset(index))
        return;
    recheck_online();
}

void TFm_preset::Tm_check_offlineTimer()
{
    if (on_line())
        return;
    Tm_check_offline->set_enabled(false);
    emit reconnect_requested();
}

void TFm_preset::on_device_preset(const QByteArray& status)
{
    constexpr int kPresetByte = 2;
    if (status.size() <= kPresetByte || !context_ || !host_)
        return;
    const int p = static_cast<uint8_t>(status[kPresetByte]);
    if (p >= kPresetSlots || p == context_->current_preset_slot())
        return;
    if (!host_->change_preset(p))
        return;
    emit off_line_requested();
    Tm_check_offline->set_enabled(true);
}

void TFm_preset::select_preset(int slot)
{
    if (slot < 0 || slot >= kPresetSlots || !context_)
        return;
    show_file_name(context_->preset_slot_file(slot));
    RzCB_preset->setCurrentIndex(slot);
}

void TFm_preset::show_file_name(const QString& path)
{
    RzLb_pfilename->setText(path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path));
}

void TFm_preset::recheck_online()
{
    if (!on_line())
        return;
    emit off_line_requested();
    Tm_check_offline->set_enabled(true);
}
