// Refusals of "Version Check" while another operation holds the processor's port, through the
// started program with the processor simulator, on an X server with a window manager, with
// real boxes: "Check" pressed at once after "Store" in the store window (the Monitor window and
// its tool palette open too), and while a DSP code update runs from the firmware window with
// "VR Calibration" open. Each refusal stands above every window of the program (the store
// window, the tool palette and VR Calibration, which stay on top, included) and its OK takes a
// click where the X server shows it. A refusal still open when "Data synchronize" opens the
// status dialog, which stays on top, stays above it too.
#include "box_clicker.h"
#include "identified_program_fixture.h"
#include "support/pump.h"

#include "app/msgbx_form.h"
#include "comm/dsp_code_update.h"
#include "comm/ui/connect_form.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "designer/mode_form.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <memory>

namespace {
constexpr int kRefusalLimitMs = 20000;
} // namespace

// The program with a compiled design in its slot and the processor identified on its port;
// the windows of a test are opened as the user opens them, and the boxes are real from the
// second press on.
class RefusalBoxes : public IdentifiedProgramOnServer {
protected:

    // Each window opened by its menu item, shown by the X server.
    void open(std::initializer_list<std::pair<QAction*, QWidget*>> windows)
    {
        for (const auto& [item, window] : windows) {
            item->trigger();
            ASSERT_TRUE(shown_by_server(x, window)) << window->objectName().toStdString();
        }
    }
    // "Check" in "Version Check", the boxes from now on real: its refusal, answered by a click.
    void press_check_and_answer_the_refusal(const QString& refusal)
    {
        ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
        platform::set_message_box_responder({});
        BoxClicker clicker(x, nullptr);
        QTest::mouseClick(shell.windows.GetVer_Form->RzBitBtn1, Qt::LeftButton);
        ASSERT_TRUE(clicker.answered(1, kRefusalLimitMs)) << clicker.describe();
        deliver_posted();
        ASSERT_EQ(clicker.boxes.size(), 1u) << clicker.describe();
        EXPECT_EQ(clicker.boxes[0].text, refusal);
        EXPECT_EQ(clicker.misplaced(), "") << "a box not above every window of the program, or not answered by a click";
    }
};

TEST_F(RefusalBoxes, CheckAtOnceAfterStoreIsRefusedAboveTheStoreWindow)
{
    TConfigForm* store = shell.windows.ConfigForm;
    ASSERT_NO_FATAL_FAILURE(open({{MainForm->ShowImageControlWindow1, ModeForm},
                                  {MainForm->VerCheck1, shell.windows.GetVer_Form},
                                  {MainForm->Configure1, store}}));
    QTest::mouseClick(store->Store_Btn, Qt::LeftButton);
    ASSERT_TRUE(store->steps().running());
    ASSERT_NO_FATAL_FAILURE(press_check_and_answer_the_refusal(
        QStringLiteral("A store to the processor is running. Press Check again when it has ended.")));
    EXPECT_TRUE(store->isVisible());
    EXPECT_TRUE(ModeForm->isVisible()) << "the tool palette showed beside the box";
}

TEST_F(RefusalBoxes, CheckDuringADspCodeUpdateIsRefusedAboveVrCalibration)
{
    const QString code = files.filePath(QStringLiteral("dsp_code"));
    QFile f(code);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 40; ++i)
        f.write(QByteArray::number(0x1000 + 3 * i) + "\r\n");
    f.close();
    ASSERT_NO_FATAL_FAILURE(open({{MainForm->UpdateMCU1, window()},
                                  {MainForm->VRadjust1, shell.windows.RS232_adj_Fm},
                                  {MainForm->VerCheck1, shell.windows.GetVer_Form}}));
    window()->RzEdit1->setText(code);
    QTest::mouseClick(window()->dsp_update_btn, Qt::LeftButton);
    ASSERT_TRUE(window()->dsp_update().running()) << boxes.describe();
    ASSERT_NO_FATAL_FAILURE(press_check_and_answer_the_refusal(
        QStringLiteral("A DSP code update is running. Press Check again when it has ended.")));
    EXPECT_TRUE(shell.windows.RS232_adj_Fm->isVisible());
}

// "Data synchronize" pressed, then "Check" at once: its refusal opens while no window that stays
// on top shows. Left open, the synchronisation goes on, finds another preset in the processor
// and opens its status dialog (Retrieve / Overwrite / Cancel), which stays on top: the refusal
// stands above it, and its OK takes a click where the X server shows it.
TEST_F(RefusalBoxes, CheckWhileDataSynchronizeConnectsStaysAboveTheStatusDialogThatFollows)
{
    put_in_processor(0, true);
    ASSERT_NO_FATAL_FAILURE(open({{MainForm->VerCheck1, shell.windows.GetVer_Form}}));
    MainForm->RzToolbarButton5->click();
    ASSERT_TRUE(shown_by_server(x, Connect_Form));
    QTest::mouseClick(Connect_Form->on_RzBitBtn, Qt::LeftButton);
    ASSERT_FALSE(shell.status_dialogs.status_dialog_open);

    platform::set_message_box_responder({});
    // While the refusal shows, the link runs on until the status dialog shows; then the
    // refusal's OK is clicked.
    QPointer<TMSGBX_Form> status;
    std::unique_ptr<BoxClicker> clicker;
    QTimer link_runs;
    link_runs.setInterval(10);
    QObject::connect(&link_runs, &QTimer::timeout, [&] {
        if (clicker || !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            return;
        link().clock().tick(link().Tx_Witch);
        status = shell.status_dialogs.status_dialog();
        if (status && x.viewable(uint32_t(status->winId())))
            clicker = std::make_unique<BoxClicker>(x, nullptr);
    });
    link_runs.start();
    QTest::mouseClick(shell.windows.GetVer_Form->RzBitBtn1, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return clicker && !clicker->boxes.empty() && clicker->idle(); }, kRefusalLimitMs))
        << "the status dialog showed while the refusal was open";
    link_runs.stop();
    deliver_posted();
    ASSERT_EQ(clicker->boxes.size(), 1u) << clicker->describe();
    EXPECT_EQ(clicker->boxes[0].text,
              QStringLiteral("\"Data synchronize\" is connecting to the processor. Press Check again when it has ended."));
    EXPECT_EQ(clicker->misplaced(), "") << "the refusal not above the status dialog, or not answered by a click";
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible()) << "the status dialog waits for its answer";
    status->close();
}
