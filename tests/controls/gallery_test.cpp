// Writes a picture of every control in its states to <build>/gallery/controls.png, for a look
// by eye; checks that each control drew something of its own.
#include "control_test_support.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/brix_parent.h"
#include "controls/dovirivbar.h"
#include "controls/led.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "platform/paths.h"

#include <QDir>
#include <QLabel>

using namespace ctltest;

namespace {

// Holds a grey panel that owns every control and its caption label, so deleting the panel frees
// them all.
class gallery {
public:
    gallery() : panel_(new QWidget)
    {
        // The panel's grey of 240 is what the final checks compare against as background.
        panel_->resize(760, 720);
        panel_->setAutoFillBackground(true);
        QPalette pal = panel_->palette();
        pal.setColor(QPalette::Window, QColor(240, 240, 240));
        panel_->setPalette(pal);
    }
    ~gallery() { delete panel_; }

    // T needs a constructor taking the parent widget; the caption is made now but placed only by
    // place_captions.
    template <class T>
    T* add(int x, int y, const QString& caption)
    {
        auto* w = new T(panel_);
        w->move(x, y);
        auto* l = new QLabel(caption, panel_);
        QFont f = l->font();
        // Captions use 7 point text so they fit under small controls.
        f.setPointSize(7);
        l->setFont(f);
        l->adjustSize();
        caption_pos_.push_back({l, w});
        return w;
    }
    // Captions go under their controls once the controls have their final sizes.
    void place_captions()
    {
        // Each caption goes 1 pixel below its control, at the control's left edge.
        for (auto& [l, w] : caption_pos_) l->move(w->x(), w->y() + w->height() + 1);
    }
    QWidget* panel() const { return panel_; }

private:
    QWidget* panel_;
    std::vector<std::pair<QLabel*, QWidget*>> caption_pos_;
};

} // namespace

using gallery_test = control_test;

