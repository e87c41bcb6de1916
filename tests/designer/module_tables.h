#pragma once
// Layout tables of the module window tests (written into the test's program folder).
#include <QByteArray>

namespace mwtest {

// Every first-level keyword. Rows: 0 Gain knob, 1 Level fader, 2..4 group buttons A, B, C
// (B pressed), 5 Toggle ("Mask"), 6 Mode combo, 7 Enable check box, 8 Signal lamp, 9 Meter,
// 10 Curve graph button.
inline const QByteArray kAllTable =
    "Controls of a test module\n"
    "GroupBox,Box,4,4,330,220,Box,,,0,,0,,0,,,,,\n"
    "BMPknob,Gain,10,20,41,57,-10,10,K0 Gain,4,,1,@0/#1,1,2.5,,Gain,-1,-1\n"
    "DovirivBar,Level,60,20,190,23,0,100,P3 Level,4,,1,,0,40,,Level,-1,-1\n"
    "SCheckButton,A,10,90,35,20,,1,B0 A,3,,1,,0,0,,SelA,-1,-1\n"
    "SCheckButton,B,50,90,35,20,,1,B1 B,3,,1,,0,1,,SelB,-1,-1\n"
    "SCheckButton,C,90,90,35,20,,1,B2 C,3,,1,,0,0,,SelC,-1,-1\n"
    "SCheckButton,Toggle,130,90,35,20,,,B0 Toggle,3,,1,,0,0,,Mask,-1,-1\n"
    "ORVComboBox,Mode,10,120,100,22,Low/Mid/High,0/1/2,C0 Mode,4,,1,,0,1,,Mode,-1,-1\n"
    "BrixCheckBox,Enable,120,120,80,20,Enable,,,0,,1,,0,0,,Enable,-1,-1\n"
    "Brix_imled,Signal,210,120,20,20,1,,L0 Signal,2,,1,,0,0,,Signal,-1,-1\n"
    "LedBar,Meter,260,20,40,100,-60,0,dB/#1,0,,1,,0,-20,,Meter,-1,-1\n"
    "GrpBtn,Curve,10,150,80,24,@0/w300/h200,@30:280:10:180/#-60:6:10:-60:6:10,@255:65280,0,14737632,1,,0,0,,Curve,-1,-1\n"
    "PanLabel,Caption,100,150,60,16,Caption text,,,0,,0,,0,,,,,\n"
    "Panel,Frame,100,180,50,20,,,,0,,0,,0,,,,,\n";

// Two EQ bands, a bypass-all, a symmetry switch and a fader that is no EQ member.
// Rows: 0 graph button, 1..3 band 0 freq/gain/width, 4 band 0 bypass, 5..7 band 1,
// 8 band 1 bypass, 9 bypass all, 10 symmetry, 11 fader.
inline const QByteArray kEqTable =
    "EQGrpBtn,EQ,200,10,80,24,,,,0,14737632,1,,2,0,,EQ_Graph,-1,-1\n"
    "BMPknob,F1,10,10,41,57,20,20000,K0 F1,4,,1,EQGrp,0,100,0,CenterFreq@1,-1,-1\n"
    "BMPknob,G1,60,10,41,57,-15,15,K0 G1,4,,1,EQGrp,1,3,0,Level@2,-1,-1\n"
    "BMPknob,W1,110,10,41,57,0.05,3,K0 W1,4,,1,EQGrp,2,1.5,0,Bandwidth@3,-1,-1\n"
    "SCheckButton,B1,160,10,35,20,,,B0 B1,3,,1,EQGrp,0,1,0,Bypass,-1,-1\n"
    "BMPknob,F2,10,80,41,57,20,20000,K0 F2,4,,1,EQGrp,0,2000,1,CenterFreq@1,-1,-1\n"
    "BMPknob,G2,60,80,41,57,-15,15,K0 G2,4,,1,EQGrp,1,-6,1,Level@2,-1,-1\n"
    "BMPknob,W2,110,80,41,57,0.05,3,K0 W2,4,,1,EQGrp,2,0.5,1,Bandwidth@3,-1,-1\n"
    "SCheckButton,B2,160,80,35,20,,,B0 B2,3,,1,EQGrp,0,0,1,Bypass,-1,-1\n"
    "SCheckButton,All,200,80,35,20,,,B0 All,3,,1,EQGrp,0,0,-2,Bypass_All,-1,-1\n"
    "SCheckButton,Symm,240,80,35,20,,,B0 Symm,3,,1,EQGrp,0,1,0,Symm,-1,-1\n"
    "DovirivBar,Trim,10,150,190,23,-10,10,P0 Trim,4,,1,,1,0,,Trim,-1,-1\n";

// A knob, then a level group of five rows filled by the "_2" lines. Rows: 0 knob,
// 1..5 the group: knob, fader, check button, check box, selector.
inline const QByteArray kLevelTable =
    "BMPknob,Main,10,10,41,57,0,10,K0 Main,4,,1,,0,5,,Main,-1,-1\n"
    "Strip,Strip,0,0,0,0,Strip,,K1_P0_B0_X0_S0_,0,,5,,,,,,,\n"
    "levelbutton,3,60,20,80,24,Strip,,,0,,0,,0,,,,,-1\n"
    "GroupBox_2,Strip,4,4,320,150,Strip,,,0,,0,,0,,,,,\n"
    "PanLabel_2,Title,10,20,60,16,Channel,,,0,,0,,0,,,,,\n"
    "BMPknob_2,Trim,10,40,41,57,-10,10,K1 Trim,4,,-1,,1,1.5,,Trim,0,\n"
    "DovirivBar_2,Fader,60,40,190,23,-60,12,P0 Fader,4,,-1,,1,-6,,Fader,0,\n"
    "SCheckButton_2,Mute,60,80,35,20,Hidden_Open_Muted_,,B0 Mute,3,,-1,,0,1,,Mute,0,\n"
    "BrixCheckBox_2,Link,160,80,80,20,Link,,,0,,-1,,0,1,,Link,0,\n"
    "Orv_radio_2,Source,10,110,200,45,,,S0 Source,0,,-1,,0,132,,!Extenal,0,\n";

// A lamp and a meter on one DSP word, a meter of an MCU row and a lamp of an unbound row
// (the output targets are set by the test). Rows: 0 lamp, 1 meter, 2 meter, 3 lamp.
inline const QByteArray kMeterTable =
    "Brix_imled,Led,10,10,20,20,0,,L0 Led,2,,1,,0,0,,Led,-1,-1\n"
    "LedBar,Level,40,10,40,100,-60,0,dB,0,,1,,0,-60,,Level,-1,-1\n"
    "LedBar,Mcu,100,10,40,100,-60,0,dB,0,,1,,0,-60,,Mcu,-1,-1\n"
    "Brix_imled,Off,160,10,20,20,0,,L0 Off,2,,1,,0,0,,Off,-1,-1\n";

// Only lines that make no row.
inline const QByteArray kNoRowTable =
    "PanLabel,Title,10,10,60,16,Nothing to bind,,,0,,0,,0,,,,,\n"
    "GroupBox,Box,4,4,100,50,Box,,,0,,0,,0,,,,,\n";

// A knob line that makes no row: the check button after it finds none left.
inline const QByteArray kShortTable =
    "BMPknob,Gain,10,10,41,57,0,10,K0 Gain,4,,0,,0,5,,Gain,-1,-1\n"
    "SCheckButton,Mute,60,10,35,20,,,B0 Mute,3,,1,,0,0,,Mute,-1,-1\n";

// A letter where the left edge (an integer column) belongs.
inline const QByteArray kBadIntTable =
    "BMPknob,Gain,1O,10,41,57,0,10,K0 Gain,4,,1,,0,5,,Gain,-1,-1\n";

// A lamp type, a colour and a curve link that are not numbers.
inline const QByteArray kBadTextTable =
    "Brix_imled,Led,10,10,20,20,red,,L0 Led,2,,1,,0,0,,Led,-1,-1\n"
    "GrpBtn,Curve,40,10,80,24,@4/w300/h200,@30:280:10:180/#10:1:1:-40:5:10,@255,0,blue,1,,0,0,,Curve,-1,-1\n"
    "BMPknob,Freq,130,10,41,57,20,20000,K0 Freq,4,,1,@0/#x,0,100,,Freq,-1,-1\n";

// Lamp types outside 0..2 (a lit lamp of such a type would show nothing).
inline const QByteArray kBadLampTable =
    "Brix_imled,Led,10,10,20,20,1,,L0 Led,2,,1,,0,0,,Led,-1,-1\n"
    "Brix_imled,High,40,10,20,20,3,,L0 High,2,,1,,0,0,,High,-1,-1\n"
    "Brix_imled,Low,70,10,20,20,-1,,L0 Low,2,,1,,0,0,,Low,-1,-1\n";

} // namespace mwtest
