#pragma once
// "Logic and Analog Control" (the shell's `ViewForm`, made once at start): for one channel at a
// time, the controls bound to it, on three pages: "Logic In" (TTL In), "Logic Out" (TTL Out)
// and "Analog Input". Each page has a channel selector "C1" to "C8" and one grid per channel
// (columns "Number", "Module", "Function"); only the selected channel's grid shows. The window
// opens on "Analog Input".
//
// The lists come from the binding rings of the design data (core/channel_assignment.h) and
// the names from the rows' main controls. The shell connects every binding change to
// refresh_channel_view; the window also refills its lists when it is shown and when the
// parameter table is replaced (a new design, a document opened), so it never shows the
// bindings of a design that is gone.
#include <QWidget>

#include <array>
#include <vector>

class ControlRegistry;
class DesignContext;
class QComboBox;
class QTabWidget;
class QTableWidget;
enum class channel_view_count;

class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);

    // The design data and controls whose bindings the window lists (null: it lists nothing).
    void set_sources(const DesignContext* context, const ControlRegistry* controls);

    QTabWidget* PageControl1 = nullptr;
    QWidget* In_TabSheet = nullptr;
    QWidget* Out_TabSheet = nullptr;
    QWidget* Log_TabSheet = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;

    // The grid of `channel` (1..8) on the page of `kind` (1 TTL In, 2 TTL Out, 3 analog);
    // null for anything else.
    QTableWidget* grid(int kind, int channel) const;
    // The page's selector; null for another kind.
    QComboBox* selector(int kind) const;

    // Refills the grid of the channel selected on the kind's page (every binding of the
    // channel advances the running number, also one that gets no line) and shows only that
    // grid. `control` is not used; another kind does nothing.
    void refresh_channel_view(QWidget* control, int kind);
    // refresh_channel_view for the three pages.
    void refresh_all();

    // The selectors' change events: the selected channel's grid is refilled (only listed
    // controls are numbered) and shown, the page's other grids hidden.
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();

    // Shown: every page's lists are refilled.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct page_s {
        int kind = 0;
        QComboBox* selector = nullptr;
        QWidget* sheet = nullptr;
        QString grid_prefix;
        std::vector<QTableWidget*> grids;  // channel n at index n - 1; made when first needed
    };
    page_s* page(int kind);
    const page_s* page(int kind) const;
    // The grid of a page's channel index, made (hidden) when first asked for.
    static QTableWidget* grid_at(page_s& p, int index);
    void fill(page_s& p, channel_view_count count);
    static void show_only_selected(page_s& p);
    void selector_changed(int kind);

    std::array<page_s, 3> pages_;
    const DesignContext* context_ = nullptr;
    const ControlRegistry* controls_ = nullptr;
};
