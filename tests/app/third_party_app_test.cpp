// The "3rd Party Control" table in the running program: the Tools menu opens it, a compile
// fills it, the selection and the stored state travel with the design document, File > New
// empties it, and a recompile drops the selection.
#include "app_fixture.h"
#include "support/file_bytes.h"

#include "comm/ui/fm_amx_form.h"
#include "comm/ui/third_party_print.h"
#include "comm/ui/third_party_design.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/text8.h"
#include "support/module_type_ids.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <vector>

namespace {

} // namespace

TEST_F(StartedProgram, ThirdPartyTableFollowsCompileDocumentAndNew)
{
    finish_splash();
    TFm_amx* amx = shell.windows.Fm_amx;
    ASSERT_NE(amx, nullptr);
    MainForm->MI_3rd_control->trigger();
    EXPECT_TRUE(amx->isVisible());
    EXPECT_EQ(amx->RzSG_amx->rowCount(), 0) << "a new design is not compiled";

    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}}).size(), 3u);
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();

    ThirdPartyTable& table = amx->table();
    const int rows = amx->RzSG_amx->rowCount();
    ASSERT_GT(rows, 2) << "the compile filled the grid";
    std::vector<int> picked;
    for (int g = 1; g < table.row_count() && picked.size() < 2; ++g)
        if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
            picked.push_back(g);
    ASSERT_EQ(picked.size(), 2u);
    table.draw_check_code = [] { return uint16_t(0x0BAD); };
    ASSERT_FALSE(table.begin_store().isEmpty());
    amx->store_result(0);
    const third_party_state_s state = amx->save_to_stream();
    const QByteArray export_before = table.export_bytes();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("third.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());

    ASSERT_TRUE(MainForm->documents().file_new());
    EXPECT_EQ(amx->RzSG_amx->rowCount(), 0);
    EXPECT_EQ(amx->RzLb_addr_qty->text(), "0");

    ASSERT_TRUE(MainForm->documents().load_design_file(path));
    EXPECT_EQ(amx->RzSG_amx->rowCount(), rows);
    EXPECT_EQ(amx->save_to_stream(), state);
    for (int g : picked)
        EXPECT_TRUE(table.selected(g)) << g;
    EXPECT_EQ(amx->RzLb_stored->text(), "Yes");
    EXPECT_EQ(amx->RzLb_addr_qty->text(), QString::number(state.address_count));
    // The same rows, selection and orders; the first line names the file now.
    const QByteArray export_after = table.export_bytes();
    EXPECT_TRUE(export_after.startsWith("Machine filename: " + QFile::encodeName(path) + "\r\n"));
    EXPECT_EQ(export_after.mid(export_after.indexOf('\n')), export_before.mid(export_before.indexOf('\n')));

    // A recompile empties the selection and the count; the stored state stays.
    TDSPDForm* reopened = current_dsp_window();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(compile_design(reopened->design(), 1, nullptr, &error), kCompiled) << error.toStdString();
    EXPECT_EQ(table.address_count(), 0);
    EXPECT_EQ(amx->RzLb_addr_qty->text(), "0");
    for (int g : picked)
        EXPECT_FALSE(table.selected(g)) << g;
    EXPECT_EQ(amx->RzLb_stored->text(), "Yes");
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The parameter names of an older installation's document are Windows-ANSI: the grid shows
// "€" and "–" where the document holds 0x80 and 0x96, and the export keeps those bytes.
TEST_F(StartedProgram, ThirdPartyTableShowsWindowsAnsiNamesOfTheDocument)
{
    finish_splash();
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {kOutputType, 260}}).size(), 2u);
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());

    design_document_s doc;
    doc_error_s doc_error;
    ASSERT_TRUE(read_design_document(file_bytes(path), doc, doc_error)) << doc_error.message().toStdString();
    for (parameterlist& r : doc.params)
        r.display_text = "\x80\x96" + r.display_text;
    ASSERT_TRUE(save_file_bytes(path, write_design_document(doc), &error)) << error.toStdString();
    ASSERT_TRUE(MainForm->documents().load_design_file(path));

    TFm_amx* amx = shell.windows.Fm_amx;
    MainForm->MI_3rd_control->trigger();
    const int rows = amx->RzSG_amx->rowCount();
    ASSERT_GT(rows, 0);
    for (int g = 0; g < rows; ++g) {
        const QTableWidgetItem* name = amx->RzSG_amx->item(g, 1);
        ASSERT_NE(name, nullptr) << g;
        EXPECT_TRUE(name->text().startsWith(QStringLiteral("€–"))) << g << ": " << name->text().toStdString();
    }
    EXPECT_TRUE(amx->table().export_bytes().contains("\x80\x96")) << "the export keeps the bytes";
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// Compiles while the window is hidden make no grid; opened later, it shows the rows of the last
// compile, even after a module of that compile was deleted (its rows stay as text).
TEST_F(StartedProgram, ThirdPartyGridOpenedAfterHiddenCompilesShowsTheLastCompile)
{
    finish_splash();
    TFm_amx* amx = shell.windows.Fm_amx;
    ASSERT_NE(amx, nullptr);
    ASSERT_FALSE(amx->isVisible());
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    const std::vector<dsp_node_s*> mods =
        place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kInvertType, 260}, {kOutputType, 380}});
    ASSERT_EQ(mods.size(), 4u);
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();
    design.delete_module(mods[2]);
    ASSERT_TRUE(design.connect(mods[1], 0, mods[3], 0));
    design.design_changed(0);
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();

    // What the last compile lists, row by row.
    std::vector<std::array<QByteArray, kThirdPartyColumns>> expected;
    const DesignThirdPartyFacts facts(design);
    for (const parameterlist& r : shell.context.parameter_table)
        if (third_party_listed(r))
            expected.push_back(third_party_row_cells(r, &facts, true));
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(amx->RzSG_amx->rowCount(), 0) << "no grid is made while the window is hidden";

    // The inverter goes after the compile: the grid still lists its rows.
    design.delete_module(mods[1]);
    MainForm->MI_3rd_control->trigger();
    ASSERT_TRUE(amx->isVisible());
    ASSERT_EQ(amx->RzSG_amx->rowCount(), int(expected.size()));
    for (int g = 0; g < int(expected.size()); ++g)
        for (int c = 0; c < kThirdPartyColumns; ++c) {
            if (c == kThirdPartySelectColumn)
                continue;
            const QTableWidgetItem* item = amx->RzSG_amx->item(g, c);
            ASSERT_NE(item, nullptr) << g << ", " << c;
            EXPECT_EQ(item->text(), platform::from_8bit(expected[size_t(g)][size_t(c)])) << g << ", " << c;
        }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// "Print" before any "Printer setup", on a system without a printer: the print-out goes to a
