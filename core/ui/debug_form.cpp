#include "core/ui/debug_form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

DebugLogView::DebugLogView(const QString& name, const QString& caption, platform::DebugChannel channel,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), channel_(channel)
{
    setObjectName(name);
    setWindowTitle(caption);
    Me_Debug = new QPlainTextEdit(this);
    Me_Debug->setObjectName(QStringLiteral("Me_Debug"));
    Me_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Me_Debug->setMaximumBlockCount(kMaxLines);
    Me_Debug->setPlainText(QStringLiteral("Me_Debug"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Me_Debug);
    platform::set_debug_sink(channel_, [this](const QString& line) { Me_Debug->appendPlainText(line); });
}

DebugLogView::~DebugLogView()
{
    platform::set_debug_sink(channel_, {});
}

TDebugForm::TDebugForm(QWidget* parent)
    : DebugLogView(QStringLiteral("DebugForm"), QStringLiteral("Debug View"), platform::DebugChannel::DebugView, parent)
{
}

TDebugForm1::TDebugForm1(QWidget* parent)
    : DebugLogView(QStringLiteral("DebugForm1"), QStringLiteral("DebugForm1"), platform::DebugChannel::DebugView1,
                   parent)
{
}
