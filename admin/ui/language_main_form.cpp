/*
 * Builds the language editor window: a tool bar, a tree of windows and component classes, a grid
 * with one row per table item and one column per language, and fields to edit the selected cell.
 * start() fills table_ from the table file or by harvesting the program's windows, records the
 * tree data, and applies the current language. The tree and grid are built later by make_view, on
 * the first show or the first use. complete_table adds the dialogs' texts and tree nodes when they
 * are pending, and every save and file write calls it first. Typing changes the grid cell at once
 * and changes table_ only when the selection moves or a save runs.
 */
#include "admin/ui/language_main_form.h"

#include "admin/lang_files.h"
#include "admin/lang_names.h"
#include "admin/lang_set_file.h"
#include "admin/ui/font_form.h"
#include "admin/ui/lang_dialogs.h"
#include "admin/ui/lang_walk.h"
#include "admin/ui/progress_form.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/style_icons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace {

constexpr int kClientWidth = 599;
constexpr int kClientHeight = 473;
constexpr int kTreeWidth = 207;
constexpr int kEditPanelHeight = 76;
constexpr int kColumnWidth = 100;
constexpr int kToolButtonWidth = 60;
constexpr int kToolButtonHeight = 40;
// Column 0 shows the window name and carries the item's window and key in its roles. Column 1
// shows the designed text, and the languages follow from column 2 in table order.
constexpr int kLabelColumn = 0;
constexpr int kDefaultColumn = 1;
constexpr int kFirstLanguageColumn = 2;

// Roles of a grid row's first cell: the window and key of its item.
constexpr int kFormRole = Qt::UserRole;
// store_cell_edit reads these roles back to find the table item behind a grid row.
constexpr int kKeyRole = Qt::UserRole + 1;
// Roles of a tree node: its data record.
constexpr int kNodeNameRole = Qt::UserRole;
// These copy a lang_tree_data_s onto its node, so a pressed node can be turned back into a record
// for filter_grid.
constexpr int kSearchNameRole = Qt::UserRole + 1;
constexpr int kLevelRole = Qt::UserRole + 2;
constexpr int kTypeRole = Qt::UserRole + 3;

// Node names of the two fixed top records: level 0 with type 0, and level 1 with type 1.
const QByteArray kAllItems = "All Items";
const QByteArray kFrames = "Frames";

// The table's texts are UTF-8.
QString text(const QByteArray& b)
{
    return QString::fromUtf8(b);
}

QByteArray bytes(const QString& s)
{
    return s.toUtf8();
}

// The cell is not editable, so grid texts change only through Tr_RzEdit.
QTableWidgetItem* cell_item(const QString& s)
{
    auto* item = new QTableWidgetItem(s);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

void show_error(const QString& message)
{
    platform::message_box(QStringLiteral("Error"), message, platform::MsgIcon::Stop);
}

} // namespace

