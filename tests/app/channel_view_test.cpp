// Channel assignment in the running program: the main window's "Logic / Analog" shows the
// "Logic and Analog Control" window; a channel chosen in a module window of a compiled design
// is listed there at once and makes the design Not Compiled and Modified; closing the design
// empties the lists.
#include "app_fixture.h"

#include "app/msg_form.h"
#include "controls/bmp_knob.h"
#include "designer/component_form.h"
#include "designer/view_form.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "support/module_type_ids.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

namespace {

QStringList grid_lines(const QTableWidget* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        if (!cells.join(QString()).isEmpty())
            out << cells.join(QLatin1Char(' '));
    }
    return out;
}
} // namespace

TEST_F(StartedProgram, AChannelChosenInAModuleWindowIsListedAndTheDesignNeedsCompiling)
{
    finish_splash();
    MainForm->ViewTable1->trigger();
    ASSERT_TRUE(ViewForm->isVisible());
    EXPECT_EQ(ViewForm->PageControl1->currentWidget(), ViewForm->Log_TabSheet);

    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    const std::vector<dsp_node_s*> chain = place_chain(design, {{kInputType, 20}, {kOutputType, 200}});
    ASSERT_EQ(chain.size(), 2u);
    dsp_node_s* in = chain[0];
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();
    MSGForm->set_modified(0);
    ASSERT_EQ(MSGForm->SzSP_compile->text(), QStringLiteral("Compiled"));

    TComponentForm* window = shell.module_windows.window_of(in);
    ASSERT_NE(window, nullptr);
    TBMPKnob* gain = nullptr;
    for (TBMPKnob* k : window->findChildren<TBMPKnob*>())
        if (k->control_name == QLatin1String("Gain1"))
            gain = k;
    ASSERT_NE(gain, nullptr);
    gain->channel_menu(channel_analog)->actions().at(1)->trigger();

    EXPECT_EQ(grid_lines(ViewForm->grid(channel_analog, 1)),
              QStringList{QStringLiteral("1 ") + QString::fromLatin1(window->module_name) + QStringLiteral(" Gain1")});
    EXPECT_EQ(MSGForm->SzSP_compile->text(), QStringLiteral("Not Compiled"));
    EXPECT_EQ(MSGForm->SzSP_modify->text(), QStringLiteral("Modified"));
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(gain->toolTip(), QStringLiteral("Set Analog Channel 1"));

    // The design closed: its bindings are gone from the window.
    close_dsp_window();
    EXPECT_TRUE(grid_lines(ViewForm->grid(channel_analog, 1)).isEmpty());
}
