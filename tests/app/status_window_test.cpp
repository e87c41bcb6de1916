// "System Status": the DSP-load texts and the fixed-point format behind them, the log, the
// link pane; the status dialog's geometry, button sets, handlers and the one-at-a-time rule.
#include "core/design_context.h"
#include "support/edition_texts.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "support/msgbox_recorder.h"
#include "support/number_locale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// Each case is rounded to `precision` significant digits first and then printed with `digits`
// decimals, halves going away from zero. So 1234.56 at four digits is 1235, shown as "1235.0".
// 12.25 becomes "12.3" and -3.25 becomes "-3.3". 9.96 carries to "10.0", and -0.01 prints "0.0"
// with no minus sign.
TEST(FixedText, RoundsToPrecisionAndDecimalsHalfAwayFromZero)
{
    // One expectation: the input value, the significant digits kept, the decimals printed, and the
    // exact text wanted.
    struct Case {
        double value;
        int precision, digits;
        const char* text;
    };
    const Case cases[] = {
        {45.678, 4, 1, "45.7"}, {103.0, 4, 1, "103.0"}, {103.1f, 4, 1, "103.1"}, {12.25, 4, 1, "12.3"},
        {0.0, 4, 1, "0.0"},     {0.04, 4, 1, "0.0"},    {0.06, 4, 1, "0.1"},     {9.96, 4, 1, "10.0"},
        {999.96, 4, 1, "1000.0"}, {1234.56, 4, 1, "1235.0"}, {-3.25, 4, 1, "-3.3"}, {-0.01, 4, 1, "0.0"},
        {123.456, 4, 2, "123.50"}, {7.0, 4, 0, "7"},
    };
    // The first pass runs in whatever locale the process started with, so its texts are the
    // reference for the locale passes below.
    for (const auto& c : cases)
        EXPECT_EQ(float_to_fixed_text(c.value, c.precision, c.digits), QLatin1String(c.text)) << c.value;
    // The same whatever decimal point the user's locale has.
    for (const auto point : {testlocale::decimal_point::comma, testlocale::decimal_point::arabic}) {
        // The decimal point is switched only for this loop pass and restored when `locale` leaves
        // scope, so later tests see the usual point again.
        testlocale::ScopedDecimalPoint locale(point);
        // The test stops here if the locale could not be switched, because the checks below would
        // otherwise only repeat the first pass.
        ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
        for (const auto& c : cases)
            EXPECT_EQ(float_to_fixed_text(c.value, c.precision, c.digits), QLatin1String(c.text)) << c.value;
    }
}

// The first argument chooses the text. Kind 1 shows one load and the line count out of 512. Kind 0
// shows two DSP loads and ignores the line count. Kind 2 gives no text at all.
TEST(DspUsage, TextsByDocumentKind)
{
    // The "exceed," marker appears only above 103.0, so 103.0 itself keeps the three-space form
    // and 103.1 gets the marker.
    EXPECT_EQ(*dsp_usage_text(1, 103.0f, 17, 0.0f), "DSP: 103.0%   Line: 17/512") << "exactly 103.0 is not exceeded";
    EXPECT_EQ(*dsp_usage_text(1, 103.1f, 17, 0.0f), "DSP: 103.1% exceed, Line: 17/512");
    // In kind 1 the fourth argument (the second load) is ignored, and a line count of 0 is still
    // printed.
    EXPECT_EQ(*dsp_usage_text(1, 45.678f, 0, 99.0f), "DSP: 45.7%   Line: 0/512");
    // In kind 0 the line count is dropped, both loads go through the same rounding (12.25 → 12.3),
    // and the text ends with a space.
    EXPECT_EQ(*dsp_usage_text(0, 45.678f, 3, 12.25f), "DSP0:45.7% DSP1:12.3% ");
    EXPECT_FALSE(dsp_usage_text(2, 50.0f, 1, 1.0f).has_value());
}

