#include "core/ui/debug_form.h"

#include "platform/debug_log.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TDebugForm::TDebugForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Debug View"));
    Me_Debug = new QPlainTextEdit(this);
    Me_Debug->setObjectName(QStringLiteral("Me_Debug"));
    Me_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Me_Debug->setMaximumBlockCount(kMaxLines);
    Me_Debug->setPlainText(QStringLiteral("Me_Debug"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Me_Debug);
    platform::set_debug_sink(platform::DebugChannel::DebugView,
                             [this](const QString& line) { Me_Debug->appendPlainText(line); });
}

TDebugForm::~TDebugForm()
{
    platform::set_debug_sink(platform::DebugChannel::DebugView, {});
}
