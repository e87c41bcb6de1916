#include "core/main_form.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainForm = new TMainForm;
    MainForm->show();
    return app.exec();
}
