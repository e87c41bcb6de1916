#pragma once
// "Language Font Set": the font face and size ("Small" 8, "Large" 10) of a language. The
// shell's `Font_Form` is created once at start and never shown; the language editor keeps an
// instance of its own (hidden when closed) that works on its table.
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TLanguage_Main;

class TFont_Form : public QWidget {
    Q_OBJECT
public:
    void setVisible(bool visible) override;
    explicit TFont_Form(QWidget* parent = nullptr);

    // The editor whose languages the dialog sets (none for the start-up instance).
    void set_editor(TLanguage_Main* editor) { editor_ = editor; }

    // 1 after a click on "Small" or "Large"; 0 after showing and after a font is stored.
    uint8_t changed = 0;

    // The font face selected in the list ("" for none).
    QString selected_font() const;
    // Selects a face in the list (its stand-in when it is not installed).
    void select_font(const QString& family);

    void FormShow();
    void RzBitBtn1Click();
    void List_RzCbBoxChange();
    void Small_RzRBtnClick();
    void Cancel_RBBtnClick();
    // Stores the selected face and size into a language (see the class comment).
    void store_font(const QByteArray& language);

    QLabel* RzLabel2;
    QComboBox* List_RzCbBox;
    QLabel* RzLabel1;
    QListWidget* RzFontLB;
    QLabel* RzLabel4;
    QLabel* RzLabel3;
    QRadioButton* Small_RzRBtn;
    QRadioButton* Large_RzRBtn;
    QPushButton* RzBitBtn1;
    QPushButton* Cancel_RBBtn;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Fills RzFontLB with the installed faces, each in its own face, once: when the window
    // first shows or a face is selected.
    void list_fonts();

    TLanguage_Main* editor_ = nullptr;
    bool fonts_listed_ = false;
};
