#pragma once
// Parameter rows and design facts for the "3rd Party Control" table tests.
#include "comm/third_party_table.h"

#include <map>

// Module titles, MCU scales and constant bits as a compiled design would answer them.
struct FakeFacts : ThirdPartyDesignFacts {
    std::map<int32_t, QByteArray> titles; // by module id
    std::map<uint16_t, float> scales;
    std::map<uint16_t, constant_bits_s> constants;

    QByteArray module_title(const parameterlist& row) const override
    {
        const auto it = titles.find(row.module_id);
        return it == titles.end() ? QByteArray() : it->second;
    }
    std::optional<float> mcu_scale(uint16_t address) const override
    {
        const auto it = scales.find(address);
        return it == scales.end() ? std::nullopt : std::optional<float>(it->second);
    }
    std::optional<constant_bits_s> dsp_constant_bits(uint16_t address) const override
    {
        const auto it = constants.find(address);
        return it == constants.end() ? std::nullopt : std::optional<constant_bits_s>(it->second);
    }
};

// A row sent to a DSP word (bit -1: the whole word).
inline parameterlist dsp_row(int32_t word, int32_t bit = -1, int32_t module_id = 0x00030000)
{
    parameterlist r;
    r.module_id = module_id;
    r.display_text = "Gain";
    r.dsp_address = word;
    r.dsp_bit = bit;
    r.mcu_bit = -1;
    r.output_target = 0;
    r.level_link = r.level_channel = r.eq_band = -1;
    r.max_value = 1.0f;
    return r;
}

// A row sent to an MCU address.
inline parameterlist mcu_row(int32_t address, int32_t bit = -1)
{
    parameterlist r = dsp_row(0);
    r.mcu_address = address;
    r.mcu_bit = bit;
    r.dsp_bit = -1;
    r.output_target = 1;
    return r;
}