namespace {
// What the status dialog's buttons ask, answered by the test.
struct seam_calls_s {
    std::function<void()> go_off_line;
    std::function<void()> store_open_preset;
    std::function<bool()> reverse_dsp_table;
    std::function<bool()> reverse_mcu_table;
    std::function<void()> resume_on_line_after_retrieve;
    std::function<void()> clear_last_ack_status;
    std::function<bool()> device_on_line;
    std::function<void(bool)> set_retrieving;
};

// Each hook override forwards to the matching `calls` entry. A void hook with no function set does
// nothing, and a bool hook with none answers false through the `&&`, so a test sets only the hooks
// it checks.
struct TestSeams : StatusDialogHooks {
    seam_calls_s calls;
    void go_off_line() override { if (calls.go_off_line) calls.go_off_line(); }
    void store_open_preset() override { if (calls.store_open_preset) calls.store_open_preset(); }
    bool reverse_dsp_table() override { return calls.reverse_dsp_table && calls.reverse_dsp_table(); }
    bool reverse_mcu_table() override { return calls.reverse_mcu_table && calls.reverse_mcu_table(); }
    void resume_on_line_after_retrieve() override
    {
        if (calls.resume_on_line_after_retrieve)
            calls.resume_on_line_after_retrieve();
    }
    void clear_last_ack_status() override { if (calls.clear_last_ack_status) calls.clear_last_ack_status(); }
    bool device_on_line() const override { return calls.device_on_line && calls.device_on_line(); }
    void set_retrieving(bool on) override { if (calls.set_retrieving) calls.set_retrieving(on); }
};

// Builds the status form and the dialog owner around one design context. The owner's `log_line` is
// connected to the form's log, and the link state the dialog asks about is read from plain fields.
struct StatusWindow : ::testing::Test {
    void SetUp() override
    {
        MSGForm = new TMSGForm;
        // The context is attached before anything else touches the form, because the form's texts
        // depend on `editor_kind` and the other context state.
        MSGForm->set_design_context(&ctx);
        // As the shell connects them: the dialog's lines go to the status log.
        QObject::connect(&dialogs, &StatusDialogOwner::log_line, MSGForm,
                         [this](const QString& text) { MSGForm->add_log_line(text); });
        dialogs.set_seams(&seams);
        // Disconnect is enabled only when this returns true, so tests steer it through `on_line`.
        seams.calls.device_on_line = [this] { return on_line; };
        // Records what the dialog sets, as 0 or 1, so a test can read it both during a retrieve
        // and after it.
        seams.calls.set_retrieving = [this](bool on) { retrieve_in_progress = on ? 1 : 0; };
    }
    // Members are destroyed in reverse order of declaration, so `seams` goes before `dialogs`.
    // Clearing the owner's hooks first stops it from keeping a pointer to freed seams.
    void TearDown() override
    {
        // Frees any dialog a test left open before the form it logs to is deleted.
        delete status_dialog();
        delete MSGForm;
        MSGForm = nullptr;
        dialogs.set_seams(nullptr);
    }
    DesignContext ctx;
    // A reference into the context, so a test changes the document kind by plain assignment.
    document_kind& editor_kind = ctx.editor_kind;
    TMSGForm* MSGForm = nullptr;
    StatusDialogOwner dialogs;
    TestSeams seams;
    // The owner's one-at-a-time flag: 1 while a dialog exists, 0 once it has been freed.
    uint8_t& status_dialog_open = dialogs.status_dialog_open;
    // This member shadows the base type's name inside the fixture and returns the function table
    // the seams call.
    seam_calls_s& StatusDialogHooks() { return seams.calls; }
    void rs232_status_dialog(const QString& caption, const QString& message, int type)
    {
        dialogs.rs232_status_dialog(caption, message, type);
    }
    TMSGBX_Form* status_dialog() const { return dialogs.status_dialog(); }
    // The link's state as the status dialog asks for it.
    bool on_line = false;
    uint8_t retrieve_in_progress = 0;
    // `SkipEmptyParts` drops the empty piece that a trailing newline would leave, so two added
    // lines read back as exactly two entries.
    QStringList log_lines() const { return MSGForm->MSG_RzRichEdit->toPlainText().split('\n', Qt::SkipEmptyParts); }
};
} // namespace

