// The "3rd Party Control" window with real widgets against the processor simulator on a
// pseudo-terminal: clicks on the check boxes, "Store" through the real serial link with the
// table landing at MCU address 0x2000, the labels of each result, the blinking label, the
// export file and the print-out (a job a page on a printer, every page in one file, and the
// page's drawing).
#include "link_fixture.h"
#include "support/edition_texts.h"
#include "support/file_bytes.h"
#include "third_party_fixture.h"

#include "comm/ui/fm_amx_form.h"
#include "comm/ui/third_party_print.h"
#include "core/design_context.h"
#include "support/gallery.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


class FmAmxWindow : public LinkFixture {
protected:
    // The design is marked compiled for a single-design editor before the window is built, and the
    // check code is pinned to 0x1234 so the words a store writes can be compared exactly.
    void SetUp() override
    {
        LinkFixture::SetUp();
        ctx.set_design_compiled(1);
        ctx.editor_kind = document_kind::single_design;
        window = std::make_unique<TFm_amx>(ctx, *link);
        // The pinned 0x1234 turns up twice in the store test's expected words, at word 17 and at
        // word 23.
        window->table().draw_check_code = [] { return uint16_t(0x1234); };
        window->show();
    }
    // The window goes before the fixture's own teardown because it was built on *link, which
    // LinkFixture::TearDown takes down.
    void TearDown() override
    {
        window.reset();
        LinkFixture::TearDown();
    }
    // Replaces the whole parameter table and refills the window's table from facts; whether the
    // grid follows at once depends on whether the window is shown.
    void use_rows(std::vector<parameterlist> rows)
    {
        ctx.parameter_table = std::move(rows);
        window->table().fill_table(&facts);
    }
    // A mouse click in the "Select" cell of a parameter's grid row.
    void click_select(int param, int column = kThirdPartySelectColumn)
    {
        // third_party_row counts grid rows from 1 while QTableWidget rows count from 0; in the
        // first test, parameter 2 lands on widget row 2.
        const int row = ctx.parameter_table[size_t(param)].third_party_row - 1;
        QTableWidgetItem* item = window->RzSG_amx->item(row, column);
        // Scrolling first keeps the click point inside the viewport; with hundreds of rows,
        // visualItemRect of an unscrolled item lies outside it and the click would miss.
        window->RzSG_amx->scrollToItem(item);
        QTest::mouseClick(window->RzSG_amx->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->RzSG_amx->visualItemRect(item).center());
    }
    // Ticks of third_party_Timer, each once the link has done its part, until the store ended.
    void run_store()
    {
        // At most 40 rounds, so a store that never ends fails the checks instead of hanging. Each
        // round waits up to 300 ms for the link to be idle and either on line or with its port
        // closed, then for the link to go quiet, and only then ticks the store timer.
        for (int i = 0; i < 40 && window->table().storing(); ++i) {
            run_until([this] { return link_idle() && (link->device_on_line() || !link->Series_Comm->is_open()); },
                      300);
            wait_link_quiet(*link, 300);
            tick(link->third_party_store().third_party_Timer);
        }
    }
    QString progress() const { return window->RzLb_pnt_progress->text(); }

    // ctx holds the parameter table the window reads, facts feeds fill_table, and window is
    // rebuilt for each test in SetUp.
    DesignContext ctx;
    FakeFacts facts;
    std::unique_ptr<TFm_amx> window;
};

// A hidden window keeps its grid as it was while its table is refilled (a compile refills it
// every time) and shows the table as it stands when it shows.
TEST_F(FmAmxWindow, AHiddenWindowBuildsItsGridWhenItShows)
{
    window->hide();
    use_rows({dsp_row(0x31, 0), dsp_row(0x31, 1), mcu_row(0x400), dsp_row(0x32)});
    // Hidden, the grid stays empty, but the address count label is already brought up to date from
    // the refilled table.
    EXPECT_EQ(window->RzSG_amx->rowCount(), 0);
    EXPECT_EQ(window->RzLb_addr_qty->text(), QString::number(window->table().address_count()));
    window->show();
    // Showing the window builds the grid from the table as it now stands: four rows, the third
    // being the MCU row.
    ASSERT_EQ(window->RzSG_amx->rowCount(), 4);
    EXPECT_EQ(window->RzSG_amx->item(2, 6)->text(), "0400:---");
    // Shown, it follows every change at once.
    use_rows({mcu_row(0x402)});
    ASSERT_EQ(window->RzSG_amx->rowCount(), 1);
    EXPECT_EQ(window->RzSG_amx->item(0, 6)->text(), "0402:---");
}

