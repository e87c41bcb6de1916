// The Monitor window stays as it was when a preset slot's windows are made again: the
// operator's preset box and the operator's linked preset manager file bring a BRIX system
// without taking the operator's only window away, a technician's Monitor window stays through
// a preset switch to a BRIX system, and File > New keeps the Monitor window and its tool
// palette shown, with the panel emptied.
#include "app_fixture.h"
#include "support/pump.h"

#include "admin/account_file.h"
#include "admin/password_hash.h"
#include "admin/rights.h"
#include "admin/ui/aut_login_form.h"
#include "app/msg_form.h"
#include "core/doc/document_commands.h"
#include "core/doc/pm_file.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/tree_form.h"
#include "designer/mode_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"
#include "platform/paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {
QString monitor_kept_account_file() { return platform::program_file(QStringLiteral("AUD.DAT")); }
} // namespace

// A site of five accounts (so the start asks for a log-in): "administrator" without a
// password, an operator, a technician, a supervisor and a designer; the operator's preset
// manager file is `linked_pm_file`.
class MonitorKeptProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        linked_pm_file = files.filePath(QStringLiteral("site.opm"));
        QFile::remove(monitor_kept_account_file());
        QFile f(monitor_kept_account_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(write_account_bytes(
            1, {{"administrator", "", 0x37FF, "Administrator", ""},
                {"op", hash_password(QStringLiteral("op1")), kOperatorRights, "Operator", QFile::encodeName(linked_pm_file)},
                {"tech", hash_password(QStringLiteral("tech1")), kTechnicianRights, "Technician", ""},
                {"sup", hash_password(QStringLiteral("sup1")), kSupervisorRights, "Supervisor", ""},
                {"des", hash_password(QStringLiteral("des1")), kDesignerRights, "Designer", ""}}));
        f.close();
        StartedProgram::SetUp();
        finish_splash();
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        QFile::remove(monitor_kept_account_file());
    }
    // The name and the password typed into the log-in dialog, then "Login" pressed.
    void log_in(const char* name, const char* password)
    {
        TAut_LoginForm* dialog = login_dialog_shown();
        ASSERT_NE(dialog, nullptr);
        dialog->Name_RzEdit->lineEdit()->selectAll();
        QTest::keyClicks(dialog->Name_RzEdit->lineEdit(), QString::fromLatin1(name));
        QTest::keyClicks(dialog->PW_RzMEdit, QString::fromLatin1(password));
        QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deliver_posted();
        ASSERT_EQ(login_dialog_shown(), nullptr) << boxes.describe();
    }
    void log_out_and_in(const char* name, const char* password)
    {
        MainForm->Logour->trigger();
        log_in(name, password);
    }
    // Preset 1 becomes a BRIX system of two units (saved as `brix_file` when given).
    void brix_system_in_preset_1(const QString& brix_file = {})
    {
        ASSERT_EQ(ctx.current_preset_slot(), 0);
        MainForm->BRIX_New->trigger();
        TMDForm* md = md_window(shell);
        ASSERT_NE(md, nullptr);
        ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
        ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 200, 50), nullptr);
        if (!brix_file.isEmpty()) {
            ctx.current_file_name = brix_file;
            MainForm->File_SaveExecute();
            ASSERT_TRUE(QFile::exists(brix_file));
        }
        ctx.set_design_modified(0);
    }
    TImageForm* monitor() const { return MainForm->monitor_window(); }
    // The windows that show, of those a preset switch may touch.
    std::string shown() const
    {
        QStringList out;
        if (monitor()->isVisible())
            out << "Monitor";
        if (MainForm->isVisible())
            out << "main";
        if (Fm_preset->isVisible())
            out << "Preset";
        if (MSGForm->isVisible())
            out << "System Status";
        if (QWidget* design = shell.design_windows.slot(kSingleDesignSlot); design && design->isVisible())
            out << "DSP Design Window";
        if (TMDForm* md = md_window(shell); md && md->isVisible())
            out << "Machine Deployment";
        if (TreeForm->isVisible())
            out << "Components";
        if (ModeForm->isVisible())
            out << "Tool";
        return out.join(", ").toStdString();
    }

    QTemporaryDir files;
    QString linked_pm_file;
};

