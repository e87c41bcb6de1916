// The Monitor window's mirrors, pictures and document section: paste, picture loading, the
// rebuild from a read section and the section written from the panel, the display list.
#include "designer/image_form.h"

#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "designer/mirror_builder.h"
#include "designer/module_window_display.h"
#include "designer/panel/panel_records.h"
#include "designer/panel/panel_session.h"
#include "dsp/display_list.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

namespace {

bool is_meter(const QWidget* w)
{
    const char* cls = w->metaObject()->className();
    return std::strcmp(cls, ctl_class::lamp) == 0 || std::strcmp(cls, ctl_class::level_meter) == 0;
}

// A picture's file: the stored path, else its file name in the document's folder, else in the
// program folder. Empty when none of them holds a readable picture.
QString find_picture_file(const QString& stored, const QString& document_path)
{
    if (!stored.isEmpty() && QFileInfo(stored).isFile())
        return stored;
    const QString name = platform::file_name_part(stored);
    if (name.isEmpty())
        return {};
    QStringList folders;
    if (!document_path.isEmpty())
        folders << QFileInfo(document_path).absolutePath();
    folders << platform::program_dir();
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace

mirror_env_s TImageForm::mirror_env()
{
    mirror_env_s env;
    env.objects = objects_;
    env.parent = canvas_;
    env.control_mode = !session_.palette().edit_mode();
    env.delete_click = [this] { widget_delete_click(); };
    env.orientation_click = [this](QWidget* control, const QByteArray& item_name) {
        fader_orientation_click(control, item_name);
    };
    return env;
}

std::vector<int> TImageForm::meter_rows(const std::vector<QWidget*>& widgets) const
{
    std::vector<int> rows;
    for (QWidget* w : widgets)
        if (w && is_meter(w))
            if (const ParamControl* pc = as_param_control(w))
                rows.push_back(pc->para_idx());
    return rows;
}

// ---- paste ---------------------------------------------------------------------------------------

void TImageForm::Paste1Click()
{
    if (!objects_.context || !objects_.controls)
        return;
    std::vector<CopyObject>& clipboard = objects_.context->control_clipboard;
    std::vector<panel_clip_entry_s> clip;
    for (const CopyObject& c : clipboard)
        clip.push_back({c.row, c.class_name});
    const std::vector<paste_placement_s> placements = editor_.paste(clip);
    clipboard.clear();
    const mirror_env_s env = mirror_env();
    std::vector<QWidget*> made;
    for (const paste_placement_s& p : placements) {
        const mirror_s m = paste_mirror(env, p.class_name, p.row, p.at);
        if (!m)
            continue;
        add_placed(m);
        made.push_back(m.control);
    }
    // Meters and lamps pasted on a showing window are shown by the processor at once.
    if (isVisible() && objects_.display_sync)
        if (DisplayList* list = window_display_list(objects_, this)) {
            const std::vector<int> rows = meter_rows(made);
            if (!rows.empty())
                ::add_display_items(*list, *objects_.context, *objects_.display_sync, rows);
        }
    sync();
}

// ---- pictures ------------------------------------------------------------------------------------

void TImageForm::open_picture_dialog()
{
    const QString path = choose_picture_file
                             ? choose_picture_file()
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("All (*.bmp);;Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    load_picture_file(path);
}

void TImageForm::load_picture_file(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        platform::message_box(QStringLiteral("Error"),
                              QStringLiteral("Cannot load the picture \"%1\": %2.").arg(path, reader.errorString()),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    if (!editor_.picture_chosen(QFile::encodeName(path), image.size()))
        return;
    bitmaps_.set_picture(editor_.model().pictures().back().id, image);
    sync();
}

// ---- the document --------------------------------------------------------------------------------

monitor_section_s TImageForm::save_section() const
{
    monitor_section_s s;
    const panel_model& model = editor_.model();
    for (const placed_s& p : placed_) {
        const panel_object_s* o = model.object(p.id);
        control_record_s record;
        if (o && mirror_record(p.widget, {o->rect.left, o->rect.top}, record))
            s.controls.push_back(std::move(record));
    }
    s.pictures = picture_records(model);
    s.labels = label_records(model);
    s.levels = levels_;
    return s;
}

void TImageForm::clear_monitor_items()
{
    const std::vector<placed_s> placed = placed_;
    for (const placed_s& p : placed)
        delete_widget(p.widget);
    const auto edits = std::move(edits_);
    edits_.clear();
    for (const auto& [id, edit] : edits) {
        edit->hide();
        edit->deleteLater();
    }
    editor_.clear();
    bitmaps_.clear();
    levels_.clear();
    sync();
}

void TImageForm::load_section(const monitor_section_s& section, const QString& document_path)
{
    clear_monitor_items();
    const mirror_env_s env = mirror_env();
    for (const control_record_s& record : section.controls) {
        const mirror_s m = read_mirror(env, record);
        if (m)
            add_placed(m);
        else
            platform::debug_log(QStringLiteral("Monitor window: control record of kind %1 (row %2) makes no control")
                                    .arg(record.kind)
                                    .arg(record.row));
    }
    QStringList missing;
    for (const picture_record_s& record : section.pictures) {
        const QString stored = QFile::decodeName(record.path);
        const QString file = find_picture_file(stored, document_path);
        QImage image;
        if (!file.isEmpty())
            image = QImageReader(file).read();
        const QSize size(record.right - record.left, record.bottom - record.top);
        if (image.isNull()) {
            missing << platform::file_name_part(stored);
            image = missing_picture_image(size);
        }
        const int32_t id = add_picture_record(editor_.model(), record, image.size());
        bitmaps_.set_picture(id, image);
    }
    for (const label_record_s& record : section.labels)
        add_label_record(editor_.model(), record, measure_);
    levels_ = section.levels;
    sync();
    if (!missing.isEmpty())
        platform::message_box(QStringLiteral("Error"),
                              QStringLiteral("The picture file \"%1\" was not found; the panel shows a placeholder in "
                                             "its place.")
                                  .arg(missing.join(QStringLiteral("\", \""))),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
}

// ---- display list --------------------------------------------------------------------------------

void TImageForm::add_display_items() { register_window_meters(objects_, this); }

void TImageForm::del_display_items() { release_window_meters(objects_, this); }
