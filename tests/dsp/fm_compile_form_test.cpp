// The Compile dialog on real widgets: its controls, the steps and pauses of a compile, the
// refusals, the blinking "Success", and the buttons after a compile that failed.
#include "compiler_fixture.h"

#include "core/ui/debug_form.h"
#include "dsp/ui/fm_compile_form.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "platform/clock_timer.h"

using namespace compiler_test;

// Each test gets its own dialog. The design lookup is a lambda, so a test that replaces `design`
// is seen by the dialog. The pause function sleeps for nothing: it records the caption on show at
// each pause with its length, which lets tests sum the pauses per step.
class CompileDialog : public CompilerTest {
public:
    void SetUp() override
    {
        CompilerTest::SetUp();
        form = std::make_unique<TFm_compile>();
        form->set_shell_objects(shell.objects());
        form->set_design_lookup([this] { return design.get(); });
        form->set_pause_function([this](int ms) {
            // The caption is read at the moment of the pause, which ties each pause to the step
            // that asked for it.
            pauses.emplace_back(form->RzLb_proc_task0->text(), ms);
        });
    }
    void TearDown() override
    {
        form.reset();
        CompilerTest::TearDown();
    }
    // Input, Invert and Output joined by two wires: three modules and two wires, the counts behind
    // the per-module and per-wire pauses.
    void build_invert_chain()
    {
        dsp_node_s* in = place(kInput);
        dsp_node_s* inv = place(kInvert, 100);
        dsp_node_s* out = place(kOutput, 200);
        wire(in, 0, inv, 0);
        wire(inv, 0, out, 0);
        changed();
    }
    // Sums the milliseconds of every recorded pause under exactly this caption, or returns 0 if
    // there is none.
    int total_pause(const QString& caption) const
    {
        int t = 0;
        for (const auto& [c, ms] : pauses)
            if (c == caption)
                t += ms;
        return t;
    }

    std::unique_ptr<TFm_compile> form;
    std::vector<std::pair<QString, int>> pauses;
};

TEST_F(CompileDialog, ControlsAndCaptions)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("Fm_compile"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Compile"));
    // The designed size, wider only where the texts need it.
    EXPECT_EQ(form->height(), 276);
    EXPECT_GE(form->width(), 305);
    struct named {
        const char* name;
        const char* text;
    };
    const named buttons[] = {{"RzBitBtn1", "Compile"}, {"RzBt_2", "Cancel"}};
    for (const auto& b : buttons) {
        // Children are looked up by object name, so renaming a widget fails the test here.
        auto* w = form->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QString::fromLatin1(b.text));
    }
    const named groups[] = {{"RzGroupBox1", "Processing task"}, {"RzGroupBox2", "Percentage of total task"},
                            {"RzGroupBox3", "DSP Memory usage"}};
    for (const auto& g : groups) {
        auto* w = form->findChild<QGroupBox*>(QString::fromLatin1(g.name));
        ASSERT_NE(w, nullptr) << g.name;
        EXPECT_EQ(w->title(), QString::fromLatin1(g.text));
    }
    const named labels[] = {{"RzLabel1", "Function list realtime"}, {"RzLabel2", "Function list non-realtime"},
                            {"RzLabel3", "Function Parameters"}, {"RzLb_proc_task0", ""}, {"RzLb_proc_task1", ""},
                            {"RzLb_proc_task2", ""}, {"RzLb_succ", ""}};
    for (const auto& l : labels) {
        auto* w = form->findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_NE(w, nullptr) << l.name;
        EXPECT_EQ(w->text(), QString::fromLatin1(l.text));
    }
    for (const char* bar : {"RzPB_proc_task", "RzPB_total_task", "RzPB_mem_rt", "RzPB_mem_nrt", "RzPB_mem_para"})
        EXPECT_NE(form->findChild<QProgressBar*>(QString::fromLatin1(bar)), nullptr) << bar;
}

