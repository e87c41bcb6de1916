/*
 * Draws the group button and runs it: its raised and sunken faces are drawn lazily from a snapshot
 * that init_back_bmps takes of the size, colour and caption, and a move grip is painted over them.
 * The setters only store state and schedule a repaint, so a new caption or colour appears only
 * after the next init_back_bmps. A left press on an operable button toggles the group window
 * through the holder's hook, sets down_ from the result and marks pressed_, which lets the next
 * left release over the button emit clicked. The grip picture is cached once for all buttons and
 * keyed by its file path.
 */
#include "controls/cont_button.h"

#include "controls/canvas_rules.h"
#include "platform/debug_log.h"
#include "platform/paths.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kFontHeight = 13;
const QColor kFaceGrey(0x80, 0x80, 0x80);
const char* const kGripFile = "bmps/g_move.bmp";

// The grip picture of the program folder, read once and shared by every button (read again
// when the program folder changes).
QImage load_grip()
{
    // Function statics keyed by path; a failed read is cached as a null image too, so the file is
    // tried again only when the path changes.
    static QString read_path;
    static QImage read;
    const QString path = platform::program_file(QString::fromLatin1(kGripFile));
    if (path == read_path)
        return read;
    read_path = path;
    const QImage picture(path);
    if (picture.isNull()) {
        platform::debug_log(QStringLiteral("group button: cannot read \"%1\"; a plain grip is drawn").arg(path));
        read = QImage();
        return read;
    }
    // Stretched to exactly 10 x 10 without keeping the aspect ratio, then made ARGB32.
    read = picture.scaled(TCont_Button::kGripSize, TCont_Button::kGripSize, Qt::IgnoreAspectRatio,
                          Qt::FastTransformation)
               .convertToFormat(QImage::Format_ARGB32);
    return read;
}
} // namespace

QImage draw_group_button_face(QSize size, uint32_t colour, const QString& caption, bool down)
{
    // At least 1 x 1, so a button with no size still gets a valid image.
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    QImage face(w, h, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    QPainter p(&face);
    // Outer frame, the same on both faces.
    canvas::polyline(p, {{0, h - 2}, {0, 0}, {w - 2, 0}}, canvas::clWhite);
    canvas::polyline(p, {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}}, canvas::clBlack);
    // Grey fill of cells 1..w-3 by 1..h-3, which is x 1..54 and y 1..27 at 57 x 30.
    canvas::rectangle(p, 1, 1, w - 2, h - 2, kFaceGrey, kFaceGrey);
    // Inner frame: raised on the up face, sunken on the down face.
    const QColor& light = down ? canvas::clBlack : canvas::clWhite;
    const QColor& dark = down ? canvas::clWhite : canvas::clBlack;
    canvas::polyline(p, {{4, h - 6}, {4, 4}, {w - 4, 4}}, light);
    canvas::polyline(p, {{4, h - 5}, {w - 6, h - 5}, {w - 6, 4}}, dark);
    const QColor fill = canvas::color(colour);
    // The colour fill covers cells 6..w-8 by 6..h-7, inside the inner frame.
    canvas::rectangle(p, 6, 6, w - 7, h - 6, fill, fill);
    // The caption centred (divisions truncating toward zero), the same place on both faces.
    const QFont font = canvas::default_font();
    const int tw = canvas::text_width(font, caption);
    const int th = QFontMetrics(font).height();
    // Example: w 57 and a 40-pixel caption give x (57 - 40) / 2 = 8.
    canvas::text_out(p, (w - tw) / 2, (h - th) / 2, caption, font);
    return face;
}

QImage plain_group_grip()
{
    const int s = TCont_Button::kGripSize;
    QImage grip(s, s, QImage::Format_ARGB32);
    grip.fill(Qt::transparent);
    QPainter p(&grip);
    // Cells 0..9 both ways, so the whole square; the white polyline then lights its top and left
    // edges.
    canvas::rectangle(p, 0, 0, s, s, canvas::clBtnShadow, canvas::clBtnFace);
    canvas::polyline(p, {{0, s - 1}, {0, 0}, {s - 1, 0}}, canvas::clWhite);
    // The cross is at row and column 5, running from 2 to 7 because 8 is left out.
    canvas::line(p, {2, s / 2}, {s - 2, s / 2}, canvas::clBlack);
    canvas::line(p, {s / 2, 2}, {s / 2, s - 2}, canvas::clBlack);
    return grip;
}