// The hints leave a title bar with only a close button. Every widget gets an object name because
// the language walks key texts by object name, and an unnamed widget's text is never recorded.
TLanguage_Main::TLanguage_Main(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_dir_(platform::program_dir())
{
    setObjectName(QStringLiteral("Language_Main"));
    setWindowTitle(QStringLiteral("Language Edit"));
    resize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Lang_RzToolbar = new QToolBar(this);
    Lang_RzToolbar->setObjectName(QStringLiteral("Lang_RzToolbar"));
    Lang_RzToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // addWidget's QAction is dropped by the comma operator, so the lambda returns the button
    // itself.
    auto tool = [this](const char* name, const QString& caption, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(Lang_RzToolbar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(platform::style_icon(style(), glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        b->setAutoRaise(true);
        return Lang_RzToolbar->addWidget(b), b;
    };
    BtnSave = tool("BtnSave", QStringLiteral("Save"), QStyle::SP_DialogSaveButton);
    QAction* save_spacer = Lang_RzToolbar->addSeparator();
    BtnAdd_Lng = tool("BtnAdd_Lng", QStringLiteral("New"), QStyle::SP_FileIcon);
    BtnEdit = tool("BtnEdit", QStringLiteral("Rename"), QStyle::SP_FileDialogDetailedView);
    BtnDel_Lang = tool("BtnDel_Lang", QStringLiteral("Delete"), QStyle::SP_TrashIcon);
    Lang_RzToolbar->addSeparator();
    BtnCh_Lang = tool("BtnCh_Lang", QStringLiteral("Change"), QStyle::SP_BrowserReload);
    Lang_RzToolbar->addSeparator();
    BtnCr_def = tool("BtnCr_def", QStringLiteral("Create"), QStyle::SP_FileDialogNewFolder);
    BtnFont_Set = tool("BtnFont_Set", QStringLiteral("Font"), QStyle::SP_FileDialogInfoView);
    // Save, Create and the separator after Save are hidden through their tool bar actions. The
    // buttons stay connected, so their handlers remain reachable from code.
    for (QAction* a : Lang_RzToolbar->actions()) {
        QWidget* w = Lang_RzToolbar->widgetForAction(a);
        if (w == BtnSave || w == BtnCr_def || a == save_spacer)
            a->setVisible(false);
    }
    layout->addWidget(Lang_RzToolbar);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    Lng_RzTreeView = new QTreeWidget(RzSplitter1);
    Lng_RzTreeView->setObjectName(QStringLiteral("Lng_RzTreeView"));
    Lng_RzTreeView->setHeaderHidden(true);
    Lng_RzTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* right = new QWidget(RzSplitter1);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    Lng_RzStringGrid = new QTableWidget(right);
    Lng_RzStringGrid->setObjectName(QStringLiteral("Lng_RzStringGrid"));
    Lng_RzStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lng_RzStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    Lng_RzStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lng_RzStringGrid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    Lng_RzStringGrid->verticalHeader()->hide();
    right_layout->addWidget(Lng_RzStringGrid, 1);

    Lang_RzSizePanel = new QWidget(right);
    Lang_RzSizePanel->setObjectName(QStringLiteral("Lang_RzSizePanel"));
    Lang_RzSizePanel->setFixedHeight(kEditPanelHeight);
    auto* edit_layout = new QHBoxLayout(Lang_RzSizePanel);
    auto* default_column = new QVBoxLayout;
    RzLabel2 = new QLabel(QStringLiteral("Default"), Lang_RzSizePanel);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    Def_RzMemo = new QPlainTextEdit(Lang_RzSizePanel);
    Def_RzMemo->setObjectName(QStringLiteral("Def_RzMemo"));
    Def_RzMemo->setReadOnly(true);
    default_column->addWidget(RzLabel2);
    default_column->addWidget(Def_RzMemo);
    auto* language_column = new QVBoxLayout;
    Lng_RzLabel = new QLabel(QStringLiteral("-"), Lang_RzSizePanel);
    Lng_RzLabel->setObjectName(QStringLiteral("Lng_RzLabel"));
    Lng_RzLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Tr_RzEdit = new QLineEdit(Lang_RzSizePanel);
    Tr_RzEdit->setObjectName(QStringLiteral("Tr_RzEdit"));
    // Mouse releases in the translation field reach eventFilter, which calls Tr_RzMemoMouseUp.
    Tr_RzEdit->installEventFilter(this);
    language_column->addWidget(Lng_RzLabel);
    language_column->addWidget(Tr_RzEdit);
    language_column->addStretch();
    edit_layout->addLayout(default_column, 1);
    edit_layout->addLayout(language_column, 1);
    right_layout->addWidget(Lang_RzSizePanel);
    RzSplitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
    middle->addWidget(RzSplitter1, 1);

    RzSizePanel1 = new QWidget(this);
    RzSizePanel1->setObjectName(QStringLiteral("RzSizePanel1"));
    auto* memo_layout = new QVBoxLayout(RzSizePanel1);
    RzMemo4 = new QPlainTextEdit(RzSizePanel1);
    RzMemo4->setObjectName(QStringLiteral("RzMemo4"));
    memo_layout->addWidget(RzMemo4);
    // This hidden panel holds RzMemo4, which receives the pressed node's record and the table dump
    // of BtnCr_defClick.
    RzSizePanel1->hide();
    middle->addWidget(RzSizePanel1);
    layout->addLayout(middle, 1);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* bottom = new QHBoxLayout(RzPanel1);
    ASRzCheckBox = new QCheckBox(QStringLiteral("Auto Save"), RzPanel1);
    ASRzCheckBox->setObjectName(QStringLiteral("ASRzCheckBox"));
    SaveRzBitBtn = new QPushButton(QStringLiteral("Save"), RzPanel1);
    SaveRzBitBtn->setObjectName(QStringLiteral("SaveRzBitBtn"));
    CancelRzBitBtn = new QPushButton(QStringLiteral("Cancel"), RzPanel1);
    CancelRzBitBtn->setObjectName(QStringLiteral("CancelRzBitBtn"));
    ApplyRzBitBtn = new QPushButton(QStringLiteral("Apply"), RzPanel1);
    ApplyRzBitBtn->setObjectName(QStringLiteral("ApplyRzBitBtn"));
    bottom->addWidget(ASRzCheckBox);
    bottom->addStretch();
    bottom->addWidget(SaveRzBitBtn);
    bottom->addWidget(CancelRzBitBtn);
    bottom->addWidget(ApplyRzBitBtn);
    layout->addWidget(RzPanel1);

    connect(BtnSave, &QToolButton::clicked, this, &TLanguage_Main::BtnSaveClick);
    connect(BtnAdd_Lng, &QToolButton::clicked, this, &TLanguage_Main::BtnAdd_LngClick);
    connect(BtnEdit, &QToolButton::clicked, this, &TLanguage_Main::BtnEditClick);
    connect(BtnDel_Lang, &QToolButton::clicked, this, &TLanguage_Main::BtnDel_LangClick);
    connect(BtnCh_Lang, &QToolButton::clicked, this, &TLanguage_Main::BtnCh_LangClick);
    connect(BtnCr_def, &QToolButton::clicked, this, &TLanguage_Main::BtnCr_defClick);
    connect(BtnFont_Set, &QToolButton::clicked, this, &TLanguage_Main::BtnFont_SetClick);
    connect(SaveRzBitBtn, &QPushButton::clicked, this, &TLanguage_Main::SaveRzBitBtnClick);
    connect(CancelRzBitBtn, &QPushButton::clicked, this, &TLanguage_Main::CancelRzBitBtnClick);
    // Escape presses "Cancel" ("Exit" with Auto Save); the focus starts in the language tree.
    (new DialogKeys(*this, nullptr, CancelRzBitBtn))->set_first_field(Lng_RzTreeView);
    connect(ApplyRzBitBtn, &QPushButton::clicked, this, &TLanguage_Main::ApplyRzBitBtnClick);
    connect(ASRzCheckBox, &QCheckBox::clicked, this, &TLanguage_Main::ASRzCheckBoxClick);
    connect(Tr_RzEdit, &QLineEdit::textChanged, this, &TLanguage_Main::Tr_RzEditChange);
    // itemPressed fires on the mouse press, before the current item changes.
    connect(Lng_RzTreeView, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* node) { Lng_RzTreeViewMouseDown(node); });
    // Qt's rows count from 0, while selected_row_ counts from 1, so 0 can mean "no cell". A
    // cleared current cell reports -1 and is ignored. Note that the handler takes the column
    // first.
    connect(Lng_RzStringGrid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row >= 0 && col >= 0)
            Lng_RzStringGridSelectCell(col, row + 1);
    });

    clear_grid();
}

// dialogs_ holds QPointers, so a dialog already freed on close reads as null, and deleting null
// does nothing. The font dialog is reused and is freed only here.
TLanguage_Main::~TLanguage_Main()
{
    for (const QPointer<QWidget>& d : dialogs_)
        delete d.data();
    delete font_dialog_;
}

// ---- start and the table file -----------------------------------------------------------------

void TLanguage_Main::start()
{
    // Resets the table, tree records, pending flags and selection before anything is read.
    table_.clear();
    tree_data_.clear();
    dialog_texts_pending_ = dialog_nodes_pending_ = false;
    selected_col_ = selected_row_ = 0;
    ASRzCheckBox->setChecked(false);
    // A table file that cannot be read is reported, and the texts are then harvested as if no file
    // existed. In both of those cases the dialogs' texts are left pending for complete_table.
    if (QFileInfo::exists(lang_set_path(program_dir_))) {
        QString why;
        if (!load_lang_set(&why)) {
            show_error(QStringLiteral("\"%1\" cannot be read: %2 The texts are taken from the windows.")
                           .arg(lang_set_path(program_dir_), why));
            harvest_program_texts();
            dialog_texts_pending_ = true;
        }
    } else {
        harvest_program_texts();
        dialog_texts_pending_ = true;
    }
    // Tree records always come from the live windows, never from the table file, so the dialogs'
    // nodes are always pending.
    note_program_tree();
    dialog_nodes_pending_ = true;
    // The tree view and the grid show the table as it stands now when they are first made.
    Lng_RzTreeView->clear();
    clear_grid();
    view_pending_ = true;
    // The current language is applied before the tree and grid exist; make_view builds them on the
    // first show.
    apply_language();
    if (table_.auto_save)
        save_lang_set();
    // saved_ = 1 marks the table as matching what was loaded or saved.
    saved_ = 1;
}

bool TLanguage_Main::save_lang_set()
{
    // Adds any pending dialog texts and nodes first, so the written file holds the whole table.
    complete_table();
    QString error;
    if (!::save_lang_set(lang_set_path(program_dir_), table_, &error)) {
        show_error(error);
        return false;
    }
    return true;
}

bool TLanguage_Main::load_lang_set(QString* error)
{
    // The flag is cleared before the read, even when the read fails; start sets it again on that
    // path.
    dialog_texts_pending_ = false; // the file holds the whole table
    lang_file_error_s why;
    if (!::load_lang_set(lang_set_path(program_dir_), table_, why)) {
        if (error)
            *error = why.message;
        return false;
    }
    // The check box and the Cancel caption follow the auto_save value just loaded.
    ASRzCheckBox->setChecked(table_.auto_save != 0);
    CancelRzBitBtn->setText(table_.auto_save ? QStringLiteral("Exit") : QStringLiteral("Cancel"));
    return true;
}

// Without a host, only the editor itself is walked. The host's run-time windows are moved into
// `made`, which the caller owns, so they live only as long as the caller's walk. They are hidden
// and placed after the program windows.
QList<QWidget*> TLanguage_Main::windows_with_run_time(std::vector<std::unique_ptr<QWidget>>& made)
{
    QList<QWidget*> windows = host_ ? host_->program_windows() : QList<QWidget*>{this};
    if (host_)
        for (auto& w : host_->make_run_time_windows())
            made.push_back(std::move(w));
    for (auto& w : made) {
        w->hide();
        windows.append(w.get());
    }
    return windows;
}

// Makes one hidden instance of each dialog and the font form so their texts and components can be
// walked. They are freed with the returned vector.
std::vector<std::unique_ptr<QWidget>> TLanguage_Main::make_dialogs(TLanguage_Main& editor)
{
    std::vector<std::unique_ptr<QWidget>> made;
    made.push_back(std::make_unique<TACT_Form>(editor));
    made.push_back(std::make_unique<TEidt_Form>(editor));
    made.push_back(std::make_unique<TAdd_Form>(editor));
    made.push_back(std::make_unique<TDele_Form>(editor));
    made.push_back(std::make_unique<TFont_Form>());
    for (auto& w : made)
        w->hide();
    return made;
}

void TLanguage_Main::harvest_program_texts()
{
    // Harvested texts are designed texts, so the current language is set back to the default.
    table_.current_language = kDefaultLanguage;
    if (host_)
        host_->rebuild_palette();
    std::vector<std::unique_ptr<QWidget>> made;
    const QList<QWidget*> windows = windows_with_run_time(made);
    // The default face and size come from the host's main window, or from the editor when there is
    // none.
    QWidget* main = host_ && host_->main_window() ? host_->main_window() : this;
    table_.default_font_name = bytes(main->font().family());
    table_.default_font_size = lang_designed_points(main);
    // Windows are walked last to first, each with its own dynamic flag.
    for (qsizetype i = windows.size(); i-- > 0;)
        lang_harvest_window(table_, windows[i], lang_window_is_dynamic(windows[i]) ? 1 : 0);
}

void TLanguage_Main::harvest_texts()
{
    harvest_program_texts();
    dialog_texts_pending_ = true;
    complete_table();
}

// Both flags are cleared before any work, so each pending job runs once even if a call made during
// the work reaches here again. Dialog texts replace any item with the same window and key in
// table_, then join it at the end. Dialog nodes are added to the tree records made from the
// program windows.
void TLanguage_Main::complete_table()
{
    if (!dialog_texts_pending_ && !dialog_nodes_pending_)
        return;
    const bool texts = std::exchange(dialog_texts_pending_, false);
    const bool nodes = std::exchange(dialog_nodes_pending_, false);
    const std::vector<std::unique_ptr<QWidget>> dialogs = make_dialogs(*this);
    if (texts) {
        // The dialogs stand last among the windows, so the harvest meets them first: their
        // texts stand at the end of the table, and a window and key of theirs met again in
        // another window is not recorded there.
        lang_table_s theirs;
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            lang_harvest_window(theirs, it->get(), lang_window_is_dynamic(it->get()) ? 1 : 0);
        std::set<std::pair<QByteArray, QByteArray>> keys;
        for (const lang_item_s& item : theirs.items)
            keys.emplace(item.form, item.key);
        // Removes the table's items with a window and key the dialogs also have, so each pair
        // stays in table_ once.
        table_.items.remove_if([&keys](const lang_item_s& item) { return keys.count({item.form, item.key}) != 0; });
        table_.items.splice(table_.items.end(), theirs.items);
    }
    if (nodes) {
        QList<QWidget*> windows;
        for (const auto& d : dialogs)
            windows.append(d.get());
        add_tree_records(windows);
    }
}

// ---- language files ---------------------------------------------------------------------------

int TLanguage_Main::progress() const
{
    // Without a progress form, the last value set is kept in progress_value_ and read from there.
    return progress_ ? progress_->RzProgressBar1->value() : progress_value_;
}

void TLanguage_Main::set_progress(int percent)
{
    progress_value_ = percent;
    if (progress_) {
        progress_->RzProgressBar1->setValue(percent);
        progress_->RzProgressBar1->repaint();
    }
}

bool TLanguage_Main::write_lng_file(const QByteArray& language)
{
    complete_table();
    // The free function moves the percentage forward from the current value, and the result is
    // shown through set_progress.
    int percent = progress();
    QString error;
    const bool ok = ::write_lng_file(program_dir_, table_, language, percent, &error);
    set_progress(percent);
    if (!ok)
        show_error(error);
    return ok;
}

void TLanguage_Main::delete_lng_file(const QByteArray& language)
{
    ::delete_lng_file(program_dir_, language);
}

// An empty path counts as readable. The loaded file is not kept; only the refusal text decides the
// result.
bool TLanguage_Main::lng_file_readable(const QByteArray& language)
{
    const QString path = lang_file_path(program_dir_, language);
    QString refusal;
    if (!path.isEmpty())
        load_ini_file(path, &refusal);
    if (refusal.isEmpty())
        return true;
    show_error(refusal);
    return false;
}

// With tell_again false, a refusal is shown only when it differs from the last one recorded. A
// read without a refusal clears told_refusal_, so the same refusal is shown again if it comes back
// later. An empty path gives no file and no message.
std::optional<IniFile> TLanguage_Main::read_current_lng_file(bool tell_again)
{
    const QString path = lang_file_path(program_dir_, table_.current_language);
    QString refusal;
    std::optional<IniFile> ini = path.isEmpty() ? std::nullopt : load_ini_file(path, &refusal);
    if (!refusal.isEmpty() && (tell_again || refusal != told_refusal_))
        show_error(refusal);
    told_refusal_ = refusal;
    return ini;
}

bool TLanguage_Main::apply_language()
{
    const std::optional<IniFile> ini = read_current_lng_file(true);
    if (!ini)
        return false;
    // Translates only the program windows, not the run-time ones, each under its own section.
    // all_windows = true leaves the editor's two tree views alone.
    const QList<QWidget*> windows = host_ ? host_->program_windows() : QList<QWidget*>{this};
    for (qsizetype i = windows.size(); i-- > 0;)
        lang_apply_to_window(*ini, windows[i], lang_window_section(windows[i]), true);
    return true;
}

// Translates one window, usually a dialog, under the given section. Repeated refusals are not
// shown again, and all_windows is false, so tree views are translated too.
bool TLanguage_Main::apply_language_to_form(QWidget* window, const QByteArray& section)
{
    const std::optional<IniFile> ini = read_current_lng_file(false);
    if (!ini || !window)
        return false;
    lang_apply_to_window(*ini, window, section, false);
    return true;
}

// ---- tree and grid ----------------------------------------------------------------------------

void TLanguage_Main::note_program_tree()
{
    // `made` keeps the run-time windows alive until add_tree_records has walked them.
    std::vector<std::unique_ptr<QWidget>> made;
    const QList<QWidget*> windows = windows_with_run_time(made);
    tree_data_.clear();
    lang_add_tree_data(tree_data_, kAllItems, kAllItems, 0, 0);
    lang_add_tree_data(tree_data_, kFrames, kFrames, 1, 1);
    add_tree_records(windows);
}

void TLanguage_Main::build_tree()
{
    note_program_tree();
    dialog_nodes_pending_ = true;
    complete_table();
    show_tree();
}

// Adds one level-2 record per named window that is not on the skip list, then one level-3 record
// for each class name in it. The first component of a class decides: if a window's first TRzLabel
// is a picture label (kind other), no TRzLabel record is made even when text labels follow. A
// level-3 record's node name is the window and its search name the class.
void TLanguage_Main::add_tree_records(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        const QByteArray name = lang_window_section(window);
        if (name.isEmpty() || lang_skip_forms().contains(name))
            continue;
        lang_add_tree_data(tree_data_, name, name, 2, 1);
        QList<QByteArray> met;
        for (const lang_component_s& c : lang_window_components(window)) {
            if (met.contains(c.class_name))
                continue;
            met.append(c.class_name);
            bool listed = false;
            switch (c.kind) {
            case lang_kind::menu:
            case lang_kind::button:
                listed = true;
                break;
            case lang_kind::label:
                listed = name != kLangLabelsKeptForm;
                break;
            case lang_kind::tree:
                listed = c.name != "Lng_RzTreeView" && c.name != "M_RTView";
                break;
            case lang_kind::other:
                break;
            }
            if (listed)
                lang_add_tree_data(tree_data_, name, c.class_name, 3, 1);
        }
    }
}

