#include "dsp/ui/fm_compile_form.h"

#include "core/design_context.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/vcl_timer.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace {

constexpr int kFormWidth = 305;
constexpr int kFormHeight = 276;
constexpr int kBlinkInterval = 500;
constexpr int kItemTop = 38;
constexpr int kItemRight = 281;

// Left edges of the item text and pauses of the steps.
constexpr int kStoreLeft = 200, kLineLeft = 40, kNodeLeft = 80, kHashLeft = 40, kElementLeft = 60;
constexpr int kFunctionLeft = 80, kMcuLeft = 80, kErrorLeft = 40;
constexpr int kStorePause = 400, kLinePause = 10, kNodePause = 50, kHashPause = 10, kMcuPause = 200;

int percent(float v)
{
    return static_cast<int>(v); // truncated toward zero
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

TFm_compile::TFm_compile(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_compile"));
    setWindowTitle(QStringLiteral("Compile"));
    setFixedSize(kFormWidth, kFormHeight);

    RzGroupBox1 = make_group(this, "RzGroupBox1", QStringLiteral("Processing task"), QRect(8, 4, 289, 96));
    RzLb_proc_task0 = make_label(RzGroupBox1, "RzLb_proc_task0", QString(), QRect(8, 18, 190, 16));
    RzLb_succ = make_label(RzGroupBox1, "RzLb_succ", QString(), QRect(200, 18, 81, 16));
    QFont bold = RzLb_succ->font();
    bold.setBold(true);
    RzLb_succ->setFont(bold);
    RzLb_proc_task1 = make_label(RzGroupBox1, "RzLb_proc_task1", QString(), QRect(8, kItemTop, 70, 16));
    RzLb_proc_task2 = make_label(RzGroupBox1, "RzLb_proc_task2", QString(), QRect(kLineLeft, kItemTop, kItemRight - kLineLeft, 16));
    RzPB_proc_task = make_bar(RzGroupBox1, "RzPB_proc_task", QRect(8, 64, 273, 18));

    RzGroupBox2 = make_group(this, "RzGroupBox2", QStringLiteral("Percentage of total task"), QRect(8, 104, 289, 46));
    RzPB_total_task = make_bar(RzGroupBox2, "RzPB_total_task", QRect(8, 20, 273, 18));

    RzGroupBox3 = make_group(this, "RzGroupBox3", QStringLiteral("DSP Memory usage"), QRect(8, 154, 289, 86));
    RzLabel1 = make_label(RzGroupBox3, "RzLabel1", QStringLiteral("Function list realtime"), QRect(8, 18, 150, 16));
    RzPB_mem_rt = make_bar(RzGroupBox3, "RzPB_mem_rt", QRect(160, 18, 121, 16));
    RzLabel2 = make_label(RzGroupBox3, "RzLabel2", QStringLiteral("Function list non-realtime"), QRect(8, 40, 150, 16));
    RzPB_mem_nrt = make_bar(RzGroupBox3, "RzPB_mem_nrt", QRect(160, 40, 121, 16));
    RzLabel3 = make_label(RzGroupBox3, "RzLabel3", QStringLiteral("Function Parameters"), QRect(8, 62, 150, 16));
    RzPB_mem_para = make_bar(RzGroupBox3, "RzPB_mem_para", QRect(160, 62, 121, 16));

    RzBitBtn1 = new QPushButton(QStringLiteral("Compile"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(64, 246, 80, 24);
    RzBt_2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBt_2->setObjectName(QStringLiteral("RzBt_2"));
    RzBt_2->setGeometry(160, 246, 80, 24);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBt_2, &QPushButton::clicked, this, [this] { RzBt_2Click(); });

    blink_timer = new platform::VclTimer(this, kBlinkInterval, false);
    blink_timer->setObjectName(QStringLiteral("blink_timer"));
    blink_timer->set_handler([this] { blink_tick(); });
}

DspDesign* TFm_compile::default_design() const
{
    TDSPDForm* w = objects_.design_windows ? objects_.design_windows->current() : nullptr;
    return w ? &w->design() : nullptr;
}

bool TFm_compile::success_blinking() const
{
    return blink_timer->enabled();
}

void TFm_compile::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TFm_compile::clear_result()
{
    RzLb_proc_task0->clear();
    RzLb_proc_task1->clear();
    RzLb_proc_task2->clear();
    RzLb_succ->clear();
    RzLb_succ->setVisible(true);
    blink_timer->set_enabled(false);
    for (QProgressBar* b : {RzPB_proc_task, RzPB_total_task, RzPB_mem_rt, RzPB_mem_nrt, RzPB_mem_para})
        b->setValue(0);
}

void TFm_compile::FormShow()
{
    clear_result();
    RzBt_2->setText(QStringLiteral("Cancel"));
}

void TFm_compile::RzBitBtn1Click()
{
    clear_result();
    RzBitBtn1->setEnabled(false);
    RzBt_2->setEnabled(false);
    DspDesign* design = lookup_ ? lookup_() : default_design();
    const document_kind kind = objects_.context ? objects_.context->editor_kind : document_kind::no_design;
    if (kind == document_kind::single_design && design) {
        compile_design(*design, 1, this);
        RzBt_2->setText(QStringLiteral("OK"));
    } else if (kind != document_kind::brix_system) {
        show_compile_error(compile_text::no_window);
    }
    enable_buttons();
}

void TFm_compile::RzBt_2Click()
{
    close();
}

void TFm_compile::blink_tick()
{
    RzLb_succ->setVisible(!RzLb_succ->isVisible());
}

void TFm_compile::enable_buttons()
{
    RzBitBtn1->setEnabled(true);
    RzBt_2->setEnabled(true);
}

void TFm_compile::repaint_and_pause(int ms)
{
    if (isVisible())
        repaint();
    if (ms <= 0)
        return;
    if (pause_)
        pause_(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void TFm_compile::set_item(const QString& text, int left)
{
    RzLb_proc_task2->setGeometry(left, kItemTop, kItemRight - left, RzLb_proc_task2->height());
    RzLb_proc_task2->setText(text);
}

void TFm_compile::begin_plain_step(const QString& caption)
{
    RzLb_proc_task0->setText(caption);
    RzLb_proc_task1->clear();
    RzLb_proc_task2->clear();
    RzPB_proc_task->setValue(0);
    RzPB_total_task->setValue(0);
    repaint_and_pause(0);
}

void TFm_compile::begin_step(const QString& caption, const QString& item_label, int left)
{
    RzLb_proc_task0->setText(caption);
    RzLb_proc_task1->setText(item_label);
    set_item(QString(), left);
    repaint_and_pause(0);
}

void TFm_compile::show_step(float task, float total, const QString& text, int pause_ms)
{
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
    RzLb_proc_task0->setText(QStringLiteral("Error:"));
    RzLb_proc_task1->clear();
    set_item(text, kErrorLeft);
    repaint_and_pause(0);
}

void TFm_compile::show_compile_success()
{
    RzLb_succ->setText(QStringLiteral("Success"));
    RzLb_succ->setVisible(true);
    blink_timer->set_enabled(true);
    repaint_and_pause(0);
}
