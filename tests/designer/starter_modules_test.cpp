// Placing each starter module type in a real design window (dragged from the palette) builds
// its hidden control window from the installed layout table, bound control by control to the
// module's rows; a double click on the module shows it and lists it in the Window menu. Each
// window (and a second-level window where the type has one) is written to
// <build>/gallery/module_<name>.png.
#include "module_window_fixture.h"
#include "support/gallery.h"

#include "controls/grp_btn.h"
#include "controls/simple_controls.h"
#include "app/design_windows.h"
#include "app/msg_form.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cctype>

using namespace mwtest;

namespace {

class StarterModuleTest : public ModuleWindowTest, public ::testing::WithParamInterface<int> {
protected:
    TTreeForm*& TreeForm = shell.windows.TreeForm;

    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
        MSGForm = new TMSGForm;
        MSGForm->set_design_context(&ctx);
        TreeForm = new TTreeForm;
        TreeForm->set_library(&shell.library);
        form = new_dsp_window(shell, true);
        ASSERT_EQ(shell.design_windows.slot(kSingleDesignSlot), form);
    }
    void TearDown() override
    {
        close_dsp_window(shell);
        delete TreeForm;
        TreeForm = nullptr;
        delete MSGForm;
        MSGForm = nullptr;
        ModuleWindowTest::TearDown();
    }

    QTreeWidgetItem* palette_item(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(TreeForm->DSP_RTView); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }

    // Drops a palette entry onto the canvas at a client point.
    dsp_node_s* drop(const QString& name, QPoint at)
    {
        QTreeWidgetItem* item = palette_item(name);
        if (!item)
            return nullptr;
        QTreeWidget* view = TreeForm->DSP_RTView;
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->indexFromItem(item)}));
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &dropped);
        const auto& mods = form->design().modules();
        return mods.empty() ? nullptr : mods.front();
    }

    static void save_module(QWidget* w, const QString& name) { save_gallery(w, QStringLiteral("module_") + name); }

    TDSPDForm* form = nullptr;
};

TEST_P(StarterModuleTest, PlacedModuleHasItsBoundWindowAndDoubleClickShowsIt)
{
    const starter_type_s& t = starter_types()[static_cast<size_t>(GetParam())];
    const QString name = QString::fromLatin1(t.name);
    dsp_node_s* m = drop(name, QPoint(60, 60));
    ASSERT_NE(m, nullptr) << t.name;
    EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.front().text.toStdString();

    auto* w = module_window(m);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QString::fromLatin1(m->title) + QStringLiteral("(1)")) << "the module's title";

    // Every control that binds a row is its row's main control; every row of the module
    // outside a level group has one, and the rows run in table order.
    std::vector<int> bound;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const ParamControl* pc = as_param_control(c);
        if (!pc || c->window() != w)
            continue;
        ASSERT_GE(pc->para_idx(), 0) << c->metaObject()->className();
        EXPECT_EQ(main_control(pc->para_idx()), c);
        bound.push_back(pc->para_idx());
    }
    const std::vector<int> rows = rows_of(w);
    int group_rows = 0;
    for (int r : rows) {
        if (main_control(r))
            continue;
        ++group_rows;
        ASSERT_FALSE(m->elements.empty()) << "row " << r << " has no control";
        EXPECT_GE(r, m->elements.front().first_row);
    }
    EXPECT_EQ(bound.size() + static_cast<size_t>(group_rows), rows.size());
    std::sort(bound.begin(), bound.end());
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ(bound.front(), rows.front());

    // A double click on the module shows the window and lists it.
    const QPoint on_module(m->x - form->editor().scroll_x + 10, m->y - form->editor().scroll_y + 10);
    QTest::mouseDClick(form, Qt::LeftButton, Qt::NoModifier, on_module);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(listed_in_window_menu(w));
    save_module(w, name);

    // A module with a level button: its second-level window too.
    for (Tleve_button* level : w->findChildren<Tleve_button*>()) {
        level->click();
        auto* second = qobject_cast<TComponentForm*>(level->level_window);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isVisible());
        EXPECT_TRUE(listed_in_window_menu(second));
        EXPECT_EQ(second->windowTitle(), w->windowTitle() + QStringLiteral(" - ") + level->text());
        for (QWidget* c : w->second_level_controls) {
            const ParamControl* pc = as_param_control(c);
            ASSERT_NE(pc, nullptr);
            ASSERT_GE(pc->para_idx(), 0);
            EXPECT_EQ(main_control(pc->para_idx()), c);
        }
        EXPECT_EQ(static_cast<int>(w->second_level_controls.size()), group_rows);
        save_module(second, name + QStringLiteral("_") + level->text());
    }
    // A graph window opened by its button: the graph window of the type's curve.
    for (TGraphButtonBase* g : w->findChildren<TGraphButtonBase*>()) {
        g->click();
        ASSERT_NE(g->graph_window(), nullptr);
        EXPECT_TRUE(g->graph_window()->isVisible());
        EXPECT_TRUE(listed_in_window_menu(g->graph_window()));
        save_module(g->graph_window(), name + QStringLiteral("_graph"));
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.front().text.toStdString();
}

// Every parameter that the type's function-definition table binds by label finds a row of the
// module with that display text, so the compiler can place each control's value.
TEST_P(StarterModuleTest, EveryLabelTheFunctionTableBindsNamesARow)
{
    const starter_type_s& t = starter_types()[static_cast<size_t>(GetParam())];
    dsp_node_s* m = drop(QString::fromLatin1(t.name), QPoint(60, 60));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->type, nullptr);
    TOrv fn;
    ASSERT_TRUE(fn.init_date(QString::fromLatin1(m->type->definition_table_name)));
    std::vector<QByteArray> labels;
    for (fn.first(); !fn.end_record(); fn.next()) {
        const QByteArray word = fn.get_str(TOrv::kFunctionTable, 1);
        const QByteArray qualifier = fn.get_str(TOrv::kFunctionTable, 2).split('/').value(0);
        const bool binds = (word == "Variable" && (qualifier == "Dsp" || qualifier == "Mcu"))
            || (word == "Variable_Iindirect" && (qualifier.isEmpty() || qualifier == "Line"));
        if (binds)
            labels.push_back(fn.get_str(TOrv::kFunctionTable, 5));
    }
    ASSERT_FALSE(labels.empty());
    for (const QByteArray& label : labels) {
        bool found = false;
        for (const auto& r : parameter_table)
            found = found || (r.module_id == static_cast<int32_t>(m->id) && r.display_text == label);
        EXPECT_TRUE(found) << t.name << ": " << label.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(AllStarterTypes, StarterModuleTest,
                         ::testing::Range(0, static_cast<int>(starter_types().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = starter_types()[static_cast<size_t>(info.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace

