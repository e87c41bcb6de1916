#pragma once
// The language editor's dialogs: add a language, give one a new name, delete one and change
// the language in use. Each works on the table of its editor; the editor makes one per use,
// translates and shows it, and takes input again when it closes (the dialog is then freed).
// Names that would be refused as file names ("/", "\", "..", "Default" in any case) are
// refused, and two names that differ only in case are taken for the same.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLanguage_Main;

// A dialog of the editor: it tells the editor when it closes.
class TLangDialog : public QWidget {
    Q_OBJECT
public:
    TLangDialog(TLanguage_Main& editor, const char* name, const QString& caption);

protected:
    void closeEvent(QCloseEvent* e) override;
    TLanguage_Main& editor_;
};

class TAdd_Form : public TLangDialog {
    Q_OBJECT
public:
    explicit TAdd_Form(TLanguage_Main& editor);
    void Add_RzBtnClick();

    QLabel* RzLabel1;
    QLineEdit* RzEdit1;
    QPushButton* RzButton1;
    QPushButton* Add_RzBtn;

protected:
    void showEvent(QShowEvent* e) override;
};

class TEidt_Form : public TLangDialog {
    Q_OBJECT
public:
    explicit TEidt_Form(TLanguage_Main& editor);
    void RzButton2Click();

    QLabel* RzLabel1;
    QComboBox* ComboBox1;
    QLabel* RzLabel2;
    QLineEdit* RzEdit1;
    QPushButton* RzButton1;
    QPushButton* RzButton2;

protected:
    void showEvent(QShowEvent* e) override;
};

class TDele_Form : public TLangDialog {
    Q_OBJECT
public:
    explicit TDele_Form(TLanguage_Main& editor);
    void RzButton2Click();

    QLabel* RzLabel1;
    QComboBox* ComboBox1;
    QPushButton* RzButton1;
    QPushButton* RzButton2;

protected:
    void showEvent(QShowEvent* e) override;
};

class TACT_Form : public TLangDialog {
    Q_OBJECT
public:
    explicit TACT_Form(TLanguage_Main& editor);
    void RzButton2Click();
    // Makes the language shown in the combo the current one: its file written, every window
    // translated, the choice saved in the table file, its column marked.
    void change_language();

    QLabel* RzLabel1;
    QComboBox* ComboBox1;
    QPushButton* RzButton1;
    QPushButton* RzButton2;

protected:
    void showEvent(QShowEvent* e) override;
};