// PDF file the user names, asked at every print, with every page of the table; a cancelled
// question prints nothing and says nothing.
TEST_F(StartedProgram, ThirdPartyPrintWithoutPrinterSetupGoesToAFileTheUserNames)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print-out would go to it";
    finish_splash();
    TFm_amx* amx = shell.windows.Fm_amx;
    MainForm->MI_3rd_control->trigger();
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {module_types::kEq4, 140}, {module_types::kCompressor, 260},
                                   {kOutputType, 380}})
                  .size(),
              4u);
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();
    ThirdPartyTable& table = amx->table();
    for (int g = 1; g < table.row_count(); ++g)
        if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
            break;
    ASSERT_FALSE(table.begin_store().isEmpty());
    amx->store_result(0);
    const int pages = third_party_page_count(table.row_count());
    ASSERT_GE(pages, 2) << "a table of more than one page";

    QTemporaryDir dir;
    struct case_s {
        const char* what;
        QString path; // what the user names; empty: cancelled
    };
    const case_s cases[] = {
        {"cancelled", QString()},
        {"a file named", dir.filePath(QStringLiteral("first.pdf"))},
        {"asked again at the next print", dir.filePath(QStringLiteral("second.pdf"))},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        amx->ask_print_path = [&] {
            ++asked;
            return c.path;
        };
        std::vector<int> printed;
        const QMetaObject::Connection seen =
            QObject::connect(amx, &TFm_amx::page_printed, [&](int page) { printed.push_back(page); });
        QTest::mouseClick(amx->Bt_print, Qt::LeftButton);
        QObject::disconnect(seen);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        EXPECT_EQ(amx->RzLb_pnt_progress->text(), "");
        if (c.path.isEmpty()) {
            EXPECT_TRUE(printed.empty());
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        std::vector<int> every_page(static_cast<size_t>(pages));
        std::iota(every_page.begin(), every_page.end(), 1);
        EXPECT_EQ(printed, every_page);
        const QByteArray pdf = file_bytes(c.path);
        EXPECT_TRUE(pdf.startsWith("%PDF")) << c.path.toStdString();
        EXPECT_EQ(pdf.count("/Type /Page\n"), pages) << "every page in the file";
    }
}
