// The "3rd Party Control" window (TFm_amx).
#include "comm/ui/fm_amx_form.h"

#include "comm/link_session.h"
#include "comm/ui/link_error_box.h"
#include "comm/ui/third_party_design.h"
#include "comm/ui/third_party_print.h"
#include "core/design_context.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/ui/dialog_keys.h"
#include "dsp/dsp_design.h"
#include "platform/msgbox.h"
#include "platform/text8.h"
#include "platform/clock_timer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Each value is the narrowest width its column may have; fit_columns only ever widens a column
// beyond it, never narrows it.
constexpr std::array<int, kThirdPartyColumns> kColumnWidths = {86, 84, 37, 45, 28, 61, 62, 41,
                                                               37, 45, 44, 44, 61, 60, 51, 44};
// The progress label switches between its text and blank on each tick, so one full on-off cycle
// takes 1 s.
constexpr int kBlinkIntervalMs = 500;
constexpr int kWindowWidth = 880;
constexpr int kWindowHeight = 480;
// The check box leaves 15 % of the cell's height free above and below it.
constexpr double kCheckMargin = 0.15;
// Item data of the "Select" cell: no record, unselected, selected.
constexpr int kSelectRole = Qt::UserRole;
// A cell whose role was never set reads as 0 (an invalid QVariant converts to 0), so it counts as
// no_record and the delegate draws no box for it.
enum select_state { no_record = 0, unselected = 1, checked = 2 };

// Extensions and filters for the save choosers behind ask_export_path and ask_print_path.
const QString kExportExtension = QStringLiteral("txt");
const QString kExportFilter = QStringLiteral("TXT|*.txt");
const QString kPrintExtension = QStringLiteral("pdf");
const QString kPrintFilter = QStringLiteral("PDF|*.pdf");

// Draws the flat check box of a selectable row across its "Select" cell.
class SelectDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the default painter draw the cell's text and background first, then draws the check box
    // on top, except in rows without a record.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        const int state = index.data(kSelectRole).toInt();
        if (state == no_record)
            return;
        const QRect cell = option.rect;
        // Example: a 20-pixel cell gives a margin of 3, so the box is 20 - 6 - 1 = 13 pixels high
        // and one pixel narrower than the cell.
        const int margin = static_cast<int>(cell.height() * kCheckMargin);
        // The -1 keeps the box's right and bottom outline inside the cell.
        const QRect box(cell.left(), cell.top() + margin, cell.width() - 1, cell.height() - 2 * margin - 1);
        // save and restore keep the pen and render hint from leaking into the view's later
        // painting.
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(box, Qt::white);
        p->setPen(QPen(Qt::black, 1));
        p->drawRect(box);
        if (state == checked) {
            // A tick in a square at the box's middle.
            const int side = std::max(4, std::min(box.width(), box.height()) - 4);
            const QRect mark(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
            QPen pen(Qt::black, 2);
            p->setPen(pen);
            // The tick runs from the middle of the left edge (a) down to the bottom a third of the
            // way across (b), then up to the top right corner (c).
            const QPoint a(mark.left(), mark.top() + side / 2);
            const QPoint b(mark.left() + side / 3, mark.bottom());
            const QPoint c(mark.right(), mark.top());
            p->drawLine(a, b);
            p->drawLine(b, c);
        }
        p->restore();
    }
};

