// The right to edit the Monitor window (bit 6) in the running program: an operator, a technician
// and a supervisor, each logged in through the log-in dialog over a design whose Monitor window
// and group window a designer laid out, reach no item that changes a panel and change nothing
// through the panels' handlers, right after the log-in, after the link went back off line and
// after "Lock" and "Unlock".
#include "program_with_processor.h"

#include "admin/account_file.h"
#include "admin/password_hash.h"
#include "admin/rights.h"
#include "admin/ui/aut_login_form.h"
#include "controls/cont_button.h"
#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "controls/ledbar.h"
#include "core/doc/document_commands.h"
#include "controls/simple_controls.h"
#include "comm/ui/connect_form.h"
#include "designer/box_form.h"
#include "designer/freeze_form.h"
#include "designer/group_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/panel/panel_mirrors.h"
#include "designer/property_form.h"
#include "dsp/ui/dspd_form.h"
#include "platform/paths.h"
#include "support/module_type_ids.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

QString rights_account_file() { return platform::program_file(QStringLiteral("AUD.DAT")); }

// The first row whose module-window control is a level meter.
int first_meter_row(ProgramShell& shell)
{
    for (int r = 0; r < shell.context.row_count(); ++r)
        if (control_class_name(shell.controls.main_control(r)) == "TLedBar")
            return r;
    return -1;
}

// What a panel window holds, as far as an edit would change it.
struct panel_content_s {
    size_t controls = 0;
    size_t pictures = 0;
    size_t labels = 0;
    size_t open_label_boxes = 0;
    size_t group_buttons = 0;
    std::vector<QRect> control_places;
    bool operator==(const panel_content_s&) const = default;
};

panel_content_s content_of(PanelWidgets& widgets, const GroupWindows& groups)
{
    panel_content_s c;
    const PanelModel& model = widgets.editor().model();
    c.controls = widgets.placed_controls().size();
    for (QWidget* w : widgets.placed_controls())
        c.control_places.push_back(w->geometry());
    c.pictures = model.pictures().size();
    c.labels = model.labels().size();
    for (const panel_label_s& l : model.labels())
        if (l.edit_visible)
            ++c.open_label_boxes;
    c.group_buttons = groups.levels().all_buttons().size();
    return c;
}

// The visible items of a window's two popup menus, by name.
QStringList visible_items(std::initializer_list<QMenu*> menus, const QString& window)
{
    QStringList out;
    for (QMenu* menu : menus)
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                out << window + ": " + a->objectName();
    return out;
}

// The visible edit items of the controls placed on a panel window.
QStringList visible_control_items(PanelWidgets& widgets, const QString& window)
{
    QStringList out;
    for (QWidget* w : widgets.placed_controls()) {
        if (auto* b = qobject_cast<TCont_Button*>(w)) {
            for (QAction* a : {b->Change_name, b->Replace_color, b->Delete})
                if (a && a->isVisible())
                    out << window + ": group button " + a->objectName();
            continue;
        }
        if (auto* pc = dynamic_cast<PanelControl*>(w))
            for (const char* item : {"Delete", "Vertical", "Horizontal"})
                if (pc->popup_item_visible(QString::fromLatin1(item)))
                    out << window + ": " + w->metaObject()->className() + " " + item;
    }
    return out;
}

} // namespace

