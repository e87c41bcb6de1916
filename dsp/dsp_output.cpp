#include "dsp/dsp_output.h"

namespace {
std::vector<int>& dsp_rows()
{
    static std::vector<int> rows;
    return rows;
}
std::vector<int>& mcu_rows()
{
    static std::vector<int> rows;
    return rows;
}
} // namespace

void send_dsp_parameter(int row)
{
    dsp_rows().push_back(row);
}

void send_mcu_parameter(int row)
{
    mcu_rows().push_back(row);
}

const std::vector<int>& sent_dsp_rows() { return dsp_rows(); }
void clear_sent_dsp_rows() { dsp_rows().clear(); }
const std::vector<int>& sent_mcu_rows() { return mcu_rows(); }
void clear_sent_mcu_rows() { mcu_rows().clear(); }