// Level 0 makes a root and level 1 hangs under the last root. Level 2 hangs under the last
// "Frames" node, and deeper levels under the last window node. A record met before its parent
// exists gets a null parent and becomes a top-level node.
void TLanguage_Main::show_tree()
{
    Lng_RzTreeView->clear();
    auto node = [this](QTreeWidgetItem* parent, const QString& caption, const lang_tree_data_s& data) {
        auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Lng_RzTreeView);
        n->setText(0, caption);
        n->setData(0, kNodeNameRole, text(data.node_name));
        n->setData(0, kSearchNameRole, text(data.search_name));
        n->setData(0, kLevelRole, data.level);
        n->setData(0, kTypeRole, data.type);
        return n;
    };
    // The records stand newest first: a window's node follows "Frames", a kind its window.
    QTreeWidgetItem* all = nullptr;
    QTreeWidgetItem* frames = nullptr;
    QTreeWidgetItem* form = nullptr;
    for (auto it = tree_data_.rbegin(); it != tree_data_.rend(); ++it) {
        const lang_tree_data_s& d = *it;
        switch (d.level) {
        case 0:
            all = node(nullptr, text(d.node_name), d);
            break;
        case 1:
            frames = node(all, text(d.node_name), d);
            break;
        case 2:
            form = node(frames, text(d.node_name), d);
            break;
        default: {
            // A class caption loses a leading 'T', so "TRzButton" is shown as "RzButton".
            const QByteArray caption = d.search_name.startsWith('T') ? d.search_name.mid(1) : d.search_name;
            node(form, text(caption), d);
            break;
        }
        }
    }
    if (all)
        Lng_RzTreeView->expandItem(all);
    if (frames)
        Lng_RzTreeView->expandItem(frames);
}

