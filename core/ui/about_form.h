#pragma once
// "About": product label, version texts, picture and the maker's notice of the edition
// (the shell's `AboutForm`). The version labels are filled each time it is shown.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

// About product label of an edition ("Corvanix", "Veltrane", "QZ - 310"); none for an
// unknown edition value.
std::optional<QString> about_product_label(int32_t edition);
// The maker's notice of an edition (two or three lines); none for an unknown edition.
std::optional<QString> about_maker_notice(int32_t edition);
// "v" + the version text without its last dot-separated field ("1.9.1.318" -> "v1.9.1");
// a text without a dot is shown whole.
QString about_version_label(const QString& version_text);

class TAboutForm : public QWidget {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // Loads the About picture; false when the file is missing or unreadable.
    bool load_picture(const QString& path);
    // Product label and maker's notice of the edition (main window's first showing).
    void set_edition_texts(int32_t edition);

    void FormShow();
    void RzBitBtn1Click();

    QLabel* Image1;
    QLabel* RzLabel1;
    QLabel* RzLabel3;
    QLabel* RzLabel2;
    QLabel* APV_label;
    QLabel* RzLabel6;
    QLabel* APSV_label;
    QLabel* RzLabel4;
    QLabel* FLV_label;
    QLabel* RzLabel5;
    QPushButton* RzBitBtn1;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};
