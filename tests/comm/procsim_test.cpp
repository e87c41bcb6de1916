// The processor simulator's own frames, fed directly: what it answers, byte for byte, and
// what it keeps from one connection of the PC to the next.
#include "support/file_bytes.h"
#include "tools/procsim/procsim_core.h"
#include "comm/frame.h"
#include "wire.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// A simulator whose output is collected.
struct Sim {
    ProcSim sim;
    QByteArray out;
    Sim()
    {
        sim.output = [this](const QByteArray& b) { out.append(b); };
    }
    // Feeds one frame and returns what the simulator answered to it.
    QByteArray feed(const char* frame)
    {
        out.clear();
        sim.feed(hex(frame));
        return out;
    }
};
} // namespace

TEST(ProcSimFrames, DisplayListRequestCarriesItsDataByteAndReachesTheHandler)
{
    Wire w;
    w.sim.request_display_resend();
    EXPECT_EQ(w.pending, hex("aa c4 00 e9 00 ad"));
    w.deliver();
    ASSERT_EQ(w.dispatched.size(), 1u) << "a frame with L = C3 would be dropped";
    EXPECT_EQ(uint8_t(w.dispatched[0][2]), 0xE9);
    ASSERT_EQ(w.written.size(), 1u);
    EXPECT_EQ(w.written[0], hex("aa c5 00 c0 00 00 85")) << "acknowledged";
}

TEST(ProcSimFrames, HardwareKindWordByHardware)
{
    struct Case {
        bool advanced;
        const char* reply;
    };
    const Case cases[] = {
        {false, "aa c5 00 c0 00 00 85 aa c8 01 fa 04 10 1e 00 93 88"},
        {true, "aa c5 00 c0 00 00 85 aa c8 01 fa 04 10 1e 00 95 8a"},
    };
    for (const Case& c : cases) {
        Sim s;
        s.sim.set_hardware(c.advanced);
        EXPECT_EQ(s.feed("aa c6 00 f0 04 10 1e e8"), hex(c.reply)) << "advanced " << c.advanced;
    }
}

TEST(ProcSimFrames, EachConnectionStartsAfresh)
{
    // Closed by D0 02: the next connection's first acknowledgement is the simulator's
    // sequence 0 again and the display list is gone.
    Sim s;
    EXPECT_EQ(s.feed("aa c4 00 d0 01 95"), hex("aa c5 00 c0 00 00 85"));
    s.feed("aa c6 01 e8 00 12 34 f5");
    EXPECT_EQ(s.sim.display_list(), std::vector<uint16_t>{0x1234});
    EXPECT_EQ(s.feed("aa c4 02 d0 02 98"), hex("aa c5 02 c0 00 02 89"));
    EXPECT_FALSE(s.sim.on_line);
    EXPECT_EQ(s.feed("aa c4 00 d0 01 95"), hex("aa c5 00 c0 00 00 85"));
    EXPECT_TRUE(s.sim.display_list().empty());

    // Two connections of the same frames: the second D0 02 is run, not taken for a repeat.
    Sim t;
    t.feed("aa c4 00 d0 01 95");
    t.feed("aa c4 01 d0 02 97");
    t.feed("aa c4 00 d0 01 95");
    EXPECT_TRUE(t.sim.on_line);
    t.feed("aa c4 01 d0 02 97");
    EXPECT_FALSE(t.sim.on_line);

    // A connection the PC gave up without D0 02 (link failure): its next D0 01 under
    // sequence 0 starts a new one.
    Sim u;
    u.feed("aa c4 00 d0 01 95");
    u.feed("aa c6 01 e8 00 12 34 f5");
    EXPECT_EQ(u.feed("aa c4 00 d0 01 95"), hex("aa c5 00 c0 00 00 85"));
    EXPECT_TRUE(u.sim.display_list().empty());
}

TEST(ProcSimFrames, KeepAliveAfterTheSequenceWrapsAndItsRepeatKeepTheConnection)
{
    Wire w;
    w.engine.prepare_connection();
    rs232_queue_mode(w.engine, 1);
    w.engine.transmit_next();
    w.settle();
    const uint16_t meter[1] = {0x0040};
    rs232_queue_display_add(w.engine, 0, meter, 1);
    w.engine.transmit_next();
    w.settle();
    ASSERT_EQ(w.sim.display_list(), std::vector<uint16_t>{0x0040});
    // Keep-alives up to the wrap of the PC's sequence: the next one goes out under 0.
    for (int i = 0; i < 256 && w.engine.tx_sequence != 0; ++i) {
        w.engine.on_keepalive_timer();
        w.settle();
    }
    ASSERT_EQ(w.engine.tx_sequence, 0) << "the sequence did not wrap";
    // It is not acknowledged and goes out again, unchanged.
    w.sim.faults.no_ack = 1;
    w.engine.on_keepalive_timer();
    w.settle();
    ASSERT_EQ(w.last_written(), hex("aa c4 00 d0 01 95"));
    w.engine.on_ack_timeout();
    w.settle();
    EXPECT_EQ(w.last_written(), hex("aa c4 00 d0 01 95"));
    EXPECT_TRUE(w.on_line);
    EXPECT_EQ(w.sim.display_list(), std::vector<uint16_t>{0x0040}) << "neither is a new connection";
}