TEST_F(StatusWindow, PanesLogAndLinkState)
{
    EXPECT_EQ(MSGForm->windowTitle(), "System Status");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    // The designed widths, wider only where a text needs it.
    EXPECT_GE(MSGForm->SzSP_resource->width(), 224);
    EXPECT_GE(MSGForm->SzSP_compile->width(), 80);
    EXPECT_GE(MSGForm->SzSP_modify->width(), 80);
    EXPECT_GE(MSGForm->FreezePane1->width(), 80);
    EXPECT_GE(MSGForm->RzSP_pmfile->width(), 127);
    EXPECT_EQ(MSGForm->FreezePane1->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // Whatever the second argument does, it does not show in the text: both lines read back as
    // their bare words.
    MSGForm->add_log_line("first", 5);
    MSGForm->add_log_line("second");
    EXPECT_EQ(log_lines(), QStringList({"first", "second"}));

    // Going on line changes both the caption and the glyph, image 1 for on and image 0 for off.
    MSGForm->set_link_state(true);
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication on");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 1);
    MSGForm->set_link_state(false);
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 0);
}

namespace {
// Counts the paint events a widget and its children get.
class PaintCount : public QObject {
public:
    // The filter goes only on the widget and the children it already has, so a child added later
    // is not counted.
    explicit PaintCount(QWidget* w)
    {
        w->installEventFilter(this);
        for (QWidget* c : w->findChildren<QWidget*>())
            c->installEventFilter(this);
    }
    int paints = 0;

protected:
    // Only counts. The base class's result is passed on, so every paint is still delivered.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

// Everything posted so far delivered: layouts, updates, paints.
void deliver_posted_events()
{
    // Delivering one posted event can post more (a layout posts an update, an update posts a
    // paint), so several rounds are run instead of one.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Paint events a step causes in a pane of the shown window.
int paints_of(QWidget* pane, const std::function<void()>& step)
{
    // Flushes the paints already pending before counting starts, so they are not charged to
    // `step`.
    deliver_posted_events();
    PaintCount count(pane);
    step();
    deliver_posted_events();
    return count.paints;
}
} // namespace

// The link pane and every text pane repaint when what they show changes, and only then (the
// link reports "on line" with every acknowledgement).
TEST_F(StatusWindow, PanesRepaintOnlyWhenTheirValueChanges)
{
    // Paint events come only to an exposed window, so the counts below would all be zero without
    // this wait.
    MSGForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MSGForm));
    struct pane_case {
        const char* what;
        QWidget* pane;
        std::function<void()> change;
    };
    const pane_case cases[] = {
        {"link", MSGForm->CON_RzGlyphStatus, [this] { MSGForm->set_link_state(true); }},
        {"compiled", MSGForm->SzSP_compile, [this] { MSGForm->set_compiled(1); }},
        {"modified", MSGForm->SzSP_modify, [this] { MSGForm->set_modified(1); }},
        {"preset manager file", MSGForm->RzSP_pmfile, [this] { MSGForm->set_pm_modified(1); }},
        {"DSP load", MSGForm->SzSP_resource, [this] { MSGForm->show_dsp_usage(45.5f, 12, 0.0f); }},
    };
    // The single-design kind is needed for `show_dsp_usage` to write its pane at all.
    editor_kind = document_kind::single_design;
    for (const pane_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(paints_of(c.pane, c.change), 0) << "a new value shows";
        // The same value set five more times must cause no paint, which shows the panes compare
        // before they repaint.
        EXPECT_EQ(paints_of(c.pane, [&] { for (int i = 0; i < 5; ++i) c.change(); }), 0) << "the same value again";
    }
    // The link case above left the glyph on, so going off line is a real change and must repaint.
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 1);
    EXPECT_GT(paints_of(MSGForm->CON_RzGlyphStatus, [this] { MSGForm->set_link_state(false); }), 0);
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
}

