// The "3rd Party Control" store in the running program against the processor simulator: a
// compile of the program fills the grid, the user's selection goes out with "Store", and the
// processor's MCU memory from 0x2000 holds the block made of the selected rows' addresses.
#include "program_with_processor.h"

#include "comm/third_party_table.h"
#include "comm/ui/fm_amx_form.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "support/module_type_ids.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <vector>

TEST_F(ProgramWithProcessor, ThirdPartyStoreOfACompiledDesignReachesTheProcessor)
{
    TFm_amx* amx = shell.windows.Fm_amx;
    ASSERT_NE(amx, nullptr);
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    DspDesign& design = form->design();
    ASSERT_EQ(place_chain(design, {{kInputType, 20}, {kInvertType, 140}, {kOutputType, 260}}).size(), 3u);
    QString error;
    ASSERT_EQ(compile_design(design, 1, nullptr, &error), kCompiled) << error.toStdString();
    ctx.current_file_name = QStringLiteral("/designs/Hall.orv");
    MainForm->MI_3rd_control->trigger();
    ASSERT_TRUE(amx->isVisible());

    // Every selectable row, as far as the addresses go: two rows of one DSP word count once.
    ThirdPartyTable& table = amx->table();
    ASSERT_EQ(amx->RzSG_amx->rowCount(), table.row_count() - 1) << "the title row is the grid's header";
    std::vector<int> picked;
    for (int g = 1; g < table.row_count(); ++g)
        if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
            picked.push_back(g);
    ASSERT_GT(picked.size(), 2u);

    // The block the selection makes: DSP words first, then MCU addresses, each once, in grid order.
    std::vector<uint16_t> dsp_words, mcu_addresses;
    auto add_once = [](std::vector<uint16_t>& v, uint16_t a) {
        if (std::find(v.begin(), v.end(), a) == v.end())
            v.push_back(a);
    };
    for (int g : picked) {
        const parameterlist& r = shell.context.parameter_table[size_t(table.param_row(g))];
        if (r.dsp_address != 0)
            add_once(dsp_words, uint16_t(r.dsp_address & 0xFFFF));
        else
            add_once(mcu_addresses, uint16_t(r.mcu_address & 0xFFFF));
    }
    const int n = int(dsp_words.size() + mcu_addresses.size());
    ASSERT_EQ(table.address_count(), n);
    ASSERT_FALSE(dsp_words.empty());
    constexpr uint16_t code = 0x5A17;
    std::vector<uint16_t> expected = {0x0000, uint16_t(2 * n + 38), 0x6148, 0x6C6C, 0x6F2E, 0x7672};
    expected.resize(17, 0);
    expected.insert(expected.end(), {code, 0x2028, uint16_t(0x2028 + 2 * dsp_words.size())});
    expected.insert(expected.end(), dsp_words.begin(), dsp_words.end());
    expected.insert(expected.end(), mcu_addresses.begin(), mcu_addresses.end());
    expected.push_back(code);

    table.draw_check_code = [] { return code; };
    QTest::mouseClick(amx->Bt_store, Qt::LeftButton);
    EXPECT_TRUE(table.storing());
    for (int i = 0; i < 40 && table.storing(); ++i) {
        run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }, 300);
        wait_link_quiet(link(), 300);
        link().clock().tick(link().third_party_store().third_party_Timer);
    }
    ASSERT_FALSE(table.storing());
    EXPECT_EQ(amx->RzLb_stored->text(), "Yes");
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sim().mcu_word(uint16_t(0x2000 + 2 * i)), expected[i]) << "word " << i;
    // The "Order" column numbers the addresses as the block holds them.
    for (int g : picked) {
        const parameterlist& r = shell.context.parameter_table[size_t(table.param_row(g))];
        const uint16_t a = uint16_t((r.dsp_address != 0 ? r.dsp_address : r.mcu_address) & 0xFFFF);
        const auto at = r.dsp_address != 0 ? std::find(dsp_words.begin(), dsp_words.end(), a) - dsp_words.begin()
                                           : int(dsp_words.size())
                                                 + (std::find(mcu_addresses.begin(), mcu_addresses.end(), a)
                                                    - mcu_addresses.begin());
        EXPECT_EQ(amx->RzSG_amx->item(g - 1, kThirdPartyOrderColumn)->text(), QString::number(at)) << g;
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}
