// A compile in the running program: between its steps the program goes on (queued work and
// timers run, the dialog repaints), while only the Compile dialog takes input: a second
// compile, closing the program or the dialog, the main window's tool bar and the design window
// are refused until the compile ends; afterwards everything answers again.
#include "app_fixture.h"

#include "comm/ui/connect_form.h"
#include "core/ui/debug_form.h"
#include "dsp/compile_driver.h"
#include "designer/component_form.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

// What the program did while the compile ran.
struct during_compile_s {
    bool ran = false;
    bool compiling = false;
    bool main_open = false;
    bool dialog_open = false;
    bool same_design = false;
    bool connect_window_shown = false;
    bool module_window_shown = false;
};
} // namespace

TEST_F(StartedProgram, CompileKeepsTheProgramRunningAndHoldsEveryOtherWindowBack)
{
    finish_splash();
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    const std::vector<dsp_node_s*> chain = place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}});
    ASSERT_EQ(chain.size(), 3u);
    dsp_node_s* invert = chain[1];
    ASSERT_EQ(ctx.design_compiled(), 0);

    TFm_compile* dialog = shell.windows.Fm_compile;
    MainForm->Compile2->trigger();
    ASSERT_TRUE(dialog->isVisible());
    PaintCounter painted(dialog);
    int pauses = 0;
    int paints_in_pauses = 0;
    dialog->set_pause_function([&](int) {
        ++pauses;
        const int before = painted.paints;
        dialog->update();
        TFm_compile::wait_processing_events(0); // the pause without its length
        paints_in_pauses += painted.paints - before;
    });

    // Queued now, done inside the first pause.
    during_compile_s during;
    QTimer::singleShot(0, dialog, [&] {
        during.ran = true;
        during.compiling = dialog->compiling();
        dialog->RzBitBtn1Click();
        MainForm->close();
        dialog->close();
        QTest::mouseClick(MainForm->RzToolbarButton5, Qt::LeftButton); // "Communication"
        QTest::mouseDClick(form, Qt::LeftButton, Qt::NoModifier,
                           QPoint(invert->x - form->editor().scroll_x + 10, invert->y - form->editor().scroll_y + 10));
        during.main_open = MainForm->isVisible();
        during.dialog_open = dialog->isVisible();
        during.same_design = current_dsp_window() == form;
        during.connect_window_shown = Connect_Form->isVisible();
        TComponentForm* window = shell.module_windows.window_of(invert);
        during.module_window_shown = window && window->isVisible();
    });
    QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);

    ASSERT_TRUE(during.ran) << "queued work runs while the compile pauses";
    EXPECT_TRUE(during.compiling);
    EXPECT_GT(pauses, 0);
    EXPECT_GT(paints_in_pauses, 0) << "the dialog repaints during the pauses";
    EXPECT_TRUE(during.main_open) << "closing the program is refused";
    EXPECT_TRUE(during.dialog_open) << "closing the dialog is refused";
    EXPECT_TRUE(during.same_design);
    EXPECT_FALSE(during.connect_window_shown) << "the main window's tool bar takes no click";
    EXPECT_FALSE(during.module_window_shown) << "the design window takes no click";

    // One compile ran, to its end.
    EXPECT_FALSE(dialog->compiling());
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_EQ(dialog->RzLb_succ->text(), "Success");
    EXPECT_EQ(dialog->RzBt_2->text(), "OK");

    // Afterwards the other windows answer again.
    QTest::mouseClick(MainForm->RzToolbarButton5, Qt::LeftButton);
    EXPECT_TRUE(Connect_Form->isVisible());
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    dialog->set_pause_function({});
}

// The keyboard of the Compile dialog: Enter compiles; once the compile succeeded the focus and
// the default are on "OK", so the next Enter closes the dialog instead of compiling again;
// opened again, Enter compiles again.
TEST_F(StartedProgram, EnterCompilesAndOnceTheCompileSucceededPressesOk)
{
    finish_splash();
    DspDesign& design = current_dsp_window()->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}}).size(), 3u);
    TFm_compile* dialog = shell.windows.Fm_compile;
    dialog->set_pause_function([](int) {});
    const auto press_enter = [] {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << "a widget has the keyboard focus";
        QTest::keyClick(f, Qt::Key_Return);
        deliver_posted();
    };
    for (const char* round : {"first opening", "opened again"}) {
        SCOPED_TRACE(round);
        ctx.set_design_compiled(0);
        QApplication::setActiveWindow(MainForm);
        MainForm->Compile2->trigger();
        deliver_posted();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->RzBitBtn1) << "the focus starts on \"Compile\"";
        press_enter();
        EXPECT_EQ(ctx.design_compiled(), 1) << "Enter compiled";
        EXPECT_EQ(dialog->RzLb_succ->text(), "Success");
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->RzBt_2->text(), "OK");
        EXPECT_EQ(QApplication::focusWidget(), dialog->RzBt_2) << "the focus moved to \"OK\"";
        EXPECT_TRUE(dialog->RzBt_2->isDefault());
        EXPECT_FALSE(dialog->RzBitBtn1->isDefault());
        ctx.set_design_compiled(0);
        press_enter();
        EXPECT_FALSE(dialog->isVisible()) << "Enter pressed \"OK\"";
        EXPECT_EQ(ctx.design_compiled(), 0) << "no second compile";
        dialog->close();
    }
    dialog->set_pause_function({});
}

TEST_F(StartedProgram, TheTableDumpsOfACompileAreWrittenOnlyWhileADebugViewShows)
{
    finish_splash();
    DspDesign& design = current_dsp_window()->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}}).size(), 3u);

    // Hidden views keep the compile's own lines; the dumps nobody reads are not made.
    ASSERT_EQ(compile_design(design, 1, nullptr), kCompiled);
    EXPECT_TRUE(DebugForm->text().contains(QStringLiteral("sorted node_list:")));
    EXPECT_FALSE(DebugForm->text().contains(QStringLiteral("======= show dsp table =========")));
    EXPECT_FALSE(DebugForm->text().contains(QStringLiteral("======= show mcu table =========")));
    EXPECT_EQ(DebugForm1->line_count(), 0) << "emptied by the compile, no hash dump";

    // Shown, they get the dumps of the next compile.
    DebugForm->show();
    DebugForm1->show();
    ASSERT_EQ(compile_design(design, 1, nullptr), kCompiled);
    EXPECT_TRUE(DebugForm->text().contains(QStringLiteral("======= show dsp table =========")));
    EXPECT_TRUE(DebugForm->text().contains(QStringLiteral("<mcu> param 0 : ")));
    ASSERT_GT(DebugForm1->line_count(), 0);
    EXPECT_EQ(DebugForm1->line(0), QStringLiteral("====== DSP HASH TABLE ======"));
    DebugForm->hide();
    DebugForm1->hide();
}
