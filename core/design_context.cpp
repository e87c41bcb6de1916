#include "core/design_context.h"

DesignContext::DesignContext(QObject* parent) : QObject(parent)
{
    init_globals();
}

DesignContext::~DesignContext()
{
    for (auto& r : parameter_table)
        delete r.curve_binding;
}

parameterlist* DesignContext::row(int r)
{
    if (r < 0 || r >= row_count())
        return nullptr;
    return &parameter_table[static_cast<std::size_t>(r)];
}

const parameterlist* DesignContext::row(int r) const
{
    if (r < 0 || r >= row_count())
        return nullptr;
    return &parameter_table[static_cast<std::size_t>(r)];
}

void DesignContext::reset_rows(std::vector<parameterlist> rows)
{
    for (auto& r : parameter_table)
        delete r.curve_binding;
    parameter_table = std::move(rows);
    emit rows_reset();
}

QByteArray DesignContext::main_control_class(int row) const
{
    return controls_ ? controls_->main_control_class(row) : QByteArray();
}

void DesignContext::init_globals()
{
    current_file_name.clear();
    exe_dir.clear();
    analog_channel_use.assign(kChannelCounters, exter_ch_s{});
    ttl_in_channel_use.assign(kChannelCounters, exter_ch_s{});
    reset_rows();
    control_clipboard.clear();
    channel_view_tables.clear();
    picture_list.clear();
    lock_password.clear();
    for (auto& level : box_levels)
        level.clear();
}

void DesignContext::reset_document_globals()
{
    app_closing = 0;
    editor_kind = document_kind::no_design;
    current_file_name.clear();
    for (auto& r : parameter_table)
        r.button_group = nullptr;
    button_groups.clear();
    dsp_test_running = 0;
}
