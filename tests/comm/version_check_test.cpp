// The version check: its texts (decimal words, the program version, the marks of a compare)
// and the window through the real serial link against the processor simulator on a
// pseudo-terminal: the frames of a check, the fields of the "Current" column with their
// colours, an unopenable port, words that come too late or not at all, a missing hardware
// kind, and a check while on line.
#include "comm/link_sync.h"
#include "comm/version_check.h"
#include "comm/ui/getver_form.h"
#include "link_fixture.h"
#include "support/file_bytes.h"
#include "support/gallery.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// The processor's words of a standard or advanced processor, in table order.
device_versions_t processor_words(bool advanced)
{
    device_versions_t v{};
    const auto& rows = version_rows(advanced);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < 3; ++k)
            v[r * 3 + k] = rows[r].values[k];
    return v;
}
} // namespace

// ---------------------------------------------------------------- texts

TEST(VersionTexts, WordsAreDecimalAndTheProgramVersionDropsItsLastField)
{
    EXPECT_EQ(version_words_text({1, 1, 0x4500}), "1.1.17664");
    EXPECT_EQ(version_words_text({0x3435, 0x5700, 0}), "13365.22272.0");
    EXPECT_EQ(version_words_text({65535, 0, 65535}), "65535.0.65535");

    struct program_case {
        const char* file_version;
        const char* shown;
    };
    const program_case cases[] = {
        {"1.9.1.318", "1.9.1"}, {"2.0", "2"}, {"7", "7"}, {"", ""}, {"1.2.3.", "1.2.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_version_text(QString::fromLatin1(c.file_version)), QLatin1String(c.shown)) << c.file_version;
}

TEST(VersionTexts, CompatibleColumnOfEachHardware)
{
    const std::array<QString, kVersionRows> standard = {"1.1.4",     "1.8.0",     "1.1.17664",    "1.1.18176",
                                                        "1.1.17408", "1.1.17408", "13365.22272.0"};
    EXPECT_EQ(compatible_version_texts(false), standard);
    std::array<QString, kVersionRows> advanced = standard;
    advanced[0] = "1.1.6";
    EXPECT_EQ(compatible_version_texts(true), advanced);
}

// A processor's control firmware is black in the build it fits and red in the other; the
// suffix follows the hardware kind alone.
TEST(VersionTexts, CurrentColumnMarksTheRowsOfTheMismatchCode)
{
    struct current_case {
        const char* what;
        bool processor_advanced;
        bool build_advanced;
        uint8_t hardware_kind;
        const char* control_text;
        bool control_red;
    };
    const current_case cases[] = {
        {"standard processor, standard build", false, false, 0x93, "1.1.4 - Standard", false},
        {"standard processor, advanced build", false, true, 0x93, "1.1.4 - Standard", true},
        {"advanced processor, advanced build", true, true, 0x95, "1.1.6 - Advanced", false},
        {"advanced processor, standard build", true, false, 0x95, "1.1.6 - Advanced", true},
        {"no hardware kind", true, true, 0, "1.1.6 - Standard", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const device_versions_t words = processor_words(c.processor_advanced);
        const version_fields_t f =
            current_version_fields(words, version_mismatch(words, c.build_advanced), c.hardware_kind);
        EXPECT_EQ(f[0].text, QLatin1String(c.control_text));
        EXPECT_EQ(f[0].mismatch, c.control_red);
        for (int r = 1; r < kVersionRows; ++r)
            EXPECT_FALSE(f[size_t(r)].mismatch) << r;
        EXPECT_EQ(f[6].text, "13365.22272.0");
    }

    // Each word of a row marks its row only.
    device_versions_t words = processor_words(false);
    words[size_t(version_index(0x1046))] = 0x4701; // display board
    words[size_t(version_index(0x1048))] = 0x3436; // power board
    const version_fields_t f = current_version_fields(words, version_mismatch(words, false), 0x93);
    const bool red[kVersionRows] = {false, false, false, true, false, false, true};
    for (int r = 0; r < kVersionRows; ++r)
        EXPECT_EQ(f[size_t(r)].mismatch, red[r]) << r;
    EXPECT_EQ(f[3].text, "1.1.18177");
    EXPECT_EQ(f[6].text, "13366.22272.0");
}

// ---------------------------------------------------------------- the window on the link

class VersionWindow : public LinkFixture {
protected:
    void make_windows() override
    {
        sim().set_hardware(build_has_advanced_hardware()); // the processor this build works with
        form = std::make_unique<TGetVer_Form>(*link);
    }
    void TearDown() override
    {
        form.reset();
        LinkFixture::TearDown();
    }
    VersionCheck& model() { return form->check(); }
    // Ticks of Timer1 until the check has ended; the words are waited for first (the
    // hardware kind, asked for before them, comes first).
    void finish_check()
    {
        run_until([this] { return link->sync().versions_complete() != 0; });
        for (int i = 0; i <= kVersionCheckTicks && model().running(); ++i)
            ASSERT_TRUE(tick(model().Timer1));
        ASSERT_FALSE(model().running());
        ASSERT_TRUE(wait_link_quiet(*link)); // boxes open from the event loop
    }
    // Ends the connection the check asked to end.
    void wait_closed()
    {
        ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    }
    QStringList current_texts() const
    {
        QStringList out;
        for (int r = 0; r < kVersionRows; ++r)
            out << form->current_field(r)->text();
        return out;
    }
    std::vector<bool> current_red() const
    {
        std::vector<bool> out;
        for (int r = 0; r < kVersionRows; ++r)
            out.push_back(form->current_field(r)->palette().color(QPalette::Text) == QColor(Qt::red));
        return out;
    }
    // Every version word of the simulator, reported by itself (FA frames), the last at 0x104C.
    void report_all_versions()
    {
        for (const version_row_s& r : version_rows(false))
            for (uint16_t a : r.addresses)
                sim().report_mcu_word(a, sim().mcu_word(a));
    }
    QString kind_suffix() const
    {
        return build_has_advanced_hardware() ? QStringLiteral(" - Advanced") : QStringLiteral(" - Standard");
    }

    std::unique_ptr<TGetVer_Form> form;
};

TEST_F(VersionWindow, ShowsTheCompatibleVersionsAndAnEmptyCurrentColumnAtFirst)
{
    EXPECT_EQ(form->windowTitle(), "Version Check");
    EXPECT_EQ(form->RzEdit[0]->text(), "1.9.1");
    EXPECT_EQ(form->RzEdit[8]->text(), "1.9.1");
    const auto compatible = compatible_version_texts(build_has_advanced_hardware());
    for (int r = 0; r < kVersionRows; ++r) {
        EXPECT_EQ(form->compatible_field(r)->text(), compatible[size_t(r)]) << r;
        EXPECT_TRUE(form->current_field(r)->text().isEmpty()) << r;
    }
    for (QLineEdit* e : form->RzEdit) {
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        EXPECT_EQ(e->focusPolicy(), Qt::NoFocus) << e->objectName().toStdString();
    }
    EXPECT_EQ(form->RzBitBtn1->text(), "Check");
    EXPECT_FALSE(model().Timer1->enabled());
    EXPECT_EQ(model().Timer1->interval(), kVersionCheckTimerMs);
}

TEST_F(VersionWindow, CheckReadsTheWordsShowsThemAndGoesOffLine)
{
    form->RzBitBtn1->click();
    EXPECT_FALSE(form->RzBitBtn1->isEnabled());
    EXPECT_TRUE(model().Timer1->enabled());
    EXPECT_EQ(link->sync().versions_for_window(), 1);
    EXPECT_EQ(link->sync().hardware_kind_requested(), 1);

    finish_check();
    EXPECT_TRUE(form->RzBitBtn1->isEnabled());
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    const auto compatible = compatible_version_texts(build_has_advanced_hardware());
    QStringList expected(compatible.begin(), compatible.end());
    expected[0] += kind_suffix();
    EXPECT_EQ(current_texts(), expected);
    EXPECT_EQ(current_red(), std::vector<bool>(kVersionRows, false));
    EXPECT_EQ(form->RzEdit[8]->text(), "1.9.1") << "AP Ver. stays";
    EXPECT_EQ(link->sync().versions_for_window(), 0);
    EXPECT_EQ(link->sync().hardware_kind_requested(), 0);
    EXPECT_EQ(link->sync().hardware_kind(), 0);

    wait_closed();
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("d0 01"), hex("f0 04 10 1e"), hex("f4 04 10 20 00 18"),
                                               hex("d0 02")}));
    EXPECT_EQ(link->state(), LinkState::Probing) << "probing resumes off line";
    EXPECT_FALSE(link->sync().in_progress()) << "no synchronisation follows the words";
}