TCont_Button::TCont_Button(QWidget* owner) : QWidget(owner)
{
    QFont f = font();
    f.setPixelSize(kFontHeight);
    setFont(f);
    resize(kDefaultWidth, kDefaultHeight);
    setFocusPolicy(Qt::NoFocus);
    // The items now; their menu when it is first shown (a panel may hold thousands of buttons).
    Change_name = new QAction(QStringLiteral("Change_name"), this);
    Change_name->setObjectName(QStringLiteral("Change_name"));
    Replace_color = new QAction(QStringLiteral("Replace_color"), this);
    Replace_color->setObjectName(QStringLiteral("Replace_color"));
    Delete = new QAction(QStringLiteral("Delete"), this);
    Delete->setObjectName(QStringLiteral("Delete"));
    // Reads the file only for the first button or after the program folder changed.
    grip_ = load_grip();
    init_back_bmps();
}

TCont_Button::~TCont_Button() = default;

void TCont_Button::init_back_bmps()
{
    // Drawn when first shown: a panel of thousands of buttons draws only those it shows.
    face_spec_ = {size(), colour_, caption_};
    up_face_ = QImage();
    down_face_ = QImage();
}

const QImage& TCont_Button::face(bool down) const
{
    // A mutable cache, so a const accessor can fill it.
    QImage& f = down ? down_face_ : up_face_;
    if (f.isNull())
        f = draw_group_button_face(face_spec_.size, face_spec_.colour, face_spec_.caption, down);
    return f;
}

void TCont_Button::SetCaptionText(const QString& text)
{
    // An equal caption causes no repaint.
    if (text == caption_)
        return;
    caption_ = text;
    RePaint();
}

void TCont_Button::SetColor(uint32_t colour)
{
    colour_ = colour;
    RePaint();
}

void TCont_Button::SetDown(bool down)
{
    down_ = down;
    RePaint();
}

void TCont_Button::SetDrag(bool flag)
{
    if (flag == allow_user_drag_)
        return;
    allow_user_drag_ = flag;
    RePaint();
}

void TCont_Button::BtnChange()
{
    if (OnBtnChange)
        OnBtnChange(this);
}

void TCont_Button::set_show_grip(bool show)
{
    show_grip_ = show;
    RePaint();
}

void TCont_Button::set_drag(bool on)
{
    SetDrag(on);
    // Operable turns both edit items off; inert turns them back on.
    Change_name->setEnabled(!on);
    Replace_color->setEnabled(!on);
    // The grip is decided only when turning operable: shown when there is no on_line hook or it
    // reports off line. Turning inert leaves show_grip_ as it was.
    if (on)
        show_grip_ = !(on_line && on_line());
    // SetDrag repaints only on a change, so repaint here for the grip as well.
    RePaint();
}

void TCont_Button::set_popup_item_visible(const QString& caption, bool visible)
{
    QString plain = caption;
    // Ampersands are dropped so that "&Delete" matches the action text "Delete".
    plain.remove(QLatin1Char('&'));
    for (QAction* a : {Change_name, Replace_color, Delete})
        if (a->text() == plain)
            a->setVisible(visible);
}

QMenu* TCont_Button::popup_menu() const
{
    if (!popup_) {
        // Made on first use and parented to the button; const_cast because the accessor is const.
        popup_ = new QMenu(const_cast<TCont_Button*>(this));
        popup_->addActions({Change_name, Replace_color, Delete});
    }
    return popup_;
}

void TCont_Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face(down_));
    if (show_grip_)
        p.drawImage(width() - kGripFromRight, kGripTop, grip_.isNull() ? plain_group_grip() : grip_);
}

void TCont_Button::mousePressEvent(QMouseEvent* e)
{
    // Cleared first so that any press that does not act keeps the next release from emitting
    // clicked.
    pressed_ = false;
    if (e->button() != Qt::LeftButton || !allow_user_drag_)
        return;
    if (toggle_group_window)
        toggle_group_window(this);
    // Down says whether the group window shows now (a press shows one that does not show, also
    // while the button is down); a button without a window toggles.
    down_ = group_window ? group_window->isVisible() && !group_window->isMinimized() : !down_;
    pressed_ = true;
    RePaint();
    BtnChange();
}

void TCont_Button::mouseReleaseEvent(QMouseEvent* e)
{
    // pressed_ is used once: one press allows at most one clicked.
    const bool acted = pressed_;
    pressed_ = false;
    // The release must also fall inside the button's own rectangle.
    if (e->button() == Qt::LeftButton && acted && rect().contains(e->position().toPoint()))
        emit clicked();
}

void TCont_Button::contextMenuEvent(QContextMenuEvent* e)
{
    popup_menu()->popup(e->globalPos());
}
