#include "designer/masked_edit.h"

#include <QEvent>
#include <QLineEdit>

namespace {
// Takes its "*" mask when its window is first polished (before it first shows), as the
// window's other children are polished after it: a style sheet costs a style of its own,
// which a hidden window need not make.
class MaskedLineEdit : public QLineEdit {
public:
    explicit MaskedLineEdit(QWidget* parent) : QLineEdit(parent)
    {
        QWidget* window = this->window();
        if (window == this || window->testAttribute(Qt::WA_WState_Polished))
            mask();
        else
            window->installEventFilter(new WindowPolish(this, window));
    }

    void mask()
    {
        if (masked_)
            return;
        masked_ = true;
        setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }

protected:
    // Polished on its own first (its size asked before its window's).
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Polish)
            mask();
        return QLineEdit::event(e);
    }

private:
    class WindowPolish : public QObject {
    public:
        WindowPolish(MaskedLineEdit* edit, QWidget* window) : QObject(edit), edit_(edit), window_(window) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o == window_ && e->type() == QEvent::Polish) {
                window_->removeEventFilter(this);
                edit_->mask();
            }
            return false;
        }

    private:
        MaskedLineEdit* edit_;
        QWidget* window_;
    };

    bool masked_ = false;
};
} // namespace

QLineEdit* make_masked_edit(QWidget* parent, const QString& name)
{
    auto* e = new MaskedLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}