// A processor for the other hardware: its control firmware is red, with its own kind; a
// changed board word marks its board.
TEST_F(VersionWindow, DifferingRowsAreRedAndTheOthersBlack)
{
    const bool other = !build_has_advanced_hardware();
    sim().set_hardware(other);
    sim().set_mcu_word(0x103E, 2); // down audio board
    form->RzBitBtn1->click();
    finish_check();
    const QStringList texts = current_texts();
    EXPECT_EQ(texts[0], other ? "1.1.6 - Advanced" : "1.1.4 - Standard");
    EXPECT_EQ(texts[5], "1.2.17408");
    EXPECT_EQ(current_red(), (std::vector<bool>{true, false, false, false, false, true, false}));
    save_gallery(form.get(), QStringLiteral("version_check"));
    wait_closed();
}

TEST_F(VersionWindow, PortThatCannotOpenEndsTheCheckAtOnce)
{
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
    form->RzBitBtn1->click();
    deliver_posted();
    EXPECT_TRUE(boxes.saw("Can't connect to device")) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_TRUE(form->RzBitBtn1->isEnabled());
    EXPECT_FALSE(model().Timer1->enabled());
    EXPECT_EQ(link->sync().versions_for_window(), 0);
    EXPECT_TRUE(sim().received.empty()) << "nothing queued";
}

