#include "comm/ui/third_party_design.h"

#include "dsp/dsp_design.h"
#include "dsp/online_values.h"

QByteArray DesignThirdPartyFacts::module_title(const parameterlist& row) const
{
    const dsp_node_s* m = design_.find_module(static_cast<uint32_t>(row.module_id));
    return m ? m->title : QByteArray();
}

std::optional<float> DesignThirdPartyFacts::mcu_scale(uint16_t address) const
{
    // The first entry of the address (its bucket holds them all); -1 is the scale of a raw
    // value, not a missing entry.
    for (const auto& bucket : design_.tables.hash.mcu)
        for (const mcu_hash_entry_s& e : bucket)
            if (e.address == address)
                return e.scale;
    return std::nullopt;
}

std::optional<ThirdPartyDesignFacts::constant_bits_s> DesignThirdPartyFacts::dsp_constant_bits(uint16_t address) const
{
    const ::constant_bits_s bits = ::dsp_constant_bits(design_.tables.hash, address);
    if (!bits.found)
        return std::nullopt;
    return constant_bits_s{bits.value_bits, bits.mask};
}
