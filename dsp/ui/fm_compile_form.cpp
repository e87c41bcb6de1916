// The "Compile" dialog (TFm_compile).
#include "dsp/ui/fm_compile_form.h"

#include "core/design_context.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kFormHeight = 276;
constexpr int kBlinkInterval = 500;
// Vertical position of both the item label and the item text inside the "Processing task" group;
// set_item reuses it each time it moves the item text.
constexpr int kItemTop = 38;
constexpr int kLabelHeight = 16;
// Widths the labels have when their texts fit; they grow to their texts.
constexpr int kCaptionWidth = 190, kSuccessWidth = 81, kItemLabelWidth = 70, kMemoryLabelWidth = 150;
// With every label at its designed width the group is 273 + 16 = 289 pixels wide and the form 289
// + 16 = 305.
constexpr int kGroupInner = 273; // width inside a group, between its 8-pixel margins
constexpr int kMemoryBarWidth = 121;
// kGap separates neighbouring widgets on one row; kTextPad is added to every measured text advance
// so that a label never clips its last glyph.
constexpr int kGap = 2, kTextPad = 4;
constexpr int kButtonWidth = 80, kButtonGap = 16;

// Left edges of the item text and pauses of the steps.
constexpr int kStoreLeft = 200, kLineLeft = 40, kNodeLeft = 80, kHashLeft = 40, kElementLeft = 60;
constexpr int kFunctionLeft = 80, kMcuLeft = 80, kErrorLeft = 40;
// Pauses in milliseconds passed to repaint_and_pause after each progress report; steps that pass 0
// repaint without waiting.
constexpr int kStorePause = 400, kLinePause = 10, kNodePause = 50, kHashPause = 10, kMcuPause = 200;

// Truncates rather than rounds, so 99.9 shows as 99 and the bar reaches 100 only when the caller
// reports exactly 100 or more.
int percent(float v)
{
    return static_cast<int>(v); // truncated toward zero
}

// Every caption the first line of "Processing task" shows, and every word of its item label.
const QStringList& step_captions()
{
    // Built once on first use; only the constructor's width measurement reads it, so a caption set
    // by a begin_ method but missing here may be cut off.
    static const QStringList captions = {
        QStringLiteral("Initialing display address"), QStringLiteral("Initialing address of store table"),
        QStringLiteral("Assigning address of lines"), QStringLiteral("Initialing dsp function struct of nodes"),
        QStringLiteral("Initialing address hash tables"), QStringLiteral("Initialing element address in dsp component"),
        QStringLiteral("Building realtime functions of dsp table"),
        QStringLiteral("Building non-realtime functions of dsp table"),
        QStringLiteral("Building control parameters of mcu table"), QStringLiteral("Error:")};
    return captions;
}

const QStringList& item_labels()
{
    // The constructor sizes RzLb_proc_task1 from these texts; set_item measures the label's actual
    // text, so a wider text shifts the item text right instead of overlapping it.
    static const QStringList labels = {QStringLiteral("Line:"), QStringLiteral("Component:"), QStringLiteral("Entry:"),
                                       QStringLiteral("Element:"), QStringLiteral("Parameter:"),
                                       QStringLiteral("DSP address initialing"), QStringLiteral("MCU address initialing")};
    return labels;
}

// Width that shows the widest of `texts` whole in a plain label of `font`.
int text_width(const QFont& font, const QStringList& texts)
{
    // Plain labels are measured in the given font; the caller passes the bold font for the Success
    // label.
    const QFontMetrics fm(font);
    int w = 0;
    for (const QString& t : texts)
        w = std::max(w, fm.horizontalAdvance(t));
    // An empty list gives just kTextPad, which the callers' std::max with the designed width
    // outweighs.
    return w + kTextPad;
}

// Events by which a user reaches a window; refused outside the Compile dialog while it compiles.
bool is_user_input(QEvent::Type type)
{
    // Paint, timer and show events are not listed, so other windows keep repainting and ticking
    // during a compile; Close is listed so other windows cannot be closed then.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

QProgressBar* make_bar(QWidget* parent, const char* name, const QRect& r)
{
    auto* b = new QProgressBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    // Range 0..100 matches percent() and the memory-bar values the rt and nrt reports pass
    // straight in.
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

QGroupBox* make_group(QWidget* parent, const char* name, const QString& title, const QRect& r)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    return g;
}

} // namespace