// Each pane shows every text it gets whole ("Not Compiled" included).
TEST_F(StatusWindow, PanesShowTheirTextsWhole)
{
    editor_kind = document_kind::single_design;
    struct pane_case {
        const char* what;
        std::function<void(TMSGForm&)> set;
        // A pointer to member lets each case name its label while the form is chosen only in the
        // loop.
        QLabel* TMSGForm::*pane;
    };
    const pane_case cases[] = {
        {"not compiled", [](TMSGForm& f) { f.set_compiled(0); }, &TMSGForm::SzSP_compile},
        {"compiled", [](TMSGForm& f) { f.set_compiled(1); }, &TMSGForm::SzSP_compile},
        {"modified", [](TMSGForm& f) { f.set_modified(1); }, &TMSGForm::SzSP_modify},
        {"pm file modified", [](TMSGForm& f) { f.set_pm_modified(1); }, &TMSGForm::RzSP_pmfile},
        {"load", [](TMSGForm& f) { f.show_dsp_usage(45.678f, 512, 0.0f); }, &TMSGForm::SzSP_resource},
        {"overload", [](TMSGForm& f) { f.show_dsp_usage(250.5f, 512, 0.0f); }, &TMSGForm::SzSP_resource},
    };
    MSGForm->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*MSGForm);
        QLabel* pane = MSGForm->*c.pane;
        ASSERT_FALSE(pane->text().isEmpty());
        // A width at least the size hint means the text is not clipped. 250.5 gives the longest
        // text, with "exceed,".
        EXPECT_GE(pane->width(), pane->sizeHint().width()) << pane->text().toStdString();
    }
    MSGForm->FreezePane1->setText("Lock"); // the design lock's text
    EXPECT_GE(MSGForm->FreezePane1->width(), MSGForm->FreezePane1->sizeHint().width());
}

// A window narrower than its panes (a small screen) keeps every pane but the clock whole.
TEST_F(StatusWindow, ClockGivesWayWhenTheWindowIsNarrowerThanItsPanes)
{
    MSGForm->show();
    // At 2000 wide every pane and the clock fit, which sets up the visible clock that the
    // narrowing below must hide.
    MSGForm->resize(2000, MSGForm->height());
    ASSERT_TRUE(MSGForm->RzClockStatus1->isVisible());
    const int panes = MSGForm->MSG_RSBar->sizeHint().width();
    // Half a clock width less than the panes' hint. For example, a hint of 900 and a clock of 100
    // give a window of 850.
    const int narrow = panes - MSGForm->RzClockStatus1->width() / 2;
    MSGForm->resize(narrow, MSGForm->height());
    EXPECT_EQ(MSGForm->width(), narrow) << "the panes do not hold the window wider";
    EXPECT_FALSE(MSGForm->RzClockStatus1->isVisible());
    for (QLabel* pane : {MSGForm->RzSP_pmfile, MSGForm->FreezePane1, MSGForm->SzSP_modify, MSGForm->SzSP_compile,
                         MSGForm->SzSP_resource})
        EXPECT_LE(pane->geometry().right(), MSGForm->MSG_RSBar->contentsRect().right()) << pane->objectName().toStdString();
    // Back at the hint width there is room again, and the clock reappears.
    MSGForm->resize(panes, MSGForm->height());
    EXPECT_TRUE(MSGForm->RzClockStatus1->isVisible());
}