// Sets the object name so the widget can be found by name, for example with findChild. button
// below does the same.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// table_ is parented to this window. rebuild_grid and show_state run last, after all widgets and
// connections exist.
TFm_amx::TFm_amx(DesignContext& context, LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), link_(link), table_(new ThirdPartyTable(context, this))
{
    setObjectName(QStringLiteral("Fm_amx"));
    setWindowTitle(QStringLiteral("3rd Party Control"));
    resize(kWindowWidth, kWindowHeight);

    // Starts with no rows. rebuild_grid sizes the grid, and grid row r shows table row r + 1.
    RzSG_amx = new QTableWidget(0, kThirdPartyColumns, this);
    RzSG_amx->setObjectName(QStringLiteral("RzSG_amx"));
    QStringList titles;
    for (const char* t : kThirdPartyTitles)
        titles << QString::fromLatin1(t);
    RzSG_amx->setHorizontalHeaderLabels(titles);
    RzSG_amx->verticalHeader()->hide();
    RzSG_amx->setShowGrid(true);
    RzSG_amx->setSelectionMode(QAbstractItemView::ContiguousSelection);
    RzSG_amx->setSelectionBehavior(QAbstractItemView::SelectItems);
    // FormCreate: no cell editing.
    RzSG_amx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzSG_amx->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    RzSG_amx->horizontalHeader()->setMinimumSectionSize(8);
    // Row height is the font's line height plus 6 pixels.
    RzSG_amx->verticalHeader()->setDefaultSectionSize(RzSG_amx->fontMetrics().height() + 6);
    // Only the "Select" column gets the check box delegate.
    RzSG_amx->setItemDelegateForColumn(kThirdPartySelectColumn, new SelectDelegate(RzSG_amx));
    // At this point there are no rows, so widths come from the titles and kColumnWidths.
    fit_columns();

    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Address quantity:"));
    RzLb_addr_qty = label(this, "RzLb_addr_qty", QStringLiteral("0"));
    RzLabel2 = label(this, "RzLabel2", QStringLiteral("Stored:"));
    RzLb_stored = label(this, "RzLb_stored", third_party_text::stored_no);
    RzLb_pnt_progress = label(this, "RzLb_pnt_progress", QString());
    RzLb_addr_qty->setMinimumWidth(40);
    RzLb_stored->setMinimumWidth(40);
    RzLb_pnt_progress->setMinimumWidth(120);
    Bt_print_setup = button(this, "Bt_print_setup", QStringLiteral("Printer setup"));
    Bt_print = button(this, "Bt_print", QStringLiteral("Print"));
    Bt_save = button(this, "Bt_save", QStringLiteral("Save to file"));
    Bt_store = button(this, "Bt_store", QStringLiteral("Store"));

    auto* status = new QHBoxLayout;
    status->addWidget(RzLabel1);
    status->addWidget(RzLb_addr_qty);
    status->addSpacing(12);
    status->addWidget(RzLabel2);
    status->addWidget(RzLb_stored);
    status->addSpacing(12);
    status->addWidget(RzLb_pnt_progress, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Bt_print_setup);
    buttons->addWidget(Bt_print);
    buttons->addWidget(Bt_save);
    buttons->addWidget(Bt_store);
    auto* root = new QVBoxLayout(this);
    root->addWidget(RzSG_amx, 1);
    root->addLayout(status);
    root->addLayout(buttons);

    blink_timer = new platform::ClockTimer(this, kBlinkIntervalMs, false);
    blink_timer->setObjectName(QStringLiteral("blink_timer"));
    blink_timer->set_handler([this] { blink_tick(); });

    // A replaceable chooser. Bt_saveClick treats an empty result as a cancel.
    ask_export_path = [this] {
        const QString path =
            platform::choose_file(platform::FileChoice::save, this, QString(), qt_dialog_filter(kExportFilter), true);
        return with_default_extension(path, kExportExtension);
    };
    ask_print_path = [this] {
        const QString path = platform::choose_file(platform::FileChoice::save, this, QStringLiteral("Print to file"),
                                                   qt_dialog_filter(kPrintFilter), true);
        return with_default_extension(path, kPrintExtension);
    };

    // cellPressed gives 0-based grid rows; the +1 turns them into the table's numbering, where
    // grid row 0 is table row 1.
    connect(RzSG_amx, &QTableWidget::cellPressed, this,
            [this](int row, int column) { RzSG_amxMouseDown(row + 1, column); });
    connect(Bt_store, &QPushButton::clicked, this, &TFm_amx::Bt_storeClick);
    connect(Bt_save, &QPushButton::clicked, this, &TFm_amx::Bt_saveClick);
    connect(Bt_print_setup, &QPushButton::clicked, this, &TFm_amx::Bt_print_setupClick);
    connect(Bt_print, &QPushButton::clicked, this, &TFm_amx::Bt_printClick);
    connect(table_, &ThirdPartyTable::grid_changed, this, &TFm_amx::rebuild_grid);
    connect(table_, &ThirdPartyTable::row_changed, this, &TFm_amx::show_row);
    connect(table_, &ThirdPartyTable::state_changed, this, &TFm_amx::show_state);
    // The store's outcome comes back from the link through store_result.
    connect(&link_, &LinkSession::third_party_result, this, &TFm_amx::store_result);
    // No Cancel or Close button: Escape closes the window, not while a store runs.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes_when([this] {
        // Escape is ignored while a ThirdPartyStore operation holds the port.
        return !link_.port_use().runs(PortOperation::ThirdPartyStore);
    });

    // The window is not visible yet, so this call only marks the grid stale; showEvent builds it
    // later.
    rebuild_grid();
    show_state();
}

