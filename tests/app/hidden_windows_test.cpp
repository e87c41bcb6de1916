// Hidden start-up windows that fill their content when first shown: opened in the started
// program, each shows what it was made to show.
#include "app_fixture.h"

#include "admin/ui/aut_edit_form.h"
#include "admin/ui/font_form.h"
#include "comm/link_diagnostics.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "designer/attribute_form.h"
#include "designer/decipher_form.h"
#include "designer/password_form.h"
#include "designer/property_form.h"
#include "platform/paths.h"
#include "platform/picture_file.h"

#include <QColor>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>

namespace {

// Fixture that shows start-up windows during a test and closes each one it showed before the
// started program's own tear-down, so no window it opened stays visible after the test.
class HiddenWindowsOpened : public StartedProgram {
protected:
    void TearDown() override
    {
        for (QWidget* w : opened)
            w->close();
        StartedProgram::TearDown();
    }
    void open(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        // Several masked fields share one window (two are on Aut_EditForm), so a window already
        // shown is skipped; checking it again would find it visible and fail the hidden check.
        if (std::find(opened.begin(), opened.end(), w) != opened.end())
            return;
        // Each window is expected to be hidden until this first show, which is when it fills its
        // content.
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " is hidden after start-up";
        w->show();
        opened.push_back(w);
    }
    std::vector<QWidget*> opened;
};

// One masked field to check: `window` only labels the trace, and `field` picks the line edit out
// of the started program's windows.
struct masked_field_s {
    const char* window;
    QLineEdit* (*field)(const startup_windows_s&);
};

const masked_field_s kMaskedFields[] = {
    {"Aut_EditForm", [](const startup_windows_s& w) { return w.Aut_EditForm->PW1_RMEdit; }},
    {"Aut_EditForm", [](const startup_windows_s& w) { return w.Aut_EditForm->PW2_RMEdit; }},
    {"password_form", [](const startup_windows_s& w) { return w.password_form->RzMaskEdit1; }},
    {"DecipherForm", [](const startup_windows_s& w) { return w.DecipherForm->unfreeze_edit; }},
};

} // namespace

TEST_F(HiddenWindowsOpened, PasswordFieldsShowAStarForEveryCharacterTyped)
{
    // For each field, typing "Key9" must keep the typed text while the display shows one star per
    // character; the field is cleared before the next one.
    for (const masked_field_s& c : kMaskedFields) {
        SCOPED_TRACE(c.window);
        QLineEdit* field = c.field(shell.windows);
        ASSERT_NE(field, nullptr);
        // The field's top-level window is shown before typing, since its content is filled only
        // when shown.
        open(field->window());
        QTest::keyClicks(field, QStringLiteral("Key9"));
        EXPECT_EQ(field->text(), QStringLiteral("Key9"));
        EXPECT_EQ(field->displayText(), QStringLiteral("****"));
        field->clear();
    }
}

TEST_F(HiddenWindowsOpened, LinkWindowFrameLogIsAsWideAsTheWindowWithLinesLoggedWhileHidden)
{
    TCOM_Form* com = shell.windows.COM_Form;
    ASSERT_NE(com, nullptr);
    LinkDiagnostics& diagnostics = shell.link.diagnostics();
    // Two lines are logged while the window is still hidden; after it opens, the row count is 2
    // and only the second row (at kFrameLogRowHeight + 7) has the black marker.
    diagnostics.set_frame_log_on(true);
    diagnostics.log_line(QStringLiteral("MCU=>05 00 @C0 00 00 85  CHS OK"));
    diagnostics.log_line(QStringLiteral("PC=>05 00 @C0 00 00 85"));
    open(com);
    // Events are processed after the resize so the frame log bitmap has followed the new width of
    // 700 before it is read.
    com->resize(700, com->height());
    QCoreApplication::processEvents();
    const QImage& bitmap = com->frame_log_bitmap();
    EXPECT_EQ(bitmap.width(), com->width());
    EXPECT_EQ(bitmap.height(), kFrameLogHeight);
    EXPECT_EQ(com->frame_log_row, 2);
    EXPECT_EQ(QColor(bitmap.pixel(kFrameLogMarkerWidth / 2, kFrameLogRowHeight + 7)), QColor(Qt::black))
        << "the marker beside the newest line";
    EXPECT_EQ(QColor(bitmap.pixel(kFrameLogMarkerWidth / 2, 7)), QColor(Qt::white));
    // The bottom-right pixel of the last row stays white.
    EXPECT_EQ(QColor(bitmap.pixel(bitmap.width() - 1, kFrameLogRows * kFrameLogRowHeight - 1)), QColor(Qt::white));
    // The return to off line leaves a white log of the window's width.
    shell.link.reset_off_line();
    EXPECT_EQ(com->frame_log_bitmap().width(), com->width());
    EXPECT_EQ(QColor(com->frame_log_bitmap().pixel(kFrameLogMarkerWidth / 2, kFrameLogRowHeight + 7)),
              QColor(Qt::white));
}

TEST_F(HiddenWindowsOpened, LabelPropertiesShowTheSampleInItsFont)
{
    TPropertyForm* form = shell.windows.PropertyForm;
    open(form);
    EXPECT_EQ(form->Edit1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("          -------- AaBbCcDdEe--------------"));
    // The style chosen keeps the sample's face.
    form->font_styleCombo->setCurrentIndex(1);
    // The change handler is called directly after the index is set; the test expects style index 1
    // to make the sample bold and keep its Arial face.
    form->font_styleComboChange();
    EXPECT_TRUE(form->Edit1->font().bold());
    EXPECT_EQ(form->Edit1->font().family(), QStringLiteral("Arial"));
}

TEST_F(HiddenWindowsOpened, LanguageFontSetListsEveryInstalledFaceInItsOwnFace)
{
    TFont_Form* form = shell.windows.Font_Form;
    open(form);
    // The list must hold the installed families in the same order as QFontDatabase gives them,
    // each item drawn in its own family.
    const QStringList families = QFontDatabase::families();
    ASSERT_EQ(form->RzFontLB->count(), families.size());
    for (int i = 0; i < families.size(); ++i) {
        EXPECT_EQ(form->RzFontLB->item(i)->text(), families[i]);
        EXPECT_EQ(form->RzFontLB->item(i)->font().family(), families[i]);
    }
    // Shown again, the list is not filled twice.
    form->hide();
    form->show();
    EXPECT_EQ(form->RzFontLB->count(), families.size());
}

TEST_F(HiddenWindowsOpened, KnobFacePropertiesPreviewTheDefaultPictureWhenOpened)
{
    TAttribute* form = shell.windows.Attribute;
    open(form);
    QImage picture;
    ASSERT_TRUE(platform::read_picture_file(platform::program_file(QStringLiteral("05.bmp")), picture));
    // The expected preview is 05.bmp from the program's folder, scaled to the label's size keeping
    // its aspect ratio; both images are converted to RGB32 so only their pixels are compared.
    const QImage expected = picture.scaled(form->DBImage1->size(), Qt::KeepAspectRatio).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(form->DBImage1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
}
