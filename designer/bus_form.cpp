/*
 * Builds the channel dialog: 64 radio buttons at fixed pixel places on a raised panel, with OK and
 * Cancel centred below and a fixed window size. OK reads the channel from the checked radio's
 * caption, marks the unused reservations of that channel in the design context as used with the
 * owning module's id and first row, then locks the panel and closes. Cancel unlocks the panel and
 * the chosen channel's radio and frees every reservation of that channel.
 */
#include "designer/bus_form.h"

#include "core/design_context.h"
#include "core/ui/dialog_keys.h"
#include "designer/component_form.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kColumns = 8;
constexpr int kColumnStep = 56;
constexpr int kRowStep = 16;
constexpr int kMargin = 8;
constexpr int kRadioWidth = 52;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The channel number a radio's caption carries after "CH" (at most two digits); 0 when none.
int caption_channel(const QRadioButton* radio)
{
    // Reads the two characters after "CH": "CH12" gives 12, "CH7" gives 7; a caption with no
    // number there gives 0.
    bool ok = false;
    const int n = radio->text().mid(2, 2).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TBus_Form::TBus_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Bus_Form"));
    setWindowTitle(QStringLiteral("Data Bus Stream"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    for (int n = 1; n <= kChannels; ++n) {
        auto* r = new QRadioButton(QStringLiteral("CH%1").arg(n), Panel1);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(n));
        // Numbers run down each column first: CH10 is column 1, row 1, placed at x 8 + 56 = 64, y
        // 8 + 16 = 24.
        const int column = (n - 1) / kColumns;
        const int row = (n - 1) % kColumns;
        r->setGeometry(kMargin + kColumnStep * column, kMargin + kRowStep * row, kRadioWidth, kRowStep);
        radios_.push_back(r);
    }
    // 8 + 56 × 7 + 52 + 8 = 460 pixels wide, and 8 + 16 × 8 + 8 = 144 pixels high.
    const int panel_width = kMargin + kColumnStep * (kColumns - 1) + kRadioWidth + kMargin;
    const int panel_height = kMargin + kRowStep * kColumns + kMargin;
    Panel1->setGeometry(kMargin, kMargin, panel_width, panel_height);

    const int buttons_top = kMargin + panel_height + kMargin;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Both buttons sit around the panel's centre (x 238): OK at x 155 and Cancel at x 246, 16
    // pixels apart, at y 160.
    Button1->setGeometry(kMargin + panel_width / 2 - kButtonWidth - kMargin, buttons_top, kButtonWidth, kButtonHeight);
    CancelButt = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButt->setObjectName(QStringLiteral("CancelButt"));
    CancelButt->setGeometry(kMargin + panel_width / 2 + kMargin, buttons_top, kButtonWidth, kButtonHeight);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(CancelButt, &QPushButton::clicked, this, [this] { CancelButtClick(); });
    new DialogKeys(*this, Button1, CancelButt);
    // The window is 476 x 193 and cannot be resized.
    setFixedSize(kMargin + panel_width + kMargin, buttons_top + kButtonHeight + kMargin);
}

void TBus_Form::set_owner(QWidget* button, DesignContext* context)
{
    owner_ = button;
    context_ = context;
    setProperty("brix_button", QVariant::fromValue<QObject*>(button));
}

QRadioButton* TBus_Form::radio(int channel) const
{
    // Channels count from 1, so the channel 0 that means "none chosen" gives null and callers skip
    // it.
    if (channel < 1 || channel > static_cast<int>(radios_.size()))
        return nullptr;
    return radios_[static_cast<std::size_t>(channel - 1)];
}

void TBus_Form::Button1Click()
{
    for (QRadioButton* r : radios_) {
        if (!r->isChecked())
            continue;
        // A checked radio whose caption has no number keeps the channel chosen earlier.
        if (const int n = caption_channel(r))
            chosen_channel_ = n;
        // Without design data only the channel is recorded.
        if (!context_)
            continue;
        // The owning button's module: its id and first row.
        const auto* window = owner_ ? qobject_cast<const TComponentForm*>(owner_->window()) : nullptr;
        for (auto& node : context_->bus_channels) {
            if (node.channel != chosen_channel_ || node.used)
                continue;
            node.used = 1;
            node.module_id = window ? static_cast<int32_t>(window->module_id) : 0;
            // first_row <= last_row means the module has rows; otherwise -1 is stored.
            node.parameter = window && window->first_row <= window->last_row ? window->first_row : -1;
            if (QRadioButton* chosen = radio(chosen_channel_))
                chosen->setEnabled(false);
        }
    }
    // The panel is locked even when no radio was checked.
    Panel1->setEnabled(false);
    close();
}

void TBus_Form::CancelButtClick()
{
    Panel1->setEnabled(true);
    if (QRadioButton* r = radio(chosen_channel_))
        r->setEnabled(true);
    // Cancel leaves the dialog open and keeps chosen_channel_. It frees every reservation of that
    // channel, whoever marked it; with nothing chosen only reservations of channel 0 are touched.
    if (!context_)
        return;
    for (auto& node : context_->bus_channels)
        if (node.channel == chosen_channel_)
            node.used = 0;
}
