// End to end: an Eq_4_Band placed, wired and compiled; the program on line with the processor
// simulator on a pseudo-terminal through the real serial link; a band marker dragged in the EQ
// window moves the bound knob, and the row's word reaches the processor in an F2 frame.
#include "support/module_type_ids.h"
#include "support/pump.h"
#include "graph_window_fixture.h"

#include "comm/link_session.h"
#include "dsp/compile_driver.h"
#include "tools/procsim/procsim_pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace graphtest;

namespace {

constexpr int32_t kEqType = 66;

class EqOnLine : public GraphWindowTest {
protected:
    void TearDown() override
    {
        link.stop();
        qunsetenv("TESSALY_PORTS");
        GraphWindowTest::TearDown();
    }
    dsp_node_s* place(int32_t type, int x)
    {
        dsp_node_s* m = design->add_module(type, QByteArray(), false, 0, x, 0);
        if (m)
            design->create_component_form(m, QByteArray());
        return m;
    }
    // Frames the simulator got whose payload begins with `code`.
    std::vector<QByteArray> frames(uint8_t code)
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : pty.sim().received) {
            const QByteArray payload = f.mid(3, f.size() - 4);
            if (!payload.isEmpty() && uint8_t(payload[0]) == code)
                out.push_back(payload);
        }
        return out;
    }

    ProcSimPty pty;
    LinkSession& link = shell.link;
};

} // namespace

TEST_F(EqOnLine, ADraggedBandMarkerMovesTheKnobAndReachesTheProcessor)
{
    dsp_node_s* in = place(kInputType, 0);
    dsp_node_s* eq_module = place(kEqType, 100);
    dsp_node_s* out = place(kOutputType, 200);
    ASSERT_TRUE(in && eq_module && out);
    ASSERT_NE(design->connect(in, 0, eq_module, 0), nullptr);
    ASSERT_NE(design->connect(eq_module, 0, out, 0), nullptr);
    design->design_changed(0);
    QString error;
    ASSERT_EQ(compile_design(*design, 1, nullptr, &error), kCompiled) << error.toStdString();

    TComponentForm* w = module_window(eq_module);
    ASSERT_NE(w, nullptr);
    TEQGrp_Form* eq = w->eq_window;
    ASSERT_NE(eq, nullptr);
    const int freq = row_named(w, "CenterFreq@1", 2);
    const int gain = row_named(w, "Level@2", 2);
    ASSERT_GE(freq, 0);
    ASSERT_EQ(row(freq).output_target, 0);
    const uint16_t address = uint16_t(row(freq).dsp_address);

    // On line through the real serial code.
    ASSERT_TRUE(pty.open()) << pty.error_text().toStdString();
    qputenv("TESSALY_PORTS", pty.device_path().toLocal8Bit());
    link.clock().set_manual(true);
    link.access().set_access_start_delay_ms(0);
    link.start();
    ASSERT_TRUE(link.go_on_line(pty.device_path()));
    ASSERT_TRUE(pump_until([this] { return link.device_on_line(); }));
    output.dsp_rows.clear();
    shell.output_queue.clear();
    const uint16_t before = pty.sim().dsp_word(address);

    // The band 3 marker (2000 Hz) dragged one octave up.
    eq->show();
    const QPoint m = centre(eq->model().band(2).gain_rect);
    drag(eq, m, m + QPoint(39, 0));
    const float f = row(freq).value;
    EXPECT_NEAR(f, 4000.0f, 4000.0f * 0.03f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(freq)->Position(), f);
    ASSERT_EQ(queued(), (std::vector<int>{freq, gain}));

    // The 50 ms tick sends the rows; the link's transmit timer puts the frames on the line.
    shell.output_queue.tick();
    EXPECT_EQ(output.dsp_rows, (std::vector<int>{freq, gain}));
    ASSERT_TRUE(pump_until([&] {
        link.clock().tick(link.Tx_Witch);
        for (const QByteArray& p : frames(0xF2))
            if (p.size() >= 6 && uint8_t(p[2]) == (address >> 8) && uint8_t(p[3]) == (address & 0xFF))
                return true;
        return false;
    })) << "no F2 frame for address " << address;
    QByteArray sent;
    for (const QByteArray& p : frames(0xF2))
        if (uint8_t(p[2]) == (address >> 8) && uint8_t(p[3]) == (address & 0xFF))
            sent = p;
    const uint16_t word = uint16_t((uint8_t(sent[4]) << 8) | uint8_t(sent[5]));
    EXPECT_NE(word, before);
    ASSERT_TRUE(pump_until([&] { return pty.sim().dsp_word(address) == word; }))
        << "the processor holds the new word";
}