TFm_amx::~TFm_amx() = default;

// ---- the model ----------------------------------------------------------------------------------

void TFm_amx::fill_table(const DspDesign* design)
{
    // A missing design is passed on as null, so the table is filled without any design facts.
    if (!design) {
        table_->fill_table(nullptr);
        return;
    }
    // facts is a local object, so it lives only until fill_table returns.
    const DesignThirdPartyFacts facts(*design);
    table_->fill_table(&facts);
}

third_party_state_s TFm_amx::save_to_stream() const { return table_->section_state(); }

void TFm_amx::load_from_stream(const DspDesign* design, const third_party_state_s& state)
{
    if (!design) {
        table_->load_section(nullptr, state);
        return;
    }
    const DesignThirdPartyFacts facts(*design);
    table_->load_section(&facts, state);
}

void TFm_amx::store_result(int code, const port_refusal_s& refusal)
{
    // Only the port-in-use code carries a refusal text; every other code passes an empty text.
    table_->store_result(code, code == third_party_port_in_use ? port_refusal_text(refusal) : QString());
}

// ---- the view -----------------------------------------------------------------------------------

void TFm_amx::rebuild_grid()
{
    // A hidden window builds its grid when it shows (a compile refills the table every time).
    grid_stale_ = !isVisible();
    if (grid_stale_)
        return;
    // Table row 0 is never shown. Example: row_count 5 gives 4 grid rows for table rows 1 to 4.
    // The max keeps a row_count of 0 from producing -1.
    RzSG_amx->setRowCount(std::max(0, table_->row_count() - 1));
    for (int row = 1; row < table_->row_count(); ++row)
        show_row(row);
    // Widths are fitted again after filling, because the new cell texts may need wider columns.
    fit_columns();
}