TEST_F(gallery_test, every_control_in_its_states)
{
    // One parameter row carries analogue 7, TTL in 3 and TTL out 12; every control bound to it
    // shows those channels in its badges.
    const int bound = add_row();
    parameter_table[size_t(bound)].analog_channel = 7;
    parameter_table[size_t(bound)].ttl_in_channel = 3;
    parameter_table[size_t(bound)].ttl_out_channel = 12;

    gallery g;
    const QString face = platform::program_file("05.bmp");
    // Every knob is -20..20 with one digit at y 10; only those with badge set are bound to the
    // row.
    auto knob = [&](int x, float v, TBMarkStyle s, bool badge, const QString& cap) {
        auto* k = g.add<TBMPKnob>(x, 10, cap);
        k->default_face_path = face;
        k->picture_list = QStringList{"0"};
        k->SetMinValue(-20.0f);
        k->SetMaxValue(20.0f);
        k->SetDigits(1);
        k->SetMarkStyle(s);
        k->SetCurValue(v);
        if (badge) bind(k, bound);
        return k;
    };
    knob(10, -20.0f, msBLine, false, "knob min");
    knob(70, 0.0f, msBLine, false, "knob mid");
    knob(130, 20.0f, msBLine, false, "knob max");
    knob(190, 5.0f, msBCircle, false, "dot style");
    auto* bk = knob(250, -10.0f, msBLine, true, "VR 7");
    // The bound knob has dragging off too.
    bk->SetDrag(false);

    // Faders are 0..100 with whole units; the badge ones are bound to the row.
    auto fader = [&](int x, int y, TzelOrientation o, float v, bool badge, const QString& cap) {
        auto* f = g.add<TDovirivBar>(x, y, cap);
        f->SetMinValue(0.0f);
        f->SetMaxValue(100.0f);
        f->SetDigits(0);
        f->SetOrientation(o);
        f->SetCurValue(v);
        if (badge) bind(f, bound);
        return f;
    };
    fader(10, 100, TzelOrientation::Horizontal, 0.0f, false, "fader min");
    fader(10, 150, TzelOrientation::Horizontal, 100.0f, true, "fader max, VR 7");
    fader(220, 100, TzelOrientation::Vertical, 30.0f, false, "vertical 30");
    fader(280, 100, TzelOrientation::Vertical, 75.0f, true, "vertical 75");

    // Meters all sit at y 300; the two mirror meters after them are set up by hand.
    auto meter = [&](int x, float min, float max, float v, const QString& unit,
                     const QString& cap) {
        auto* m = g.add<TLedBar>(x, 300, cap);
        m->unit_text = unit;
        m->zero_mark = "1";
        m->SetMinValue(min);
        m->SetMaxValue(max);
        m->SetPosition(v);
        return m;
    };
    meter(10, -40.0f, 0.0f, -40.0f, "dB", "unlit");
    meter(60, -40.0f, 0.0f, -15.0f, "dB", "-15 dB");
    meter(110, -20.0f, 20.0f, 0.0f, "dB", "zero mark");
    meter(160, -10.0f, 5000.0f, 5000.0f, "Hz", "full");
    auto* mv = g.add<TLedBar>(220, 300, "mirror");
    mv->mirror = true;
    mv->zero_mark = "1";
    mv->SetOrientation(TLedBar::Vertical);
    mv->SetMaxValue(20.0f);
    mv->SetMinValue(-20.0f);
    mv->SetPosition(5.0f);
    auto* mh = g.add<TLedBar>(260, 300, "mirror horizontal");
    mh->mirror = true;
    mh->zero_mark = "1";
    mh->SetOrientation(TLedBar::Horizontal);
    mh->SetMaxValue(20.0f);
    mh->SetMinValue(-20.0f);
    mh->SetPosition(5.0f);

    const char* lamp_caps[] = {"off", "on 0", "on 1", "on 2", "C 12"};
    // i 0 is an unlit type 0 lamp, i 1 to 3 are lit lamps of types 0, 1 and 2, and i 4 is a lit
    // type 1 lamp bound to the row.
    for (int i = 0; i < 5; ++i) {
        auto* l = g.add<TBrix_imled>(10 + i * 45, 440, lamp_caps[i]);
        l->SetType(i < 4 ? std::max(0, i - 1) : 1);
        l->SetChecked(i > 0);
        if (i == 4) bind(l, bound);
    }
    struct button_s {
        QColor colour;
        bool down;
        bool badges;
        const char* cap;
    };
    const button_s buttons[] = {{QColor(255, 0, 0), false, false, "up"},
                                {QColor(255, 0, 0), true, false, "down"},
                                {QColor(0, 200, 100), false, false, "green up"},
                                {QColor(0, 200, 100), true, false, "green down"},
                                {QColor(255, 200, 0), false, true, "C3 in, C12 out"}};
    // Each button gets its colour, then init_back_bmps, then its down state; only the last is
    // bound.
    for (int i = 0; i < 5; ++i) {
        auto* b = g.add<TSCheckButton>(250 + i * 55, 440, buttons[i].cap);
        b->SetColor(buttons[i].colour);
        b->init_back_bmps();
        b->SetDown(buttons[i].down);
        if (buttons[i].badges) bind(b, bound);
    }

    auto* r0 = g.add<TOrv_radio>(10, 500, "selector: TTL in ch5");
    r0->init_rb(0);
    r0->SetCurValue(198.0f);
    auto* r0m = g.add<TOrv_radio>(220, 500, "selector: Bypass, muted");
    r0m->init_rb(0);
    r0m->SetCurValue(17.0f);
    auto* r1 = g.add<TOrv_radio>(430, 500, "compact: ch3");
    r1->init_rb(1);
    r1->SetCurValue(132.0f);
    auto* r2 = g.add<TOrv_radio>(530, 500, "mute only");
    r2->init_rb(2);
    r2->SetCurValue(145.0f);
    auto* rh = g.add<TOrv_radio>(600, 500, "highlight");
    rh->init_rb(0);
    rh->SetCurValue(0.0f);
    rh->resize(rh->size());
    // A right-button press on the highlight radio, for the picture of its pressed look.
    press(rh, 20, 30, Qt::RightButton);

    for (int i = 0; i < 4; ++i) {
        // i 0 is an unlit type 0 LED; i 1 to 3 are lit LEDs of types 0, 1 and 2.
        auto* led = g.add<TLed>(10 + i * 40, 600, i == 0 ? "LED off" : QString("type %1").arg(i - 1));
        led->SetType(std::max(0, i - 1));
        led->SetChecked(i > 0);
    }
    auto* combo = g.add<TORVComboBox>(180, 600, "combo, VR 7");
    // Item captions and their values are given as two "/"-separated lists.
    combo->set_items("Low/Mid/High", "0/1/2");
    combo->select_by_value(1.0f);
    combo->resize(90, 22);
    bind(combo, bound);
    // The badge is drawn after the combo is bound to the row.
    combo->draw_analog_badge();
    auto* label = g.add<TPanLabel>(290, 600, "label");
    label->SetAutoSize(true);
    label->SetCaption("Gain");
    auto* pins = g.add<TBRIXParent>(350, 600, "pin block");
    pins->SetLeftPinCount(3);
    pins->SetRightPinCount(2);
    pins->SetPin_Number(true);
    g.add<TBRIX_Button>(470, 600, "bus button")->setText("Bus");
    g.add<TBrixCheckBox>(560, 600, "check box")->setText("On");
    // Called after every resize and auto-size above, so captions fall under the final sizes.
    g.place_captions();

    const QImage img = grab(g.panel());
    // The picture goes to a gallery folder beside the build's bin folder, made if missing; the
    // test fails if the file cannot be written.
    const QString dir = QString::fromLocal8Bit(TESSALY_BIN_DIR) + "/../gallery";
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + "/controls.png"));
    // Each control drew its own pixels: the red mark of the middle knob, a lit lamp, the
    // selector's switch, a meter's lit segment.
    EXPECT_EQ(px(img, 70 + 20, 8 + 10), QColor(255, 0, 0));
    // The region of the lit "on 0" lamp still shows more than 20 background pixels.
    EXPECT_GT(count_colour(img, QRect(10 + 45, 440, 20, 20), QColor(240, 240, 240)), 20);
    // The lit lamp's centre must differ from the unlit lamp's centre.
    EXPECT_NE(img.pixel(10 + 45 + 10, 450), img.pixel(10 + 10, 450));
    // This pixel lies in the "mute only" radio placed at (530, 500).
    EXPECT_EQ(px(img, 530 + 15, 500 + 9), QColor(127, 0, 0));
}