// Every column is as wide as the design gives it, and wider where its title or a cell needs
// more in the grid's own fonts: no title or cell is cut ("nput#", "DSP Adr:Bi").
TEST_F(FmAmxWindow, EveryColumnShowsItsWholeTitleAndCells)
{
    std::vector<parameterlist> rows = {dsp_row(0x31, 0), mcu_row(0x400, 3), dsp_row(0x7ABC, 15)};
    rows[0].display_text = "A rather long element name for a narrow column";
    rows[1].min_value = -123456.75f;
    rows[1].max_value = 98765.5f;
    use_rows(rows);
    // One designed width for each column; the sum of these widths is 830, the page width the print
    // tests use to keep columns unscaled.
    const std::array<int, kThirdPartyColumns> designed = {86, 84, 37, 45, 28, 61, 62, 41, 37, 45, 44, 44, 61, 60, 51, 44};
    const QFontMetrics header(window->RzSG_amx->horizontalHeader()->font());
    const QFontMetrics cells(window->RzSG_amx->font());
    for (int c = 0; c < kThirdPartyColumns; ++c) {
        SCOPED_TRACE(kThirdPartyTitles[size_t(c)]);
        const int width = window->RzSG_amx->columnWidth(c);
        EXPECT_GE(width, designed[size_t(c)]);
        // Four pixels of slack beside the title's advance in the header font, the same slack the
        // cell check below uses.
        EXPECT_GE(width, header.horizontalAdvance(QString::fromLatin1(kThirdPartyTitles[size_t(c)])) + 4);
        for (int r = 0; r < window->RzSG_amx->rowCount(); ++r)
            if (const QTableWidgetItem* item = window->RzSG_amx->item(r, c)) {
                EXPECT_GE(width, cells.horizontalAdvance(item->text()) + 4) << item->text().toStdString();
            }
    }
}