// The words must be complete before the 50th tick has counted: words that arrive only after
// it count as a time-out, and the "Current" column keeps the texts of the check before.
TEST_F(VersionWindow, WordsArrivingAfterTheFiftiethTickCountAsATimeOut)
{
    form->RzBitBtn1->click();
    finish_check();
    wait_closed();
    ASSERT_FALSE(current_texts()[0].isEmpty());

    struct late_case {
        int ticks_before_words;
        bool shown;
        uint16_t control_minor; // the words that do come differ from the ones shown before
    };
    const late_case cases[] = {{kVersionCheckTicks - 1, true, 9}, {kVersionCheckTicks, false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks_before_words);
        boxes.calls.clear();
        const QStringList before = current_texts();
        sim().faults.no_version_answer = true;
        sim().set_mcu_word(0x1022, c.control_minor);
        form->RzBitBtn1->click();
        ASSERT_TRUE(run_until([this] { return link->device_on_line() && link->sync().hardware_kind_requested() == 0; }));
        for (int i = 0; i < c.ticks_before_words; ++i)
            ASSERT_TRUE(tick(model().Timer1)) << i;
        EXPECT_EQ(model().wait_ticks, c.ticks_before_words);
        EXPECT_TRUE(model().running());
        report_all_versions();
        ASSERT_TRUE(pump_until([this] { return link->sync().versions_complete() != 0; }));
        ASSERT_TRUE(tick(model().Timer1));
        EXPECT_FALSE(model().running());
        ASSERT_TRUE(wait_link_quiet(*link));
        if (c.shown) {
            EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
            EXPECT_EQ(current_texts()[0],
                      QStringLiteral("1.%1.%2").arg(c.control_minor).arg(sim().mcu_word(0x1024)) + kind_suffix());
        } else {
            EXPECT_TRUE(boxes.saw("Can't connect to device")) << boxes.describe();
            EXPECT_EQ(current_texts(), before);
        }
        EXPECT_TRUE(form->RzBitBtn1->isEnabled());
        wait_closed();
    }
}

TEST_F(VersionWindow, NoWordsWithinFiftyTicksClosesTheLinkAndReports)
{
    sim().faults.no_version_answer = true;
    form->RzBitBtn1->click();
    ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
    for (int i = 1; i <= kVersionCheckTicks; ++i) {
        ASSERT_TRUE(tick(model().Timer1)) << i;
        ASSERT_TRUE(model().Timer1->enabled()) << i;
    }
    EXPECT_EQ(count_sent(hex("d0 02")), 0);
    ASSERT_TRUE(tick(model().Timer1));
    EXPECT_FALSE(model().Timer1->enabled());
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_TRUE(boxes.saw("Can't connect to device")) << boxes.describe();
    EXPECT_TRUE(form->RzBitBtn1->isEnabled());
    for (int r = 0; r < kVersionRows; ++r)
        EXPECT_TRUE(form->current_field(r)->text().isEmpty()) << r;
    wait_closed();
    EXPECT_EQ(count_sent(hex("d0 02")), 1);
}

TEST_F(VersionWindow, MissingHardwareKindShowsStandard)
{
    sim().set_hardware(true);
    sim().faults.no_hardware_kind_answer = true;
    form->RzBitBtn1->click();
    ASSERT_TRUE(run_until([this] { return link->sync().versions_complete() != 0; }));
    finish_check();
    EXPECT_EQ(current_texts()[0], "1.1.6 - Standard");
    wait_closed();
}

// A check while on line ends the running connection, and the program is off line afterwards.
TEST_F(VersionWindow, CheckWhileOnLineEndsOffLine)
{
    ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    form->RzBitBtn1->click();
    EXPECT_EQ(link->sync().versions_for_window(), 1) << "kept across the reopening of the port";
    finish_check();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(current_texts()[0].isEmpty());
    wait_closed();
    EXPECT_FALSE(link->device_on_line());
    EXPECT_EQ(count_sent(hex("d0 01")), 2);
    EXPECT_EQ(link->state(), LinkState::Probing);
}
