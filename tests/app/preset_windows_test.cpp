// The current preset slot as the three windows that show it show it: the main menu's check,
// the preset window's selector and file label, and the Monitor window's preset combo and file
// label. A slot chosen in any of them (or refused) shows the same in all three.
#include "app_fixture.h"

#include "core/doc/document_commands.h"
#include "core/ui/fm_preset_form.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include <functional>

namespace {

// What one window shows of the current slot: the slot (-1 none, -2 more than one menu check)
// and the file label (the menu has none).
struct shown_s {
    int slot = -1;
    QString file;
};

class PresetWindows : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(monitor()->isVisible());
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }

    shown_s menu() const
    {
        shown_s s;
        for (int i = 0; i < 3; ++i)
            if (MainForm->preset_menu_item(i)->isChecked())
                s.slot = s.slot == -1 ? i : -2;
        return s;
    }
    shown_s preset_window() const { return {Fm_preset->RzCB_preset->currentIndex(), Fm_preset->RzLb_pfilename->text()}; }
    shown_s monitor_combo() const { return {monitor()->RzCobx_preset->currentIndex(), monitor()->M_lab_file_name->text()}; }

    // Slot 1 and 2 hold designs opened from files of their own; slot 0 a new design.
    void open_files_in_slots_1_and_2()
    {
        for (int slot : {1, 2}) {
            MainForm->preset_menu_item(slot)->trigger();
            const QString path = dir.filePath(slot == 1 ? QStringLiteral("second.orv") : QStringLiteral("third.orv"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(MainForm->documents().document_bytes());
            f.close();
            ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
        }
        MainForm->preset_menu_item(0)->trigger();
        ASSERT_EQ(ctx.current_preset_slot(), 0);
    }

    // The target's working file is damaged, so a switch to it is refused.
    void damage_working_file(int slot)
    {
        QFile damaged(ctx.preset_slots[size_t(slot)].working_file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("\x01", 1);
    }

    QTemporaryDir dir;
};

struct way_s {
    const char* name;
    std::function<void(int slot)> choose;
};

} // namespace

// A user's choice in each window: the item chosen, then its own event.
class PresetWindowsWays : public PresetWindows {
protected:
    std::vector<way_s> ways()
    {
        return {
            {"preset window",
             [this](int slot) {
                 Fm_preset->RzCB_preset->setCurrentIndex(slot);
                 emit Fm_preset->RzCB_preset->activated(slot);
             }},
            {"Monitor window",
             [this](int slot) {
                 monitor()->RzCobx_preset->setCurrentIndex(slot);
                 emit monitor()->RzCobx_preset->activated(slot);
             }},
            {"main menu", [this](int slot) { MainForm->preset_menu_item(slot)->trigger(); }},
        };
    }
};

TEST_F(PresetWindowsWays, a_slot_chosen_in_any_window_shows_the_same_slot_and_file_in_all_three)
{
    open_files_in_slots_1_and_2();
    const QString files[] = {QStringLiteral("New"), QStringLiteral("second.orv"), QStringLiteral("third.orv")};
    for (const way_s& way : ways()) {
        for (int target : {1, 2, 0, 2}) {
            SCOPED_TRACE(testing::Message() << way.name << ", slot " << target);
            way.choose(target);
            EXPECT_EQ(ctx.current_preset_slot(), target);
            EXPECT_EQ(menu().slot, target);
            EXPECT_EQ(preset_window().slot, target);
            EXPECT_EQ(preset_window().file, files[target]);
            EXPECT_EQ(monitor_combo().slot, target);
            EXPECT_EQ(monitor_combo().file, files[target]);
        }
        way.choose(0);
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A refused switch (the target's working file damaged) keeps the open design, and every window
// shows the open slot again, also after a second refused choice.
TEST_F(PresetWindowsWays, refused_choices_leave_every_window_on_the_open_slot)
{
    open_files_in_slots_1_and_2();
    MainForm->preset_menu_item(1)->trigger();
    ASSERT_EQ(ctx.current_preset_slot(), 1);
    damage_working_file(0);
    damage_working_file(2);
    for (const way_s& way : ways()) {
        for (int target : {2, 0}) {
            SCOPED_TRACE(testing::Message() << way.name << ", slot " << target);
            boxes.calls.clear();
            way.choose(target);
            ASSERT_EQ(boxes.calls.size(), 1u) << "the refusal names its cause";
            EXPECT_EQ(ctx.current_preset_slot(), 1);
            EXPECT_EQ(menu().slot, 1);
            EXPECT_EQ(preset_window().slot, 1);
            EXPECT_EQ(preset_window().file, QStringLiteral("second.orv"));
            EXPECT_EQ(monitor_combo().slot, 1);
            EXPECT_EQ(monitor_combo().file, QStringLiteral("second.orv"));
        }
    }
}