// The printed page shows every title and cell whole, as the grid does ("Componen",
// "Sensitivit", "0000:FF0" were cut): on a page of the printer's size (A4 at the screen's
// resolution and at 600 dpi) with the grid's column widths, and with the designed widths.
TEST_F(FmAmxWindow, ThePrintedPageShowsWholeTexts)
{
    std::vector<parameterlist> rows = {dsp_row(0x31, 0), mcu_row(0x400, 3), dsp_row(0x7ABC, 15)};
    rows[0].display_text = "Threshold level";
    rows[1].min_value = -123456.75f;
    rows[1].max_value = 98765.5f;
    // The analog fields, the component title for 0x00030000 and the constant for 0x7ABC give the
    // rows the wider cell texts that used to be cut on the page.
    rows[2].analog_flags = 3;
    rows[2].analog_channel = 2;
    facts.titles[0x00030000] = "Compressor";
    facts.constants[0x7ABC] = ThirdPartyDesignFacts::constant_bits_s{0x0000, 0xFF00};
    use_rows(rows);
    std::array<int, kThirdPartyColumns> grid{};
    for (int c = 0; c < kThirdPartyColumns; ++c)
        grid[size_t(c)] = window->RzSG_amx->columnWidth(c);
    const std::array<int, kThirdPartyColumns> designed = {86, 84, 37, 45, 28, 61, 62, 41, 37, 45, 44, 44, 61, 60, 51, 44};
    struct page_case {
        const char* what;
        QSize page;
        std::array<int, kThirdPartyColumns> widths;
    };
    // Two A4 sizes in pixels, at 96 and at 600 dpi, tried with the grid's measured widths; the
    // designed widths are also tried on the smaller page.
    const page_case cases[] = {
        {"A4 at 96 dpi, the grid's widths", QSize(794, 1123), grid},
        {"A4 at 600 dpi, the grid's widths", QSize(4961, 7016), grid},
        {"A4 at 96 dpi, the designed widths", QSize(794, 1123), designed},
    };
    const ThirdPartyTable& table = window->table();
    for (const page_case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage page(c.page, QImage::Format_RGB32);
        // The layout is worked out for the image as the paint device, so the font is measured at
        // that page's resolution.
        const third_party_print_layout_s layout = third_party_print_layout(&page, c.page, table, c.widths);
        const QFontMetrics fm(layout.font, &page);
        // Guards against a layout that fits texts by shrinking the font to nothing: the pixel size
        // must stay at least a quarter of the line height.
        EXPECT_GE(layout.font.pixelSize(), layout.line_height / 4) << "still readable";
        auto fits = [&](int column, const QString& text) {
            // The room for text is the column's span less the inset on both sides.
            const int room = layout.column_right(column) - layout.x[size_t(column)] - 2 * layout.inset;
            EXPECT_LE(fm.horizontalAdvance(text), room) << text.toStdString() << " in column " << column;
        };
        for (int col = 0; col < kThirdPartyColumns; ++col)
            fits(col, QString::fromLatin1(kThirdPartyTitles[size_t(col)]));
        // Row 0 is the title row, already checked through kThirdPartyTitles; the Select column is
        // left out because on the page it carries a cross, not a text.
        for (int row = 1; row < table.row_count(); ++row)
            for (int col = 0; col < kThirdPartyColumns; ++col)
                if (col != kThirdPartySelectColumn)
                    fits(col, QString::fromLatin1(table.cell(row, col)));
    }
    // What the first case prints, for a look.
    QImage page(QSize(794, 1123), QImage::Format_RGB32);
    // Only the image saved to the gallery dir; nothing is asserted on this page.
    page.fill(Qt::white);
    {
        QPainter p(&page);
        third_party_page_s what;
        what.column_widths = grid;
        what.file_name = QStringLiteral("/designs/hall.orv");
        print_third_party_page(p, page.rect(), table, what);
    }
    page.save(gallery_dir() + QStringLiteral("/fm_amx_print_a4.png"));
}

TEST_F(FmAmxWindow, ClicksOnTheCheckBoxesSelectAndCount)
{
    use_rows({dsp_row(0x31, 0), dsp_row(0x31, 1), mcu_row(0x400), dsp_row(0x32)});
    ASSERT_EQ(window->RzSG_amx->rowCount(), 4);
    EXPECT_EQ(window->RzSG_amx->horizontalHeaderItem(14)->text(), "Select");
    EXPECT_EQ(window->RzSG_amx->item(2, 6)->text(), "0400:---");
    EXPECT_GE(window->RzSG_amx->columnWidth(0), 86);
    EXPECT_GE(window->RzSG_amx->columnWidth(15), 44);
    EXPECT_EQ(window->RzLb_stored->text(), "No");

    // Parameters 0 and 1 are bits 0 and 1 of DSP word 0x31, so selecting both counts one address.
    click_select(0);
    click_select(1);
    EXPECT_EQ(window->RzLb_addr_qty->text(), "1") << "two bits of one word";
    click_select(2);
    EXPECT_EQ(window->RzLb_addr_qty->text(), "2");
    // A click in column 13 lands beside the check box, so it changes nothing and the count stays
    // 2.
    click_select(3, 13);
    EXPECT_EQ(window->RzLb_addr_qty->text(), "2") << "a click beside the check box";
    // Unticking bit 0 still leaves bit 1 of word 0x31 selected, so the word stays counted and the
    // count stays 2.
    click_select(0);
    EXPECT_EQ(window->RzLb_addr_qty->text(), "2");
    // selected() takes the 1-based grid row: 1 is parameter 0, now unticked, and 2 is parameter 1.
    EXPECT_FALSE(window->table().selected(1));
    EXPECT_TRUE(window->table().selected(2));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    save_gallery(window.get(), QStringLiteral("fm_amx_selection"));
}