TEST_F(MonitorKeptProgram, TheOperatorsPresetBoxKeepsTheMonitorWindowOnABrixSystem)
{
    log_in("administrator", "");
    ASSERT_NO_FATAL_FAILURE(brix_system_in_preset_1());
    ASSERT_NO_FATAL_FAILURE(log_out_and_in("op", "op1"));
    ASSERT_EQ(shown(), "Monitor");
    // Preset 2 (a single design) with the arrow down, preset 1 (the BRIX system) with the
    // arrow up, in the Monitor window's preset box.
    const struct {
        Qt::Key key;
        int slot;
        document_kind kind;
    } steps[] = {{Qt::Key_Down, 1, document_kind::single_design}, {Qt::Key_Up, 0, document_kind::brix_system}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.slot);
        QTest::keyClick(monitor()->RzCobx_preset, s.key);
        deliver_posted();
        ASSERT_EQ(ctx.current_preset_slot(), s.slot) << boxes.describe();
        EXPECT_EQ(editor_kind, s.kind);
        EXPECT_EQ(shown(), "Monitor") << "the operator's only window, and no other";
        EXPECT_TRUE(monitor()->operator_frame());
    }
}

TEST_F(MonitorKeptProgram, TheOperatorsLinkedPresetManagerFileWithABrixSystemFirstKeepsTheMonitorWindow)
{
    log_in("administrator", "");
    const QString brix_file = files.filePath(QStringLiteral("hall.brx"));
    ASSERT_NO_FATAL_FAILURE(brix_system_in_preset_1(brix_file));
    {
        QFile pm(linked_pm_file);
        ASSERT_TRUE(pm.open(QIODevice::WriteOnly));
        pm.write(write_pm_file({brix_file, QString(), QString()}));
    }
    // Preset 1 holds a single design again, so that the file brings the BRIX system back.
    MainForm->ORV_NewExecute();
    ASSERT_EQ(editor_kind, document_kind::single_design);
    ctx.set_pm_file_modified(0); // nothing to ask before the file is opened
    boxes.calls.clear();
    ASSERT_NO_FATAL_FAILURE(log_out_and_in("op", "op1"));
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(editor_kind, document_kind::brix_system) << boxes.describe();
    EXPECT_EQ(ctx.preset_slot_file(0), brix_file);
    EXPECT_EQ(shown(), "Monitor") << "the operator's only window, and no other";
}

TEST_F(MonitorKeptProgram, TheTechniciansMonitorWindowStaysThroughASwitchToABrixSystem)
{
    log_in("administrator", "");
    ASSERT_NO_FATAL_FAILURE(brix_system_in_preset_1());
    ASSERT_NO_FATAL_FAILURE(log_out_and_in("tech", "tech1"));
    MainForm->ShowImageControlWindow1->trigger();
    ASSERT_TRUE(monitor()->isVisible());
    for (QAction* item : {MainForm->MI_preset2, MainForm->MI_preset1}) {
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        deliver_posted();
        EXPECT_TRUE(monitor()->isVisible()) << "as it was before the switch";
        EXPECT_TRUE(MainForm->window_menu_windows().contains(monitor()));
    }
    EXPECT_EQ(editor_kind, document_kind::brix_system);
    EXPECT_EQ(shown(), "Monitor, main, Preset, System Status");
}

TEST_F(MonitorKeptProgram, NewKeepsTheMonitorWindowAndItsPaletteShownAndEmptiesThePanel)
{
    log_in("administrator", "");
    MainForm->ShowImageControlWindow1->trigger();
    ASSERT_TRUE(monitor()->isVisible());
    ASSERT_TRUE(ModeForm->isVisible());
    monitor_section_s panel;
    label_record_s label;
    label.left = 20;
    label.top = 20;
    label.width = 80;
    label.height = 20;
    label.text = "Hall";
    label.rect_right = 80;
    label.rect_bottom = 20;
    panel.labels.push_back(label);
    monitor()->load_section(panel);
    ASSERT_EQ(monitor()->save_section().labels.size(), 1u);

    QTest::mouseClick(MainForm->RzToolbarButton1, Qt::LeftButton); // "New"
    deliver_posted();
    EXPECT_EQ(ctx.preset_slot_file(0), QString());
    EXPECT_TRUE(monitor()->isVisible());
    EXPECT_TRUE(ModeForm->isVisible());
    EXPECT_EQ(monitor()->save_section(), monitor_section_s{}) << "New empties the panel";
    const QList<QWidget*> listed = MainForm->window_menu_windows();
    EXPECT_TRUE(listed.contains(monitor()));
    EXPECT_TRUE(listed.contains(ModeForm));
}
