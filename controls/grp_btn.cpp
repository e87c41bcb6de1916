// The buttons that open a module's graph and equaliser windows (TGrp_Btn, TEQGrp_Btn).
#include "controls/grp_btn.h"

#include <QAction>
#include <QMenu>

TGraphButtonBase::TGraphButtonBase(QWidget* owner) : QPushButton(owner)
{
    popup_ = new QMenu(this);
    copy_item_ = popup_->addAction(QStringLiteral("Copy"));
    copy_item_->setObjectName(QStringLiteral("Copy"));
    delete_item_ = popup_->addAction(QStringLiteral("Delete"));
    delete_item_->setObjectName(QStringLiteral("Delete"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(mapToGlobal(pos)); });
    connect(this, &QPushButton::clicked, this, [this] { Bt_Click(); });
}

void TGraphButtonBase::Bt_Click()
{
    if (!allow_user_drag_ || !graph_window_)
        return;
    graph_window_->show();
    graph_window_->raise();
    emit graph_window_shown(graph_window_);
}

void TGraphButtonBase::SetDrag(bool flag)
{
    allow_user_drag_ = flag;
}

void TGraphButtonBase::set_popup_item_visible(const QString& caption, bool visible)
{
    for (QAction* a : popup_->actions())
        if (a->text() == caption)
            a->setVisible(visible);
}

TGrp_Btn::TGrp_Btn(QWidget* owner) : TGraphButtonBase(owner) {}

TEQGrp_Btn::TEQGrp_Btn(QWidget* owner) : TGraphButtonBase(owner) {}
