#pragma once
// Properties: window created once at start (the shell's `Attribute`). For now it holds
// what start-up needs: the picture list box that receives the default knob picture.
#include <QWidget>

class QListWidget;

class TAttribute : public QWidget {
    Q_OBJECT
public:
    explicit TAttribute(QWidget* parent = nullptr);

    QListWidget* RzListBox1; // picture files of the design's picture list
};
