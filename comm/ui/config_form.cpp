// The store window (TConfigForm): "Store to processor" and its steps.
#include "comm/ui/config_form.h"
#include "comm/ui/link_error_box.h"

#include "comm/link_session.h"
#include "comm/store_steps.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"
#include "platform/style_icons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Height the details panel takes when open; closed, set_details_open fixes it at 0, and the
// fixed-size layout then shrinks the window.
constexpr int kDetailsHeight = 102;
// Minimum width of each status label, so the column does not jump as the model's status texts
// change length.
constexpr int kStatusWidth = 110;

// Makes a label parented to the window and names it, so it can be found by object name like the
// other controls.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

TConfigForm::TConfigForm(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), link_(link), design_link_(link.open_design()),
      steps_(new StoreSteps(link, this))
{
    setObjectName(QStringLiteral("ConfigForm"));
    // The title starts as the model's caption; caption_changed keeps it in step afterwards.
    setWindowTitle(steps_->caption());

    auto* grid = new QGridLayout;
    Label1 = label(this, "Label1", QStringLiteral("Process"));
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Status"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    RzLabel1->setFont(bold);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(RzLabel1, 0, 1);
    RzLabel2 = label(this, "RzLabel2", QStringLiteral("Compile check"));
    RzLabel3 = label(this, "RzLabel3", QStringLiteral("Communication check"));
    RzLabel4 = label(this, "RzLabel4", QStringLiteral("Store to DSP"));
    RzLabel5 = label(this, "RzLabel5", QStringLiteral("Store to MCU"));
    // The four status labels start with the model's texts for their rows; row_changed replaces
    // them later.
    CFT_RzLabel = label(this, "CFT_RzLabel", steps_->row(StoreRow::Compile));
    OLC_RzLabel = label(this, "OLC_RzLabel", steps_->row(StoreRow::Communication));
    STD_RzLabel = label(this, "STD_RzLabel", steps_->row(StoreRow::Dsp));
    STM_RzLabel = label(this, "STM_RzLabel", steps_->row(StoreRow::Mcu));
    // The order here matches status_label (0 Compile, 1 Communication, 2 Dsp, 3 Mcu), so grid row
    // i+1 pairs each name with its status; the loop reads names[i], so kStoreRows must not exceed
    // these four.
    QLabel* names[] = {RzLabel2, RzLabel3, RzLabel4, RzLabel5};
    for (int i = 0; i < kStoreRows; ++i) {
        grid->addWidget(names[i], i + 1, 0);
        status_label(i)->setMinimumWidth(kStatusWidth);
        grid->addWidget(status_label(i), i + 1, 1);
    }

    Store_Btn = new QPushButton(QStringLiteral("Store"), this);
    Store_Btn->setObjectName(QStringLiteral("Store_Btn"));
    Close_Btn = new QPushButton(QStringLiteral("Close"), this);
    Close_Btn->setObjectName(QStringLiteral("Close_Btn"));
    Detail_Btn = new QPushButton(QStringLiteral("Details"), this);
    Detail_Btn->setObjectName(QStringLiteral("Detail_Btn"));
    Detail_Btn->setIcon(platform::style_icon(style(), QStyle::SP_ArrowDown));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Detail_Btn);
    buttons->addStretch();
    buttons->addWidget(Store_Btn);
    buttons->addWidget(Close_Btn);

    // The panel starts hidden at height 0 with details_open_ false, so a first
    // set_details_open(false) returns at once and changes nothing.
    Det_Panel = new QWidget(this);
    Det_Panel->setObjectName(QStringLiteral("Det_Panel"));
    RzMemo1 = new QPlainTextEdit(Det_Panel);
    RzMemo1->setObjectName(QStringLiteral("RzMemo1"));
    RzMemo1->setReadOnly(true);
    RzMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RzMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* panel = new QVBoxLayout(Det_Panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(RzMemo1);
    Det_Panel->setFixedHeight(0);
    Det_Panel->hide();

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);
    root->addWidget(Det_Panel);
    // With a fixed size constraint the window takes the size of its contents, so opening or
    // closing the details panel grows or shrinks the window.
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(Store_Btn, &QPushButton::clicked, this, &TConfigForm::Store_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &TConfigForm::Close_BtnClick);
    connect(Detail_Btn, &QPushButton::clicked, this, &TConfigForm::Detail_BtnClick);
    // Escape presses "Close" (not while a run holds it); the focus starts on it, so Enter
    // starts no store by itself.
    auto* keys = new DialogKeys(*this, nullptr, Close_Btn);
    keys->set_first_field(Close_Btn);

    StoreSteps* s = steps_;
    connect(s, &StoreSteps::caption_changed, this, &QWidget::setWindowTitle);
    connect(s, &StoreSteps::row_changed, this, [this](StoreRow r, const QString& text) {
        status_label(int(r))->setText(text);
    });
    connect(s, &StoreSteps::details_added, RzMemo1, &QPlainTextEdit::appendPlainText);
    connect(s, &StoreSteps::details_cleared, RzMemo1, &QPlainTextEdit::clear);
    connect(s, &StoreSteps::details_collapsed, this, [this] { set_details_open(false); });
    connect(s, &StoreSteps::details_opened, this, [this] { set_details_open(true); });
    // The model clears this while a run goes on; Close follows it directly, but Store also needs
    // the interface unlocked, so the flag is kept and enable_store combines both.
    connect(s, &StoreSteps::buttons_enabled, this, [this](bool on) {
        run_allows_store_ = on;
        Close_Btn->setEnabled(on);
        enable_store();
    });
    // "Store" also follows the interface lock (on line, "Detect", an MCU update), as the main
    // window's "Store" does.
    ui_locked_ = link.rs232_ui_locked();
    connect(&link, &LinkSession::lock_changed, this, [this](bool locked) {
        ui_locked_ = locked;
        enable_store();
    });
    // Applies the starting combination, e.g. run_allows_store_ true with ui_locked_ true leaves
    // Store disabled.
    enable_store();
    connect(s, &StoreSteps::show_requested, this, [this] {
        show();
        raise();
    });
    // The questions are answered before the model goes on.
    connect(s, &StoreSteps::compile_question, this, [this] {
        // The box returns only once answered, so the model gets the answer before it goes on: OK
        // means true, Cancel false.
        const auto a = platform::message_box(QStringLiteral("Warning"),
                                             QStringLiteral("Preset not compiled. \nYou must compile before storing"),
                                             platform::MsgIcon::Warning, platform::MsgButtons::OKCancel, this);
        steps_->compile_answer(a == platform::MsgAnswer::OK);
    });
    connect(s, &StoreSteps::never_compiled_question, this, [this] {
        const auto a = platform::message_box(QStringLiteral("Warning"),
                                             QStringLiteral("This preset never compile ,please compile first."),
                                             platform::MsgIcon::Warning, platform::MsgButtons::YesNo, this);
        // Here Yes means true and No false; both questions report through the same compile_answer.
        steps_->compile_answer(a == platform::MsgAnswer::Yes);
    });
    // Messages of the timer steps open once the step has returned.
    connect(
        s, &StoreSteps::error, this,
        [this](LinkError code, const QString& detail) { show_link_error(code, detail, this); },
        Qt::QueuedConnection);
    // Queued like the error above, so the refusal box opens only after the timer step that raised
    // it has returned.
    connect(
        s, &StoreSteps::port_in_use, this, [this](const port_refusal_s& r) { show_port_refusal(r, this); },
        Qt::QueuedConnection);
}

