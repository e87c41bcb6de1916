#pragma once
// "Language Edit": the language editor, created once at start (the shell's `Language_Main`)
// and hidden when closed. It holds the language table (loaded from "LangSet.Dat", or harvested
// from the windows when that file is missing), shows it as a tree of windows and component
// kinds beside a grid with one column per language, saves it, writes and applies the language
// files and opens the language dialogs.
#include "admin/lang_ini.h"
#include "admin/lang_table.h"
#include "admin/ui/progress_form.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <list>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFont_Form;

// What the editor asks of the program: its windows and the run-time windows to harvest.
class LangWindowHost {
public:
    virtual ~LangWindowHost() = default;
    // The program's windows, in the order they were made (the editor among them).
    virtual QList<QWidget*> program_windows() = 0;
    // Hidden instances of the run-time windows (design window, Monitor window) that do not
    // exist now, for the harvest and the tree; the caller frees them.
    virtual std::vector<std::unique_ptr<QWidget>> make_run_time_windows() { return {}; }
    // Rebuilds the palette for a single-processor design before a harvest.
    virtual void rebuild_palette() {}
    // The main window, whose font is that of the designed texts.
    virtual QWidget* main_window() = 0;
};

class TLanguage_Main : public QWidget {
    Q_OBJECT
public:
    explicit TLanguage_Main(QWidget* parent = nullptr);
    ~TLanguage_Main() override;

    // The program's windows; the program folder (ending in '/') of LangSet.Dat and the language
    // files; the progress window the language-file writer drives.
    void set_host(std::unique_ptr<LangWindowHost> host) { host_ = std::move(host); }
    void set_program_dir(const QString& dir) { program_dir_ = dir; }
    QString program_dir() const { return program_dir_; }
    void set_progress_form(TProgress_Form* progress) { progress_ = progress; }
    TProgress_Form* progress_form() const { return progress_; }

    // Loads the table (or harvests the texts of the windows when LangSet.Dat is missing), notes
    // the tree's windows, translates every window to the current language and, with Auto Save,
    // saves the table. Run once every window made at start exists. A damaged LangSet.Dat is
    // named in a box and the texts are harvested instead (the file is kept until a save).
    // What only the editor shows is made when first needed, as it would have been at start:
    // the texts and tree nodes of the language dialogs (fresh instances, as the harvest makes
    // them), the tree view and the grid with the current language's column marked.
    void start();

    // ---- the table -------------------------------------------------------------------------
    lang_table_s& table()
    {
        complete_table();
        return table_;
    }
    const std::list<lang_tree_data_s>& tree_data()
    {
        complete_table();
        return tree_data_;
    }
    bool saved() const { return saved_ != 0; }
    void set_saved(bool saved) { saved_ = saved ? 1 : 0; }
    int selected_col() const { return selected_col_; }
    int selected_row() const { return selected_row_; }

    // Writes LangSet.Dat; a failure is shown ("Error") and false returned.
    bool save_lang_set();
    // Reads LangSet.Dat into the table (emptied first); false with the reason.
    bool load_lang_set(QString* error = nullptr);
    // Fills the table from the windows: the palette rebuilt, hidden run-time windows and
    // dialogs made for the walk, the default font taken from the main window.
    void harvest_texts();
    // Whether the grid and the tree view are made (the editor was shown or its view used).
    bool view_made() const { return !view_pending_; }

    // ---- language files --------------------------------------------------------------------
    // Writes a language's file from the table (keys over those of an existing file), driving
    // the progress window; a failure is shown and false returned.
    bool write_lng_file(const QByteArray& language);
    // Removes a language's file.
    void delete_lng_file(const QByteArray& language);
    // Whether a language's file is missing or can be read; one that is there but cannot be
    // read (a FIFO, a folder, a device) is refused in a message naming it and why.
    bool lng_file_readable(const QByteArray& language);
    // Translates every program window to the current language; false when its file is missing
    // or cannot be read (a FIFO, a folder, a device: shown, naming the file and why).
    bool apply_language();
    // Translates one window from the current language's file, reading `section`; false when
    // that file is missing or cannot be read (shown unless it was the refusal shown last).
    bool apply_language_to_form(QWidget* window, const QByteArray& section);

