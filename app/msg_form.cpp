// The "System Status" window (TMSGForm): the status log and the status panes.
#include "app/msg_form.h"

#include "core/design_context.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>

namespace {
// Default window height in pixels, used only by the constructor's initial resize.
constexpr int kDefaultHeight = 170;
constexpr int kResourceWidth = 224;
constexpr int kFlagPaneWidth = 80;
constexpr int kPmPaneWidth = 127;
constexpr int kGlyphSize = 14;
constexpr int kMinimumWidth = 200;

// Draws one link-state glyph: index 1 gives a green disc, any other index a grey one, each with a
// dark outline inset one pixel inside a transparent 14 by 14 pixmap.
QPixmap draw_link_glyph(int index)
{
    QPixmap pm(kGlyphSize, kGlyphSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(index == 1 ? QColor(0, 200, 0) : QColor(150, 150, 150));
    p.drawEllipse(1, 1, kGlyphSize - 3, kGlyphSize - 3);
    return pm;
}

// Sets a pane's text; a pane whose text stays is not repainted.
void set_pane_text(QLabel* pane, const QString& text)
{
    // Comparing first keeps once-a-second clock updates and repeated flag updates from touching a
    // pane whose text has not changed.
    if (pane->text() != text)
        pane->setText(text);
}

// A pane of the status bar: its designed width, wider when one of the texts it shows needs it.
QLabel* make_pane(QWidget* parent, const char* name, int width, const QStringList& texts = {})
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    // Each sample text is set only to measure its size hint, so the pane gets the width of its
    // widest text and does not resize when its text changes later.
    for (const QString& t : texts) {
        l->setText(t);
        width = std::max(width, l->sizeHint().width());
    }
    // The sample text is cleared so the pane starts empty.
    l->clear();
    l->setFixedWidth(width);
    return l;
}
} // namespace