// The flag is cleared first. fill_grid and mark_language_column call make_view again, and those
// calls then return at once.
void TLanguage_Main::make_view()
{
    if (!view_pending_)
        return;
    view_pending_ = false;
    complete_table();
    show_tree();
    fill_grid();
    // Marks the current language's column with '*'; fill_grid has just written the plain names.
    mark_language_column(table_.current_language, table_.current_language, true);
}

void TLanguage_Main::showEvent(QShowEvent* e)
{
    make_view();
    QWidget::showEvent(e);
}

void TLanguage_Main::set_header_row()
{
    QStringList headers = {QStringLiteral("Label"), QStringLiteral("Default")};
    for (const lang_entry_s& l : table_.languages)
        headers << text(l.name);
    Lng_RzStringGrid->setColumnCount(static_cast<int>(headers.size()));
    Lng_RzStringGrid->setHorizontalHeaderLabels(headers);
}

// Column 0 and column 1 are shaded like buttons to set them apart from the language columns. A
// language with no text for the item gets an empty cell.
void TLanguage_Main::add_grid_row(int row, const lang_item_s& item)
{
    QTableWidgetItem* form = cell_item(text(item.form));
    form->setData(kFormRole, item.form);
    form->setData(kKeyRole, item.key);
    const QBrush fixed = palette().button();
    form->setBackground(fixed);
    Lng_RzStringGrid->setItem(row, kLabelColumn, form);
    QTableWidgetItem* designed = cell_item(text(item.default_text));
    designed->setBackground(fixed);
    Lng_RzStringGrid->setItem(row, kDefaultColumn, designed);
    int col = kFirstLanguageColumn;
    for (const lang_entry_s& l : table_.languages) {
        const lang_text_s* t = item.text_in(l.name);
        Lng_RzStringGrid->setItem(row, col++, cell_item(t ? text(t->text) : QString()));
    }
}

