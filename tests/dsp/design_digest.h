#pragma once
// A SHA-1 digest of what a design's estimate and compile leave behind, for the golden tests:
// values are hashed bit for bit (floats by their bits), in the order they are added.
#include "dsp/dsp_design.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <cstring>

namespace design_digest {

class Digest {
public:
    void u32(uint32_t v) { h_.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v)); }
    void f32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void bytes(const void* p, size_t n) { h_.addData(QByteArrayView(static_cast<const char*>(p), qsizetype(n))); }
    void text(const QString& s) { h_.addData(s.toUtf8()); }
    QByteArray hex() { return h_.result().toHex(); }

private:
    QCryptographicHash h_{QCryptographicHash::Sha1};
};

// The estimate: usage, every block's group in module order, the edge lists in order.
inline void add_estimate(Digest& d, const DspDesign& design)
{
    for (const dsp_usage_s& u : design.usage()) {
        d.f32(u.load);
        d.u32(u.lines);
    }
    for (const dsp_node_s* m : design.modules())
        for (const auto& b : m->blocks)
            d.u32(b->group);
    for (edge_list_id l : {grp_dsp0, grp_dsp1, grp_none, grp_done})
        for (const group_edge_s* e : design.edge_list(l)) {
            d.u32(e->upstream->module->id);
            d.u32(e->downstream->module->id);
            d.u32(e->count);
            d.f32(e->weight);
        }
}

} // namespace design_digest
