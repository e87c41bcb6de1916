// The buttons that open a module's graph and equaliser windows (TGrp_Btn, TEQGrp_Btn).
#include "controls/grp_btn.h"

#include <QAction>
#include <QMenu>

TGraphButtonBase::TGraphButtonBase(QWidget* owner) : QPushButton(owner)
{
    // Right-click opens the lazily built popup at the cursor; a left click goes through Bt_Click.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_menu()->popup(mapToGlobal(pos)); });
    connect(this, &QPushButton::clicked, this, [this] { Bt_Click(); });
}

void TGraphButtonBase::build_popup() const
{
    if (popup_)
        return;
    // The popup is built from const getters, so the const is cast away; the menu is parented to
    // the button, so Qt deletes it with the button.
    auto* self = const_cast<TGraphButtonBase*>(this);
    popup_ = new QMenu(self);
    copy_item_ = popup_->addAction(QStringLiteral("Copy"));
    copy_item_->setObjectName(QStringLiteral("Copy"));
    // Visibility set before the menu existed is applied here.
    copy_item_->setVisible(copy_visible_);
    delete_item_ = popup_->addAction(QStringLiteral("Delete"));
    delete_item_->setObjectName(QStringLiteral("Delete"));
    delete_item_->setVisible(delete_visible_);
    // A click on an item whose callback is not set does nothing.
    connect(copy_item_, &QAction::triggered, self, [self] {
        if (self->copy_clicked_)
            self->copy_clicked_();
    });
    connect(delete_item_, &QAction::triggered, self, [self] {
        if (self->delete_clicked_)
            self->delete_clicked_();
    });
    // Later changes through the items are the button's.
    connect(copy_item_, &QAction::changed, self, [self] { self->copy_visible_ = self->copy_item_->isVisible(); });
    connect(delete_item_, &QAction::changed, self,
            [self] { self->delete_visible_ = self->delete_item_->isVisible(); });
}

QMenu* TGraphButtonBase::popup_menu() const
{
    build_popup();
    return popup_;
}

QAction* TGraphButtonBase::copy_item() const
{
    build_popup();
    return copy_item_;
}

QAction* TGraphButtonBase::delete_item() const
{
    build_popup();
    return delete_item_;
}

QWidget* TGraphButtonBase::graph_window() const
{
    // graph_window_ is a QPointer, so the source is asked again whenever no window is held,
    // including after a returned window was destroyed or the source gave null.
    if (!graph_window_ && window_source_)
        graph_window_ = window_source_();
    return graph_window_;
}

void TGraphButtonBase::Bt_Click()
{
    // While not operable or without a window, the click is ignored and nothing is emitted.
    if (!allow_user_drag_)
        return;
    QWidget* window = graph_window();
    if (!window)
        return;
    window->show();
    window->raise();
    emit graph_window_shown(window);
}

void TGraphButtonBase::SetDrag(bool flag)
{
    allow_user_drag_ = flag;
}

void TGraphButtonBase::set_popup_item_visible(const QString& caption, bool visible)
{
    // The flag is kept so that a popup built later starts with it; in an existing popup the items
    // are matched by their text.
    if (caption == QLatin1String("Copy"))
        copy_visible_ = visible;
    else if (caption == QLatin1String("Delete"))
        delete_visible_ = visible;
    if (popup_)
        for (QAction* a : popup_->actions())
            if (a->text() == caption)
                a->setVisible(visible);
}

TGrp_Btn::TGrp_Btn(QWidget* owner) : TGraphButtonBase(owner) {}

TEQGrp_Btn::TEQGrp_Btn(QWidget* owner) : TGraphButtonBase(owner) {}
