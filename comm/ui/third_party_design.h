#pragma once
// What the "3rd Party Control" table reads of a compiled DSP design: module titles and the
// address hash tables of the design's last compile.
#include "comm/third_party_table.h"

class DspDesign;

class DesignThirdPartyFacts : public ThirdPartyDesignFacts {
public:
    // The design outlives these facts.
    explicit DesignThirdPartyFacts(const DspDesign& design) : design_(design) {}

    QByteArray module_title(const parameterlist& row) const override;
    std::optional<float> mcu_scale(uint16_t address) const override;
    std::optional<constant_bits_s> dsp_constant_bits(uint16_t address) const override;

private:
    const DspDesign& design_;
};
