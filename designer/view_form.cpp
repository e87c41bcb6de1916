// The "Logic and Analog Control" window (TViewForm): controls by channel.
#include "designer/view_form.h"

#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "core/channel_assignment.h"
#include "core/design_context.h"
#include "core/ui/dialog_keys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each page's selector lists C1 to C8, and each page holds that many grid slots.
constexpr int kSelectorChannels = 8;
constexpr int kGridLeft = 8;
// A sheet is at least 8+240+8 = 256 by 50+190+8 = 248 pixels.
constexpr int kGridTop = 50;
constexpr int kGridWidth = 240;
constexpr int kGridHeight = 190;
constexpr int kGridRowHeight = 18;
constexpr int kGridColumnWidth = 75;
constexpr int kPageMargin = 8;

struct page_def_s {
    const char* sheet;
    const char* caption;
    const char* selector;
    const char* grid_prefix;
    int kind;
};
// Each entry's position gives the index of its page in pages_, and kind ties the page to a channel
// kind.
constexpr page_def_s kPages[3] = {
    {"In_TabSheet", "Logic In", "ComboBox1", "String_In", channel_ttl_in},
    {"Out_TabSheet", "Logic Out", "ComboBox2", "String_Out", channel_ttl_out},
    {"Log_TabSheet", "Analog Input", "ComboBox3", "String_Log", channel_analog},
};

// Each grid starts hidden, read-only and with one empty row. Its columns may shrink to 75/3 = 25
// pixels.
QTableWidget* new_grid(QWidget* page, const QString& name)
{
    auto* g = new QTableWidget(page);
    g->setObjectName(name);
    g->setGeometry(kGridLeft, kGridTop, kGridWidth, kGridHeight);
    g->setColumnCount(3);
    g->setRowCount(1);
    g->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Module"), QStringLiteral("Function")});
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    g->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
    g->horizontalHeader()->setMinimumSectionSize(kGridColumnWidth / 3);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->hide();
    return g;
}

