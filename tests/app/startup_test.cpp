// Start-up: the 40 windows in their order with their classes and captions, the splash and
// its tick, the windows that show after start, the About window, the first-showing duties,
// and refusals when an installation file is missing.
#include "app_fixture.h"
#include "support/gallery.h"
#include "support/edition_texts.h"
#include "support/pump.h"

#include "comm/link_session.h"
#include "comm/port_scanner.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "dsp/ui/dspd_form.h"
#include "core/ui/about_form.h"
#include "core/build_config.h"
#include "core/ui/debug_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/design_context.h"
#include "app/main_form.h"
#include "core/doc/document_commands.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/attribute_form.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
QWidget* top_level(const QString& name)
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name) {
            EXPECT_EQ(found, nullptr) << "two windows named " << name.toStdString();
            found = w;
        }
    }
    return found;
}

struct window_row {
    const char* name;
    const char* class_name;
    const char* caption;
};

// Creation order, classes and captions of the start-up windows.
const window_row kWindows[] = {
    {"MainForm", "TMainForm", nullptr}, // caption set by the first showing, per edition
    {"MSGForm", "TMSGForm", "System Status"},
    {"DebugForm", "TDebugForm", "Debug View"},
    {"TreeForm", "TTreeForm", "Components"},
    {"ComponentForm", "TComponentForm", nullptr},
    {"Bus_Form", "TBus_Form", "Data Bus Stream"},
    {"SmallForm", "TSmallForm", nullptr},
    {"ViewForm", "TViewForm", "Logic and Analog Control"},
    {"Attribute", "TAttribute", "Properties"},
    {"GroupForm", "TGroupForm", "GroupForm"},
    {"DebugForm1", "TDebugForm1", "DebugForm1"},
    {"Connect_Form", "TConnect_Form", "Communication off"},
    {"Name_Form", "TName_Form", "Name_Form"},
    {"EQGrp_Form", "TEQGrp_Form", nullptr},
    {"Aut_MainForm", "TAut_MainForm", "User Management"},
    {"Aut_EditForm", "TAut_EditForm", "Account Properties"},
    {"Font_Form", "TFont_Form", "Language Font Set"},
    {"Language_Main", "TLanguage_Main", "Language Edit"},
    {"Fm_test", "TFm_test", "test"},
    {"Fm_compile", "TFm_compile", "Compile"},
    {"ConfigForm", "TConfigForm", "Store to processor"},
    {"ModeForm", "TModeForm", "Tool"},
    {"AboutForm", "TAboutForm", "About"},
    {"Fm_dsp_test", "TFm_dsp_test", "Dsp test"},
    {"PropertyForm", "TPropertyForm", "PropertyForm"},
    {"Grp_form", "TGrp_form", "Grp_form"},
    {"Progress_Form", "TProgress_Form", "Progress_Form"},
    {"Fm_amx", "TFm_amx", "3rd Party Control"},
    {"freeze_form", "Tfreeze_form", "Lock Design"},
    {"password_form", "Tpassword_form", "Set Password"},
    {"Update_form", "TUpdate_form", "MCU Update "},
    {"DecipherForm", "TDecipherForm", "Decipher"},
    {"GetVer_Form", "TGetVer_Form", "Version Check"},
    {"RS232_Update_Form", "TRS232_Update_Form", "DSP Update"},
    {"Fm_preset", "TFm_preset", "Preset"},
    {"Fm_option", "TFm_option", "Options"},
    {"COM_Form", "TCOM_Form", "Communication"},
    {"GroupTree", "TGroupTree", "GroupTree"},
    {"MCU_std_fm", "TMCU_std_fm", "MCU Update "},
    {"RS232_adj_Fm", "TRS232_adj_Fm", "VR Calibration"},
};
} // namespace

TEST_F(StartedProgram, FortyWindowsExistOnceInTheFixedOrderWithTheirClassesAndCaptions)
{
    const QStringList& names = startup_window_names();
    ASSERT_EQ(names.size(), 40);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(kWindows[i].name);
        EXPECT_EQ(names[i], kWindows[i].name) << "creation order";
        QWidget* w = top_level(QLatin1String(kWindows[i].name));
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), kWindows[i].class_name);
        if (kWindows[i].caption) {
            EXPECT_EQ(w->windowTitle(), QLatin1String(kWindows[i].caption));
        }
    }
}