// A design laid out by a designer: an Input module whose meter is mirrored on the Monitor window
// and in the window of a group button there, each panel with a label; then the users of the
// roles without bit 6 log in.
class PanelEditRightsProgram : public ProgramWithProcessor {
protected:
    void SetUp() override
    {
        QFile::remove(rights_account_file());
        QFile f(rights_account_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(write_account_bytes(
            1, {{"administrator", "", 0x37FF, "Administrator", ""},
                {"des", hash_password(QStringLiteral("des1")), kDesignerRights, "Designer", ""},
                {"op", hash_password(QStringLiteral("op1")), kOperatorRights, "Operator", ""},
                {"tech", hash_password(QStringLiteral("tech1")), kTechnicianRights, "Technician", ""},
                {"sup", hash_password(QStringLiteral("sup1")), kSupervisorRights, "Supervisor", ""}}));
        f.close();
        ProgramWithProcessor::SetUp();
        ASSERT_NO_FATAL_FAILURE(log_in("des", "des1"));
        ASSERT_NO_FATAL_FAILURE(lay_out_panels());
    }
    void TearDown() override
    {
        ProgramWithProcessor::TearDown();
        QFile::remove(rights_account_file());
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }
    GroupWindows& groups() const { return monitor()->groups(); }
    TCont_Button* group_button() const { return groups().button(groups().levels().all_buttons().at(0)); }
    TBoxForm* group_window() const { return qobject_cast<TBoxForm*>(group_button()->group_window.data()); }

    void log_in(const char* name, const char* password)
    {
        TAut_LoginForm* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TAut_LoginForm*>(w); d && d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->Name_RzEdit->setEditText(QString::fromLatin1(name));
        dialog->PW_RzMEdit->setText(QString::fromLatin1(password));
        dialog->RzBitBtn1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deliver_posted();
    }

    void lay_out_panels()
    {
        ASSERT_NE(current_dsp_window()->editor().drop_module(kInputType, "Input module", 20, 20), nullptr);
        meter_row = first_meter_row(shell);
        ASSERT_GE(meter_row, 0);
        MainForm->ShowImageControlWindow1->trigger();
        TImageForm* m = monitor();
        ASSERT_TRUE(m->isVisible());
        ModeForm->Edit_Radio->click();
        ASSERT_TRUE(shell.panels.palette().edit_mode());

        ctx.control_clipboard.push_back({meter_row, "TLedBar"});
        m->editor().mouse_down(panel_button::right, {10, 10});
        m->Paste1Click();
        ASSERT_EQ(m->placed_controls().size(), 1u);
        m->editor().mouse_down(panel_button::right, {200, 30});
        m->AddLabelClick();
        commit_label(m->widgets(), "Hall");

        m->editor().mouse_down(panel_button::right, {20, 300});
        m->Add_AreaBox->trigger();
        TGroupForm* dialog = shell.windows.GroupForm;
        ASSERT_TRUE(dialog->isVisible());
        dialog->Button1->click();
        ASSERT_GE(groups().levels().all_buttons().size(), 1u);
        groups().open_from_tree(group_button());
        TBoxForm* w = group_window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        ctx.control_clipboard.push_back({meter_row, "TLedBar"});
        w->editor().mouse_down(panel_button::right, {20, 30});
        w->PasteClick();
        ASSERT_EQ(w->widgets().placed_controls().size(), 1u);
        w->editor().mouse_down(panel_button::right, {60, 120});
        w->AddLabelClick();
        commit_label(w->widgets(), "Stage");
        ModeForm->Control_Radio->click();
        ASSERT_FALSE(shell.panels.palette().edit_mode());
    }
    // Types a text into the label that waits for it and commits it with Enter.
    static void commit_label(PanelWidgets& widgets, const char* text)
    {
        const std::vector<panel_label_s>& labels = widgets.editor().model().labels();
        ASSERT_FALSE(labels.empty());
        const int32_t id = labels.back().id;
        TBrixEdit* edit = widgets.label_edit(id);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(widgets.editor().model().label(id)->edit_visible);
    }

    // Logout, then the log-in of `name`; the group window is opened again when it closed.
    void change_user(const char* name, const char* password, int32_t rights)
    {
        MainForm->Logour->trigger();
        ASSERT_NO_FATAL_FAILURE(log_in(name, password));
        ASSERT_EQ(logged_user.rights, rights);
        ASSERT_TRUE(monitor()->isVisible()) << "a user who may not modify designs gets the Monitor window";
        if (!group_window()->isVisible())
            groups().open_from_tree(group_button());
        ASSERT_TRUE(group_window()->isVisible());
    }

    // The events after which the items came back.
    void run_event(const char* event)
    {
        if (qstrcmp(event, "off-line reset") == 0) {
            ASSERT_TRUE(link().go_on_line(link().scanner().port_name()));
            ASSERT_TRUE(run_until([this] { return link().device_on_line(); }));
            link().go_off_line();
            ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
            deliver_posted();
        } else if (qstrcmp(event, "lock, unlock") == 0) {
            monitor()->RzToolbarButton4->click(); // "Freeze / unFreeze"
            Tfreeze_form* freeze = shell.windows.freeze_form;
            ASSERT_TRUE(freeze->isVisible());
            freeze->RzBitBtn1->click(); // "Lock"
            ASSERT_EQ(ctx.locked, 1);
            freeze->RzBitBtn1->click(); // "Unlock"
            ASSERT_EQ(ctx.locked, 0);
            freeze->close();
        }
    }

    // Every item of the two panel windows and of their controls that shows.
    QStringList reachable_items()
    {
        TImageForm* m = monitor();
        TBoxForm* w = group_window();
        QStringList out = visible_items({m->PopupMenu1, m->PopupMenu2}, QStringLiteral("Monitor"));
        out << visible_items({w->PopupMenu1, w->PopupMenu2}, QStringLiteral("group window"));
        out << visible_control_items(m->widgets(), QStringLiteral("Monitor"));
        out << visible_control_items(w->widgets(), QStringLiteral("group window"));
        return out;
    }

    // Runs every handler that edits a panel on both windows; returns the ones that changed a
    // panel or opened an editing dialog.
    QStringList handlers_that_changed_a_panel()
    {
        QStringList changed;
        TImageForm* m = monitor();
        TBoxForm* w = group_window();
        const QString picture = ctx.exe_dir + QStringLiteral("05.bmp");
        m->choose_picture_file = [picture] { return picture; };
        w->widgets().choose_picture_file = [picture] { return picture; };
        auto check = [&](const QString& name, const std::function<void()>& run) {
            const panel_content_s before_m = content_of(m->widgets(), groups());
            const panel_content_s before_w = content_of(w->widgets(), groups());
            ctx.control_clipboard = {{meter_row, "TLedBar"}};
            run();
            deliver_posted();
            if (!(content_of(m->widgets(), groups()) == before_m) || !(content_of(w->widgets(), groups()) == before_w))
                changed << name;
            for (QWidget* dialog : {static_cast<QWidget*>(shell.windows.GroupForm),
                                    static_cast<QWidget*>(shell.windows.Name_Form),
                                    static_cast<QWidget*>(shell.windows.PropertyForm)})
                if (dialog->isVisible()) {
                    changed << name + " opened " + dialog->objectName();
                    dialog->close();
                }
            ctx.control_clipboard.clear();
        };
        // A right click on a label (its popup chosen) and the label and meter selected, as a
        // designer may have left them.
        auto over_label = [](PanelWidgets& pw) {
            if (pw.editor().model().labels().empty())
                return;
            const panel_label_s& l = pw.editor().model().labels().front();
            pw.editor().mouse_down(panel_button::right, {l.rect.left + 2, l.rect.top + 2});
        };
        auto select_all = [](PanelWidgets& pw) {
            PanelModel& model = pw.editor().model();
            for (const panel_label_s& l : model.labels())
                model.select_label(l.id);
            for (QWidget* c : pw.placed_controls())
                if (!qobject_cast<TCont_Button*>(c))
                    model.select_object(pw.control_id(c));
        };
        auto meter_of = [](PanelWidgets& pw) {
            for (QWidget* c : pw.placed_controls())
                if (qobject_cast<TLedBar*>(c))
                    return c;
            return static_cast<QWidget*>(nullptr);
        };
        // The item (by its name, as the handler knows it) that would turn the meter round.
        auto turning_item = [](QWidget* meter) {
            const auto* bar = qobject_cast<TLedBar*>(meter);
            return QByteArray(bar && bar->Orientation() == TLedBar::Vertical ? kHorizontalItemName : kVerticalItemName);
        };

        // Deletion first: a label opened for editing would hold every deletion back.
        check("Monitor Delete", [&] { select_all(m->widgets()); m->Delete1->trigger(); });
        check("Monitor control Delete", [&] { select_all(m->widgets()); m->widget_delete_click(); });
        check("Monitor Delete key", [&] {
            select_all(m->widgets());
            m->widgets().apply(m->editor().key_down(panel_key::delete_key));
        });
        check("group window Delete", [&] { select_all(w->widgets()); w->Delete1Click(); });
        check("group button Delete", [&] { select_all(w->widgets()); group_button()->Delete->trigger(); });
        check("Monitor Paste", [&] { m->Paste1Click(); });
        check("Monitor V key", [&] { m->widgets().apply(m->editor().key_down(panel_key::v)); });
        check("Monitor AddLabel", [&] { m->AddLabelClick(); });
        check("Monitor LoadPicture", [&] { m->LoadPicture2Click(); });
        check("Monitor Add Group", [&] { m->Add_AreaBoxClick(); });
        check("Monitor orientation", [&] {
            QWidget* meter = meter_of(m->widgets());
            m->ledbar_orientation_click(meter, turning_item(meter));
        });
        check("group button Change_name", [&] { group_button()->Change_name->trigger(); });
        check("group button Replace_color", [&] { group_button()->Replace_color->trigger(); });
        check("palette Add label", [&] {
            ModeForm->Lab_But->click();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 200), m->canvas()->mapToGlobal(QPointF(300, 200)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m->canvas(), &press);
            if (ModeForm->Lab_But->isChecked())
                ModeForm->Lab_But->click();
        });
        check("group window Paste", [&] { w->PasteClick(); });
        check("group window AddLabel", [&] { w->AddLabelClick(); });
        check("group window LoadPicture", [&] { w->LoadPicture1Click(); });
        check("group window Add Group", [&] { w->AddinnerArea1Click(); });
        check("group window orientation", [&] {
            QWidget* meter = meter_of(w->widgets());
            w->fader_orientation_click(meter, turning_item(meter));
        });
        check("Monitor property", [&] { over_label(m->widgets()); m->property1Click(); });
        check("group window property", [&] { over_label(w->widgets()); w->property1Click(); });
        check("Monitor Edit", [&] { over_label(m->widgets()); m->Edit1Click(); });
        check("Monitor double click", [&] { over_label(m->widgets()); m->widgets().double_click(); });
        check("group window Edit", [&] { over_label(w->widgets()); w->Edit1Click(); });
        check("group window double click", [&] { over_label(w->widgets()); w->widgets().double_click(); });
        for (PanelWidgets* pw : {&m->widgets(), &w->widgets()}) {
            pw->editor().model().clear_widget_selection();
            pw->editor().model().clear_label_selection();
        }
        return changed;
    }