// Qt::Window makes the dialog a top-level window of its own even when a parent is given.
TFm_compile::TFm_compile(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_compile"));
    setWindowTitle(QStringLiteral("Compile"));

    // Labels sized to their texts: the form keeps its designed size when they fit and grows
    // with them otherwise.
    QFont bold = font();
    bold.setBold(true);
    // Each measured width is at least its designed constant, so the layout only grows, never
    // shrinks below the designed form.
    const int caption_w = std::max(kCaptionWidth, text_width(font(), step_captions()));
    const int success_w = std::max(kSuccessWidth, text_width(bold, {QStringLiteral("Success")}));
    const int item_label_w = std::max(kItemLabelWidth, text_width(font(), item_labels()));
    // The memory labels keep room for longer translations.
    const int memory_label_w =
        std::max({kMemoryLabelWidth, text_room(this, QStringLiteral("Function list realtime")),
                  text_room(this, QStringLiteral("Function list non-realtime")),
                  text_room(this, QStringLiteral("Function Parameters"))});
    // The bold font can be taller than the plain one, so all label rows take its height, at least
    // 16.
    const int line_h = std::max(kLabelHeight, QFontMetrics(bold).height());
    // Example: a caption width of 230 with Success at 81 needs 230 + 2 + 81 = 313 > 273, so inner
    // becomes 313, the group 329 and the form 345.
    const int inner = std::max({kGroupInner, caption_w + kGap + success_w, memory_label_w + kGap + kMemoryBarWidth});
    const int group_w = inner + 16;
    // Right edge of the item text in group coordinates; set_item sizes RzLb_proc_task2 so that it
    // ends here whatever its left edge.
    item_right_ = 8 + inner;
    const int memory_bar_left = 8 + memory_label_w + kGap;
    // With the designed widths the bar starts at 8 + 150 + 2 = 160 and is 281 − 160 = 121 wide,
    // which is kMemoryBarWidth; a wider group widens the bars.
    const int memory_bar_w = item_right_ - memory_bar_left;

    RzGroupBox1 = make_group(this, "RzGroupBox1", QStringLiteral("Processing task"), QRect(8, 4, group_w, 96));
    RzLb_proc_task0 = make_label(RzGroupBox1, "RzLb_proc_task0", QString(), QRect(8, 18, caption_w, line_h));
    RzLb_succ = make_label(RzGroupBox1, "RzLb_succ", QString(), QRect(8 + caption_w + kGap, 18, success_w, line_h));
    RzLb_succ->setFont(bold);
    RzLb_proc_task1 = make_label(RzGroupBox1, "RzLb_proc_task1", QString(), QRect(8, kItemTop, item_label_w, line_h));
    // Starts at the line step's left edge; set_item moves it for every other step.
    RzLb_proc_task2 = make_label(RzGroupBox1, "RzLb_proc_task2", QString(), QRect(kLineLeft, kItemTop, item_right_ - kLineLeft, line_h));
    RzPB_proc_task = make_bar(RzGroupBox1, "RzPB_proc_task", QRect(8, 64, inner, 18));

    RzGroupBox2 = make_group(this, "RzGroupBox2", QStringLiteral("Percentage of total task"), QRect(8, 104, group_w, 46));
    RzPB_total_task = make_bar(RzGroupBox2, "RzPB_total_task", QRect(8, 20, inner, 18));

    RzGroupBox3 = make_group(this, "RzGroupBox3", QStringLiteral("DSP Memory usage"), QRect(8, 154, group_w, 86));
    RzLabel1 = make_label(RzGroupBox3, "RzLabel1", QStringLiteral("Function list realtime"), QRect(8, 18, memory_label_w, line_h));
    RzPB_mem_rt = make_bar(RzGroupBox3, "RzPB_mem_rt", QRect(memory_bar_left, 18, memory_bar_w, 16));
    RzLabel2 = make_label(RzGroupBox3, "RzLabel2", QStringLiteral("Function list non-realtime"), QRect(8, 40, memory_label_w, line_h));
    RzPB_mem_nrt = make_bar(RzGroupBox3, "RzPB_mem_nrt", QRect(memory_bar_left, 40, memory_bar_w, 16));
    RzLabel3 = make_label(RzGroupBox3, "RzLabel3", QStringLiteral("Function Parameters"), QRect(8, 62, memory_label_w, line_h));
    RzPB_mem_para = make_bar(RzGroupBox3, "RzPB_mem_para", QRect(memory_bar_left, 62, memory_bar_w, 16));

    const int form_w = group_w + 16;
    // The height stays fixed; only the width follows the text measurements above.
    setFixedSize(form_w, kFormHeight);
    RzBitBtn1 = new QPushButton(QStringLiteral("Compile"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBt_2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBt_2->setObjectName(QStringLiteral("RzBt_2"));
    // Both buttons as wide as the wider one needs with room for a longer translation ("OK"
    // takes the Cancel button's place), centred side by side.
    const int button_w = std::max({kButtonWidth, button_room(RzBitBtn1), button_room(RzBt_2)});
    // Example: form 305 and buttons 80 give (305 − 176) / 2 = 64, so the buttons sit at x 64 and
    // 160.
    const int buttons_left = (form_w - (2 * button_w + kButtonGap)) / 2;
    RzBitBtn1->setGeometry(buttons_left, 246, button_w, 24);
    RzBt_2->setGeometry(buttons_left + button_w + kButtonGap, 246, button_w, 24);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBt_2, &QPushButton::clicked, this, [this] { RzBt_2Click(); });
    // FormShow and RzBitBtn1Click use this object to switch which button Enter presses and to move
    // the focus.
    keys_ = new DialogKeys(*this, RzBitBtn1, RzBt_2);

    // The handler toggles the Success label, and set_enabled starts and stops the blinking.
    blink_timer = new platform::ClockTimer(this, kBlinkInterval, false);
    blink_timer->setObjectName(QStringLiteral("blink_timer"));
    blink_timer->set_handler([this] { blink_tick(); });
}

DspDesign* TFm_compile::default_design() const
{
    // Null when no design-window table is set or it has no current window; RzBitBtn1Click then
    // reports the no-window error.
    TDSPDForm* w = objects_.design_windows ? objects_.design_windows->current() : nullptr;
    return w ? &w->design() : nullptr;
}

bool TFm_compile::success_blinking() const
{
    // True from show_compile_success until clear_result, which disables the timer.
    return blink_timer->enabled();
}

void TFm_compile::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The base handler runs first, then the dialog is reset for a new compile.
    FormShow();
}