    // ---- tree and grid ---------------------------------------------------------------------
    // Notes every window with its translatable kinds in the tree data and shows the tree.
    void build_tree();
    void fill_grid();
    void clear_grid();
    void filter_grid(const lang_tree_data_s& node);
    // The header of a grid column ("Label", "Default", a language, "*" + the current one).
    QString column_header(int col);
    // Stores the selected cell's text into the row's item (matched by window and key).
    void store_cell_edit();
    // Stores the pending edit when a cell is selected.
    void store_pending_edit();
    // From column 2 on, the first column headed `old_header` gets `name`, with "*" when marked.
    void mark_language_column(const QByteArray& old_header, const QByteArray& name, bool marked);

    // ---- handlers ----------------------------------------------------------------------------
    void Lng_RzStringGridSelectCell(int col, int row);
    void Tr_RzEditChange();
    void Tr_RzMemoMouseUp();
    void Lng_RzTreeViewMouseDown(QTreeWidgetItem* node);
    void SaveRzBitBtnClick();
    void BtnSaveClick();
    void ApplyRzBitBtnClick();
    void CancelRzBitBtnClick();
    void ASRzCheckBoxClick();
    void BtnAdd_LngClick();
    void BtnEditClick();
    void BtnDel_LangClick();
    void BtnCh_LangClick();
    void BtnFont_SetClick();
    void BtnCr_defClick();

    // The editor's font dialog (made on its first use; owned by the editor).
    TFont_Form* font_dialog() const { return font_dialog_; }
    // A dialog closed: the editor takes input again.
    void dialog_closed();

    QToolBar* Lang_RzToolbar;
    QToolButton *BtnSave, *BtnAdd_Lng, *BtnEdit, *BtnDel_Lang, *BtnCh_Lang, *BtnCr_def, *BtnFont_Set;
    QSplitter* RzSplitter1;
    QTreeWidget* Lng_RzTreeView;
    QTableWidget* Lng_RzStringGrid;
    QWidget* Lang_RzSizePanel;
    QLabel* RzLabel2;
    QPlainTextEdit* Def_RzMemo;
    QLabel* Lng_RzLabel;
    QLineEdit* Tr_RzEdit;
    QWidget* RzSizePanel1;
    QPlainTextEdit* RzMemo4;
    QWidget* RzPanel1;
    QCheckBox* ASRzCheckBox;
    QPushButton *SaveRzBitBtn, *CancelRzBitBtn, *ApplyRzBitBtn;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The current language's file; nothing when it is missing or cannot be read. A refusal is
    // shown, naming the file and why, unless `tell_again` is false and it was shown last.
    std::optional<IniFile> read_current_lng_file(bool tell_again);
    // The program's windows with hidden instances of the run-time windows that do not exist
    // now; `made` keeps the instances until the caller is done.
    QList<QWidget*> windows_with_run_time(std::vector<std::unique_ptr<QWidget>>& made);
    // Hidden instances of the editor's dialogs, in the order the walks meet them.
    static std::vector<std::unique_ptr<QWidget>> make_dialogs(TLanguage_Main& editor);
    // The harvest of the program's windows and hidden run-time windows (the palette rebuilt
    // first, the default font taken from the main window); the dialogs' texts are left out.
    void harvest_program_texts();
    // Notes the tree nodes of `windows`, first to last.
    void add_tree_records(const QList<QWidget*>& windows);
    // The root nodes "All Items" and "Frames", then the program's windows.
    void note_program_tree();
    // Takes in what the dialogs give the table and the tree, once.
    void complete_table();
    // Makes the tree view and the grid, once.
    void make_view();
    // Shows the tree data in the tree view.
    void show_tree();
    void set_header_row();
    void add_grid_row(int row, const lang_item_s& item);
    void show_dialog(QWidget* dialog);
    void set_progress(int percent);
    int progress() const;

    lang_table_s table_;
    std::list<lang_tree_data_s> tree_data_;
    int selected_col_ = 0;
    int selected_row_ = 0;
    uint8_t saved_ = 1;
    // What start() leaves to be made when first needed.
    bool dialog_texts_pending_ = false;
    bool dialog_nodes_pending_ = false;
    bool view_pending_ = false;
    int progress_value_ = 0;
    std::unique_ptr<LangWindowHost> host_;
    QList<QPointer<QWidget>> dialogs_; // open dialogs, freed with the editor
    QString program_dir_;
    QString told_refusal_; // why the current language's file was last refused, as shown
    QPointer<TProgress_Form> progress_;
    TFont_Form* font_dialog_ = nullptr;
};
