// The Monitor window's mirrors, pictures and document section: paste, the rebuild from a read
// section and the section written from the panel, the display list.
#include "designer/image_form.h"

#include "designer/group_windows.h"
#include "designer/mirror_builder.h"
#include "designer/picture_files.h"
#include "designer/module_window_display.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

// ---- paste ---------------------------------------------------------------------------------------

void TImageForm::Paste1Click() { widgets_.paste_clipboard(); }

// ---- the document --------------------------------------------------------------------------------

monitor_section_s TImageForm::save_section() const
{
    monitor_section_s s;
    const PanelModel& model = editor_.model();
    for (QWidget* w : widgets_.placed_controls()) {
        const panel_object_s* o = model.object(widgets_.control_id(w));
        control_record_s record;
        // A control is kept only when the model has an object for its id and mirror_record accepts
        // it; a TPanel with no combo inside, or a class with no mirror kind, is skipped. The
        // stored position is the model object's rectangle corner, not the widget's own position.
        if (o && mirror_record(w, {o->rect.left, o->rect.top}, record))
            s.controls.push_back(std::move(record));
    }
    widgets_.save_items(s.pictures, s.labels);
    // The group windows' levels go into the same section, so one section holds both the Monitor
    // window's items and the group windows'.
    s.levels = groups_->save();
    return s;
}

// Empties the group windows and then the Monitor window's widgets; load_section calls it first, so
// a read section replaces what was shown instead of adding to it.
void TImageForm::clear_monitor_items()
{
    groups_->clear();
    widgets_.clear();
}

void TImageForm::load_section(const monitor_section_s& section, const QString& document_path)
{
    clear_monitor_items();
    const mirror_env_s env = widgets_.mirror_env();
    for (const control_record_s& record : section.controls) {
        // read_mirror gives an empty mirror when the record's kind is unknown, the environment is
        // not ready or the row does not exist; such records are only logged, and the rest still
        // load.
        const mirror_s m = read_mirror(env, record);
        if (m)
            widgets_.add_placed(m);
        else
            platform::debug_log(QStringLiteral("Monitor window: control record of kind %1 (row %2) makes no control")
                                    .arg(record.kind)
                                    .arg(record.row));
    }
    // `refused` gathers unreadable pictures from both loads, and `missing` joins the Monitor
    // window's missing pictures with the group windows', so each kind of failure gives at most one
    // message box.
    QStringList refused;
    QStringList missing = widgets_.load_items(section.pictures, section.labels, document_path, &refused);
    sync();
    missing += groups_->load(section.levels, document_path, &refused);
    if (!missing.isEmpty())
        platform::message_box(QStringLiteral("Error"), missing_pictures_message(missing), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
    // Pictures found but not readable (damaged, or larger than a picture may be) show the
    // placeholder too.
    if (!refused.isEmpty())
        platform::message_box(QStringLiteral("Error"), refused_pictures_message(refused), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
}

// ---- display list --------------------------------------------------------------------------------

void TImageForm::add_display_items() { register_window_meters(objects_, this); }

// Releases, for the same object set and window, the meters add_display_items registered.
void TImageForm::del_display_items() { release_window_meters(objects_, this); }