void set_cell(QTableWidget* g, int row, int column, const QString& text)
{
    // Each call makes a new item, and setItem deletes any item already in the cell.
    g->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TViewForm::TViewForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("Logic and Analog Control"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pointers to the public members let the loop fill them page by page.
    QComboBox** selectors[3] = {&ComboBox1, &ComboBox2, &ComboBox3};
    QWidget** sheets[3] = {&In_TabSheet, &Out_TabSheet, &Log_TabSheet};
    for (int i = 0; i < 3; ++i) {
        const page_def_s& def = kPages[i];
        auto* sheet = new QWidget;
        sheet->setObjectName(QLatin1String(def.sheet));
        sheet->setMinimumSize(kGridLeft + kGridWidth + kPageMargin, kGridTop + kGridHeight + kPageMargin);
        PageControl1->addTab(sheet, QLatin1String(def.caption));
        *sheets[i] = sheet;

        auto* label = new QLabel(QStringLiteral("Select Channel :"), sheet);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->move(kGridLeft, 18);
        auto* combo = new QComboBox(sheet);
        combo->setObjectName(QLatin1String(def.selector));
        combo->setEditable(false);
        for (int n = 1; n <= kSelectorChannels; ++n)
            combo->addItem(QStringLiteral("C%1").arg(n));
        combo->setCurrentIndex(0);
        combo->setGeometry(112, 14, 80, 22);
        *selectors[i] = combo;

        page_s& p = pages_[static_cast<std::size_t>(i)];
        p.kind = def.kind;
        p.selector = combo;
        p.sheet = sheet;
        p.grid_prefix = QLatin1String(def.grid_prefix);
        // The grid of the first channel shows; the others are made when a channel is chosen.
        p.grids.assign(static_cast<std::size_t>(combo->count()), nullptr);
        grid_at(p, 0)->show();
    }
    // activated fires only on a user's choice, so the setCurrentIndex calls do not refill the
    // grids.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    PageControl1->setCurrentWidget(Log_TabSheet);
    // The window fits its pages.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // No Cancel or Close button: Escape closes the window.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes(true);
}

void TViewForm::set_sources(const DesignContext* context, const ControlRegistry* controls)
{
    context_ = context;
    controls_ = controls;
}

TViewForm::page_s* TViewForm::page(int kind)
{
    for (page_s& p : pages_)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

const TViewForm::page_s* TViewForm::page(int kind) const
{
    // The const overload reuses the non-const search.
    return const_cast<TViewForm*>(this)->page(kind);
}

QTableWidget* TViewForm::grid_at(page_s& p, int index)
{
    // A reference to the slot makes the new grid stay in the page, named from the prefix and the
    // channel: index 2 of "Logic Out" is "String_Out3".
    QTableWidget*& g = p.grids[static_cast<std::size_t>(index)];
    if (!g)
        g = new_grid(p.sheet, p.grid_prefix + QString::number(index + 1));
    return g;
}

QTableWidget* TViewForm::grid(int kind, int channel) const
{
    // Although const, this may create the asked-for grid; channel is 1-based.
    page_s* p = const_cast<TViewForm*>(this)->page(kind);
    if (!p || channel < 1 || channel > static_cast<int>(p->grids.size()))
        return nullptr;
    return grid_at(*p, channel - 1);
}

QComboBox* TViewForm::selector(int kind) const
{
    const page_s* p = page(kind);
    return p ? p->selector : nullptr;
}

// Empties the selected channel's grid and lists the controls bound to that channel.
void TViewForm::fill(page_s& p, channel_view_count count)
{
    const int index = p.selector->currentIndex();
    if (index < 0 || index >= static_cast<int>(p.grids.size()))
        return;
    QTableWidget* g = grid_at(p, index);
    // Stale rows are dropped, then one row per entry plus one is set: three entries give four
    // rows, the last one empty.
    g->clearContents();
    g->setRowCount(1);
    if (context_) {
        const auto entries = channel_view_entries(*context_, p.kind, index + 1, count);
        g->setRowCount(static_cast<int>(entries.size()) + 1);
        int line = 0;
        for (const channel_view_entry_s& e : entries) {
            QString module_name;
            QString control_name;
            // Without the control registry, the module and function cells stay empty, but the
            // numbers are still listed.
            if (controls_)
                controls_->main_control_names(e.row, &module_name, &control_name);
            set_cell(g, line, 0, QString::number(e.number));
            set_cell(g, line, 1, module_name);
            set_cell(g, line, 2, control_name);
            ++line;
        }
    }
    g->update();
}

void TViewForm::show_only_selected(page_s& p)
{
    // The selected grid is created before the loop so that the loop shows it. Grids never made
    // stay null and are skipped.
    const int selected = p.selector->currentIndex();
    if (selected >= 0 && selected < static_cast<int>(p.grids.size()))
        grid_at(p, selected);
    for (int i = 0; i < static_cast<int>(p.grids.size()); ++i)
        if (QTableWidget* g = p.grids[static_cast<std::size_t>(i)])
            g->setVisible(i == selected);
}

void TViewForm::refresh_channel_view(QWidget*, int kind)
{
    page_s* p = page(kind);
    if (!p)
        return;
    // A refresh counts every binding of the channel, unlike a selector change.
    fill(*p, channel_view_count::every_node);
    show_only_selected(*p);
}

void TViewForm::refresh_all()
{
    for (const page_s& p : pages_)
        refresh_channel_view(nullptr, p.kind);
}

void TViewForm::selector_changed(int kind)
{
    page_s* p = page(kind);
    if (!p)
        return;
    // A selector change numbers only listed controls.
    fill(*p, channel_view_count::listed_only);
    show_only_selected(*p);
}

void TViewForm::ComboBox1Change() { selector_changed(channel_ttl_in); }
void TViewForm::ComboBox2Change() { selector_changed(channel_ttl_out); }
void TViewForm::ComboBox3Change() { selector_changed(channel_analog); }

void TViewForm::FormShow()
{
    refresh_all();
}

void TViewForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events from outside the application, such as restoring a minimized window, do not
    // refill the lists.
    if (!e->spontaneous())
        FormShow();
}