TEST_F(StartedProgram, SplashShowsUntilItsTickThenMainStatusPaletteAndPresetShow)
{
    ASSERT_NE(LogoForm, nullptr);
    EXPECT_TRUE(LogoForm->isVisible());
    EXPECT_TRUE(LogoForm->Timer1->enabled()) << "the constructor enables the splash timer";
    EXPECT_EQ(LogoForm->Timer1->interval(), 50);
    EXPECT_EQ(LogoForm->ProgressBar1->value(), 8);
    EXPECT_FALSE(LogoForm->Image1->pixmap().isNull());

    finish_splash();
    EXPECT_EQ(LogoForm, nullptr);
    EXPECT_EQ(top_level("LogoForm"), nullptr) << "the splash is freed";

    for (const char* name : {"MainForm", "MSGForm", "TreeForm", "Fm_preset"}) {
        QWidget* w = top_level(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
    }
    for (const char* name : {"DebugForm", "DebugForm1", "AboutForm", "COM_Form", "Connect_Form", "ModeForm"})
        EXPECT_FALSE(top_level(QLatin1String(name))->isVisible()) << name;
}

// The splash's own texts ("Loading...") stand above its progress bar: the strip of the picture
// that the bar covers is plain background (the picture's gradient runs top to bottom, so every
// row of it is one colour).
TEST_F(StartedProgram, NothingOfTheSplashPictureIsUnderItsProgressBar)
{
    ASSERT_NE(LogoForm, nullptr);
    const QImage picture = LogoForm->Image1->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    const QRect bar = LogoForm->ProgressBar1->geometry();
    int drawn = 0;
    for (int y = bar.top(); y <= std::min(bar.bottom(), picture.height() - 1); ++y)
        for (int x = bar.left(); x <= std::min(bar.right(), picture.width() - 1); ++x)
            drawn += picture.pixel(x, y) != picture.pixel(bar.left(), y);
    EXPECT_EQ(drawn, 0) << "pixels of a drawing under the progress bar";
    save_gallery(LogoForm, QStringLiteral("splash"));
}

// The splash shows the installation's picture pixel for pixel, at its own size.
TEST_F(StartedProgram, SplashShowsTheInstalledPictureExactly)
{
    ASSERT_NE(LogoForm, nullptr);
    const QImage file(platform::program_file(QStringLiteral("bmps/startup.bmp")));
    ASSERT_FALSE(file.isNull());
    const QImage shown = LogoForm->Image1->pixmap().toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), file.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(LogoForm->Image1->size(), file.size());
}

// The splash reads Windows bitmaps of any depth exactly; a file that is missing or holds no
// bitmap (text, another picture format, a cut header) is refused and nothing is shown.
TEST(Splash, PictureIsReadAsAWindowsBitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage colours(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(x * 36, y * 60, (x * 7 + y * 11) % 256));
    QImage indexed(6, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 255), qRgb(17, 34, 51)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
    ASSERT_TRUE(colours.save(dir.filePath("colours.bmp"), "BMP"));
    ASSERT_TRUE(indexed.save(dir.filePath("indexed.bmp"), "BMP"));
    ASSERT_TRUE(colours.save(dir.filePath("png.bmp"), "PNG"));
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QFile whole(dir.filePath("colours.bmp"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(write("cut.bmp", whole.read(30)));
    ASSERT_TRUE(write("text.bmp", "not a picture at all\n"));

    struct picture_case {
        const char* file;
        QImage expected; // null: refused
    };
    const picture_case cases[] = {
        {"colours.bmp", colours},
        {"indexed.bmp", indexed.convertToFormat(QImage::Format_RGB32)},
        {"missing.bmp", QImage()},
        {"text.bmp", QImage()},
        {"png.bmp", QImage()},
        {"cut.bmp", QImage()},
    };
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.file);
        TLogoForm splash;
        EXPECT_EQ(splash.load_picture(dir.filePath(QLatin1String(c.file))), !c.expected.isNull());
        const QPixmap shown = splash.Image1->pixmap();
        if (c.expected.isNull()) {
            EXPECT_TRUE(shown.isNull());
            continue;
        }
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32), c.expected);
        EXPECT_EQ(splash.Image1->size(), c.expected.size());
    }
}