QString float_to_fixed_text(double value, int precision, int digits)
{
    // Infinities and NaN have no digit string to round, so they get Qt's plain number text.
    if (!std::isfinite(value))
        return QString::number(value);
    // 18 significant digits, as the class library's decimal conversion of an extended.
    char buf[64] = {};
    // The 17 digits after the point give 18 significant digits; the last byte of buf stays zero,
    // so strchr below ends inside the buffer.
    std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 17);
    // buf: d.ddddddddddddddddde[+-]xx
    QByteArray mant;
    mant.append(buf[0]);
    mant.append(buf + 2, 17);
    // The exponent follows the 'e'; for 12.25 the text is 1.22500000000000000e+01, so exp10 is 1
    // and int_digits is 2.
    const int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    const int int_digits = exp10 + 1; // digits before the point (may be <= 0)
    // With precision 4, 12345.6 has 5 integer digits and is written in E notation with 3 decimals
    // instead.
    if (int_digits > precision) // too large for fixed notation
        return QString::number(value, 'E', precision - 1);
    // Keep the digits up to `digits` decimals but at most `precision` significant ones.
    int keep = std::min(precision, int_digits + digits);
    QByteArray kept;
    bool carry = false;
    // keep is 0 or less when the value is below half a unit of the last decimal place, or close to
    // it: 0.04 gives keep 0 and no carry, so "0.0"; 0.06 carries to "0.1".
    if (keep <= 0) {
        // Rounds to zero or to one unit of the last decimal.
        carry = keep == 0 && mant[0] >= '5';
        keep = 0;
    } else {
        kept = mant.left(keep);
        carry = mant[keep] >= '5';
    }
    int point = int_digits; // position of the decimal point within `kept`
    // The carry runs leftward through trailing nines; 99.96 keeps "999", rolls over to "000",
    // gains a leading '1', and the point moves right, giving "100.0".
    if (carry) {
        int i = kept.size() - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0) {
            kept[i] = static_cast<char>(kept[i] + 1);
        } else {
            kept.prepend('1');
            ++point;
        }
    }
    // Place the digits around the point.
    QByteArray whole, frac;
    // A point at or before the first kept digit means the value is below 1: zeros between the
    // point and the digits are added to the fraction.
    if (point <= 0) {
        whole = "0";
        frac = QByteArray(-point, '0') + kept;
    } else {
        whole = kept.left(point);
        if (whole.size() < point)
            whole.append(QByteArray(point - whole.size(), '0'));
        frac = kept.mid(point);
    }
    // The fraction is padded with zeros, then cut, to exactly `digits` places.
    if (frac.size() < digits)
        frac.append(QByteArray(digits - frac.size(), '0'));
    frac.truncate(digits);
    while (whole.size() > 1 && whole[0] == '0')
        whole.remove(0, 1);
    QByteArray out = whole;
    if (digits > 0)
        out += '.' + frac;
    // A value that rounds to all zeros, such as -0.01, is written without a minus sign.
    const bool zero = std::all_of(out.begin(), out.end(), [](char c) { return c == '0' || c == '.'; });
    if (value < 0 && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

std::optional<QString> dsp_usage_text(int kind, float dsp0_load, uint32_t dsp0_lines, float dsp1_load)
{
    const QString lines = QString::number(dsp0_lines) + QLatin1Char('/') + QString::number(kMaxDisplayLines);
    // Kind 1 shows processor 0's load with the display line count out of 512, and the word
    // "exceed" once the load passes 103 percent, for example "DSP: 45.7%   Line: 100/512".
    if (kind == 1) {
        const QString load = float_to_fixed_text(dsp0_load, 4, 1);
        if (dsp0_load > kDspLoadLimit)
            return QStringLiteral("DSP: ") + load + QStringLiteral("% exceed, Line: ") + lines;
        return QStringLiteral("DSP: ") + load + QStringLiteral("%   Line: ") + lines;
    }
    // Kind 0 shows both processors' loads and no line count.
    if (kind == 0)
        return QStringLiteral("DSP0:") + float_to_fixed_text(dsp0_load, 4, 1) + QStringLiteral("% ")
               + QStringLiteral("DSP1:") + float_to_fixed_text(dsp1_load, 4, 1) + QStringLiteral("% ");
    return std::nullopt;
}

TRzGlyphStatus::TRzGlyphStatus(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    lay->setSpacing(4);
    glyph_ = new QLabel(this);
    text_ = new QLabel(this);
    lay->addWidget(glyph_);
    lay->addWidget(text_);
    lay->addStretch(1);
    // Both glyphs are drawn once here; set_image_index only swaps pixmaps.
    glyphs_[0] = draw_link_glyph(0);
    glyphs_[1] = draw_link_glyph(1);
    glyph_->setPixmap(glyphs_[0]);
}

QString TRzGlyphStatus::text() const { return text_->text(); }
void TRzGlyphStatus::setText(const QString& text) { set_pane_text(text_, text); }

void TRzGlyphStatus::set_image_index(int index)
{
    // An unchanged index returns early, so the pixmap is not set again.
    if (index == image_index_)
        return;
    image_index_ = index;
    // Any index other than 1 shows the off-line glyph, while image_index_ keeps the index as
    // given.
    glyph_->setPixmap(glyphs_[index == 1 ? 1 : 0]);
}

// Only the title, system menu and close button window hints are requested.
TMSGForm::TMSGForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("MSGForm"));
    setWindowTitle(QStringLiteral("System Status"));
    resize(800, kDefaultHeight);

    MSG_RzRichEdit = new QPlainTextEdit(this);
    MSG_RzRichEdit->setObjectName(QStringLiteral("MSG_RzRichEdit"));
    MSG_RzRichEdit->setReadOnly(true);
    MSG_RzRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    MSG_RSBar = new QStatusBar(this);
    MSG_RSBar->setObjectName(QStringLiteral("MSG_RSBar"));
    MSG_RSBar->setSizeGripEnabled(false);

    CON_RzGlyphStatus = new TRzGlyphStatus(MSG_RSBar);
    CON_RzGlyphStatus->setObjectName(QStringLiteral("CON_RzGlyphStatus"));
    CON_RzGlyphStatus->setText(QStringLiteral("Communication off"));
    // Stretch 1 lets the link pane take the status bar's free width to the left of the permanent
    // panes.
    MSG_RSBar->addWidget(CON_RzGlyphStatus, 1);

    // Permanent panes stand left to right; the clock is the rightmost.
    RzSP_pmfile = make_pane(MSG_RSBar, "RzSP_pmfile", kPmPaneWidth, {QStringLiteral("Pm file modified")});
    FreezePane1 = make_pane(MSG_RSBar, "FreezePane1", kFlagPaneWidth, {QStringLiteral("Lock")});
    QPalette blue = FreezePane1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    FreezePane1->setPalette(blue);
    SzSP_modify = make_pane(MSG_RSBar, "SzSP_modify", kFlagPaneWidth, {QStringLiteral("Modified")});
    SzSP_compile = make_pane(MSG_RSBar, "SzSP_compile", kFlagPaneWidth,
                             {QStringLiteral("Compiled"), QStringLiteral("Not Compiled")});
    // The sample texts are the widest forms dsp_usage_text produces for each document kind, at
    // three-digit loads and 512 lines.
    SzSP_resource = make_pane(MSG_RSBar, "SzSP_resource", kResourceWidth,
                              {QStringLiteral("DSP: 999.9% exceed, Line: 512/512"),
                               QStringLiteral("DSP0:999.9% DSP1:999.9% ")});
    RzClockStatus1 = make_pane(MSG_RSBar, "RzClockStatus1", kFlagPaneWidth);
    // The clock pane is sized to the widest date-time text plus 16 pixels, replacing the width
    // make_pane gave it.
    RzClockStatus1->setFixedWidth(RzClockStatus1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    for (QLabel* l : {RzSP_pmfile, FreezePane1, SzSP_modify, SzSP_compile, SzSP_resource, RzClockStatus1})
        MSG_RSBar->addPermanentWidget(l);

    // The window spans the screen's width even when the panes need more; the clock then gives
    // way (resizeEvent).
    setMinimumWidth(kMinimumWidth);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(MSG_RzRichEdit, 1);
    lay->addWidget(MSG_RSBar);

    clock_timer_ = new QTimer(this);
    clock_timer_->setObjectName(QStringLiteral("RzClockStatus1Timer"));
    connect(clock_timer_, &QTimer::timeout, this, &TMSGForm::update_clock);
    // The timer ticks each second; the direct call below fills the pane at once, so it is not
    // empty during the first second.
    clock_timer_->start(1000);
    update_clock();
}

