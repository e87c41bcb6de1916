#pragma once
// The shell's wiring of the link object: the link's signals go to the windows that follow
// it (main window, status window, status dialog, preset window, link window, the panel
// actions and the controls of the rows), the messages
// it reports are shown in boxes (after the link's handler has returned), the status
// dialog's "Disconnect" goes off line through it, and the free-function wrappers reach it. The connect and
// link windows hold the link themselves and follow it on their own.
#include "comm/request_queue.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ControlRegistry;
class PanelActions;
class LinkSession;
class StatusDialogOwner;
class StoreSteps;
class StatusDialogHooks;
class TCOM_Form;
class TFm_preset;
class TMSGForm;
class TMainForm;

struct link_windows_s {
    TMainForm* main = nullptr;
    TMSGForm* status = nullptr;
    TFm_preset* preset = nullptr;
    TCOM_Form* com = nullptr;
    StatusDialogOwner* dialogs = nullptr;
    PanelActions* panels = nullptr;
    ControlRegistry* controls = nullptr;
    // The store window's steps: the status dialog's "Store" and "Overwrite" run them.
    StoreSteps* store = nullptr;
};

class LinkWindowWiring : public QObject {
    Q_OBJECT
public:
    // Connects the link to the windows given (any may be null). The link outlives this.
    LinkWindowWiring(LinkSession& link, const link_windows_s& windows, QObject* parent = nullptr);
    ~LinkWindowWiring() override;

private:
    void status_line(const QString& text, int colour);

    LinkSession& link_;
    QPointer<TMSGForm> status_;
    // What the status dialog asks of the link.
    QPointer<StatusDialogOwner> dialogs_;
    std::unique_ptr<StatusDialogHooks> dialog_seams_;
    // The preset window's request-queue client (the developer test window sends through it).
    comm_client_s preset_client_;
};
