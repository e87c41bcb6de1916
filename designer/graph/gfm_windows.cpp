// The graph window of each graph type (the TGfm_* classes).
#include "designer/graph/gfm_windows.h"

#include "controls/graph/graph_factory.h"

// Each window passes the same graph type number both to make_graph_model, which builds its model,
// and to TGrp_form.
TGfm_compressor::TGfm_compressor(QWidget* owner)
    : TGrp_form(owner, make_graph_model(int32_t(graph_type::compressor)), int(graph_type::compressor))
{
}

TGfm_comp_limiter::TGfm_comp_limiter(QWidget* owner)
    : TGrp_form(owner, make_graph_model(int32_t(graph_type::comp_limiter)),
                int(graph_type::comp_limiter))
{
}

// The intermediate classes take the type from their subclass and only forward it. Their protected
// constructors keep them from being built on their own.
TGfm_filter::TGfm_filter(QWidget* owner, int type) : TGrp_form(owner, make_graph_model(type), type)
{
}

TGfm_filter_bp::TGfm_filter_bp(QWidget* owner) : TGfm_filter(owner, int(graph_type::band_pass)) {}

TGfm_filter_bsn::TGfm_filter_bsn(QWidget* owner, int type) : TGfm_filter(owner, type) {}

TGfm_filter_bs::TGfm_filter_bs(QWidget* owner) : TGfm_filter_bsn(owner, int(graph_type::band_stop))
{
}

TGfm_filter_bn::TGfm_filter_bn(QWidget* owner) : TGfm_filter_bsn(owner, int(graph_type::notch)) {}

TGfm_filter_hlb::TGfm_filter_hlb(QWidget* owner, int type)
    : TGrp_form(owner, make_graph_model(type), type)
{
}

TGfm_filter_hl::TGfm_filter_hl(QWidget* owner) : TGfm_filter_hlb(owner, int(graph_type::pass_filter))
{
}

TGfm_filter_cob::TGfm_filter_cob(QWidget* owner, int type) : TGfm_filter_hlb(owner, type) {}

TGfm_filter_co2::TGfm_filter_co2(QWidget* owner) : TGfm_filter_cob(owner, int(graph_type::crossover_2))
{
}

TGfm_filter_co3::TGfm_filter_co3(QWidget* owner) : TGfm_filter_cob(owner, int(graph_type::crossover_3))
{
}

TGfm_filter_co4::TGfm_filter_co4(QWidget* owner) : TGfm_filter_cob(owner, int(graph_type::crossover_4))
{
}

// Maps a graph type number to its window class. An unknown type returns null before anything is
// made.
TGrp_form* make_graph_window(QWidget* owner, int type)
{
    TGrp_form* w = nullptr;
    switch (type) {
    case int(graph_type::compressor): w = new TGfm_compressor(owner); break;
    case int(graph_type::band_pass): w = new TGfm_filter_bp(owner); break;
    case int(graph_type::band_stop): w = new TGfm_filter_bs(owner); break;
    case int(graph_type::notch): w = new TGfm_filter_bn(owner); break;
    case int(graph_type::pass_filter): w = new TGfm_filter_hl(owner); break;
    case int(graph_type::crossover_2): w = new TGfm_filter_co2(owner); break;
    case int(graph_type::crossover_3): w = new TGfm_filter_co3(owner); break;
    case int(graph_type::crossover_4): w = new TGfm_filter_co4(owner); break;
    case int(graph_type::comp_limiter): w = new TGfm_comp_limiter(owner); break;
    default: return nullptr;
    }
    // Each new window starts hidden and shows only when asked.
    w->hide();
    return w;
}