TEST_F(FmAmxWindow, TheAddressTooManyIsRefusedWithABox)
{
    // One DSP address more than the limit, each row on its own word so every selection adds one
    // address.
    std::vector<parameterlist> rows;
    for (int i = 0; i <= kMaxThirdPartyAddresses; ++i)
        rows.push_back(dsp_row(0x100 + i));
    use_rows(rows);
    // The first kMaxThirdPartyAddresses rows are selected through the table directly; only the one
    // past the limit is clicked with the mouse.
    for (int g = 1; g <= kMaxThirdPartyAddresses; ++g)
        window->table().click_select(g);
    click_select(kMaxThirdPartyAddresses);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Address quantity exceed.");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    // The refused row is grid row kMaxThirdPartyAddresses + 1, and it stays unselected.
    EXPECT_FALSE(window->table().selected(kMaxThirdPartyAddresses + 1));
    // The count stays at the limit, which this label shows as 236.
    EXPECT_EQ(window->RzLb_addr_qty->text(), "236");
}

TEST_F(FmAmxWindow, StoreOnLinePutsTheTableAtMcuAddress2000)
{
    use_rows({mcu_row(0x402), dsp_row(0x31, 0), dsp_row(0x31, 1), mcu_row(0x400)});
    ctx.current_file_name = QStringLiteral("/designs/Hall.orv");
    // All four rows are selected; this makes three addresses, because the two DSP rows share word
    // 0x31.
    for (int p : {0, 1, 2, 3})
        click_select(p);
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));

    // While a store runs, the progress label reads "storing table....", the blink timer runs, and
    // Store, Save and Print are disabled until the store ends.
    QTest::mouseClick(window->Bt_store, Qt::LeftButton);
    EXPECT_EQ(progress(), "storing table....");
    EXPECT_TRUE(window->blink_timer->enabled());
    EXPECT_FALSE(window->Bt_store->isEnabled());
    EXPECT_FALSE(window->Bt_save->isEnabled());
    EXPECT_FALSE(window->Bt_print->isEnabled());
    run_store();

    EXPECT_EQ(window->RzLb_stored->text(), "Yes");
    EXPECT_EQ(progress(), "");
    EXPECT_FALSE(window->blink_timer->enabled());
    EXPECT_TRUE(window->Bt_store->isEnabled());
    EXPECT_TRUE(window->Bt_save->isEnabled());
    EXPECT_TRUE(window->Bt_print->isEnabled());
    // n = 3: 24 words at 0x2000.
    const uint16_t expected[] = {0x0000, 0x002C, 0x6148, 0x6C6C, 0x6F2E, 0x7672, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0x1234, 0x2028, 0x202A, 0x0031, 0x0402, 0x0400, 0x1234};
    // Each word is read back from the simulator's MCU memory, 2 bytes apart from 0x2000. The three
    // addresses stand at words 20 to 22 as 0x0031, 0x0402, 0x0400, between the two copies of the
    // pinned check code.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(sim().mcu_word(uint16_t(0x2000 + 2 * i)), expected[i]) << "word " << i;
    // Column 15 matches each row's place among the stored words 20 to 22: 0x402 is 1, 0x31 is 0,
    // and 0x400 is 2.
    EXPECT_EQ(window->RzSG_amx->item(0, 15)->text(), "1");
    EXPECT_EQ(window->RzSG_amx->item(1, 15)->text(), "0");
    EXPECT_EQ(window->RzSG_amx->item(3, 15)->text(), "2");
    EXPECT_TRUE(link->device_on_line()) << "a store begun on line leaves the link on line";
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(FmAmxWindow, FailedStoreBlinksItsReasonAndClearsTheOrders)
{
    use_rows({dsp_row(0x31), mcu_row(0x400)});
    click_select(0);
    const QString port = link->scanner().port_name();
    // A port name that cannot be opened makes the store's connect step fail on the first timer
    // tick.
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
    QTest::mouseClick(window->Bt_store, Qt::LeftButton);
    // Right after the click, the selected row already shows "0" in column 15, before the failure
    // replaces it with "-----".
    EXPECT_EQ(window->RzSG_amx->item(0, 15)->text(), "0");
    tick(link->third_party_store().third_party_Timer);
    // The real port name is put back so the rest of the test and the teardown see the simulator's
    // port.
    link->scanner().set_port_name(port);
    ASSERT_FALSE(window->table().storing());

    EXPECT_EQ(window->RzLb_stored->text(), "No");
    EXPECT_EQ(progress(), "can't connect to " + edition_text_name());
    EXPECT_EQ(window->RzSG_amx->item(0, 15)->text(), "-----");
    EXPECT_TRUE(window->Bt_store->isEnabled());
    ASSERT_TRUE(window->blink_timer->enabled());
    // Each blink tick toggles the label between empty and the reason, starting with empty.
    window->blink_timer->tick();
    EXPECT_EQ(progress(), "");
    window->blink_timer->tick();
    EXPECT_EQ(progress(), "can't connect to " + edition_text_name());

    // "Save to file" and "Print" act only on a stored table.
    int asked = 0;
    // Counts how often the export path is asked for; with no stored table, Save must not get as
    // far as asking.
    window->ask_export_path = [&] {
        ++asked;
        return QString();
    };
    int pages = 0;
    QObject::connect(window.get(), &TFm_amx::page_printed, [&](int) { ++pages; });
    QTest::mouseClick(window->Bt_save, Qt::LeftButton);
    QTest::mouseClick(window->Bt_print, Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(FmAmxWindow, SaveToFileWritesTheExport)
{
    use_rows({dsp_row(0x31), mcu_row(0x400)});
    click_select(1);
    // begin_store must produce a non-empty result, and store_result(0) then marks the table stored
    // without going through the serial link, so Save can act.
    ASSERT_FALSE(window->table().begin_store().isEmpty());
    window->store_result(0);
    QTemporaryDir dir;
    struct save_case {
        const char* what;
        QString path;
        bool written;
        bool box;
    };
    // A cancelled dialog (empty path) writes nothing and shows no box, a writable path gets
    // export_bytes exactly, and a missing folder shows one "Cannot create file" box and leaves no
    // file.
    const save_case cases[] = {
        {"cancelled", QString(), false, false},
        {"a new file", dir.filePath(QStringLiteral("table.txt")), true, false},
        {"a folder that does not exist", dir.filePath(QStringLiteral("none/table.txt")), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are cleared for each case so each case's count stands on its own.
        boxes.calls.clear();
        window->ask_export_path = [&] { return c.path; };
        QTest::mouseClick(window->Bt_save, Qt::LeftButton);
        if (c.written)
            EXPECT_EQ(file_bytes(c.path), window->table().export_bytes());
        else if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.path));
        }
        ASSERT_EQ(boxes.calls.size(), c.box ? 1u : 0u) << boxes.describe();
        if (c.box) {
            EXPECT_EQ(boxes.calls[0].caption, "Error");
            EXPECT_TRUE(boxes.calls[0].text.startsWith("Cannot create file")) << boxes.calls[0].text.toStdString();
        }
    }
}