    int meter_row = -1;
};

// The roles without bit 6, each with an account of its own.
const struct {
    const char* name;
    const char* password;
    int32_t rights;
} kUsersWithoutMonitorEdit[] = {{"op", "op1", kOperatorRights},
                                {"tech", "tech1", kTechnicianRights},
                                {"sup", "sup1", kSupervisorRights}};

// Each role without bit 6, after each event that used to bring the panels' edit items back.
TEST_F(PanelEditRightsProgram, WithoutTheMonitorEditRightNoPanelItemShowsAfterAnyEvent)
{
    for (const auto& u : kUsersWithoutMonitorEdit) {
        ASSERT_NO_FATAL_FAILURE(change_user(u.name, u.password, u.rights));
        for (const char* event : {"log-in", "off-line reset", "lock, unlock"}) {
            SCOPED_TRACE(std::string(u.name) + ", " + event);
            ASSERT_NO_FATAL_FAILURE(run_event(event));
            const QStringList items = reachable_items();
            EXPECT_TRUE(items.isEmpty()) << items.join('\n').toStdString();
            EXPECT_FALSE(shell.panels.palette().edit_mode());
            EXPECT_FALSE(ModeForm->isVisible());
        }
    }
    // The designer gets them back.
    ASSERT_NO_FATAL_FAILURE(change_user("des", "des1", kDesignerRights));
    EXPECT_TRUE(monitor()->AddLabel1->isVisible());
    EXPECT_TRUE(group_window()->AddLabel->isVisible());
}