// Signals are blocked so rebuilding the grid does not trigger the cell selection handler. Headers
// are rewritten without the '*' mark, so callers mark the column again. Items are shown from the
// table's end to its start.
void TLanguage_Main::fill_grid()
{
    make_view();
    const QSignalBlocker block(Lng_RzStringGrid);
    Lng_RzStringGrid->clearContents();
    set_header_row();
    Lng_RzStringGrid->setRowCount(static_cast<int>(table_.items.size()));
    int row = 0;
    for (auto it = table_.items.rbegin(); it != table_.items.rend(); ++it)
        add_grid_row(row++, *it);
}

// Removes all items and headers, leaving a 3-column, 1-row grid.
void TLanguage_Main::clear_grid()
{
    make_view();
    const QSignalBlocker block(Lng_RzStringGrid);
    Lng_RzStringGrid->clear();
    Lng_RzStringGrid->setColumnCount(3);
    Lng_RzStringGrid->setRowCount(1);
}

// A type-0 node ("All Items") shows the full grid. Other nodes keep the items of the same type. A
// level 0 or 1 node takes all of them, level 2 one window's, and level 3 one window's items of one
// class. Rows follow the table's order, and at least one empty row remains.
void TLanguage_Main::filter_grid(const lang_tree_data_s& node)
{
    make_view();
    if (node.type == 0) {
        fill_grid();
        return;
    }
    const QSignalBlocker block(Lng_RzStringGrid);
    Lng_RzStringGrid->clearContents();
    set_header_row();
    std::vector<const lang_item_s*> rows;
    for (const lang_item_s& item : table_.items) {
        if (item.type != node.type)
            continue;
        if (node.level <= 1 || (node.level == 2 && item.form == node.node_name)
            || (node.level >= 3 && item.class_name == node.search_name && item.form == node.node_name))
            rows.push_back(&item);
    }
    Lng_RzStringGrid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        add_grid_row(r, *rows[static_cast<std::size_t>(r)]);
}