// Printed to a file, every page is in it (one job: a job a page would write the file anew); a
// print that failed (a file that cannot be written) leaves the printer usable for the next
// setting.
TEST_F(FmAmxWindow, PrintingToAFileWritesEveryPageAndAFailedPrintLeavesThePrinterUsable)
{
    // Fifty rows plus the title row need a second page, so the test prints more than one page.
    std::vector<parameterlist> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(dsp_row(0x100 + i));
    use_rows(rows);
    click_select(0);
    ASSERT_FALSE(window->table().begin_store().isEmpty());
    window->store_result(0);
    QTemporaryDir dir;
    // The printer's output file is set directly below, so this path question must not decide
    // anything.
    window->ask_print_path = [] { return QString(); }; // no question is expected
    window->printer().setOutputFormat(QPrinter::PdfFormat);
    // A file in a folder that does not exist makes the printer fail to open; the test expects one
    // box and an empty progress label afterwards.
    window->printer().setOutputFileName(dir.filePath(QStringLiteral("no such folder/print.pdf")));
    QTest::mouseClick(window->Bt_print, Qt::LeftButton);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The printer cannot be opened."));
    EXPECT_EQ(progress(), "");
    boxes.calls.clear();
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    window->printer().setOutputFormat(QPrinter::PdfFormat);
    window->printer().setOutputFileName(pdf);
    // The same printer object is reused after the failure, and it must still accept a new output
    // file.
    EXPECT_EQ(window->printer().outputFileName(), pdf) << "the printer takes the setting";
    std::vector<int> pages;
    QStringList progress_seen;
    // Records each page number as it is reported, along with the progress text showing at that
    // moment.
    QObject::connect(window.get(), &TFm_amx::page_printed, [&](int page) {
        pages.push_back(page);
        progress_seen << progress();
    });
    QTest::mouseClick(window->Bt_print, Qt::LeftButton);
    // 51 grid rows (the title row too): 46 on page 1, 5 on page 2.
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(progress_seen, (QStringList{"printer page 1 ...", "printer page 2 ..."}));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each page object in the PDF carries "/Type /Page" followed by a newline; two of them means
    // one job wrote both pages into the same file.
    EXPECT_EQ(file.readAll().count("/Type /Page\n"), 2) << "both pages in the file";
    EXPECT_EQ(progress(), "");
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The print dialog is made where boxes are: no window's child (so no window that closes under it
// takes it along), placed and stacked as a box is.
TEST_F(FmAmxWindow, PrinterSetupShowsThePrintDialogAsABox)
{
    bool print_dialog = false;
    QWidget* parent = nullptr;
    // The zero-delay shot only runs once the modal print dialog's event loop spins. It notes the
    // dialog's class and parent, then rejects the dialog through the queue so the click returns.
    QTimer::singleShot(0, window.get(), [&] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            print_dialog = shown->inherits("QPrintDialog");
            parent = shown->parentWidget();
            QMetaObject::invokeMethod(shown, "reject", Qt::QueuedConnection);
        }
    });
    QTest::mouseClick(window->Bt_print_setup, Qt::LeftButton);
    EXPECT_TRUE(print_dialog);
    EXPECT_EQ(parent, nullptr);
    // After the dialog closes, no QDialog is left among the window's children.
    EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty()) << "freed afterwards";
}