TEST_F(PanelEditRightsProgram, WithoutTheMonitorEditRightThePanelHandlersChangeNothing)
{
    for (const auto& u : kUsersWithoutMonitorEdit) {
        ASSERT_NO_FATAL_FAILURE(change_user(u.name, u.password, u.rights));
        for (const char* event : {"log-in", "off-line reset", "lock, unlock"}) {
            SCOPED_TRACE(std::string(u.name) + ", " + event);
            ASSERT_NO_FATAL_FAILURE(run_event(event));
            const QStringList changed = handlers_that_changed_a_panel();
            EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();
        }
    }
    // The designer's handlers still work.
    ASSERT_NO_FATAL_FAILURE(change_user("des", "des1", kDesignerRights));
    const size_t labels = monitor()->editor().model().labels().size();
    monitor()->AddLabelClick();
    EXPECT_EQ(monitor()->editor().model().labels().size(), labels + 1);
}

namespace {
// How a designer leaves a label's edit box open on the Monitor window.
enum class open_box { new_label, re_edit };

struct label_box_case_s {
    const char* name;
    open_box box;
    Qt::Key key; // what the next user presses after typing
};
const label_box_case_s kLabelBoxCases[] = {
    {"AddLabel, Enter", open_box::new_label, Qt::Key_Return},
    {"AddLabel, Escape", open_box::new_label, Qt::Key_Escape},
    {"double click, Enter", open_box::re_edit, Qt::Key_Return},
    {"double click, Escape", open_box::re_edit, Qt::Key_Escape},
};

// The texts of a panel's labels, in order.
std::string label_texts(const PanelModel& model)
{
    QByteArrayList out;
    for (const panel_label_s& l : model.labels())
        out << l.text;
    return out.join(", ").toStdString();
}
} // namespace