void TFm_compile::clear_result()
{
    RzLb_proc_task0->clear();
    RzLb_proc_task1->clear();
    RzLb_proc_task2->clear();
    RzLb_succ->clear();
    // Blinking may have left the label hidden; it is made visible again so the next Success text
    // shows at once.
    RzLb_succ->setVisible(true);
    blink_timer->set_enabled(false);
    for (QProgressBar* b : {RzPB_proc_task, RzPB_total_task, RzPB_mem_rt, RzPB_mem_nrt, RzPB_mem_para})
        b->setValue(0);
}

void TFm_compile::FormShow()
{
    // Showing again mid-compile must not erase the step labels and bars the running compile is
    // filling.
    if (compiling_)
        return; // shown again while it compiles: the steps stay on show
    clear_result();
    RzBt_2->setText(QStringLiteral("Cancel"));
    keys_->set_default_button(RzBitBtn1);
}

void TFm_compile::RzBitBtn1Click()
{
    // The pauses run nested event loops, so a click can arrive while compile_design is still
    // running.
    if (compiling_)
        return; // one compile at a time
    clear_result();
    RzBitBtn1->setEnabled(false);
    RzBt_2->setEnabled(false);
    // An injected lookup_ takes precedence over the current design window; the document kind comes
    // from the shared context, or no_design without one.
    DspDesign* design = lookup_ ? lookup_() : default_design();
    const document_kind kind = objects_.context ? objects_.context->editor_kind : document_kind::no_design;
    bool compiled = false;
    if (kind == document_kind::single_design && design) {
        // The pauses between the steps let the program run on; meanwhile only this dialog
        // takes input, so nothing else reaches the design.
        compiling_ = true;
        // Filtering at application level makes every event of every object pass eventFilter until
        // the filter is removed after compile_design returns.
        QCoreApplication::instance()->installEventFilter(this);
        compiled = compile_design(*design, 1, this) == kCompiled;
        QCoreApplication::instance()->removeEventFilter(this);
        compiling_ = false;
        // Only this branch renames Cancel to OK; the error branch leaves it as Cancel.
        RzBt_2->setText(QStringLiteral("OK"));
    } else {
        show_compile_error(kind == document_kind::brix_system ? compile_text::brix_system : compile_text::no_window);
    }
    // Both buttons were disabled before the design lookup and are re-enabled on both the compile
    // and error paths.
    enable_buttons();
    if (compiled) {
        // Done: Enter now presses "OK", not "Compile" once more.
        keys_->set_default_button(RzBt_2);
        if (isVisible())
            keys_->take_focus(RzBt_2);
    } else if (isVisible() && !isAncestorOf(QApplication::focusWidget())) {
        // The focus went with the buttons disabled while it ran: the dialog takes it back.
        keys_->take_focus();
    }
}