// ---- the page -----------------------------------------------------------------------------------

TEST(ThirdPartyPrint, ColumnsPagesAndHeader)
{
    // These widths sum to 830, so at a page width of 830 each column starts at the sum of the
    // widths before it.
    const std::array<int, kThirdPartyColumns> grid = {86, 84, 37, 45, 28, 61, 62, 41, 37, 45, 44, 44, 61, 60, 51, 44};
    struct column_case {
        int page_width;
        std::array<int, kThirdPartyColumns> x;
    };
    // The expected starts are the cumulative widths scaled by page_width / 830 and truncated. At
    // 415, the fourth start is 207 * 415 / 830 = 103.5, giving 103; at 100, the second is 86 * 100
    // / 830 = 10.36, giving 10.
    const column_case cases[] = {
        {830, {0, 86, 170, 207, 252, 280, 341, 403, 444, 481, 526, 570, 614, 675, 735, 786}},
        {415, {0, 43, 85, 103, 126, 140, 170, 201, 222, 240, 263, 285, 307, 337, 367, 393}},
        {100, {0, 10, 20, 24, 30, 33, 41, 48, 53, 57, 63, 68, 73, 81, 88, 94}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(third_party_print_columns(c.page_width, grid), c.x) << c.page_width;
    // All-zero widths give all-zero column starts rather than a division by a zero total.
    EXPECT_EQ(third_party_print_columns(100, {}), (std::array<int, kThirdPartyColumns>{})) << "no widths";
    EXPECT_EQ(third_party_page_count(1), 1);
    const third_party_page_header_s header = third_party_page_header(QStringLiteral("/d/hall.orv"), 0x0BAD, 3);
    EXPECT_EQ(header.file, edition_text_name() + " filename: /d/hall.orv");
    EXPECT_EQ(header.page, "Page: 3");
    // The check code is printed as "0x" followed by four uppercase hex digits.
    EXPECT_EQ(header.check_code, "check code: 0x0BAD");
    // The row count includes the title row; 46 rows fit on one page and the 47th starts a second.
    EXPECT_EQ(third_party_page_count(46), 1);
    EXPECT_EQ(third_party_page_count(47), 2);
}

TEST(ThirdPartyPrint, PageDrawsTheBandTheRowsAndTheCrossedOutSelection)
{
    DesignContext ctx;
    ctx.set_design_compiled(1);
    ctx.editor_kind = document_kind::single_design;
    ctx.parameter_table = {dsp_row(0x31), dsp_row(0x32)};
    FakeFacts facts;
    ThirdPartyTable table(ctx);
    table.fill_table(&facts);
    // Selects grid row 2, the second parameter, so its Select cell gets the cross.
    table.click_select(2);

    // 50 lines of 20 pixels.
    QImage page(830, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        third_party_page_s what;
        what.column_widths = {86, 84, 37, 45, 28, 61, 62, 41, 37, 45, 44, 44, 61, 60, 51, 44};
        what.file_name = QStringLiteral("/designs/hall.orv");
        print_third_party_page(p, page.rect(), table, what);
    }
    const int h = 20;
    const QRgb grey = qRgb(0xCC, 0xCC, 0xCC);
    EXPECT_EQ(page.pixel(80, 3 * h + 2), grey) << "title band";
    EXPECT_EQ(page.pixel(80, 2 * h + 10), qRgb(255, 255, 255)) << "line 2 is empty";
    EXPECT_EQ(page.pixel(86, 4 * h + 10), qRgb(0, 0, 0)) << "column line at x(1)";
    EXPECT_EQ(page.pixel(400, 6 * h), qRgb(0, 0, 0)) << "row line";
    // Line 4 holds the title row, line 5 grid row 1, line 6 grid row 2 (selected).
    const int select_mid = (735 + 786) / 2;
    EXPECT_EQ(page.pixel(select_mid, 6 * h + h / 2), qRgb(0, 0, 0)) << "selected: crossed out";
    EXPECT_EQ(page.pixel(select_mid, 5 * h + h / 2), qRgb(255, 255, 255)) << "not selected";
    page.save(gallery_dir() + QStringLiteral("/fm_amx_print_page.png"));
}

namespace {

// A page that keeps the texts painted on it, each with the line (of 50) it stands on.
class PrintedTexts : public QPaintDevice {
public:
    // Sizes are in device pixels, and metric reports them with a resolution of 300 dpi.
    PrintedTexts(int width, int height) : width_(width), height_(height), engine_(this) {}
    // paintEngine() is const but must hand out a writable engine, hence the const_cast on the
    // member.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }
    struct text_s {
        int line;
        QString text;
    };
    // Filled by the engine as text is drawn, in drawing order.
    std::vector<text_s> texts;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // A device pixel ratio of 1, given in QPaintDevice's scaled form.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    // Keeps only drawn text; pixmaps, polygons and paths are ignored, and every other call reports
    // success.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PrintedTexts* page) : QPaintEngine(QPaintEngine::AllFeatures), page_(page) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The painter's transform is applied so the text's position is in page pixels. The
            // line is the y coordinate divided by the height of one line (height /
            // kThirdPartyPageLines), truncated.
            const QPointF at = state->transform().map(p);
            page_->texts.push_back({int(at.y()) / (page_->height_ / kThirdPartyPageLines), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PrintedTexts* page_;
    };
    int width_, height_;
    Engine engine_;
};

} // namespace

// Every row of the table is printed once, on its page and line, in the grid's order: the
// first page holds the title row and 45 rows, every other page 46; one layout serves every
// page of the print-out.
TEST(ThirdPartyPrint, EveryRowIsPrintedOnceOnItsPageAndLine)
{
    const std::array<int, kThirdPartyColumns> widths = {86, 84, 37, 45, 28, 61, 62, 41, 37, 45, 44, 44, 61, 60, 51, 44};
    // Row counts around the page boundaries: 45 and 46 parameters give 46 and 47 grid rows, one
    // either side of a full page.
    for (int params : {1, 45, 46, 137, 500}) {
        SCOPED_TRACE(params);
        DesignContext ctx;
        ctx.set_design_compiled(1);
        ctx.editor_kind = document_kind::single_design;
        for (int i = 0; i < params; ++i) {
            parameterlist r = dsp_row(0x100 + i);
            r.display_text = "Row" + QByteArray::number(i + 1);
            ctx.parameter_table.push_back(r);
        }
        FakeFacts facts;
        ThirdPartyTable table(ctx);
        table.fill_table(&facts);
        const int pages = third_party_page_count(table.row_count());
        // The title row counts as a grid row, so pages = ceil((params + 1) /
        // kThirdPartyRowsPerPage); 137 parameters make 138 rows, which gives 3 pages.
        EXPECT_EQ(pages, (params + 1 + kThirdPartyRowsPerPage - 1) / kThirdPartyRowsPerPage);
        PrintedTexts probe(2480, 3500);
        // One layout, worked out on a probe sheet, is passed to every page, so all pages share the
        // same font and columns.
        const third_party_print_layout_s layout = third_party_print_layout(&probe, QSize(2480, 3500), table, widths);
        std::vector<int> seen(size_t(params + 1), 0); // by row number; 0 the title row
        for (int page = 1; page <= pages; ++page) {
            PrintedTexts sheet(2480, 3500);
            {
                QPainter p(&sheet);
                third_party_page_s what;
                what.page = page;
                what.column_widths = widths;
                // Each page goes to a fresh sheet, so its texts hold only that page's lines.
                print_third_party_page(p, QRect(0, 0, 2480, 3500), table, what, layout);
            }
            int next_line = kThirdPartyFirstRowLine;
            for (const PrintedTexts::text_s& t : sheet.texts) {
                // The title row is recognised only as the "Element" text on the first row line of
                // page 1; its other titles fall through to the skip below.
                const bool title_row = page == 1 && t.line == kThirdPartyFirstRowLine && t.text == "Element";
                if (!t.text.startsWith("Row") && !title_row)
                    continue;
                // "RowN" gives N, the parameter's 1-based place, which is also its grid row
                // number.
                const int row = title_row ? 0 : t.text.mid(3).toInt();
                ASSERT_GE(row, 0);
                ASSERT_LE(row, params);
                ++seen[size_t(row)];
                // Grid row r is printed on page (r / rows per page) + 1, at line
                // kThirdPartyFirstRowLine + r mod rows per page. With 46 rows to a page, Row46 is
                // on page 2 at the first row line.
                EXPECT_EQ(row, (page - 1) * kThirdPartyRowsPerPage + t.line - kThirdPartyFirstRowLine)
                    << "page " << page << " line " << t.line;
                // Rows follow one another line by line with no gap, in the order they were drawn.
                EXPECT_EQ(t.line, next_line++) << "page " << page << ": rows in the grid's order";
            }
            EXPECT_LE(next_line - kThirdPartyFirstRowLine, kThirdPartyRowsPerPage) << "page " << page;
        }
        // Every grid row, the title row included, must be printed exactly once across all pages.
        for (int row = 0; row <= params; ++row)
            EXPECT_EQ(seen[size_t(row)], 1) << "row " << row << " printed " << seen[size_t(row)] << " times";
    }
}
