#include "designer/image_form.h"

#include "platform/paths.h"

#include <QLabel>

TImageForm::TImageForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImageForm"));
    setWindowTitle(QStringLiteral("Monitor window"));
    resize(640, 420);
    M_lab_file_name = new QLabel(QStringLiteral("New"), this);
    M_lab_file_name->setObjectName(QStringLiteral("M_lab_file_name"));
    M_lab_file_name->move(8, 8);
}

void TImageForm::show_file_name(const QString& path)
{
    M_lab_file_name->setText(path.isEmpty() ? QStringLiteral("New") : platform::file_name_part(path));
    M_lab_file_name->adjustSize();
}