// A test holds the answer to one frame: from its acknowledgement on, or only its reply; the
// held frames go out, unchanged and in order, when the test releases them.
TEST(ProcSimFrames, AHeldAnswerGoesOutWhenReleased)
{
    const QByteArray ack = hex("aa c5 00 c0 00 00 85");
    const QByteArray reply = hex("aa c8 01 fa 04 10 1e 00 93 88");
    const struct {
        ProcSimHoldAt at;
        QByteArray at_once;
        QByteArray released;
    } cases[] = {{ProcSimHoldAt::Ack, {}, ack + reply}, {ProcSimHoldAt::Reply, ack, reply}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.at));
        Sim s;
        s.sim.set_hardware(false);
        s.sim.hold_answer(hex("f0 04 10 1e"), c.at);
        EXPECT_FALSE(s.sim.holds_answers()) << "not before its frame comes";
        EXPECT_EQ(s.feed("aa c6 00 f0 04 10 1e e8"), c.at_once);
        EXPECT_TRUE(s.sim.holds_answers());
        s.out.clear();
        s.sim.release_answers();
        EXPECT_EQ(s.out, c.released);
        EXPECT_FALSE(s.sim.holds_answers());
        // The hold was for one frame: the same read is answered at once now.
        EXPECT_EQ(s.feed("aa c6 01 f0 04 10 1e e9").size(), ack.size() + reply.size());
    }
}

// The processor runs its current preset: a preset change puts the preset's command lists and
// parameter area into DSP0's memory, and a word written into that parameter area is kept in
// the preset's DSP table (what is sent back on a table request), never beyond it.
TEST(ProcSimPresets, TheCurrentPresetRunsAndKeepsWhatIsWrittenIntoIt)
{
    constexpr qsizetype kParamWord = 19 + 512 + 256; // first parameter word of a DSP table
    auto word_of = [](const QByteArray& t, qsizetype w) { return uint16_t(uint8_t(t[2 * w]) | (uint8_t(t[2 * w + 1]) << 8)); };
    QByteArray table(2 * (kParamWord + 4), '\0');
    for (qsizetype w = 0; w < table.size() / 2; ++w) {
        table[2 * w] = char(w & 0xFF);
        table[2 * w + 1] = char(0xA0 | (w >> 8));
    }
    Wire w;
    w.sim.presets[1] = ProcSim::Preset{table, QByteArray(2048, '\0'), {}, true};
    w.engine.prepare_connection();
    rs232_queue_mode(w.engine, 1);
    rs232_queue_control(w.engine, 0x22, 1);
    w.engine.transmit_next();
    w.settle();
    ASSERT_EQ(w.sim.current_preset, 1);
    EXPECT_EQ(w.sim.dsp_word(0x1D00), word_of(table, 19)) << "real-time list";
    EXPECT_EQ(w.sim.dsp_word(0x1F00), word_of(table, 19 + 512)) << "non-real-time list";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w.sim.dsp_word(uint16_t(0x0012 + k)), word_of(table, kParamWord + k)) << k;
    EXPECT_EQ(w.sim.dsp_word(0x0016), 0) << "nothing beyond the table";

    const uint16_t addresses[] = {0x0013, 0x0016, 0x8013};
    const uint16_t values[] = {0x1234, 0x5678, 0x9ABC};
    queue_address_writes(w.engine, addresses, 1, values, 1, true, true);
    queue_address_writes(w.engine, addresses + 1, 1, values + 1, 1, true, true);
    queue_address_writes(w.engine, addresses + 2, 1, values + 2, 2, true, true);
    w.engine.transmit_next();
    w.settle();
    EXPECT_EQ(w.sim.dsp_word(0x0013), 0x1234);
    EXPECT_EQ(w.sim.dsp_word(0x0016), 0x5678);
    const QByteArray& kept = w.sim.presets[1].dsp_table;
    ASSERT_EQ(kept.size(), table.size()) << "the table does not grow";
    EXPECT_EQ(word_of(kept, kParamWord + 1), 0x1234);
    for (qsizetype k = 0; k < kept.size() / 2; ++k)
        if (k != kParamWord + 1) {
            EXPECT_EQ(word_of(kept, k), word_of(table, k)) << k;
        }
}