QString TLanguage_Main::column_header(int col)
{
    make_view();
    const QTableWidgetItem* h = Lng_RzStringGrid->horizontalHeaderItem(col);
    return h ? h->text() : QString();
}

// selected_row_ counts from 1, hence the -1. The cell's text goes to the item's text whose
// language equals the header, with or without the leading '*'. Only an existing text entry
// changes. A missing cell stores an empty text, and a row without a column-0 cell or a matching
// item stores nothing.
void TLanguage_Main::store_cell_edit()
{
    make_view();
    const QTableWidgetItem* cell = Lng_RzStringGrid->item(selected_row_ - 1, selected_col_);
    const QTableWidgetItem* first = Lng_RzStringGrid->item(selected_row_ - 1, kLabelColumn);
    if (!first)
        return;
    const QByteArray value = cell ? bytes(cell->text()) : QByteArray();
    const QByteArray header = bytes(column_header(selected_col_));
    lang_item_s* item = table_.item(first->data(kFormRole).toByteArray(), first->data(kKeyRole).toByteArray());
    if (!item)
        return;
    for (lang_text_s& t : item->texts)
        if (t.language == header || '*' + t.language == header) {
            t.text = value;
            return;
        }
}

void TLanguage_Main::store_pending_edit()
{
    // Column 0 is the label column and row 0 means no selection, so neither leads to a store.
    if (selected_col_ != 0 && selected_row_ != 0)
        store_cell_edit();
}