// Every text the dialog shows is whole: the step captions and the blinking "Success" beside
// them, the item labels before their item texts, the memory labels before their bars.
TEST_F(CompileDialog, TextsAreWholeAndClearOfOneAnother)
{
    auto whole = [](QLabel* l) {
        // A label at least as wide as its size hint shows its whole text, unclipped.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
    };
    // The right end of the drawn text: the label's x plus the text's advance, which can be shorter
    // than the label's width.
    auto text_right = [](QLabel* l) { return l->x() + l->fontMetrics().horizontalAdvance(l->text()); };
    form->show();
    struct step_case {
        const char* caption;
        std::function<void(TFm_compile&)> begin;
    };
    const step_case steps[] = {
        {"Initialing display address", [](TFm_compile& f) { f.begin_display_address(); }},
        {"Initialing address of store table", [](TFm_compile& f) {
             f.begin_store_table();
             // The store-table step shows its item texts only once progress is reported, so
             // progress is shown here too.
             f.show_store_table_progress(100.0f, 10.0f, QStringLiteral("DSP address initialing"));
         }},
        {"Assigning address of lines", [](TFm_compile& f) { f.begin_line_address(); }},
        {"Initialing dsp function struct of nodes", [](TFm_compile& f) { f.begin_node_functions(); }},
        {"Initialing address hash tables", [](TFm_compile& f) { f.begin_hash_tables(); }},
        {"Initialing element address in dsp component", [](TFm_compile& f) { f.begin_element_address(); }},
        {"Building realtime functions of dsp table", [](TFm_compile& f) { f.begin_rt_functions(); }},
        {"Building non-realtime functions of dsp table", [](TFm_compile& f) { f.begin_nrt_functions(); }},
        {"Building control parameters of mcu table", [](TFm_compile& f) { f.begin_mcu_parameters(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.caption);
        step.begin(*form);
        EXPECT_EQ(form->RzLb_proc_task0->text(), QString::fromLatin1(step.caption));
        whole(form->RzLb_proc_task0);
        whole(form->RzLb_proc_task1);
        // The item label's text has to end before the item text begins, and the item text has to
        // stay inside the group box.
        EXPECT_LT(text_right(form->RzLb_proc_task1), form->RzLb_proc_task2->x()) << "item label before the item";
        EXPECT_LE(form->RzLb_proc_task2->geometry().right(), form->RzGroupBox1->contentsRect().right());
    }
    form->show_compile_success();
    whole(form->RzLb_succ);
    // "Success" has to start right of the caption and stay inside the same group box.
    EXPECT_GT(form->RzLb_succ->x(), form->RzLb_proc_task0->geometry().right()) << "\"Success\" beside the caption";
    EXPECT_LE(form->RzLb_succ->geometry().right(), form->RzGroupBox1->contentsRect().right());
    const std::pair<QLabel*, QProgressBar*> memory[] = {
        {form->RzLabel1, form->RzPB_mem_rt}, {form->RzLabel2, form->RzPB_mem_nrt}, {form->RzLabel3, form->RzPB_mem_para}};
    for (const auto& [label, bar] : memory) {
        whole(label);
        EXPECT_GT(bar->x(), label->geometry().right()) << label->text().toStdString() << " runs under its bar";
        EXPECT_LE(bar->geometry().right(), form->RzGroupBox3->contentsRect().right());
    }
    for (QGroupBox* g : {form->RzGroupBox1, form->RzGroupBox2, form->RzGroupBox3})
        EXPECT_LE(g->geometry().right(), form->contentsRect().right());
}

TEST_F(CompileDialog, SuccessfulCompileShowsEveryStepAndBlinks)
{
    build_invert_chain();
    form->show();
    // A real mouse click on Compile runs the whole compile.
    QTest::mouseClick(form->RzBitBtn1, Qt::LeftButton);
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_EQ(form->RzLb_succ->text(), QStringLiteral("Success"));
    EXPECT_TRUE(form->success_blinking());
    // After success the Cancel button reads OK, and both buttons are enabled again.
    EXPECT_EQ(form->RzBt_2->text(), QStringLiteral("OK"));
    EXPECT_TRUE(form->RzBitBtn1->isEnabled());
    EXPECT_TRUE(form->RzBt_2->isEnabled());
    // The last step stays on show.
    EXPECT_EQ(form->RzLb_proc_task0->text(), QStringLiteral("Building control parameters of mcu table"));
    EXPECT_EQ(form->RzLb_proc_task1->text(), QStringLiteral("Parameter:"));
    EXPECT_EQ(form->RzLb_proc_task2->text(), QStringLiteral("Analog input"));
    // On success the item text starts at x 80. Errors put it at 40.
    EXPECT_EQ(form->RzLb_proc_task2->x(), 80);
    EXPECT_EQ(form->RzPB_proc_task->value(), 100);
    EXPECT_EQ(form->RzPB_total_task->value(), 100);
    // 6 of 512 words is about 1.2 percent, shown as 1 plus 1, giving 2. 32 of 8192 is under 1
    // percent, giving 0 + 1 = 1.
    EXPECT_EQ(form->RzPB_mem_rt->value(), 2);   // 6 of 512 words, + 1
    EXPECT_EQ(form->RzPB_mem_nrt->value(), 1);
    EXPECT_EQ(form->RzPB_mem_para->value(), 1); // 32 of 8192 words, + 1
    // Pauses: 400 ms twice, 10 ms per wire, 50 ms per module, 50 x 10 ms, 5 x 200 ms.
    EXPECT_EQ(total_pause(QStringLiteral("Initialing address of store table")), 800);
    // Traced: 2 x 400 = 800; 2 wires x 10 = 20; 3 modules x 50 = 150; 50 x 10 = 500; 5 x 200 =
    // 1000; in all 2470.
    EXPECT_EQ(total_pause(QStringLiteral("Assigning address of lines")), 20);
    EXPECT_EQ(total_pause(QStringLiteral("Initialing dsp function struct of nodes")), 150);
    EXPECT_EQ(total_pause(QStringLiteral("Initialing address hash tables")), 500);
    EXPECT_EQ(total_pause(QStringLiteral("Building control parameters of mcu table")), 1000);
    int all = 0;
    for (const auto& p : pauses)
        all += p.second;
    EXPECT_EQ(all, 2470);

    // The dialog after the compile, for a look by eye: <build>/gallery/compile.png.
    QDir().mkpath(QStringLiteral(TESSALY_BIN_DIR "/../gallery"));
    // The grab is saved next to the build directory so the finished dialog can be checked by eye.
    EXPECT_TRUE(form->grab().save(QStringLiteral(TESSALY_BIN_DIR "/../gallery/compile.png")));

    const bool shown = form->RzLb_succ->isVisible();
    // Each tick of the blink timer flips the label's visibility, so two ticks bring it back.
    form->blink_timer->tick();
    EXPECT_NE(form->RzLb_succ->isVisible(), shown);
    form->blink_timer->tick();
    EXPECT_EQ(form->RzLb_succ->isVisible(), shown);

    // Showing the dialog again clears the result.
    form->hide();
    // Showing the dialog again clears the result, the Success label, the button text, the total
    // bar and the caption.
    form->show();
    EXPECT_EQ(form->RzLb_succ->text(), QString());
    EXPECT_FALSE(form->success_blinking());
    EXPECT_EQ(form->RzBt_2->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form->RzPB_total_task->value(), 0);
    EXPECT_EQ(form->RzLb_proc_task0->text(), QString());
}

TEST_F(CompileDialog, StepsInOrder)
{
    build_invert_chain();
    form->RzBitBtn1Click();
    QStringList order;
    // Runs of pauses with the same caption collapse to one entry. This gives the order of the
    // steps that pause; steps without pauses do not appear.
    for (const auto& p : pauses)
        if (order.isEmpty() || order.back() != p.first)
            order << p.first;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Initialing address of store table"),
                                  QStringLiteral("Assigning address of lines"),
                                  QStringLiteral("Initialing dsp function struct of nodes"),
                                  QStringLiteral("Initialing address hash tables"),
                                  QStringLiteral("Building control parameters of mcu table")}));
}