TEST_F(StatusWindow, ShowDspUsageWritesTheResourcePaneExceptWithoutADesign)
{
    editor_kind = document_kind::single_design;
    MSGForm->show_dsp_usage(103.1f, 40, 0.0f);
    EXPECT_EQ(MSGForm->SzSP_resource->text(), "DSP: 103.1% exceed, Line: 40/512");
    editor_kind = document_kind::no_design;
    MSGForm->show_dsp_usage(10.0f, 1, 0.0f);
    // With no design the call writes nothing, so the last single-design text stays.
    EXPECT_EQ(MSGForm->SzSP_resource->text(), "DSP: 103.1% exceed, Line: 40/512") << "kind 2 keeps the pane";
    editor_kind = document_kind::brix_system;
    MSGForm->show_dsp_usage(10.0f, 1, 20.0f);
    // The brix system kind shows the two-DSP form, with the third argument ignored and the fourth
    // shown as DSP1.
    EXPECT_EQ(MSGForm->SzSP_resource->text(), "DSP0:10.0% DSP1:20.0% ");
}

namespace {
struct button_spec {
    const char* caption;
    int left;
    bool icon;
};

// Sorting by x checks the buttons from left to right. Every button is 90 wide, its bottom sits 20
// pixels above the dialog's bottom, and the spec says whether it has an icon.
void expect_buttons(TMSGBX_Form* d, const std::vector<button_spec>& want)
{
    auto buttons = d->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    ASSERT_EQ(buttons.size(), want.size());
    const int h = d->height();
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].caption);
        EXPECT_EQ(buttons[i]->text(), QLatin1String(want[i].caption));
        EXPECT_EQ(buttons[i]->x(), want[i].left);
        EXPECT_EQ(buttons[i]->width(), 90);
        EXPECT_EQ(buttons[i]->y(), h - buttons[i]->height() - 20);
        EXPECT_EQ(!buttons[i]->icon().isNull(), want[i].icon);
    }
}

// Returns the first button with this caption, or nullptr, so a wrong caption shows up as a crash
// or a failed assert, not a silent pass.
QPushButton* button(TMSGBX_Form* d, const QString& caption)
{
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}
} // namespace

TEST_F(StatusWindow, DialogGeometryAndButtonSetsOfTheThreeTypes)
{
    // Type 0, off line: Disconnect is disabled.
    rs232_status_dialog("Warning", "You must first disconnect from the device.", 0);
    TMSGBX_Form* d = status_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status_dialog_open, 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Warning");
    EXPECT_EQ(d->RzLabel1->text(), "You must first disconnect from the device.");
    EXPECT_EQ(d->RzLabel1->font().pixelSize(), 13);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    const int lw = d->RzLabel1->width();
    // The width is the label plus 40, but at least 210. A 300-pixel label gives 340, and a
    // 100-pixel label gives 210.
    int w = std::max(210, lw + 40);
    EXPECT_EQ(d->width(), w);
    // Ten pixels above the label plus room for the buttons make up the 75 added to the label's
    // height.
    EXPECT_EQ(d->height(), d->RzLabel1->height() + 75);
    EXPECT_EQ(d->RzLabel1->y(), 10);
    EXPECT_EQ(d->RzLabel1->x(), (w - lw) / 2);
    // Both buttons sit 10 pixels from the centre line. For w = 340, Disconnect is at 70 and Cancel
    // at 180.
    expect_buttons(d, {{"Disconnect", w / 2 - 90 - 10, true}, {"Cancel", w / 2 + 10, false}});
    // Disabled because `on_line` is still false, so there is no link to disconnect.
    EXPECT_FALSE(button(d, "Disconnect")->isEnabled());
    EXPECT_TRUE(button(d, "Cancel")->isEnabled());
    QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton);
    // Freeing the closed dialog is deferred, so the deferred deletes are delivered before checking
    // that the flag and pointer are cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(status_dialog_open, 0);
    EXPECT_EQ(status_dialog(), nullptr);

    // Type 1: 305 wide for a short text.
    rs232_status_dialog("Warning", "Short", 1);
    d = status_dialog();
    ASSERT_NE(d, nullptr);
    // Type 1 has a 305-pixel floor. Overwrite is centred at (305-90)/2 = 107, Retrieve is at 7,
    // and Cancel is at 152+45+10 = 207.
    EXPECT_EQ(d->width(), 305);
    expect_buttons(d, {{"Retrieve", (305 - 90) / 2 - 90 - 10, true}, {"Overwrite", (305 - 90) / 2, true},
                       {"Cancel", 305 / 2 + 90 / 2 + 10, true}});
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Type 2 on line.
    on_line = true;
    rs232_status_dialog("Status", "No preset currently in processor\nyou may store up to 3.", 2);
    d = status_dialog();
    ASSERT_NE(d, nullptr);
    w = d->width();
    // Type 2 uses the same label-plus-40 rule with a 210 floor, and here both buttons are enabled
    // because `on_line` is true.
    EXPECT_EQ(w, std::max(210, d->RzLabel1->width() + 40));
    EXPECT_GT(d->RzLabel1->height(), QFontMetrics(d->RzLabel1->font()).height()) << "two lines";
    expect_buttons(d, {{"Store", w / 2 - 90 - 10, true}, {"Disconnect", w / 2 + 10, true}});
}