void TFm_compile::RzBt_2Click()
{
    // While compiling, closeEvent refuses this, so the dialog stays open until the compile ends.
    close();
}

void TFm_compile::closeEvent(QCloseEvent* e)
{
    if (compiling_) {
        // Ignoring the event keeps the window open; accepting it via the base handler would close
        // it.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool TFm_compile::takes_input(const QObject* target, QEvent::Type type) const
{
    // Window-system windows pass their events on to their widgets, which are judged there;
    // actions and shortcut objects take no shortcut.
    if (!target->isWidgetType())
        return type != QEvent::Shortcut;
    const QWidget* w = static_cast<const QWidget*>(target);
    const QWidget* window = w->window();
    if (window == this)
        return true;
    // Popups, tool tips and modal boxes opened meanwhile answer as usual.
    const Qt::WindowType kind = window->windowType();
    // Other top-level windows, plain or dialog or tool, are refused unless modal; popups, tool
    // tips and other window types pass.
    return (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Tool) || window->isModal();
}

bool TFm_compile::eventFilter(QObject* watched, QEvent* event)
{
    // Outside a compile and for non-input events the filter never interferes.
    if (compiling_ && is_user_input(event->type()) && !takes_input(watched, event->type())) {
        event->ignore(); // a refused close leaves the window open
        // Returning true stops the event before it reaches its target.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFm_compile::wait_processing_events(int ms)
{
    QEventLoop loop;
    // Negative pauses are clamped to 0; the precise timer keeps short pauses such as 10 ms close
    // to their length.
    QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Events are processed while waiting, which is why the application event filter must be
    // installed during a compile.
    loop.exec();
}

void TFm_compile::blink_tick()
{
    // Each 500 ms tick flips visibility, so Success shows for half a second and hides for half a
    // second.
    RzLb_succ->setVisible(!RzLb_succ->isVisible());
}

void TFm_compile::enable_buttons()
{
    RzBitBtn1->setEnabled(true);
    RzBt_2->setEnabled(true);
}

void TFm_compile::repaint_and_pause(int ms)
{
    // Repaints at once rather than scheduling, because a step may follow without returning to the
    // event loop.
    if (isVisible())
        repaint();
    if (ms <= 0)
        return;
    // An injected pause_ replaces the nested event loop.
    if (pause_)
        pause_(ms);
    else
        wait_processing_events(ms);
}

void TFm_compile::set_item(const QString& text, int left)
{
    // The step's left edge, moved right only when the item label's text reaches it.
    const QString label = RzLb_proc_task1->text();
    // Example: "Component:" at x 8 with a measured width of 79 gives 87, more than kNodeLeft 80,
    // so the item text starts at 87.
    if (!label.isEmpty())
        left = std::max(left, RzLb_proc_task1->x() + text_width(RzLb_proc_task1->font(), {label}));
    // The width shrinks as left grows so that the text still ends at item_right_.
    RzLb_proc_task2->setGeometry(left, kItemTop, item_right_ - left, RzLb_proc_task2->height());
    RzLb_proc_task2->setText(text);
}

void TFm_compile::begin_plain_step(const QString& caption)
{
    RzLb_proc_task0->setText(caption);
    RzLb_proc_task1->clear();
    RzLb_proc_task2->clear();
    RzPB_proc_task->setValue(0);
    // Plain steps reset both bars, as each starts a new pass from zero.
    RzPB_total_task->setValue(0);
    repaint_and_pause(0);
}

void TFm_compile::begin_step(const QString& caption, const QString& item_label, int left)
{
    RzLb_proc_task0->setText(caption);
    RzLb_proc_task1->setText(item_label);
    // Clears the item text and places it for this step's item label.
    set_item(QString(), left);
    repaint_and_pause(0);
}

void TFm_compile::show_step(float task, float total, const QString& text, int pause_ms)
{
    // Both bars take whole percentages; the text replaces the item text only, not the item label.
    RzPB_proc_task->setValue(percent(task));
    RzPB_total_task->setValue(percent(total));
    RzLb_proc_task2->setText(text);
    repaint_and_pause(pause_ms);
}

void TFm_compile::begin_display_address()
{
    begin_plain_step(QStringLiteral("Initialing display address"));
}

void TFm_compile::show_display_address_progress(float task, float total)
{
    RzPB_proc_task->setValue(percent(task));
    RzPB_total_task->setValue(percent(total));
    repaint_and_pause(0);
}

void TFm_compile::begin_store_table()
{
    begin_plain_step(QStringLiteral("Initialing address of store table"));
}

void TFm_compile::show_store_table_progress(float task, float total, const QString& text)
{
    // The store-table step puts its text in the item label rather than the item text, then
    // realigns the existing item text from kStoreLeft, pushed right past a long label.
    RzPB_proc_task->setValue(percent(task));
    RzPB_total_task->setValue(percent(total));
    RzLb_proc_task1->setText(text);
    set_item(RzLb_proc_task2->text(), kStoreLeft);
    repaint_and_pause(kStorePause);
}

void TFm_compile::begin_line_address()
{
    begin_step(QStringLiteral("Assigning address of lines"), QStringLiteral("Line:"), kLineLeft);
}

void TFm_compile::show_line_progress(float task, float total, const QString& text)
{
    show_step(task, total, text, kLinePause);
}

void TFm_compile::begin_node_functions()
{
    begin_step(QStringLiteral("Initialing dsp function struct of nodes"), QStringLiteral("Component:"), kNodeLeft);
}

void TFm_compile::show_node_progress(float task, float total, const QString& text)
{
    show_step(task, total, text, kNodePause);
}

void TFm_compile::begin_hash_tables()
{
    begin_step(QStringLiteral("Initialing address hash tables"), QStringLiteral("Entry:"), kHashLeft);
}

void TFm_compile::show_hash_progress(float task, float total, const QString& text)
{
    show_step(task, total, text, kHashPause);
}

void TFm_compile::begin_element_address()
{
    begin_step(QStringLiteral("Initialing element address in dsp component"), QStringLiteral("Element:"), kElementLeft);
}

void TFm_compile::show_element_progress(float task, float total, const QString& text)
{
    show_step(task, total, text, 0);
}

void TFm_compile::begin_rt_functions()
{
    begin_step(QStringLiteral("Building realtime functions of dsp table"), QStringLiteral("Component:"), kFunctionLeft);
}

void TFm_compile::show_rt_progress(float task, float total, int rt_bar, int para_bar, const QString& text)
{
    // Memory-bar values are used as given without percent(), so callers pass integers within
    // 0..100.
    RzPB_mem_rt->setValue(rt_bar);
    RzPB_mem_para->setValue(para_bar);
    show_step(task, total, text, 0);
}

void TFm_compile::begin_nrt_functions()
{
    begin_step(QStringLiteral("Building non-realtime functions of dsp table"), QStringLiteral("Component:"), kFunctionLeft);
}

void TFm_compile::show_nrt_progress(float task, float total, int nrt_bar, int para_bar, const QString& text)
{
    RzPB_mem_nrt->setValue(nrt_bar);
    RzPB_mem_para->setValue(para_bar);
    show_step(task, total, text, 0);
}

void TFm_compile::begin_mcu_parameters()
{
    begin_step(QStringLiteral("Building control parameters of mcu table"), QStringLiteral("Parameter:"), kMcuLeft);
}

void TFm_compile::show_mcu_progress(float task, float total, const QString& text)
{
    show_step(task, total, text, kMcuPause);
}

void TFm_compile::show_compile_error(const QString& text)
{
    // Clearing the item label lets set_item start the error text at kErrorLeft without being
    // pushed right.
    RzLb_proc_task0->setText(QStringLiteral("Error:"));
    RzLb_proc_task1->clear();
    set_item(text, kErrorLeft);
    repaint_and_pause(0);
}

void TFm_compile::show_compile_success()
{
    RzLb_succ->setText(QStringLiteral("Success"));
    RzLb_succ->setVisible(true);
    // Starts the toggling; the next clear_result stops it and makes the label visible again.
    blink_timer->set_enabled(true);
    repaint_and_pause(0);
}
