/*
 * Moves a design between model_design_host's held fields and a design_document_s. capture copies
 * the fields out, install moves a read document in, and close_design and new_design reset them.
 */
#include "core/document_host.h"

#include "platform/paths.h"

#include <QFile>

QString default_picture_path()
{
    // The file name is appended with no separator added, and exe_dir is used whenever it is set.
    const QString dir = exe_dir.isEmpty() ? platform::program_dir() : exe_dir;
    return dir + QStringLiteral("05.bmp");
}

void model_design_host::close_design()
{
    parameter_table.clear();
    dsp = dsp_section_s{};
}

void model_design_host::new_design()
{
    close_design();
    editor_kind = 1;
    monitor = monitor_section_s{};
    // A refill of the grid drops the selection; the stored state and check code stay.
    third_party.selected.clear();
    third_party.address_count = 0;
    design_compiled = 0;
    design_modified = 0;
}

design_document_s model_design_host::capture() const
{
    design_document_s doc;
    doc.sample_rate_code = sample_rate_code;
    const QString def = default_picture_path();
    for (const QString& p : picture_list)
        if (p != def) doc.pictures.push_back(QFile::encodeName(p));
    doc.dsp = dsp;
    doc.dsp.compiled = design_compiled ? 1 : 0;
    doc.params = parameter_table;
    doc.third_party = third_party;
    doc.monitor = monitor;
    return doc;
}

void model_design_host::install(design_document_s&& doc)
{
    sample_rate_code = static_cast<uint8_t>(doc.sample_rate_code);
    // The picture list keeps its default entry and takes the document's paths behind it.
    const QString def = default_picture_path();
    if (picture_list.isEmpty()) picture_list.append(def);
    picture_list.erase(picture_list.begin() + 1, picture_list.end());
    for (const QByteArray& p : doc.pictures) picture_list.append(QFile::decodeName(p));
    // Read before doc.dsp is moved from.
    design_compiled = doc.dsp.compiled;
    dsp = std::move(doc.dsp);
    parameter_table = std::move(doc.params);
    // Parameter rows are relinked to modules only once the table is in place.
    relink_parameter_rows(parameter_table, find_module);
    third_party = std::move(doc.third_party);
    monitor = std::move(doc.monitor);
    editor_kind = 1;
}