TEST_F(StatusWindow, LongMessageWidensTheDialogToTheLabelPlus40)
{
    const QString text = QString("This preset does not match what is stored in the processor, ").repeated(2);
    rs232_status_dialog("Warning", text, 1);
    TMSGBX_Form* d = status_dialog();
    ASSERT_NE(d, nullptr);
    // The label alone is wider than 265, so the 305 floor is exceeded and the width follows the
    // label.
    EXPECT_GT(d->RzLabel1->width(), 305 - 40);
    EXPECT_EQ(d->width(), d->RzLabel1->width() + 40);
}

TEST_F(StatusWindow, OnlyOneDialogAndASecondCallKeepsTheOldMessage)
{
    rs232_status_dialog("Warning", "first message", 0);
    TMSGBX_Form* d = status_dialog();
    d->hide();
    // While a dialog exists, a second call only shows it again. The new title, text and type are
    // dropped, and it keeps type 0's two buttons.
    rs232_status_dialog("Status", "second message", 2);
    EXPECT_EQ(status_dialog(), d);
    EXPECT_TRUE(d->isVisible()) << "shown again";
    EXPECT_EQ(d->windowTitle(), "Warning");
    EXPECT_EQ(d->RzLabel1->text(), "first message");
    EXPECT_EQ(d->findChildren<QPushButton*>().size(), 2);
    // Counts every top-level status dialog, so a second hidden one would also be caught.
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogs += w->inherits("TMSGBX_Form") ? 1 : 0;
    EXPECT_EQ(dialogs, 1);

    // Escape closes it; the next call makes a new one.
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(status_dialog_open, 0);
    rs232_status_dialog("Status", "second message", 2);
    ASSERT_NE(status_dialog(), nullptr);
    EXPECT_EQ(status_dialog()->RzLabel1->text(), "second message");
}

TEST_F(StatusWindow, ClosedDialogFreedAfterANewOneOpenedLeavesTheNewOneOpen)
{
    rs232_status_dialog("Warning", "first message", 0);
    // Escape closes the dialog, but it is freed only at the next turn of the event loop.
    QTest::keyClick(status_dialog(), Qt::Key_Escape); // freed at the next turn of the loop
    rs232_status_dialog("Status", "second message", 2);
    TMSGBX_Form* second = status_dialog();
    ASSERT_NE(second, nullptr);
    // Freeing the old dialog after the new one exists must not clear the flag or the pointer that
    // now belong to the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(status_dialog_open, 1);
    EXPECT_EQ(status_dialog(), second);
    // A third call still only brings the open one to the front.
    rs232_status_dialog("Warning", "third message", 0);
    EXPECT_EQ(status_dialog(), second);
    EXPECT_EQ(second->RzLabel1->text(), "second message");
}