// Renames the first language column whose header equals old_header exactly, adding '*' when
// marked. For example, ("French", "French", true) turns "French" into "*French", while a header
// that already reads "*French" no longer matches and is left alone.
void TLanguage_Main::mark_language_column(const QByteArray& old_header, const QByteArray& name, bool marked)
{
    make_view();
    for (int col = kFirstLanguageColumn; col < Lng_RzStringGrid->columnCount(); ++col) {
        QTableWidgetItem* h = Lng_RzStringGrid->horizontalHeaderItem(col);
        if (h && h->text() == text(old_header)) {
            h->setText(marked ? QLatin1Char('*') + text(name) : text(name));
            return;
        }
    }
}

// ---- handlers ---------------------------------------------------------------------------------

void TLanguage_Main::Lng_RzStringGridSelectCell(int col, int row)
{
    make_view();
    // The previous cell's edit is stored before the selection moves. With auto save, every move
    // also writes the table file.
    if (selected_col_ != 0 || selected_row_ != 0) {
        store_pending_edit();
        if (table_.auto_save)
            save_lang_set();
    }
    selected_col_ = col;
    selected_row_ = row;
    const QString header = column_header(col);
    Lng_RzLabel->setText(header);
    Tr_RzEdit->setEnabled(header != QLatin1String(kDefaultLanguage));
    const QTableWidgetItem* designed = Lng_RzStringGrid->item(row - 1, kDefaultColumn);
    Def_RzMemo->setPlainText(designed ? designed->text() : QString());
    const QTableWidgetItem* cell = Lng_RzStringGrid->item(row - 1, col);
    Tr_RzEdit->setText(cell ? cell->text() : QString());
    // Without auto save, even a plain selection marks the table unsaved.
    if (!table_.auto_save)
        saved_ = 0;
}

void TLanguage_Main::Tr_RzEditChange()
{
    make_view();
    if (selected_col_ == 0 || selected_row_ == 0)
        return;
    // Only the grid cell changes here; store_cell_edit copies it into table_ later.
    if (QTableWidgetItem* cell = Lng_RzStringGrid->item(selected_row_ - 1, selected_col_))
        cell->setText(Tr_RzEdit->text());
    if (!table_.auto_save)
        saved_ = 0;
}

void TLanguage_Main::Tr_RzMemoMouseUp()
{
    make_view();
    if (selected_col_ == 0 || selected_row_ == 0)
        return;
    if (const QTableWidgetItem* cell = Lng_RzStringGrid->item(selected_row_ - 1, selected_col_))
        Tr_RzEdit->setText(cell->text());
}

void TLanguage_Main::Lng_RzTreeViewMouseDown(QTreeWidgetItem* node)
{
    make_view();
    // A press on a node captioned "Message String" is ignored.
    if (!node || node->text(0) == QLatin1String("Message String"))
        return;
    lang_tree_data_s data;
    data.node_name = node->data(0, kNodeNameRole).toString().toUtf8();
    data.search_name = node->data(0, kSearchNameRole).toString().toUtf8();
    data.level = node->data(0, kLevelRole).toInt();
    data.type = node->data(0, kTypeRole).toInt();
    // The pressed node's record is written to the hidden RzMemo4.
    RzMemo4->appendPlainText(QStringLiteral("Node Name: ") + text(data.node_name));
    RzMemo4->appendPlainText(QStringLiteral("Sear Name: ") + text(data.search_name));
    RzMemo4->appendPlainText(QStringLiteral("Level No: %1").arg(data.level));
    RzMemo4->appendPlainText(QStringLiteral("Type: %1").arg(data.type));
    clear_grid();
    filter_grid(data);
}

void TLanguage_Main::SaveRzBitBtnClick()
{
    // saved_ is set only when the write succeeds.
    store_pending_edit();
    if (save_lang_set())
        saved_ = 1;
}

void TLanguage_Main::BtnSaveClick()
{
    // Writes the table but leaves saved_ as it was.
    store_pending_edit();
    save_lang_set();
}

