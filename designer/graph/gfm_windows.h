#pragma once
// The graph window of each graph type: a TGrp_form over the type's graph model. The classes
// only choose the model; they exist so that a window is told apart by its class, as every
// panel window is.
//
//   type 0 TGfm_compressor      8 TGfm_comp_limiter                    (dynamics)
//   type 1 TGfm_filter_bp       2 TGfm_filter_bs     3 TGfm_filter_bn   (band filters)
//   type 4 TGfm_filter_hl                                               (high/low pass)
//   type 5 TGfm_filter_co2      6 TGfm_filter_co3    7 TGfm_filter_co4  (crossovers)
#include "designer/graph/grp_form.h"

class TGfm_compressor : public TGrp_form {
    Q_OBJECT
public:
    explicit TGfm_compressor(QWidget* owner);
};

class TGfm_comp_limiter : public TGrp_form {
    Q_OBJECT
public:
    explicit TGfm_comp_limiter(QWidget* owner);
};

// Band-pass, band-stop and notch.
class TGfm_filter : public TGrp_form {
    Q_OBJECT
protected:
    TGfm_filter(QWidget* owner, int graph_type);
};

class TGfm_filter_bp : public TGfm_filter {
    Q_OBJECT
public:
    explicit TGfm_filter_bp(QWidget* owner);
};

class TGfm_filter_bsn : public TGfm_filter {
    Q_OBJECT
protected:
    TGfm_filter_bsn(QWidget* owner, int graph_type);
};

class TGfm_filter_bs : public TGfm_filter_bsn {
    Q_OBJECT
public:
    explicit TGfm_filter_bs(QWidget* owner);
};

class TGfm_filter_bn : public TGfm_filter_bsn {
    Q_OBJECT
public:
    explicit TGfm_filter_bn(QWidget* owner);
};

// Pass filters and crossovers.
class TGfm_filter_hlb : public TGrp_form {
    Q_OBJECT
protected:
    TGfm_filter_hlb(QWidget* owner, int graph_type);
};

class TGfm_filter_hl : public TGfm_filter_hlb {
    Q_OBJECT
public:
    explicit TGfm_filter_hl(QWidget* owner);
};

class TGfm_filter_cob : public TGfm_filter_hlb {
    Q_OBJECT
protected:
    TGfm_filter_cob(QWidget* owner, int graph_type);
};

class TGfm_filter_co2 : public TGfm_filter_cob {
    Q_OBJECT
public:
    explicit TGfm_filter_co2(QWidget* owner);
};

class TGfm_filter_co3 : public TGfm_filter_cob {
    Q_OBJECT
public:
    explicit TGfm_filter_co3(QWidget* owner);
};

class TGfm_filter_co4 : public TGfm_filter_cob {
    Q_OBJECT
public:
    explicit TGfm_filter_co4(QWidget* owner);
};

// A new, unbuilt, hidden graph window of a graph type (0 to 8), owned by `owner` and a window
// of its own; null for another type.
TGrp_form* make_graph_window(QWidget* owner, int graph_type);