// The presets file: what one simulator run stored, the next one holds; a damaged file is
// refused and leaves the presets as they were.
TEST(ProcSimPresetFile, StoredPresetsOutliveTheRunAndADamagedFileChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.bin");
    {
        ProcSim first;
        first.presets[1] = ProcSim::Preset{hex("01 02 03"), hex("aa bb"), hex("77"), true};
        ASSERT_TRUE(first.save_presets(path));
    }
    ProcSim next;
    ASSERT_TRUE(next.load_presets(path));
    EXPECT_FALSE(next.presets[0].stored);
    EXPECT_TRUE(next.presets[1].stored);
    EXPECT_EQ(next.presets[1].dsp_table, hex("01 02 03"));
    EXPECT_EQ(next.presets[1].mcu_table, hex("aa bb"));
    EXPECT_EQ(next.presets[1].third_party, hex("77"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    struct damage_s {
        const char* what;
        QByteArray bytes;
    };
    QByteArray huge = whole;
    huge[5] = char(0xFF); // the first table's length far beyond the file
    huge[6] = char(0xFF);
    const damage_s damages[] = {
        {"empty", QByteArray()},
        {"another magic", QByteArray("XXXX") + whole.mid(4)},
        {"cut in the middle", whole.left(whole.size() / 2)},
        {"cut before the last preset's flag", whole.left(whole.size() - 13)},
        {"a length beyond the file", huge},
    };
    for (const damage_s& d : damages) {
        SCOPED_TRACE(d.what);
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(d.bytes);
        w.close();
        EXPECT_FALSE(next.load_presets(path));
        EXPECT_EQ(next.presets[1].dsp_table, hex("01 02 03"));
        EXPECT_TRUE(next.presets[1].stored);
    }
}

// A presets file the simulator cannot load is named with the reason and never written: the
// stores of the run stay in memory. A file that is not there yet is made by the first store.
TEST(ProcSimPresetFile, ADamagedOrForeignFileIsLeftAloneAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray good;
    {
        ProcSim first;
        first.presets[0] = ProcSim::Preset{hex("01 02"), hex("03 04"), hex("05"), true};
        ASSERT_TRUE(first.save_presets(dir.filePath("good.bin")));
        QFile f(dir.filePath("good.bin"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    // The 3rd Party table stored into preset 1 (a table mark begins and ends it): saved to the
    // presets file when the simulator keeps one.
    const auto store_third_party = [](ProcSim& sim) {
        sim.output = [](const QByteArray&) {};
        sim.feed(frame::build(0, hex("e0 08 00")));
        sim.feed(frame::build(1, hex("e0 08 01")));
    };
    struct Case {
        const char* what;
        QByteArray bytes; // written as the file
        const char* why;  // empty: the file is used
    };
    const Case cases[] = {
        {"another program's file", QByteArray("PK\x03\x04 something else", 19), "is no presets file of this simulator"},
        {"a file cut in the middle", good.left(good.size() / 2), "is damaged: preset 2 is cut off"},
        {"an empty file", QByteArray(), "is no presets file of this simulator"},
        {"a presets file", good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("presets_%1.bin").arg(QLatin1String(c.what).size()));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        ProcSim sim;
        QString why;
        const bool used = sim.use_preset_file(path, &why);
        store_third_party(sim);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (*c.why == 0) {
            EXPECT_TRUE(used) << why.toStdString();
            EXPECT_NE(after, c.bytes) << "the store was saved";
            continue;
        }
        EXPECT_FALSE(used);
        EXPECT_TRUE(why.startsWith(QStringLiteral("\"%1\" %2").arg(path, QLatin1String(c.why)))) << why.toStdString();
        EXPECT_TRUE(sim.preset_file.isEmpty());
        EXPECT_EQ(after, c.bytes) << "the file is left alone";
    }
    // A FIFO is named, not waited on.
    const QString fifo = dir.filePath("fifo.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProcSim sim;
    QString why;
    EXPECT_FALSE(sim.use_preset_file(fifo, &why));
    EXPECT_EQ(why, QStringLiteral("Cannot open file \"%1\". It is not a regular file (a FIFO).").arg(fifo));
    // No file yet: taken, made by the first store.
    const QString fresh = dir.filePath("fresh.bin");
    ProcSim first_run;
    ASSERT_TRUE(first_run.use_preset_file(fresh, &why));
    store_third_party(first_run);
    ProcSim next_run;
    EXPECT_TRUE(next_run.load_presets(fresh, &why)) << why.toStdString();
}