class LabelBoxRightsProgram : public PanelEditRightsProgram {
protected:
    // The designer, in edit mode, opens a label's edit box on the Monitor window: a new label
    // with "Desk" typed, or the label "Hall" by a double click. Returns the label.
    int32_t designer_opens_box(open_box box)
    {
        TImageForm* m = monitor();
        ModeForm->Edit_Radio->click();
        EXPECT_TRUE(shell.panels.palette().edit_mode());
        int32_t id = 0;
        if (box == open_box::new_label) {
            m->editor().mouse_down(panel_button::right, {300, 200});
            m->AddLabelClick();
            id = m->editor().model().labels().back().id;
            if (TBrixEdit* edit = m->label_edit(id))
                QTest::keyClicks(edit, QStringLiteral("Desk"));
        } else {
            for (const panel_label_s& l : m->editor().model().labels())
                if (l.text == "Hall")
                    id = l.id;
            const panel_label_s* l = m->editor().model().label(id);
            EXPECT_NE(l, nullptr);
            if (!l)
                return 0;
            m->editor().mouse_down(panel_button::right, {l->rect.left + 2, l->rect.top + 2});
            m->widgets().double_click();
        }
        const panel_label_s* l = m->editor().model().label(id);
        EXPECT_TRUE(l && l->edit_visible) << "the box did not open";
        return id;
    }
    // The label boxes that show on the Monitor and group windows.
    int shown_boxes()
    {
        int n = 0;
        for (PanelWidgets* pw : {&monitor()->widgets(), &group_window()->widgets()})
            for (const panel_label_s& l : pw->editor().model().labels()) {
                TBrixEdit* edit = pw->label_edit(l.id);
                if (l.edit_visible || (edit && edit->isVisible()))
                    ++n;
            }
        return n;
    }
};

