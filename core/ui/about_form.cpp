/*
 * Builds the frameless, stay-on-top About window and the edition-dependent texts it shows. Free
 * functions map an edition value to a product label and a maker's notice, and cut a version text
 * down to its label. set_edition_texts applies the first two, while showEvent calls FormShow to
 * refill the version labels from build values each time the window is shown. The layout stacks
 * picture and product, a three-row version grid, the notice and the OK button, and construction
 * centres the window on the primary screen.
 */
#include "core/ui/about_form.h"

#include "core/build_config.h"
#include "core/ui/dialog_keys.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kClientWidth = 295;
constexpr int kClientHeight = 234;
constexpr int kPictureSize = 48;
constexpr int kProductPixels = 19;
constexpr int kVersionColumn = 110; // the values stand from x 140 while the captions leave room

QLabel* label(QWidget* parent, const char* name, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}
} // namespace

std::optional<QString> about_product_label(int32_t edition)
{
    if (edition == build::kEditionORV)
        return QStringLiteral("Corvanix");
    if (edition == build::kEditionKLT8)
        return QStringLiteral("Veltrane");
    if (edition == build::kEditionQZ310)
        return QStringLiteral("QZ - 310");
    // An unknown edition value gives nullopt, and set_edition_texts then leaves its labels
    // unchanged.
    return std::nullopt;
}

std::optional<QString> about_maker_notice(int32_t edition)
{
    const auto product = about_product_label(edition);
    if (!product)
        return std::nullopt;
    // The notice is the product label followed by fixed lines, so it exists only for editions that
    // have a label.
    return *product + QStringLiteral(" processor designer\n"
                                     "by the Tessaly developers.\n"
                                     "All rights reserved.");
}

QString about_version_label(const QString& version_text)
{
    const qsizetype dot = version_text.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("v") + (dot >= 0 ? version_text.left(dot) : version_text);
}

TAboutForm::TAboutForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // The window keeps 295 by 234; the layouts arrange widgets inside that size and never resize
    // the window.
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kPictureSize, kPictureSize);
    // The picture is scaled to 48 by 48 whatever the size of the image.
    Image1->setScaledContents(true);

    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Corvanix"));
    QFont pf(QStringLiteral("Arial"));
    // Sized in pixels rather than points, so the product text keeps its height whatever the
    // screen's DPI.
    pf.setPixelSize(kProductPixels);
    RzLabel1->setFont(pf);
    RzLabel3 = label(this, "RzLabel3", QString());

    RzLabel2 = label(this, "RzLabel2", QStringLiteral("System version:"));
    APV_label = label(this, "APV_label", QString(), true);
    RzLabel6 = label(this, "RzLabel6", QStringLiteral("Sub version:"));
    APSV_label = label(this, "APSV_label", QString(), true);
    RzLabel4 = label(this, "RzLabel4", QStringLiteral("File version:"));
    FLV_label = label(this, "FLV_label", QString(), true);

    RzLabel5 = new QLabel(this);
    RzLabel5->setObjectName(QStringLiteral("RzLabel5"));
    RzLabel5->setWordWrap(true);
    RzLabel5->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setFixedSize(80, 26);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TAboutForm::RzBitBtn1Click);
    // "OK" only closes the window: it is the Close button too.
    new DialogKeys(*this, RzBitBtn1, RzBitBtn1);

    // Laid out as designed (picture and product at the top, the versions with their values
    // from x 140, the notice, the button), each label as wide as its text: a longer
    // translation pushes its neighbours on instead of running into them.
    auto* product = new QVBoxLayout;
    product->setSpacing(8);
    product->addWidget(RzLabel1);
    product->addWidget(RzLabel3);
    product->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(product, 1);
    auto* versions = new QGridLayout;
    versions->setContentsMargins(8, 0, 0, 0);
    versions->setHorizontalSpacing(6);
    versions->setVerticalSpacing(4);
    // With the root's 16-pixel left margin, the grid's 8-pixel margin and 6-pixel spacing, values
    // start at 16 + 8 + 110 + 6 = 140 when the captions fit.
    versions->setColumnMinimumWidth(0, kVersionColumn);
    versions->setColumnStretch(1, 1);
    const std::pair<QLabel*, QLabel*> rows[] = {{RzLabel2, APV_label}, {RzLabel6, APSV_label}, {RzLabel4, FLV_label}};
    for (int r = 0; r < 3; ++r) {
        versions->addWidget(rows[r].first, r, 0);
        versions->addWidget(rows[r].second, r, 1);
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 8);
    root->setSpacing(6);
    root->addLayout(top);
    root->addLayout(versions);
    // The notice takes the stretch, so spare height goes to it rather than between the version
    // rows.
    root->addWidget(RzLabel5, 1);
    root->addWidget(RzBitBtn1, 0, Qt::AlignHCenter);

    // Centred on the desktop.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Centred using the fixed client size, since a frameless window has no frame to add.
        // Without a primary screen the default position stays.
        move(r.center().x() - kClientWidth / 2, r.center().y() - kClientHeight / 2);
    }
}

bool TAboutForm::load_picture(const QString& path)
{
    QImageReader reader(path);
    const QImage img = reader.read();
    // A failed read leaves any earlier pixmap in place.
    if (img.isNull())
        return false;
    Image1->setPixmap(QPixmap::fromImage(img));
    return true;
}

void TAboutForm::set_edition_texts(int32_t edition)
{
    if (const auto p = about_product_label(edition)) {
        RzLabel1->setText(*p);
    }
    if (const auto n = about_maker_notice(edition))
        RzLabel5->setText(*n);
}

void TAboutForm::FormShow()
{
    RzLabel3->setText(about_version_label(QString::fromLatin1(build::kVersionText)));
    APV_label->setText(QString::number(build::kSystemVersion));
    APSV_label->setText(QString::number(build::kSubVersion));
    FLV_label->setText(QString::number(build::kFileVersion));
}

void TAboutForm::showEvent(QShowEvent* e)
{
    // Filled before the base class's show handling, so the labels hold current values when first
    // painted.
    FormShow();
    QWidget::showEvent(e);
}

void TAboutForm::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // A borderless window: a thin outline keeps it apart from what lies behind.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // Shrunk by one pixel so the right and bottom edges of the outline fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAboutForm::RzBitBtn1Click()
{
    // The DialogKeys helper routes both of its keys to this same button, so each of them ends
    // here.
    close();
}
