/*
 * Builds a stay-on-top window with a plain-text memo and makes it the sink of the DebugView1
 * channel for as long as it exists. The memo keeps at most kMaxLines blocks, dropping the oldest
 * first, and starts with its own name as the first line.
 */
#include "core/ui/debug_form1.h"

#include "platform/debug_log.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TDebugForm1::TDebugForm1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DebugForm1"));
    setWindowTitle(QStringLiteral("DebugForm1"));
    Me_Debug = new QPlainTextEdit(this);
    Me_Debug->setObjectName(QStringLiteral("Me_Debug"));
    Me_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Me_Debug->setMaximumBlockCount(kMaxLines);
    Me_Debug->setPlainText(QStringLiteral("Me_Debug"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Me_Debug);
    platform::set_debug_sink(platform::DebugChannel::DebugView1,
                             [this](const QString& line) { Me_Debug->appendPlainText(line); });
}

TDebugForm1::~TDebugForm1()
{
    platform::set_debug_sink(platform::DebugChannel::DebugView1, {});
}