void TMSGForm::update_clock()
{
    set_pane_text(RzClockStatus1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void TMSGForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The needed width is measured once, at the first resize while the clock is still shown;
    // measuring again after the clock is hidden would give a smaller width.
    if (panes_width_ == 0)
        panes_width_ = MSG_RSBar->sizeHint().width();
    RzClockStatus1->setVisible(width() >= panes_width_);
}

void TMSGForm::showEvent(QShowEvent* e)
{
    // The memo fills the client area and the status bar sits at the bottom (layout).
    QWidget::showEvent(e);
}

void TMSGForm::add_log_line(const QString& text, int /*ignored*/)
{
    MSG_RzRichEdit->appendPlainText(text);
    // Scrolling to the bottom after each append keeps the newest line in view.
    MSG_RzRichEdit->verticalScrollBar()->setValue(MSG_RzRichEdit->verticalScrollBar()->maximum());
}

void TMSGForm::set_design_context(DesignContext* context)
{
    // Connections from the previous context are dropped so its flag changes no longer reach these
    // panes; a null context leaves the panes as they were.
    if (context_)
        disconnect(context_, nullptr, this, nullptr);
    context_ = context;
    if (!context)
        return;
    connect(context, &DesignContext::design_compiled_changed, this, &TMSGForm::show_compiled);
    connect(context, &DesignContext::design_modified_changed, this, &TMSGForm::show_modified);
    connect(context, &DesignContext::pm_file_modified_changed, this, &TMSGForm::show_pm_modified);
    // The panes take the new context's current flags at once, without waiting for a change signal.
    show_compiled(context->design_compiled());
    show_modified(context->design_modified());
    show_pm_modified(context->pm_file_modified());
}

void TMSGForm::set_compiled(int flag)
{
    // With a context, the flag goes to the context, and the pane follows through the change
    // connection made in set_design_context; without one the pane is set directly.
    if (context_)
        context_->set_design_compiled(flag);
    else
        show_compiled(flag);
}

void TMSGForm::set_modified(int flag)
{
    if (context_)
        context_->set_design_modified(flag);
    else
        show_modified(flag);
}

void TMSGForm::set_pm_modified(int flag)
{
    if (context_)
        context_->set_pm_file_modified(flag);
    else
        show_pm_modified(flag);
}

void TMSGForm::show_compiled(int flag)
{
    // Any nonzero flag shows "Compiled", while the other two panes show their text only for a flag
    // of exactly 1.
    set_pane_text(SzSP_compile, flag ? QStringLiteral("Compiled") : QStringLiteral("Not Compiled"));
}

void TMSGForm::show_modified(int flag)
{
    set_pane_text(SzSP_modify, flag == 1 ? QStringLiteral("Modified") : QString());
}

void TMSGForm::show_pm_modified(int flag)
{
    set_pane_text(RzSP_pmfile, flag == 1 ? QStringLiteral("Pm file modified") : QString());
}

void TMSGForm::show_dsp_usage(float dsp0_load, uint32_t dsp0_lines, float dsp1_load)
{
    // Without a context the kind is no_design and is passed to dsp_usage_text like any other kind;
    // when no text comes back, the pane keeps its text.
    if (const auto text = dsp_usage_text(static_cast<int>(context_ ? context_->editor_kind : document_kind::no_design), dsp0_load, dsp0_lines, dsp1_load))
        set_pane_text(SzSP_resource, *text);
}

void TMSGForm::set_link_state(bool on_line)
{
    // Glyph and text both come from the one on_line flag, so they always agree.
    CON_RzGlyphStatus->set_image_index(on_line ? 1 : 0);
    CON_RzGlyphStatus->setText(on_line ? QStringLiteral("Communication on") : QStringLiteral("Communication off"));
}