TEST(Splash, TickDuringWindowCreationKeepsTheSplash)
{
    ProgramShell shell;
    TLogoForm*& LogoForm = shell.windows.LogoForm;
    auto* splash = shell.create_splash();
    EXPECT_EQ(splash->size(), QSize(392, 301));
    EXPECT_EQ(splash->ProgressBar1->height(), 20);
    splash->show();
    splash->Timer1->tick(); // start-up still runs
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(LogoForm, splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->Timer1->enabled());
    splash->set_startup_done();
    splash->Timer1->tick();
    EXPECT_EQ(LogoForm, nullptr);
    EXPECT_FALSE(splash->Timer1->enabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(StartedProgram, SplashTickArrivesFromTheMessageLoop)
{
    ASSERT_NE(LogoForm, nullptr);
    // Nothing dispatched the timer during start-up; the loop delivers it now.
    EXPECT_TRUE(pump_until([this] { return LogoForm == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LogoForm, nullptr);
    EXPECT_TRUE(MainForm->isVisible());
}

TEST_F(StartedProgram, MainCaptionLinkPaneAndPresetStateAfterStart)
{
    finish_splash();
    // The first showing sets "<product> System"; New in the three preset slots then adds "(new)".
    if (build::edition() == build::kEditionORV) {
        EXPECT_EQ(MainForm->windowTitle(), "Corvanix System (new)");
    }
    EXPECT_EQ(MainForm->windowTitle(), design_caption(caption_moment::after_new, build::edition()));
    EXPECT_TRUE(MainForm->first_show_done());
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 0);

    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_TRUE(MainForm->MI_preset1->isChecked());
    EXPECT_FALSE(MainForm->MI_preset2->isChecked());
    EXPECT_FALSE(MainForm->MI_preset3->isChecked());
    EXPECT_EQ(Fm_preset->RzCB_preset->currentText(), "Preset 1");
    EXPECT_EQ(Fm_preset->RzLb_pfilename->text(), "New");
    EXPECT_EQ(MSGForm->RzSP_pmfile->text(), "");
    EXPECT_EQ(ctx.pm_file_modified(), 0);
    EXPECT_FALSE(MainForm->MI_pm_save->isEnabled());
    EXPECT_EQ(editor_kind, document_kind::single_design) << "the new design of the current slot is a single-processor design";
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "Cpu_bmp.Ico is the application icon";
    // The palette was built for a single-processor design.
    EXPECT_GT(TreeForm->DSP_RTView->topLevelItemCount(), 0);
}

// New in the three preset slots leaves one design window: shown, in the room right of the
// palette, listed once in the Window menu; none of the slots' earlier designs stays behind.
TEST_F(StartedProgram, OneDesignWindowShowsAfterTheNewDesignsOfThePresetSlots)
{
    finish_splash();
    TDSPDForm* design = current_dsp_window();
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(design->isVisible());
    EXPECT_EQ(design->windowTitle(), "DSP Design Window");
    EXPECT_EQ(window_frame(design).left(), window_frame(TreeForm).right() + 1);
    EXPECT_EQ(window_frame(design).top(), window_frame(MainForm).bottom() + 1);
    EXPECT_EQ(MainForm->window_menu_windows().count(design), 1);
    int design_windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        design_windows += qobject_cast<TDSPDForm*>(w) != nullptr;
    EXPECT_EQ(design_windows, 1);
    int listed_designs = 0;
    for (QWidget* w : MainForm->window_menu_windows())
        listed_designs += qobject_cast<TDSPDForm*>(w) != nullptr;
    EXPECT_EQ(listed_designs, 1);
}

TEST_F(StartedProgram, LeftColumnIsPlacedBelowTheMainWindowDownToTheStatusWindow)
{
    finish_splash();
    // Frames with their title bars, also before the window system reports them.
    const QRect main = window_frame(MainForm);
    const QRect preset = window_frame(Fm_preset);
    const QRect palette = window_frame(TreeForm);
    const QRect status = window_frame(MSGForm);
    EXPECT_EQ(main.top(), 0);
    EXPECT_EQ(preset.left(), 0);
    EXPECT_EQ(preset.top(), main.bottom() + 1);
    EXPECT_EQ(preset.width(), palette.width()) << "the preset window takes the palette's width";
    EXPECT_EQ(Fm_preset->minimumSize(), Fm_preset->maximumSize()) << "fixed size";
    EXPECT_EQ(palette.left(), 0);
    EXPECT_EQ(palette.top(), preset.bottom() + 1);
    EXPECT_EQ(palette.bottom() + 1, status.top());
    EXPECT_EQ(status.bottom(), MSGForm->screen()->availableGeometry().bottom()) << "status window at the bottom";
}

TEST_F(StartedProgram, FirstShowingPutsTheDefaultKnobPictureAndCreatesTheHiddenMonitor)
{
    finish_splash();
    const QString knob = platform::program_dir() + "05.bmp";
    EXPECT_EQ(exe_dir, platform::program_dir());
    ASSERT_EQ(picture_list.size(), 1);
    EXPECT_EQ(picture_list[0], knob);
    ASSERT_EQ(Attribute->RzListBox1->count(), 1);
    EXPECT_EQ(Attribute->RzListBox1->item(0)->text(), knob);

    ASSERT_NE(monitor_window(), nullptr);
    EXPECT_STREQ(monitor_window()->metaObject()->className(), "TImageForm");
    EXPECT_EQ(monitor_window()->windowTitle(), "Monitor window");
    EXPECT_FALSE(monitor_window()->isVisible());
    EXPECT_EQ(monitor_window_shown, 0);

    // A later showing repeats none of the duties.
    MainForm->hide();
    MainForm->show();
    EXPECT_EQ(picture_list.size(), 1);
    EXPECT_EQ(Attribute->RzListBox1->count(), 1);
}

TEST_F(StartedProgram, AboutWindowShowsVersionsProductAndNotice)
{
    finish_splash();
    AboutForm->show();
    EXPECT_EQ(AboutForm->RzLabel3->text(), "v1.9.1");
    EXPECT_EQ(AboutForm->APV_label->text(), "318");
    EXPECT_EQ(AboutForm->APSV_label->text(), "0");
    EXPECT_EQ(AboutForm->FLV_label->text(), "18");
    EXPECT_EQ(AboutForm->RzLabel1->text(), *about_product_label(build::edition()));
    EXPECT_FALSE(AboutForm->RzLabel5->text().isEmpty());
    EXPECT_FALSE(AboutForm->Image1->pixmap().isNull()) << "about.bmp loaded";
    EXPECT_EQ(AboutForm->size(), QSize(295, 234));
    EXPECT_EQ(AboutForm->RzLabel1->font().pixelSize(), 19);
    QTest::mouseClick(AboutForm->RzBitBtn1, Qt::LeftButton);
    EXPECT_FALSE(AboutForm->isVisible());
    // Help > About shows it again with the same texts.
    MainForm->About1->trigger();
    EXPECT_TRUE(AboutForm->isVisible());
    EXPECT_EQ(AboutForm->RzLabel3->text(), "v1.9.1");
}

TEST(AboutTexts, EditionLabelsAndShortenedVersion)
{
    EXPECT_EQ(*about_product_label(build::kEditionORV), "Corvanix");
    EXPECT_EQ(*about_product_label(build::kEditionKLT8), "Veltrane");
    EXPECT_EQ(*about_product_label(build::kEditionQZ310), "QZ - 310");
    EXPECT_FALSE(about_product_label(12345).has_value());
    EXPECT_EQ(*application_title(build::kEditionORV), "Corvanix System");
    EXPECT_EQ(*application_title(build::kEditionKLT8), "Veltrane");
    EXPECT_EQ(*application_title(build::kEditionQZ310), "Corvanix System");
    EXPECT_FALSE(application_title(7).has_value());
    for (int32_t e : {build::kEditionORV, build::kEditionKLT8, build::kEditionQZ310}) {
        const QString notice = *about_maker_notice(e);
        EXPECT_TRUE(notice.contains(*about_product_label(e)));
        EXPECT_GE(notice.count('\n'), 1);
    }
    EXPECT_EQ(about_version_label("1.9.1.318"), "v1.9.1");
    EXPECT_EQ(about_version_label("2.0.0.7"), "v2.0.0");
}

TEST_F(StartedProgram, DebugViewsAreHiddenMemosThatCollectTheDebugLog)
{
    ASSERT_NE(DebugForm, nullptr);
    ASSERT_NE(DebugForm1, nullptr);
    EXPECT_FALSE(DebugForm->isVisible());
    EXPECT_FALSE(DebugForm1->isVisible());
    EXPECT_TRUE(DebugForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(DebugForm->Me_Debug->objectName(), "Me_Debug");
    EXPECT_EQ(DebugForm->line(0), "Me_Debug");
    EXPECT_EQ(DebugForm1->line(0), "Me_Debug");

    platform::debug_log("line for the first view");
    platform::debug_log("line for the second view", platform::DebugChannel::DebugView1);
    EXPECT_EQ(DebugForm->last_line(), "line for the first view");
    EXPECT_EQ(DebugForm1->last_line(), "line for the second view");
    EXPECT_FALSE(DebugForm->text().contains("second view"));
}

TEST_F(StartedProgram, WindowsReachOneAnotherThroughTheShellsConnections)
{
    finish_splash();
    // The connect window's debug panel shows the link window.
    ASSERT_FALSE(shell.windows.COM_Form->isVisible());
    shell.windows.Connect_Form->Debug_RzPanelClick();
    EXPECT_TRUE(shell.windows.COM_Form->isVisible());

    // The design window coming to the front shows the palette's module tree.
    TreeForm->DSP_RTView->hide();
    TreeForm->M_RTView->show();
    ASSERT_NE(current_dsp_window(), nullptr);
    emit current_dsp_window()->design_window_activated();
    EXPECT_TRUE(TreeForm->DSP_RTView->isVisibleTo(TreeForm));
    EXPECT_FALSE(TreeForm->M_RTView->isVisibleTo(TreeForm));

    // The status dialog's Store: its line goes to the status log, the preset selector is
    // enabled again.
    Fm_preset->RzCB_preset->setEnabled(false);
    shell.status_dialogs.rs232_status_dialog("Status", "No preset currently in processor\nyou may store up to 3.", 2);
    TMSGBX_Form* dialog = shell.status_dialogs.status_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->on_overwrite();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Fm_preset->RzCB_preset->isEnabled());
    EXPECT_TRUE(MSGForm->MSG_RzRichEdit->toPlainText().endsWith("Store Table to " + edition_text_name() + "."));
    EXPECT_EQ(shell.status_dialogs.status_dialog(), nullptr);
}

namespace {
// A program folder with the installation files of the build, less one.
bool make_home_without(const QString& missing, QTemporaryDir& home)
{
    const QDir src(TESSALY_BIN_DIR);
    const QStringList files = {"05.bmp"};
    for (const QString& sub : {QStringLiteral("bmps"), QStringLiteral("Data")}) {
        QDir(home.path()).mkpath(sub);
        for (const QString& f : QDir(src.filePath(sub)).entryList(QDir::Files))
            if (sub + "/" + f != missing && !QFile::copy(src.filePath(sub + "/" + f), home.filePath(sub + "/" + f)))
                return false;
    }
    for (const QString& f : files)
        if (f != missing && !QFile::copy(src.filePath(f), home.filePath(f)))
            return false;
    return true;
}
} // namespace

TEST(StartupRefusal, MissingInstallationFileStopsStartAndNamesTheFile)
{
    const char* missing[] = {"bmps/startup.bmp", "bmps/volumn_fg.bmp", "bmps/radio_panel_moniter1.bmp",
                             "Data/Fun_Obj_table.csv", "bmps/about.bmp", "bmps/Cpu_bmp.Ico"};
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    for (const char* file : missing) {
        SCOPED_TRACE(file);
        QTemporaryDir home;
        ASSERT_TRUE(make_home_without(QLatin1String(file), home));
        qputenv("TESSALY_HOME", home.path().toLocal8Bit());
        MsgBoxRecorder boxes;
        ProgramShell shell;
        QString error;
        EXPECT_FALSE(shell.run_startup(&error));
        EXPECT_TRUE(error.contains(home.path() + "/" + file)) << error.toStdString();
        shell.destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell.windows.MainForm, nullptr);
        EXPECT_EQ(shell.windows.LogoForm, nullptr);
        // The controls' shared right-click menus outlive any one window by design (an earlier
        // test in the same process may have made them).
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(w->objectName().isEmpty() || w->objectName().startsWith("qt_")
                        || qobject_cast<QMenu*>(w))
                << "left over: " << w->objectName().toStdString();
    }
    qputenv("TESSALY_HOME", old_home);
}

// Writes the splash, the About window, the status window, a status dialog, the main and preset
// windows and the palette into one picture in the build folder (gallery/app.png) for a look by
// eye; checks only that they painted.
TEST_F(StartedProgram, GalleryOfTheSmallWindows)
{
    const QImage splash = LogoForm->grab().toImage();
    finish_splash();
    AboutForm->show();
    const QImage about = AboutForm->grab().toImage();
    MSGForm->add_log_line("Compile success.");
    MSGForm->set_compiled(1);
    MSGForm->set_modified(1);
    const QImage status = MSGForm->grab().toImage();
    shell.status_dialogs.rs232_status_dialog(
        "Warning", "This preset does not match what is stored in the processor.\nWhat would you like to do?", 1);
    const QImage dialog = shell.status_dialogs.status_dialog()->grab().toImage();
    const QImage main = MainForm->grab().toImage();
    const QImage preset = Fm_preset->grab().toImage();
    const QImage palette = TreeForm->grab().toImage();
    for (const QImage* i : {&splash, &about, &status, &dialog, &main, &preset, &palette})
        ASSERT_FALSE(i->isNull());

    const int w = std::max({main.width(), splash.width() + about.width() + dialog.width() + palette.width() + 60,
                            status.width()});
    const int h = main.height()
                  + std::max({splash.height(), about.height(), dialog.height() + preset.height() + 10, palette.height()})
                  + status.height() + 40;
    QImage sheet(w, h, QImage::Format_RGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter p(&sheet);
    p.drawImage(0, 0, main);
    const int row = main.height() + 10;
    p.drawImage(0, row, splash);
    p.drawImage(splash.width() + 20, row, about);
    p.drawImage(splash.width() + about.width() + 40, row, dialog);
    p.drawImage(splash.width() + about.width() + 40, row + dialog.height() + 10, preset);
    p.drawImage(splash.width() + about.width() + dialog.width() + 60, row, palette);
    p.drawImage(0, h - status.height(), status);
    p.end();
    QDir(TESSALY_BIN_DIR "/..").mkpath("gallery");
    EXPECT_TRUE(sheet.save(TESSALY_BIN_DIR "/../gallery/app.png"));
}

// The three preset slots hold empty designs in their working files while the program runs;
// the files are gone when it ends.
TEST(PresetWorkingFiles, ExistWithEmptyDesignsWhileRunningAndAreGoneAfterExit)
{
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
    if (TLogoForm* splash = shell.windows.LogoForm)
        splash->Timer1->tick();
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        SCOPED_TRACE(slot);
        QFile f(preset_working_file_path(slot));
        ASSERT_TRUE(f.exists());
        // Slot 0 is the open design; slots 1 and 2 were written when the start switched away.
        if (slot == shell.context.current_preset_slot())
            continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        uint8_t compiled = 1, modified = 1;
        QByteArray document;
        ASSERT_TRUE(split_working_file(f.readAll(), compiled, modified, document, nullptr));
        EXPECT_EQ(compiled, 0);
        EXPECT_EQ(modified, 0);
        // Header of an empty 48k design, then no pictures.
        EXPECT_EQ(document.left(14), QByteArray::fromHex("1200000000007856341200000000"));
    }
    shell.destroy_startup_windows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int slot = 0; slot < kPresetSlots; ++slot)
        EXPECT_FALSE(QFile::exists(preset_working_file_path(slot))) << slot;
}

// After the start every slot holds a new design of its own: the three working files hold the
// open design as leaving its slot writes it, and each slot opens empty, as new, without a word.
TEST_F(StartedProgram, EverySlotStartsWithTheNewDesignInItsWorkingFile)
{
    finish_splash();
    const QByteArray expected = working_file_bytes(0, 0, MainForm->documents().document_bytes());
    auto file_bytes = [](int slot) {
        QFile f(preset_working_file_path(slot));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(file_bytes(slot), expected);
        EXPECT_EQ(ctx.preset_slots[size_t(slot)].state, slot_new);
        EXPECT_TRUE(ctx.preset_slots[size_t(slot)].file_name.isEmpty());
        EXPECT_EQ(ctx.preset_slots[size_t(slot)].stored_modified, 0);
    }
    for (int slot : {1, 2, 0}) {
        SCOPED_TRACE(slot);
        Fm_preset->RzCB_preset->setCurrentIndex(slot);
        emit Fm_preset->RzCB_preset->activated(slot);
        EXPECT_EQ(ctx.current_preset_slot(), slot);
        ASSERT_NE(current_dsp_window(), nullptr);
        EXPECT_TRUE(current_dsp_window()->design().modules().empty());
        EXPECT_EQ(MainForm->windowTitle(), design_caption(caption_moment::after_new, build::edition()));
        EXPECT_EQ(ctx.design_modified(), 0);
        EXPECT_EQ(ctx.design_compiled(), 0);
        EXPECT_EQ(Fm_preset->RzLb_pfilename->text(), "New");
    }
    for (int slot = 0; slot < kPresetSlots; ++slot)
        EXPECT_EQ(file_bytes(slot), expected) << slot;
    EXPECT_TRUE(boxes.calls.empty()) << boxes.calls[0].text.toStdString();
}

namespace {
// A program folder of the build's installation files whose Invert element table makes two
// rows on its switch line (line 2).
bool make_home_with_broken_table(QTemporaryDir& home)
{
    if (!make_home_without(QString(), home))
        return false;
    QFile f(home.filePath(QStringLiteral("Data/El_Invert.csv")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = f.readAll();
    f.close();
    if (!text.contains("B0 Invert,3,,1,"))
        return false;
    text.replace("B0 Invert,3,,1,", "B0 Invert,3,,2,");
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// The program of the entry in a program folder of its own, its splash ticked by the test.
class FirstScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_home = qgetenv("TESSALY_HOME");
        old_ports = qgetenv("TESSALY_PORTS");
    }
    void TearDown() override
    {
        shell.destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("TESSALY_HOME", old_home);
        qputenv("TESSALY_PORTS", old_ports);
    }
    void start(const QTemporaryDir& home)
    {
        qputenv("TESSALY_HOME", home.path().toLocal8Bit() + '/');
        QString error;
        ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
    }
    // The splash's tick from the message loop: the first screen shows.
    void finish_splash()
    {
        ASSERT_NE(shell.windows.LogoForm, nullptr);
        shell.windows.LogoForm->Timer1->tick();
    }

    QByteArray old_home, old_ports;
    MsgBoxRecorder boxes;
    ProgramShell shell;
};
} // namespace

// The check of the installed tables waits for the first screen, and still names a broken
// table with its line then.
TEST_F(FirstScreen, ABrokenTableIsNamedOnceTheFirstScreenShows)
{
    QTemporaryDir home;
    ASSERT_TRUE(make_home_with_broken_table(home));
    start(home);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(shell.first_screen_work_done());
    finish_splash();
    ASSERT_TRUE(pump_until([this] { return shell.first_screen_work_done(); }));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text,
              "Element table \"El_Invert\", line 2: a control that binds a row must make one row, not 2");
    // Once only.
    shell.after_first_screen();
    EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
}

// The function-definition tables are read once the first screen shows: a table that cannot be
// read is named first, and the library then holds what a library read at once holds.
TEST_F(FirstScreen, FunctionTablesAreReadOnceTheFirstScreenShowsAndAnUnreadableOneIsNamed)
{
    QTemporaryDir home;
    ASSERT_TRUE(make_home_without(QStringLiteral("Data/Fn_Invert.csv"), home));
    start(home);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(shell.library.function_tables_loaded());
    finish_splash();
    ASSERT_TRUE(pump_until([this] { return shell.first_screen_work_done(); }));
    ASSERT_GE(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("Error: the table \"%1\" cannot be read")
                                                   .arg(home.filePath(QStringLiteral("Data/Fn_Invert.csv")))))
        << boxes.describe();

    ModuleLibrary at_once;
    ASSERT_TRUE(at_once.load_catalogue());
    at_once.init_dsp_function_lib(false);
    const ModuleLibrary& started = shell.library;
    ASSERT_EQ(started.fn_table_cache.size(), at_once.fn_table_cache.size());
    for (size_t i = 0; i < started.fn_table_cache.size(); ++i) {
        EXPECT_EQ(started.fn_table_cache[i]->name, at_once.fn_table_cache[i]->name) << i;
        EXPECT_EQ(started.fn_table_cache[i]->rows.size(), at_once.fn_table_cache[i]->rows.size()) << i;
    }
    EXPECT_EQ(started.rt_function_numbers, at_once.rt_function_numbers);
    EXPECT_EQ(started.nrt_function_numbers, at_once.nrt_function_numbers);
    ASSERT_EQ(started.module_registry.size(), at_once.module_registry.size());
    for (size_t i = 0; i < started.module_registry.size(); ++i) {
        const fn_descriptor_s* d = started.module_registry[i];
        EXPECT_EQ(d->function_table != nullptr, d->has_catalogue_row) << i;
        if (d->function_table) {
            EXPECT_EQ(d->function_table->name, at_once.module_registry[i]->function_table->name) << i;
        }
    }
}

