/*
 * Checks how TTreeForm builds its component palette from catalogue rows loaded into a TOrv. It
 * covers which rows each document kind offers, the folder nesting taken from each row's level, the
 * role data a drag needs, rebuilds that do not duplicate entries, the system tree's two roots, and
 * one picture per level. shape flattens a tree view into indented text, so a whole tree can be
 * compared as one string. catalogue builds a TOrv from literal rows.
 */
#include "core/orv.h"
#include "core/ui/tree_form.h"
#include "dsp/fn_library.h"

#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The palette as "indent + text [type id]" lines, depth first.
QStringList shape(QTreeWidget* view)
{
    QStringList out;
    // QTreeWidgetItemIterator visits items depth first in display order, so the lines come out in
    // the order the tree shows them.
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        // Two spaces per ancestor. An item with no kTypeIdRole data prints [0], because an invalid
        // QVariant converts to 0.
        out << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0) + QStringLiteral(" [%1]").arg((*it)->data(0, kTypeIdRole).toInt());
    }
    return out;
}

std::unique_ptr<TOrv> catalogue(const QByteArray& content)
{
    auto t = std::make_unique<TOrv>();
    // Error reporting is turned off before loading, because some tests feed rows that are meant to
    // be rejected.
    t->set_report_errors(false);
    t->load_bytes(content, QStringLiteral("Fun_Obj_table"));
    return t;
}

// Folders and modules; column 12 bit 0 single-processor design, bit 1 BRIX system.
const QByteArray kCatalogue =
    "Root,0,,,,,0,0,0,0,,3,0,,,-1\n"
    "Dynamics,1,,,,,0,0,0,0,,3,0,,,-1\n"
    "Gate,2,,El_G,Fn_G,Gate,70,20,1,1,,1,0,0E,0E,40\n"
    "Compressor,2,,El_C,Fn_C,Comp,70,20,1,1,,3,0,0E,0E,45\n"
    "Brix only,2,,El_B,Fn_B,B,70,20,1,1,,2,0,0E,0E,99\n"
    "Deep,3,,El_D,Fn_D,D,70,20,1,1,,3,0,0E,0E,98\n"
    "Filters,1,,,,,0,0,0,0,,3,0,,,-1\n"
    "Notch,2,,El_N,Fn_N,Notch,70,20,1,1,,1,0,0E,0E,75\n";

} // namespace

TEST(Palette, SingleProcessorKindShowsItsRowsUnderFoldersInFileOrder)
{
    TTreeForm form;
    auto cat = catalogue(kCatalogue);
    // single_design keeps rows whose column 12 has bit 0 set. Gate (1), Compressor (3), Notch (1)
    // and the folders (3) pass; "Brix only" (2) does not.
    form.load_component_tree(document_kind::single_design, cat.get());
    const QStringList expected = {
        "Root [-1]",
        "  Dynamics [-1]",
        "    Gate [40]",
        "    Compressor [45]",
        "  Filters [-1]",
        "    Notch [75]",
    };
    // "Deep" sits below a row that is not offered here, so it is left out too.
    EXPECT_EQ(shape(form.DSP_RTView).join('|').toStdString(), expected.join('|').toStdString());
    // Building the palette also leaves the form's title and the view's object name as the checks
    // below expect.
    EXPECT_EQ(form.windowTitle(), "Components");
    EXPECT_EQ(form.DSP_RTView->objectName(), "DSP_RTView");
    // catalogue_nodes holds all 8 rows whatever the kind. Index 2 is Gate, whose row is its
    // zero-based position in the file.
    ASSERT_EQ(form.catalogue_nodes().size(), 8u);
    EXPECT_EQ(form.catalogue_nodes()[2].name, "Gate");
    EXPECT_EQ(form.catalogue_nodes()[2].row, 2);
}

TEST(Palette, BrixKindAndRebuildsWithoutDuplicates)
{
    TTreeForm form;
    auto cat = catalogue(kCatalogue);
    // Loading twice must give the same tree, so each load replaces the previous entries instead of
    // adding to them.
    form.load_component_tree(document_kind::brix_system, cat.get());
    form.load_component_tree(document_kind::brix_system, cat.get());
    // brix_system keeps rows with bit 1 set. Gate and Notch (1) drop out, Deep (3) now appears
    // under "Brix only" (2), and Filters stays as an empty folder.
    const QStringList brix = {
        "Root [-1]", "  Dynamics [-1]", "    Compressor [45]", "    Brix only [99]",
        "      Deep [98]", "  Filters [-1]",
    };
    EXPECT_EQ(shape(form.DSP_RTView).join('|').toStdString(), brix.join('|').toStdString());
    // Switching back to single_design twice gives the 6 lines of the single-processor tree.
    form.load_component_tree(document_kind::single_design, cat.get());
    form.load_component_tree(document_kind::single_design, cat.get());
    EXPECT_EQ(shape(form.DSP_RTView).size(), 6) << shape(form.DSP_RTView).join('|').toStdString();
}

TEST(Palette, RowsWithoutAParentOrWithABadLevelAreSkipped)
{
    TTreeForm form;
    // Orphan is level 2 before any level 0 or 1 row, so it has no parent. "x" is no level, and 5
    // lies beyond the accepted levels. Leaf still nests under Root across the skipped rows.
    auto cat = catalogue("Orphan,2,,,,,0,0,0,0,,1,0,,,5\n"
                         "Root,0,,,,,0,0,0,0,,1,0,,,-1\n"
                         "Bad,x,,,,,0,0,0,0,,1,0,,,6\n"
                         "Too deep,5,,,,,0,0,0,0,,1,0,,,7\n"
                         "Leaf,1,,,,,0,0,0,0,,1,0,,,8\n");
    form.load_component_tree(document_kind::single_design, cat.get());
    EXPECT_EQ(shape(form.DSP_RTView).join('|').toStdString(), "Root [-1]|  Leaf [8]");
}