void TLanguage_Main::ApplyRzBitBtnClick()
{
    store_pending_edit();
    if (save_lang_set())
        saved_ = 1;
    // The default language gets no language file. Any other current language has its file deleted
    // and written again from the table, then applied to every program window.
    if (table_.current_language == kDefaultLanguage)
        return;
    delete_lng_file(table_.current_language);
    if (write_lng_file(table_.current_language))
        apply_language();
}

void TLanguage_Main::CancelRzBitBtnClick()
{
    make_view();
    // Without a readable table file the table stays as it is.
    lang_table_s before = table_;
    QString why;
    if (!load_lang_set(&why))
        table_ = std::move(before);
    clear_grid();
    fill_grid();
    // The selection is cleared before close(), so closeEvent stores no pending edit into the
    // reloaded table.
    selected_col_ = selected_row_ = 0;
    mark_language_column(table_.current_language, table_.current_language, true);
    close();
}

void TLanguage_Main::ASRzCheckBoxClick()
{
    table_.auto_save = ASRzCheckBox->isChecked() ? 1 : 0;
    // saved_ follows auto_save: 1 when on, 0 when off.
    saved_ = table_.auto_save;
    CancelRzBitBtn->setText(table_.auto_save ? QStringLiteral("Exit") : QStringLiteral("Cancel"));
}

void TLanguage_Main::closeEvent(QCloseEvent* e)
{
    store_pending_edit();
    // With auto save on, the last edit is kept in the file on close.
    if (table_.auto_save)
        save_lang_set();
    QWidget::closeEvent(e);
}

bool TLanguage_Main::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Tr_RzEdit && e->type() == QEvent::MouseButtonRelease)
        Tr_RzMemoMouseUp();
    // The release is passed on, so the field still handles it.
    return QWidget::eventFilter(watched, e);
}

// Translates the dialog under its own section before it is shown. Entries already freed are
// pruned, and the font dialog is not listed because the destructor frees it separately. The editor
// stays disabled until dialog_closed.
void TLanguage_Main::show_dialog(QWidget* dialog)
{
    apply_language_to_form(dialog, lang_window_section(dialog));
    dialogs_.removeAll(nullptr);
    if (dialog != font_dialog_)
        dialogs_.append(dialog);
    setEnabled(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TLanguage_Main::dialog_closed()
{
    setEnabled(true);
}

void TLanguage_Main::BtnAdd_LngClick()
{
    // A fresh dialog is made for each use and freed when it closes.
    auto* d = new TAdd_Form(*this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    show_dialog(d);
}

void TLanguage_Main::BtnEditClick()
{
    auto* d = new TEidt_Form(*this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    show_dialog(d);
}

void TLanguage_Main::BtnDel_LangClick()
{
    auto* d = new TDele_Form(*this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    show_dialog(d);
}

void TLanguage_Main::BtnCh_LangClick()
{
    auto* d = new TACT_Form(*this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    show_dialog(d);
}

void TLanguage_Main::BtnFont_SetClick()
{
    // The font dialog is made on first use and reused afterwards.
    if (!font_dialog_) {
        font_dialog_ = new TFont_Form();
        font_dialog_->set_editor(this);
    }
    show_dialog(font_dialog_);
}

// Writes the whole table into RzMemo4: the default font, each language with its font, then each
// item numbered from 0 in table order with its texts.
void TLanguage_Main::BtnCr_defClick()
{
    make_view();
    RzMemo4->clear();
    RzMemo4->appendPlainText(QStringLiteral("Define Font:") + text(table_.default_font_name));
    RzMemo4->appendPlainText(QStringLiteral("-----Language List-----"));
    for (const lang_entry_s& l : table_.languages) {
        RzMemo4->appendPlainText(QStringLiteral("Lang_Name:") + text(l.name));
        RzMemo4->appendPlainText(QStringLiteral("Font_Name:") + text(l.font_name));
    }
    RzMemo4->appendPlainText(QStringLiteral("-----------------------"));
    RzMemo4->appendPlainText(QStringLiteral("-----Language-----"));
    int n = 0;
    for (const lang_item_s& item : table_.items) {
        RzMemo4->appendPlainText(QStringLiteral("----%1----").arg(n++));
        RzMemo4->appendPlainText(QStringLiteral("Label=") + text(item.form));
        RzMemo4->appendPlainText(QStringLiteral("Dynamic=") + (item.dynamic ? QStringLiteral("True") : QStringLiteral("False")));
        RzMemo4->appendPlainText(QStringLiteral("Item Type=") + text(item.class_name));
        RzMemo4->appendPlainText(QStringLiteral("Key_ID=") + text(item.key));
        RzMemo4->appendPlainText(QStringLiteral("Default=") + text(item.default_text));
        for (const lang_text_s& t : item.texts)
            RzMemo4->appendPlainText(text(t.language) + QLatin1Char('=') + text(t.text));
        RzMemo4->appendPlainText(QStringLiteral("---------"));
    }
}
