// The "Version Check" window (TGetVer_Form).
#include "comm/ui/getver_form.h"
#include "comm/link_session.h"
#include "comm/ui/link_error_box.h"

#include "comm/version_check.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Every version field has the same fixed width, so the rows of both columns line up.
constexpr int kFieldWidth = 150;
// Table rows below this index go into the "SW Ver." group after "AP Ver."; the rest go into "HW
// Ver.".
constexpr int kSoftwareRows = 2; // "Control Ver." and "Audio Ver." (after "AP Ver.")

QLineEdit* field(QWidget* parent, int number)
{
    // The fields are read-only and never take focus, so Tab skips them. Their object names
    // RzEdit1..RzEdit16 are one more than their index in RzEdit.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("RzEdit%1").arg(number));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(kFieldWidth);
    return e;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

void set_text_colour(QLineEdit* e, const QColor& colour)
{
    // Only the palette's Text role changes; the field keeps its other colours.
    QPalette p = e->palette();
    p.setColor(QPalette::Text, colour);
    e->setPalette(p);
}

// One column: its "SW Ver." and "HW Ver." groups with a caption and a field per row. The
// fields are numbered from first_edit; the first is "AP Ver.".
struct column_s {
    QGroupBox* column;
    QGroupBox* software;
    QGroupBox* hardware;
    QLineEdit* program;
    std::array<QLineEdit*, kVersionRows> rows;
};

// `names` holds the object names of the column group, the software group and the hardware group,
// in that order. The "AP Ver." field gets number first_edit; table row r gets first_edit + 1 + r.
column_s build_column(QWidget* parent, const char* names[3], const QString& title, int first_edit)
{
    column_s c{};
    c.column = group(parent, names[0], title);
    c.software = group(c.column, names[1], QStringLiteral("SW Ver."));
    c.hardware = group(c.column, names[2], QStringLiteral("HW Ver."));
    auto* sw = new QGridLayout(c.software);
    auto* hw = new QGridLayout(c.hardware);
    sw->addWidget(new QLabel(QStringLiteral("AP Ver."), c.software), 0, 0);
    c.program = field(c.software, first_edit);
    sw->addWidget(c.program, 0, 1);
    const auto& rows = version_rows(false);
    for (int r = 0; r < kVersionRows; ++r) {
        const bool software = r < kSoftwareRows;
        QWidget* box = software ? static_cast<QWidget*>(c.software) : c.hardware;
        QGridLayout* grid = software ? sw : hw;
        const int line = software ? r + 1 : r - kSoftwareRows;
        grid->addWidget(new QLabel(QLatin1String(rows[size_t(r)].caption), box), line, 0);
        c.rows[size_t(r)] = field(box, first_edit + 1 + r);
        grid->addWidget(c.rows[size_t(r)], line, 1);
    }
    auto* v = new QVBoxLayout(c.column);
    v->addWidget(c.software);
    v->addWidget(c.hardware);
    // The stretch keeps both groups at the top of the column when the other column is taller.
    v->addStretch();
    return c;
}
} // namespace

TGetVer_Form::TGetVer_Form(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      check_(new VersionCheck(link, this))
{
    setObjectName(QStringLiteral("GetVer_Form"));
    setWindowTitle(QStringLiteral("Version Check"));

    const char* compatible_names[3] = {"RzGroupBox1", "RzGroupBox5", "RzGroupBox2"};
    const char* current_names[3] = {"RzGroupBox3", "RzGroupBox6", "RzGroupBox4"};
    // The "Current" fields start at number 9, after the 8 fields of "Compatible". Filling RzEdit
    // below with 9 + r stays inside its 16 entries only while kVersionRows is at most 7.
    const column_s left = build_column(this, compatible_names, QStringLiteral("Compatible"), 1);
    const column_s right = build_column(this, current_names, QStringLiteral("Current"), 9);
    RzGroupBox1 = left.column;
    RzGroupBox5 = left.software;
    RzGroupBox2 = left.hardware;
    RzGroupBox3 = right.column;
    RzGroupBox6 = right.software;
    RzGroupBox4 = right.hardware;
    compatible_ = left.rows;
    current_ = right.rows;
    RzEdit[0] = left.program;
    RzEdit[8] = right.program;
    for (int r = 0; r < kVersionRows; ++r) {
        RzEdit[size_t(1 + r)] = compatible_[size_t(r)];
        RzEdit[size_t(9 + r)] = current_[size_t(r)];
    }

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzBitBtn1 = new QPushButton(QStringLiteral("Check"), RzPanel1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    auto* panel = new QHBoxLayout(RzPanel1);
    panel->addStretch();
    panel->addWidget(RzBitBtn1);
    panel->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addWidget(RzGroupBox1);
    columns->addWidget(RzGroupBox3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(columns);
    root->addWidget(RzPanel1);
    // The window takes the layout's size and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Program version and the compatible versions; "Current" stays empty until a check.
    RzEdit[0]->setText(check_->program_version());
    // Both "AP Ver." fields show this program's version; only the rows below are read from the
    // processor.
    RzEdit[8]->setText(check_->program_version());
    for (int r = 0; r < kVersionRows; ++r)
        compatible_[size_t(r)]->setText(check_->compatible()[size_t(r)]);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TGetVer_Form::RzBitBtn1Click);
    // The model decides when "Check" can be pressed; the button follows its signal directly.
    connect(check_, &VersionCheck::check_enabled, RzBitBtn1, &QWidget::setEnabled);
    connect(check_, &VersionCheck::current_changed, this, &TGetVer_Form::show_current_versions);
    // Messages of the timer step open once the step has returned.
    connect(
        check_, &VersionCheck::error, this,
        [this](LinkError code, const QString& detail) { show_link_error(code, detail, this); },
        Qt::QueuedConnection);
    connect(
        check_, &VersionCheck::port_in_use, this, [this](const port_refusal_s& r) { show_port_refusal(r, this); },
        Qt::QueuedConnection);
    // No Cancel or Close button: Escape closes the window, not while a check runs.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes_when([use = &link.port_use()] {
        return !use->runs(PortOperation::VersionCheck);
    });

    // Centred on the desktop.
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
}

TGetVer_Form::~TGetVer_Form() = default;

// Starts the check; the results arrive later through current_changed and the error signals.
void TGetVer_Form::RzBitBtn1Click() { check_->check(); }

void TGetVer_Form::show_current_versions()
{
    const version_fields_t& fields = check_->current();
    for (int r = 0; r < kVersionRows; ++r) {
        QLineEdit* e = current_[size_t(r)];
        e->setText(fields[size_t(r)].text);
        // Each field is set to red or back to black, so a mismatch from an earlier check does not
        // stay red once it matches.
        set_text_colour(e, fields[size_t(r)].mismatch ? Qt::red : Qt::black);
    }
}