void TFm_amx::fit_columns()
{
    // The designed widths, widened where the title or a cell needs more in the grid's own font.
    const QAbstractItemView* view = RzSG_amx;
    for (int c = 0; c < kThirdPartyColumns; ++c) {
        // The call goes through the QAbstractItemView pointer, where sizeHintForColumn is public;
        // virtual dispatch still returns the table view's hint. Example: designed 37, title needs
        // 52, so the column becomes 52.
        const int needed = std::max(RzSG_amx->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
        RzSG_amx->setColumnWidth(c, std::max(kColumnWidths[size_t(c)], needed));
    }
}

void TFm_amx::showEvent(QShowEvent* e)
{
    // isVisible is already true during showEvent, so rebuild_grid fills the grid here instead of
    // marking it stale again.
    if (grid_stale_)
        rebuild_grid();
    QWidget::showEvent(e);
}

void TFm_amx::show_row(int row)
{
    // Skips a stale grid, a table row outside 1..row_count-1, and a row the grid has not yet been
    // sized for.
    if (grid_stale_ || row < 1 || row >= table_->row_count() || row - 1 >= RzSG_amx->rowCount())
        return;
    for (int c = 0; c < kThirdPartyColumns; ++c) {
        QTableWidgetItem* item = RzSG_amx->item(row - 1, c);
        // Items are created the first time their cell is shown and reused after that.
        if (!item) {
            item = new QTableWidgetItem;
            RzSG_amx->setItem(row - 1, c, item);
        }
        item->setText(platform::from_8bit(table_->cell(row, c)));
        // The "Select" cell stores its state under kSelectRole for SelectDelegate to paint.
        if (c == kThirdPartySelectColumn)
            item->setData(kSelectRole, !table_->has_selection(row) ? no_record
                                       : table_->selected(row)      ? checked
                                                                    : unselected);
    }
}

void TFm_amx::show_state()
{
    RzLb_addr_qty->setText(QString::number(table_->address_count()));
    RzLb_stored->setText(table_->table_stored() ? third_party_text::stored_yes : third_party_text::stored_no);
    // Resetting to shown makes every state change display the progress text at once, even in the
    // middle of a blink.
    blink_shown_ = true;
    RzLb_pnt_progress->setText(table_->progress_text());
    // The timer runs only while the table reports a blinking progress text.
    blink_timer->set_enabled(table_->progress_blinking());
    // Store, save and print stay disabled for the whole store; "Printer setup" stays enabled.
    const bool idle = !table_->storing();
    Bt_store->setEnabled(idle);
    Bt_save->setEnabled(idle);
    Bt_print->setEnabled(idle);
}

void TFm_amx::blink_tick()
{
    // Blinking can end between ticks. The timer then stops and the text is left visible.
    if (!table_->progress_blinking()) {
        blink_timer->set_enabled(false);
        blink_shown_ = true;
        RzLb_pnt_progress->setText(table_->progress_text());
        return;
    }
    // The text alternates: blank on one tick, visible on the next.
    blink_shown_ = !blink_shown_;
    RzLb_pnt_progress->setText(blink_shown_ ? table_->progress_text() : QString());
}

// ---- handlers -----------------------------------------------------------------------------------

void TFm_amx::RzSG_amxMouseDown(int row, int column)
{
    // Only presses in the "Select" column of a table row count. Rows from cellPressed are always
    // at least 1, so the row guard only matters for direct calls.
    if (column != kThirdPartySelectColumn || row <= 0)
        return;
    // When a click would pass the allowed number of selections, the table reports exceeded and an
    // error box appears.
    if (table_->click_select(row) == ThirdPartyTable::click_result::exceeded)
        platform::message_box(QStringLiteral("Error"), third_party_text::exceeded, platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
}

void TFm_amx::Bt_storeClick()
{
    // An empty block means there is nothing to send. Otherwise the block goes over the link, and
    // the answer arrives in store_result.
    const QByteArray block = table_->begin_store();
    if (block.isEmpty())
        return;
    link_.rs232_store_third_party(block);
}

void TFm_amx::Bt_saveClick()
{
    // Export is possible only after the table has been stored.
    if (!table_->table_stored())
        return;
    // A missing chooser counts as a cancel.
    const QString path = ask_export_path ? ask_export_path() : QString();
    if (path.isEmpty())
        return;
    QString error;
    // The error text written by save_file_bytes is shown when the save fails.
    if (!save_file_bytes(path, table_->export_bytes(), &error))
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
}

QPrinter& TFm_amx::printer()
{
    // The printer is created on first use and then kept, so settings from "Printer setup" carry
    // over to later prints.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void TFm_amx::Bt_print_setupClick()
{
    platform::choose_printer(printer(), this);
}

// After a failed page start, this copies the old printer's settings into a new QPrinter. The name
// is copied only for a named native printer.
void TFm_amx::renew_printer()
{
    const QPrinter& old = printer();
    auto fresh = std::make_unique<QPrinter>();
    fresh->setOutputFormat(old.outputFormat());
    if (old.outputFormat() == QPrinter::NativeFormat && !old.printerName().isEmpty())
        fresh->setPrinterName(old.printerName());
    fresh->setOutputFileName(old.outputFileName());
    fresh->setPageLayout(old.pageLayout());
    fresh->setCopyCount(old.copyCount());
    fresh->setColorMode(old.colorMode());
    fresh->setDuplex(old.duplex());
    fresh->setDocName(old.docName());
    // Replacing the pointer destroys the old printer.
    printer_ = std::move(fresh);
}

bool TFm_amx::choose_print_output(bool* asked_file)
{
    *asked_file = false;
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::NativeFormat) {
        // A valid native printer is used as it is.
        if (p.isValid())
            return true;
        // The printer set up is gone: the system's default one, when there is one.
        const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
        // If the configured printer is gone, the system default is tried, when one exists.
        if (!fallback.isNull()) {
            p.setPrinterName(fallback.printerName());
            if (p.isValid())
                return true;
        }
    } else if (!p.outputFileName().isEmpty()) {
        return true; // the file "Printer setup" named
    }
    // No printer to print with (a printer without a system printer starts as a nameless
    // file): to a PDF file the user names.
    const QString path = ask_print_path ? ask_print_path() : QString();
    if (path.isEmpty())
        return false;
    // From here on this printer writes a PDF file, and asked_file records that the path was asked
    // for during this print.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(path);
    *asked_file = true;
    return true;
}

void TFm_amx::Bt_printClick()
{
    if (!table_->table_stored())
        return;
    bool asked_file = false;
    if (!choose_print_output(&asked_file))
        return;
    third_party_page_s what;
    what.file_name = context_.current_file_name;
    for (int c = 0; c < kThirdPartyColumns; ++c)
        what.column_widths[size_t(c)] = RzSG_amx->columnWidth(c);
    // The page count follows from the table's row count.
    const int pages = third_party_page_count(table_->row_count());
    // Each page is a print job of its own on a printer; a file (PDF) takes every page in one job,
    // since each job would write the file anew.
    const bool to_file = !printer().outputFileName().isEmpty();
    // The pages share one layout: every text is measured once for the whole print-out.
    std::optional<third_party_print_layout_s> layout;
    QPainter painter;
    for (int page = 1; page <= pages; ++page) {
        RzLb_pnt_progress->setText(QStringLiteral("printer page %1 ...").arg(page));
        // The label is repainted at once because the print loop does not return to the event loop.
        RzLb_pnt_progress->repaint();
        // An active painter means a file print that is already open, so a new page is added.
        // Otherwise begin starts a job. Example: 3 pages to a printer give 3 jobs; 3 pages to a
        // PDF give one begin, two newPage calls and one end.
        const bool begun = painter.isActive() ? printer().newPage() : painter.begin(&printer());
        // On failure the painter is ended, the printer is rebuilt, a file name asked for at this
        // print is dropped, and the label is cleared before the error box.
        if (!begun) {
            if (painter.isActive())
                painter.end();
            renew_printer();
            if (asked_file)
                printer().setOutputFileName(QString());
            RzLb_pnt_progress->clear();
            platform::message_box(QStringLiteral("Error"), QStringLiteral("The printer cannot be opened."),
                                  platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
            return;
        }
        what.page = page;
        // The page area is the printer's full page in device pixels.
        const QRect area(0, 0, printer().width(), printer().height());
        if (!layout)
            layout = third_party_print_layout(painter.device(), area.size(), *table_, what.column_widths);
        print_third_party_page(painter, area, *table_, what, *layout);
        if (!to_file)
            painter.end();
        // page_printed is emitted once for each finished page.
        emit page_printed(page);
    }
    // Ends the single PDF job; in printer mode the painter was already ended inside the loop.
    if (painter.isActive())
        painter.end();
    // A file asked for at this print is asked for again at the next.
    if (asked_file)
        printer().setOutputFileName(QString());
    RzLb_pnt_progress->clear();
}
