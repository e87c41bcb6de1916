// Every text of the program's windows shows whole: each label and button that a translation can
// change (the components the language editor harvests) fits its widget with the default font,
// and still fits once every text is 40 % longer, as a translation may make it (windows whose
// layouts can grow give the longer texts room; fixed places leave room for them).
#include "app_fixture.h"

#include "admin/ui/lang_walk.h"
#include "comm/ui/connect_form.h"

#include <QAction>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>

#include <functional>

// Runs on each screen of the window layout tests too.
using ScreenLayout = StartedProgram;

namespace {

constexpr double kLonger = 1.4;

QString shown_text(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('&'));
    return t;
}

// The widest line of a text.
int text_width(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : shown_text(text).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A text and the room its widget gives it; empty text: nothing to measure.
struct text_room_s {
    QString text;
    int need = 0;
    int room = 0;
};

text_room_s measure(QWidget* w)
{
    const QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || !label->pixmap().isNull() || Qt::mightBeRichText(label->text()))
            return {};
        const int indent = std::max(0, label->indent());
        return {label->text(), text_width(fm, label->text()),
                label->contentsRect().width() - 2 * label->margin() - indent};
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        const QStyle* s = button->style();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int furniture = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                              2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return {button->text(), text_width(fm, button->text()) + icon + furniture, button->width()};
    }
    return {};
}

QString text_of(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    return {};
}

void set_text(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(text);
}

// The text made 40 % wider in the widget's font, line by line, as a longer translation (filled
// with dots, which come close to the exact width).
QString longer(QWidget* w, const QString& text)
{
    const QFontMetrics fm(w->font());
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int goal = static_cast<int>(fm.horizontalAdvance(shown_text(line)) * kLonger + 0.999);
        QString l = line;
        while (fm.horizontalAdvance(shown_text(l)) < goal)
            l += QLatin1Char('.');
        lines << l;
    }
    return lines.join(QLatin1Char('\n'));
}

// The translatable labels and buttons of a window.
std::vector<QWidget*> text_components(QWidget* window)
{
    std::vector<QWidget*> out;
    for (const lang_component_s& c : lang_window_components(window))
        if (c.kind == lang_kind::label || c.kind == lang_kind::button)
            if (auto* w = qobject_cast<QWidget*>(c.object); w && !text_of(w).trimmed().isEmpty())
                out.push_back(w);
    return out;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A window that closed again at once (one the user may not use) is laid out as it would show.
void lay_out(QWidget* window)
{
    settle();
    QLayout* layout = window->layout();
    if (!layout || window->isVisible())
        return;
    const QList<QLayout*> all = window->findChildren<QLayout*>();
    for (int pass = 0; pass < 2; ++pass)
        for (QLayout* l : all)
            l->activate();
}

// Each page of every tab widget of the window in turn (its widgets are laid out only then).
void for_each_page(QWidget* window, const std::function<void(const QString&)>& check)
{
    check(QString());
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            check(tabs->tabText(i));
        }
        tabs->setCurrentIndex(was);
    }
}

} // namespace

TEST_F(ScreenLayout, EveryTextFitsWithTheDefaultFontAndWithTranslationsFortyPercentLonger)
{
    finish_splash();
    // The windows made per use: the password check before "Data synchronize" and the log-in.
    emit Connect_Form->password_check_requested();
    MainForm->Logour->trigger();
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
            windows.push_back(w);
    }
    int measured = 0;
    QStringList cut;
    for (QWidget* window : windows) {
        const bool was_visible = window->isVisible();
        window->show();
        lay_out(window);
        const std::vector<QWidget*> texts = text_components(window);
        auto check = [&](const char* how) {
            return [&, how](const QString& page) {
                for (QWidget* w : texts) {
                    if (!w->isVisibleTo(window))
                        continue;
                    const text_room_s r = measure(w);
                    if (r.text.isEmpty())
                        continue;
                    ++measured;
                    if (r.need > r.room)
                        cut << QStringLiteral("%1%2 %3 \"%4\" (%5): needs %6, has %7")
                                   .arg(window->objectName(), page.isEmpty() ? QString() : QStringLiteral(" [") + page + "]",
                                        w->objectName(), r.text, QLatin1String(how))
                                   .arg(r.need)
                                   .arg(r.room);
                }
            };
        };
        for_each_page(window, check("default"));
        std::vector<std::pair<QWidget*, QString>> originals;
        for (QWidget* w : texts) {
            originals.emplace_back(w, text_of(w));
            set_text(w, longer(w, text_of(w)));
        }
        lay_out(window);
        for_each_page(window, check("40 % longer"));
        for (const auto& [w, text] : originals)
            set_text(w, text);
        if (!was_visible)
            window->hide();
        settle();
    }
    EXPECT_GT(measured, 200) << "the labels and buttons of every window were measured";
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " texts cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
}