TConfigForm::~TConfigForm() = default;

// Maps row 0..3 to the status labels; any other value gets the MCU row's label.
QLabel* TConfigForm::status_label(int row) const
{
    switch (row) {
    case 0: return CFT_RzLabel;
    case 1: return OLC_RzLabel;
    case 2: return STD_RzLabel;
    default: return STM_RzLabel;
    }
}

void TConfigForm::Store_BtnClick()
{
    // Without a design port the store starts with slot 0.
    const LinkDesignPort* design = design_link_.design_port();
    steps_->start_store(design ? design->current_preset_slot() : 0);
}

void TConfigForm::enable_store() { Store_Btn->setEnabled(run_allows_store_ && !ui_locked_); }

void TConfigForm::Detail_BtnClick() { set_details_open(!details_open_); }

void TConfigForm::set_details_open(bool open)
{
    // Returning on no change makes repeated details_opened or details_collapsed signals harmless.
    if (open == details_open_)
        return;
    details_open_ = open;
    Detail_Btn->setIcon(platform::style_icon(style(), open ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    Det_Panel->setFixedHeight(open ? kDetailsHeight : 0);
    Det_Panel->setVisible(open);
}

void TConfigForm::closeEvent(QCloseEvent* e)
{
    // The model hears of the close before the widget handles the event.
    steps_->form_closed();
    QWidget::closeEvent(e);
}