TEST_F(CompileDialog, RefusalsAndFailures)
{
    struct refusal_case {
        const char* what;
        std::function<void(CompileDialog&)> arrange;
        QString text;
    };
    const refusal_case cases[] = {
        {"on line", [](CompileDialog& t) { t.set_on_line(true); }, QStringLiteral("You can't compile in on-line status")},
        {"overloaded", [](CompileDialog& t) { t.design->set_usage(0, dsp_usage_s{103.5f, 0}); },
         QStringLiteral("DSP performance exceeded")},
        {"table error", [](CompileDialog& t) {
             // The table names a parameter row "Polarity" that the Invert module lacks. The error
             // message quotes the module, the table, the row and the -1 indices.
             t.install_fundef_table("Fn_Invert", "Fn_Begin,Real_Time,3,0,\nVariable,Dsp,-1,16,Polarity\nFn_End,,0,0,\n");
         }, QStringLiteral("Invert<1>, function table \"Fn_Invert\": row 2: no parameter row \"Polarity\" (input -1, output -1, element -1)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh design, an empty parameter table and function cache,
        // off-line and not compiled, so one case's fault cannot carry into the next.
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        clear_fundef_cache();
        set_on_line(false);
        ctx.set_design_compiled(0);
        build_invert_chain();
        c.arrange(*this);
        form->show();
        form->RzBitBtn1Click();
        // A refusal puts "Error:" in the caption, empties the item label and puts the message at x
        // 40. The compiled flag stays 0.
        EXPECT_EQ(form->RzLb_proc_task0->text(), QStringLiteral("Error:"));
        EXPECT_EQ(form->RzLb_proc_task1->text(), QString());
        EXPECT_EQ(form->RzLb_proc_task2->text(), c.text);
        EXPECT_EQ(form->RzLb_proc_task2->x(), 40);
        EXPECT_EQ(form->RzLb_succ->text(), QString());
        EXPECT_FALSE(form->success_blinking());
        EXPECT_EQ(form->RzBt_2->text(), QStringLiteral("OK"));
        EXPECT_TRUE(form->RzBitBtn1->isEnabled());
        EXPECT_TRUE(form->RzBt_2->isEnabled());
        EXPECT_EQ(ctx.design_compiled(), 0);
        form->hide();
        // Going off-line again here ends the on-line case's state before the next case or the
        // fixture's TearDown.
        set_on_line(false);
    }
    clear_fundef_cache();
}

TEST_F(CompileDialog, DocumentKinds)
{
    // With no design to find and no design document, the message is "No working edit window ".
    // Unlike the refusals above, the button keeps its Cancel text.
    form->set_design_lookup([] { return nullptr; });
    editor_kind = document_kind::no_design;
    form->RzBitBtn1Click();
    EXPECT_EQ(form->RzLb_proc_task0->text(), QStringLiteral("Error:"));
    EXPECT_EQ(form->RzLb_proc_task2->text(), QStringLiteral("No working edit window "));
    EXPECT_EQ(form->RzBt_2->text(), QStringLiteral("Cancel"));

    // A BRIX system is not compiled, and the dialog says so.
    editor_kind = document_kind::brix_system;
    // The design is found again, but the BRIX document kind alone refuses the compile. Compile
    // stays enabled.
    form->set_design_lookup([this] { return design.get(); });
    build_invert_chain();
    form->RzBitBtn1Click();
    EXPECT_EQ(form->RzLb_proc_task0->text(), QStringLiteral("Error:"));
    EXPECT_EQ(form->RzLb_proc_task2->text(), QStringLiteral("A BRIX system cannot be compiled."));
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_TRUE(form->RzBitBtn1->isEnabled());
}

TEST_F(CompileDialog, CancelCloses)
{
    form->show();
    ASSERT_TRUE(form->isVisible());
    // A click on Cancel hides the dialog.
    QTest::mouseClick(form->RzBt_2, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CompileDialog, CompileEmptiesTheSecondDebugLog)
{
    // The hash dump is written while someone reads the second log: here its view shows.
    TDebugForm1 second;
    // The second debug log's view is shown and placed in the shell, so the compile writes its hash
    // dump there.
    second.show();
    shell.windows.DebugForm1 = &second;
    // With both compile hooks cleared and pauses doing nothing, the dialog runs its compile
    // without the services' callbacks.
    services.on_compile_started = nullptr;
    services.on_design_compiled = nullptr;
    TFm_compile dialog;
    dialog.set_shell_objects(shell.objects());
    dialog.set_pause_function([](int) {});
    // Text written to that log before the compile must be gone afterwards, and the log must start
    // with the hash dump header.
    platform::debug_log(QStringLiteral("left over"), platform::DebugChannel::DebugView1);
    build_invert_chain();
    dialog.set_design_lookup([this] { return design.get(); });
    dialog.RzBitBtn1Click();
    const QString text = second.text();
    EXPECT_FALSE(text.contains(QStringLiteral("left over")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("====== DSP HASH TABLE ======")));
    // The slot is cleared before `second` goes out of scope, so the shell does not keep a pointer
    // to a destroyed window.
    shell.windows.DebugForm1 = nullptr;
}