// A first start hashes the built-in passwords while the first screen comes up: the account
// file is written by the start-up log-in, never with a password in clear text, and the
// hidden accounts take their passwords.
TEST_F(FirstScreen, FirstStartWritesTheAccountFileWithHashesByTheStartupLogIn)
{
    QTemporaryDir home;
    ASSERT_TRUE(make_home_without(QString(), home));
    const QString file = home.filePath(QStringLiteral("AUD.DAT"));
    ASSERT_FALSE(QFile::exists(file));
    start(home);
    EXPECT_TRUE(shell.session.accounts.creation_pending());
    EXPECT_FALSE(QFile::exists(file)) << "written once its hashes are done";
    finish_splash();
    shell.windows.Aut_MainForm->Timer1->tick();
    EXPECT_FALSE(shell.windows.Aut_MainForm->Timer1->enabled());
    EXPECT_EQ(shell.session.logged_user.user_name, "administrator");
    EXPECT_FALSE(shell.session.accounts.creation_pending());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("$pbkdf2-sha256$60000$"), 2);
    EXPECT_FALSE(bytes.contains("731950qmv"));
    EXPECT_FALSE(bytes.contains("57rovkal29"));
    EXPECT_GE(shell.session.accounts.find_login("Engineer", QStringLiteral("57rovkal29")), 0);
    EXPECT_GE(shell.session.accounts.find_login("ZEPHA", QStringLiteral("731950qmv")), 0);
    EXPECT_LT(shell.session.accounts.find_login("ZEPHA", QString()), 0);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The ports of TESSALY_PORTS are listed and remembered at once; the system's ports, read by a
// worker, join the list and the port combo boxes when it delivers.
TEST_F(FirstScreen, SystemPortsJoinThePortListFromAWorker)
{
    QTemporaryDir home;
    ASSERT_TRUE(make_home_without(QString(), home));
    const QString env_port = QStringLiteral("/dev/tessaly-no-such-port");
    qputenv("TESSALY_PORTS", env_port.toLocal8Bit());
    start(home);
    PortScanner& scanner = shell.link.scanner();
    EXPECT_TRUE(scanner.system_listing_pending()) << "delivered by the message loop";
    EXPECT_EQ(scanner.port_name(), env_port);
    QComboBox* combo = shell.windows.Connect_Form->RzComboBox1;
    ASSERT_GE(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), env_port);
    ASSERT_TRUE(pump_until([&] { return !scanner.system_listing_pending(); }));
    const QStringList system = platform::system_serial_ports();
    EXPECT_EQ(scanner.port_list.port_names, platform::merge_port_lists({env_port}, system));
    for (const QString& p : system)
        EXPECT_GE(combo->findText(p), 0) << p.toStdString();
    EXPECT_EQ(scanner.port_name(), env_port);
}