// A box the designer left open ends at the change of user; what the next user types into it
// changes no label, on the panel or in the saved design.
TEST_F(LabelBoxRightsProgram, ALabelBoxLeftOpenEndsAtTheChangeOfUserAndTakesNoTyping)
{
    for (const auto& u : kUsersWithoutMonitorEdit)
        for (const label_box_case_s& c : kLabelBoxCases) {
            SCOPED_TRACE(std::string(u.name) + ", " + c.name);
            ASSERT_NO_FATAL_FAILURE(change_user("des", "des1", kDesignerRights));
            const int32_t id = designer_opens_box(c.box);
            ASSERT_NE(id, 0);
            ASSERT_NO_FATAL_FAILURE(change_user(u.name, u.password, u.rights));
            EXPECT_EQ(shown_boxes(), 0) << "the box outlived its user";
            const std::string labels = label_texts(monitor()->editor().model());
            EXPECT_NE(labels.find(c.box == open_box::new_label ? "Desk" : "Hall"), std::string::npos) << labels;

            // The next user types into the box and ends it.
            if (TBrixEdit* edit = monitor()->label_edit(id)) {
                QTest::keyClicks(edit, QStringLiteral("Intruder"));
                QTest::keyClick(edit, c.key);
            }
            deliver_posted();
            EXPECT_EQ(label_texts(monitor()->editor().model()), labels);
            EXPECT_EQ(shown_boxes(), 0);
            EXPECT_FALSE(MainForm->documents().document_bytes().contains("Intruder"));
        }
}

// The lock and the palette's "Control" leave edit mode too: the designer's open box ends with
// the text typed into it.
TEST_F(LabelBoxRightsProgram, TheLockAndControlModeEndAnOpenLabelBox)
{
    for (const char* event : {"lock, unlock", "Control"})
        for (open_box box : {open_box::new_label, open_box::re_edit}) {
            SCOPED_TRACE(std::string(event) + (box == open_box::new_label ? ", AddLabel" : ", double click"));
            const int32_t id = designer_opens_box(box);
            ASSERT_NE(id, 0);
            if (qstrcmp(event, "Control") == 0)
                ModeForm->Control_Radio->click();
            else
                ASSERT_NO_FATAL_FAILURE(run_event(event));
            deliver_posted();
            EXPECT_EQ(shown_boxes(), 0);
            const panel_label_s* l = monitor()->editor().model().label(id);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->text, box == open_box::new_label ? "Desk" : "Hall");
            EXPECT_TRUE(MainForm->documents().document_bytes().contains(l->text));
        }
}

// A label box that the change of user or the lock ends takes "AddLabel_Mode" off the Monitor
// window's caption: it names the mode the panels are in, whichever mode the box was opened in.
TEST_F(LabelBoxRightsProgram, TheMonitorCaptionNamesTheModeAfterTheLogoutOrTheLockEndsALabelBox)
{
    TImageForm* m = monitor();
    for (const char* event : {"Logout", "lock, unlock"})
        for (const bool edit_mode : {true, false}) {
            SCOPED_TRACE(std::string(event) + (edit_mode ? ", opened in edit mode" : ", opened in control mode"));
            ASSERT_NO_FATAL_FAILURE(change_user("des", "des1", kDesignerRights));
            (edit_mode ? ModeForm->Edit_Radio : ModeForm->Control_Radio)->click();
            ASSERT_EQ(shell.panels.palette().edit_mode(), edit_mode);
            m->editor().mouse_down(panel_button::right, {300, 200});
            m->AddLabelClick();
            deliver_posted();
            ASSERT_EQ(m->windowTitle().toStdString(), "AddLabel_Mode");
            ASSERT_EQ(shown_boxes(), 1);
            if (qstrcmp(event, "Logout") == 0)
                ASSERT_NO_FATAL_FAILURE(change_user("op", "op1", kOperatorRights));
            else
                ASSERT_NO_FATAL_FAILURE(run_event(event));
            deliver_posted();
            EXPECT_EQ(shown_boxes(), 0);
            EXPECT_FALSE(shell.panels.palette().edit_mode());
            EXPECT_EQ(m->windowTitle().toStdString(), "ControlMode");
        }
}
