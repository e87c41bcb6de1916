#pragma once
// The Monitor window: the user-made control panel (one instance, kept by the main window),
// created hidden by the main window's first showing. For now it holds what start-up needs.
#include <QString>
#include <QWidget>

class QLabel;

class TImageForm : public QWidget {
    Q_OBJECT
public:
    explicit TImageForm(QWidget* parent = nullptr);

    // File label: "New" for an empty path, otherwise the path's file name.
    void show_file_name(const QString& path);

    QLabel* M_lab_file_name;
};
