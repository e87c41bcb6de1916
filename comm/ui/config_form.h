#pragma once
// "Store to processor": the store window (the shell's `ConfigForm`, made once at start,
// stays on top). It shows the four steps of a store with their status texts and the details
// memo, and forwards its buttons to the store model (comm/store_steps.h), which runs the
// steps; the window asks the compile question and shows the model's messages. "Store" waits
// while a run goes on and while the interface is locked.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class LinkSession;
class OpenDesignLink;
class StoreSteps;

class TConfigForm : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TConfigForm(LinkSession& link, QWidget* parent = nullptr);
    ~TConfigForm() override;

    StoreSteps& steps() { return *steps_; }

    // Handlers of the buttons.
    void Store_BtnClick();
    void Close_BtnClick() { close(); }
    void Detail_BtnClick();
    bool details_open() const { return details_open_; }

    QLabel *Label1, *RzLabel1;
    QLabel *RzLabel2, *RzLabel3, *RzLabel4, *RzLabel5;
    QLabel *CFT_RzLabel, *OLC_RzLabel, *STD_RzLabel, *STM_RzLabel;
    QPushButton *Store_Btn, *Close_Btn, *Detail_Btn;
    QWidget* Det_Panel;
    QPlainTextEdit* RzMemo1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* status_label(int row) const;
    // "Store" is enabled while no run goes on and the interface is not locked.
    void enable_store();
    void set_details_open(bool open);

    LinkSession& link_;
    OpenDesignLink& design_link_; // the open design's preset slot for "Store"
    StoreSteps* steps_;
    bool details_open_ = false;
    bool run_allows_store_ = true;
    bool ui_locked_ = false;
};
