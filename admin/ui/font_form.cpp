// The language editor's font window (TFont_Form).
#include "admin/ui/font_form.h"

#include "admin/lang_files.h"
#include "admin/ui/language_main_form.h"
#include "core/ui/dialog_keys.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {
// These are the sizes for "Small" and "Large". Any stored size other than 8 is shown as "Large"
// (see FormShow).
constexpr int kSmallSize = 8;
constexpr int kLargeSize = 10;
} // namespace

TFont_Form::TFont_Form(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Font_Form"));
    setWindowTitle(QStringLiteral("Language Font Set"));
    auto* grid = new QGridLayout(this);

    RzLabel2 = new QLabel(QStringLiteral("Language:"), this);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    QFont bold = RzLabel2->font();
    bold.setBold(true);
    RzLabel2->setFont(bold);
    List_RzCbBox = new QComboBox(this);
    List_RzCbBox->setObjectName(QStringLiteral("List_RzCbBox"));
    List_RzCbBox->setEditable(false);
    RzLabel1 = new QLabel(QStringLiteral("Font Style"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzFontLB = new QListWidget(this);
    RzFontLB->setObjectName(QStringLiteral("RzFontLB"));
    RzLabel4 = new QLabel(QStringLiteral("Font Sample"), this);
    RzLabel4->setObjectName(QStringLiteral("RzLabel4"));
    RzLabel4->setMinimumHeight(32);
    RzLabel3 = new QLabel(QStringLiteral("Font Size:"), this);
    RzLabel3->setObjectName(QStringLiteral("RzLabel3"));
    Small_RzRBtn = new QRadioButton(QStringLiteral("Small"), this);
    Small_RzRBtn->setObjectName(QStringLiteral("Small_RzRBtn"));
    Small_RzRBtn->setChecked(true);
    Large_RzRBtn = new QRadioButton(QStringLiteral("Large"), this);
    Large_RzRBtn->setObjectName(QStringLiteral("Large_RzRBtn"));
    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    Cancel_RBBtn = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_RBBtn->setObjectName(QStringLiteral("Cancel_RBBtn"));

    grid->addWidget(RzLabel2, 0, 0);
    grid->addWidget(List_RzCbBox, 0, 1, 1, 2);
    grid->addWidget(RzLabel1, 1, 0);
    grid->addWidget(RzFontLB, 2, 0, 1, 3);
    grid->addWidget(RzLabel4, 3, 0, 1, 3);
    grid->addWidget(RzLabel3, 4, 0);
    grid->addWidget(Small_RzRBtn, 4, 1);
    grid->addWidget(Large_RzRBtn, 4, 2);
    grid->addWidget(RzBitBtn1, 5, 1);
    grid->addWidget(Cancel_RBBtn, 5, 2);
    resize(320, 360);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TFont_Form::RzBitBtn1Click);
    connect(Cancel_RBBtn, &QPushButton::clicked, this, &TFont_Form::Cancel_RBBtnClick);
    new DialogKeys(*this, RzBitBtn1, Cancel_RBBtn);
    // Both radio buttons go to the same handler, which only sets `changed`.
    connect(Small_RzRBtn, &QRadioButton::clicked, this, &TFont_Form::Small_RzRBtnClick);
    connect(Large_RzRBtn, &QRadioButton::clicked, this, &TFont_Form::Small_RzRBtnClick);
    // activated fires only on a user's choice, so FormShow's own index changes never trigger the
    // save prompt.
    connect(List_RzCbBox, &QComboBox::activated, this, [this](int) { List_RzCbBoxChange(); });
    // The sample label is redrawn in whichever face is current in the list.
    connect(RzFontLB, &QListWidget::currentTextChanged, this, [this](const QString& family) {
        QFont sample = RzLabel4->font();
        sample.setFamily(family);
        RzLabel4->setFont(sample);
    });
}

QString TFont_Form::selected_font() const
{
    const QListWidgetItem* item = RzFontLB->currentItem();
    return item ? item->text() : QString();
}

void TFont_Form::list_fonts()
{
    // The font list is filled at most once per instance, whichever of setVisible or select_font
    // calls first.
    if (fonts_listed_)
        return;
    fonts_listed_ = true;
    for (const QString& family : QFontDatabase::families()) {
        auto* item = new QListWidgetItem(family, RzFontLB);
        // Each item is drawn in its own face, so the list itself previews the fonts.
        item->setFont(QFont(family));
    }
}

void TFont_Form::select_font(const QString& family)
{
    list_fonts();
    QList<QListWidgetItem*> found = RzFontLB->findItems(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        found = RzFontLB->findItems(platform::stand_in_family(family), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        RzFontLB->setCurrentItem(found.front());
}

void TFont_Form::setVisible(bool visible)
{
    // The list is filled before the window becomes visible, so the window never shows an empty
    // list.
    if (visible)
        list_fonts();
    QWidget::setVisible(visible);
}

void TFont_Form::showEvent(QShowEvent* e)
{
    // The combo and font choice are set up before the window is moved and shown.
    FormShow();
    // Centred on the main window (the screen's centre stands in when it is not known).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QWidget::showEvent(e);
}

void TFont_Form::FormShow()
{
    // Without an editor (the start-up instance), the controls keep whatever they hold.
    if (!editor_)
        return;
    lang_table_s& table = editor_->table();
    List_RzCbBox->clear();
    QStringList names;
    for (const lang_entry_s& l : table.languages)
        names << QString::fromUtf8(l.name);
    // The names are sorted, so combo indexes do not match table order; every lookup goes by the
    // text.
    names.sort();
    List_RzCbBox->addItems(names);
    // For the default language, the first sorted name and "Small" are chosen. Otherwise findText
    // may give -1; then the combo is empty, no language is found, and the font and size stay
    // unchanged.
    if (table.current_language == kDefaultLanguage) {
        List_RzCbBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
        Small_RzRBtn->setChecked(true);
    } else {
        List_RzCbBox->setCurrentIndex(List_RzCbBox->findText(QString::fromUtf8(table.current_language)));
    }
    if (const lang_entry_s* l = table.language(List_RzCbBox->currentText().toUtf8())) {
        select_font(QString::fromUtf8(l->font_name));
        (l->font_size == kSmallSize ? Small_RzRBtn : Large_RzRBtn)->setChecked(true);
    }
    // Reset last, because loading a stored size here is not a user change.
    changed = 0;
}

void TFont_Form::store_font(const QByteArray& language)
{
    // editor_ is used here without a check; both callers check it first.
    lang_table_s& table = editor_->table();
    lang_entry_s* l = table.language(language);
    if (!l)
        return;
    changed = 0;
    const QString face = selected_font();
    // An empty selection keeps the stored face, but the size is always written.
    if (!face.isEmpty())
        l->font_name = face.toUtf8();
    l->font_size = Small_RzRBtn->isChecked() ? kSmallSize : kLargeSize;
    if (table.auto_save)
        editor_->save_lang_set();
    // For the language in use, its .lng file is deleted and rewritten, and the language is applied
    // again only if the write succeeds.
    if (language == table.current_language) {
        editor_->delete_lng_file(language);
        if (editor_->write_lng_file(language))
            editor_->apply_language();
    }
}

void TFont_Form::RzBitBtn1Click()
{
    if (editor_) {
        const QByteArray language = List_RzCbBox->currentText().toUtf8();
        if (const lang_entry_s* l = editor_->table().language(language))
            if (l->font_name != selected_font().toUtf8() || changed)
                store_font(language);
    }
    close();
}

void TFont_Form::List_RzCbBoxChange()
{
    if (!editor_)
        return;
    const QByteArray language = List_RzCbBox->currentText().toUtf8();
    const lang_entry_s* l = editor_->table().language(language);
    // The prompt appears only when the selected face differs from that language's stored face or a
    // size button was clicked; "Yes" stores both into it.
    if (!l || (l->font_name == selected_font().toUtf8() && !changed))
        return;
    if (platform::message_box(QStringLiteral("Language Font Set"),
                              QStringLiteral("This language set is changed. Do you want save this set?"),
                              platform::MsgIcon::Warning, platform::MsgButtons::YesNo)
        == platform::MsgAnswer::Yes)
        store_font(language);
}

void TFont_Form::Small_RzRBtnClick()
{
    changed = 1;
}

void TFont_Form::Cancel_RBBtnClick()
{
    close();
}

void TFont_Form::closeEvent(QCloseEvent* e)
{
    // The editor is told on every close, whether by OK, Cancel or the title bar.
    if (editor_)
        editor_->dialog_closed();
    QWidget::closeEvent(e);
}