TEST_F(StatusWindow, DisconnectGoesOffLineThenCloses)
{
    int off_line_calls = 0;
    int ack_cleared = 0;
    StatusDialogHooks().go_off_line = [&] { ++off_line_calls; };
    StatusDialogHooks().clear_last_ack_status = [&] { ++ack_cleared; };
    // With the link on line, Disconnect is enabled in the type 0 dialog.
    on_line = true;
    rs232_status_dialog("Warning", "You must first disconnect from the device.", 0);
    QPushButton* b = button(status_dialog(), "Disconnect");
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One click goes off line once and clears the last acknowledgement once before the dialog
    // closes.
    EXPECT_EQ(off_line_calls, 1);
    EXPECT_EQ(ack_cleared, 1);
    EXPECT_EQ(status_dialog(), nullptr);

    // In the type 1 dialog "Cancel" refuses the mismatch decision: it disconnects too.
    rs232_status_dialog("Warning", "This preset does not match what is stored in the processor.\nWhat would you like to do?", 1);
    // Cancel in type 1 goes off line like Disconnect, so the count reaches 2.
    QTest::mouseClick(button(status_dialog(), "Cancel"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(off_line_calls, 2);
}

TEST_F(StatusWindow, RetrieveRebuildsDspThenMcuAndReportsTheOutcome)
{
    struct Case {
        bool dsp_ok, mcu_ok;
        QStringList log;
        int off_line, resumed;
    };
    // The MCU table is asked for only after the DSP table succeeds. Success resumes on line, and
    // any failure goes off line instead.
    const Case cases[] = {
        {true, true, {"Reverse DSP Table.", "Reverse MCU Table.", "Reverse success."}, 0, 1},
        {true, false, {"Reverse DSP Table.", "Reverse MCU Table.", "Reverse fail."}, 1, 0},
        {false, true, {"Reverse DSP Table.", "Reverse fail."}, 1, 0},
    };
    for (const auto& c : cases) {
        MSGForm->MSG_RzRichEdit->clear();
        int off = 0, resumed = 0, mcu_calls = 0;
        uint8_t in_progress_during = 0;
        auto& s = StatusDialogHooks();
        // Records the flag while the DSP table is rebuilt, so the test shows the retrieve is
        // marked in progress around the rebuild and cleared afterwards.
        s.reverse_dsp_table = [&] { in_progress_during = retrieve_in_progress; return c.dsp_ok; };
        s.reverse_mcu_table = [&] { ++mcu_calls; return c.mcu_ok; };
        s.go_off_line = [&] { ++off; };
        s.resume_on_line_after_retrieve = [&] { ++resumed; };
        rs232_status_dialog("Warning", "mismatch", 1);
        QTest::mouseClick(button(status_dialog(), "Retrieve"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(log_lines(), c.log);
        EXPECT_EQ(mcu_calls, c.dsp_ok ? 1 : 0) << "the MCU table only after the DSP table succeeded";
        EXPECT_EQ(in_progress_during, 1);
        EXPECT_EQ(retrieve_in_progress, 0);
        EXPECT_EQ(off, c.off_line);
        EXPECT_EQ(resumed, c.resumed);
        EXPECT_EQ(status_dialog(), nullptr);
    }
}

TEST_F(StatusWindow, OverwriteLogsTheStoreAndHandsItToTheStoreWindow)
{
    int stores = 0;
    StatusDialogHooks().store_open_preset = [&] { ++stores; };
    rs232_status_dialog("Status", "No preset currently in processor\nyou may store up to 3.", 2);
    QTest::mouseClick(button(status_dialog(), "Store"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The Store button writes its log line, with the edition's name, then hands the store to the
    // store window once, and closes.
    EXPECT_EQ(log_lines(), QStringList({"Store Table to " + edition_text_name() + "."}));
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(status_dialog(), nullptr);
}