TEST(Palette, ItemsCarryWhatADragNeeds)
{
    TTreeForm form;
    auto cat = catalogue(kCatalogue);
    form.load_component_tree(document_kind::single_design, cat.get());
    // Compressor is the fourth row (row 3 counted from 0) at level 2. Its flags are column 12's
    // value, 3.
    QTreeWidgetItem* comp = form.DSP_RTView->findItems("Compressor", Qt::MatchRecursive).value(0);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->data(0, kCatalogueRowRole).toInt(), 3);
    EXPECT_EQ(comp->data(0, kLevelRole).toInt(), 2);
    EXPECT_EQ(comp->data(0, kFlagsRole).toInt(), 3);
    EXPECT_TRUE(form.DSP_RTView->dragEnabled());

    // The encoded drag carries the type id and the catalogue row, and decoding returns both.
    std::unique_ptr<QMimeData> mime(encode_module_drag(45, 3));
    int32_t type_id = 0, row = 0;
    ASSERT_TRUE(decode_module_drag(mime.get(), &type_id, &row));
    EXPECT_EQ(type_id, 45);
    EXPECT_EQ(row, 3);
    QMimeData other;
    // Plain text without kModuleMimeType is refused even when it holds the same numbers.
    other.setText("45 3");
    EXPECT_FALSE(decode_module_drag(&other, &type_id, &row));
    QMimeData garbage;
    // The right MIME type with only one number is refused too.
    garbage.setData(kModuleMimeType, "45");
    EXPECT_FALSE(decode_module_drag(&garbage, &type_id, &row));
}

TEST(Palette, SystemTreeRootsOnce)
{
    TTreeForm form;
    // Calling init twice still yields only the two top items. They show [0] because they carry no
    // type id.
    form.init_system_tree();
    form.init_system_tree();
    EXPECT_EQ(shape(form.M_RTView).join('|').toStdString(), "BRIX System [0]|Remote [0]");
}

TEST(Palette, BuildsFromTheInstalledCatalogue)
{
    ModuleLibrary library;
    // Reads the catalogue installed with the program, so this test needs it to be present.
    ASSERT_TRUE(library.load_catalogue());
    TTreeForm form;
    form.set_library(&library);
    form.build_catalogue_tree();
    EXPECT_FALSE(form.DSP_RTView->isHidden());
    const QStringList lines = shape(form.DSP_RTView);
    // Modules in the installed catalogue sit two levels deep, under a root and a folder.
    EXPECT_TRUE(lines.contains("    Input module [49]")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("    Output module [52]")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("    Invert [80]")) << lines.join('|').toStdString();
}

// Each entry shows the picture of its level, the same when it is selected; the pictures of the
// five levels differ, and there is none outside them.
TEST(Palette, EntriesShowThePictureOfTheirLevel)
{
    TTreeForm form;
    QByteArray rows = kCatalogue;
    // Inserts a level 4 row below Deep, so the brix tree has entries at levels 0 through 4.
    rows.replace("Deep,3,,El_D,Fn_D,D,70,20,1,1,,3,0,0E,0E,98\n",
                 "Deep,3,,El_D,Fn_D,D,70,20,1,1,,3,0,0E,0E,98\nDeeper,4,,El_E,Fn_E,E,70,20,1,1,,3,0,0E,0E,97\n");
    auto cat = catalogue(rows);
    form.load_component_tree(document_kind::brix_system, cat.get());
    const QSize size(TTreeForm::kLevelIconSize, TTreeForm::kLevelIconSize);
    // Icons are compared as rendered images at the palette's icon size, not as QIcon objects.
    auto picture = [&size](const QIcon& icon, QIcon::Mode mode) { return icon.pixmap(size, mode).toImage(); };

    std::vector<QImage> levels;
    for (int level = 0; level <= TTreeForm::kMaxLevel; ++level) {
        ASSERT_FALSE(form.level_icon(level).isNull()) << level;
        levels.push_back(picture(form.level_icon(level), QIcon::Normal));
    }
    for (size_t a = 0; a < levels.size(); ++a)
        for (size_t b = a + 1; b < levels.size(); ++b)
            EXPECT_NE(levels[a], levels[b]) << "levels " << a << " and " << b;
    // Levels outside 0..kMaxLevel have no picture.
    EXPECT_TRUE(form.level_icon(-1).isNull());
    EXPECT_TRUE(form.level_icon(TTreeForm::kMaxLevel + 1).isNull());

    std::vector<int> seen(levels.size(), 0);
    for (QTreeWidgetItemIterator it(form.DSP_RTView); *it; ++it) {
        const int level = (*it)->data(0, kLevelRole).toInt();
        ASSERT_GE(level, 0);
        ASSERT_LE(level, TTreeForm::kMaxLevel);
        SCOPED_TRACE((*it)->text(0).toStdString());
        const QIcon icon = (*it)->icon(0);
        EXPECT_EQ(picture(icon, QIcon::Normal), levels[static_cast<size_t>(level)]);
        // Selected mode must render the same image as Normal, so selecting an entry does not
        // change its picture.
        EXPECT_EQ(picture(icon, QIcon::Selected), levels[static_cast<size_t>(level)]);
        ++seen[static_cast<size_t>(level)];
    }
    // Each level must be used by at least one entry, otherwise the per-item checks would not cover
    // that level.
    for (size_t level = 0; level < seen.size(); ++level)
        EXPECT_GT(seen[level], 0) << "no entry of level " << level;
}
