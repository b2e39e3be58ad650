/*
 * Turns a command's picture value into an icon. ActionPicture tries the style's standard icon
 * first, then a drawing of the program's own, and last a plain circle, so each request ends with
 * something to show. The drawings are short painter routines run by Drawn on one small transparent
 * pixmap, and they share the colours and the Sheet, Plus and Film shapes. ProgramIcon stands
 * apart: it draws nothing and names image files from the resources.
 */
#include "ui/mainwindow/ActionPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>
#include <optional>

namespace {

constexpr int Side = 20;

// Runs `draw` at once, before returning, on a canvas whose coordinates go from 0 to 20 both ways;
// whatever falls outside is cut off.
QIcon Drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(Side, Side);
    // A new pixmap's contents are undefined until filled; transparent pixels let the menu or
    // toolbar show around the shapes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting has to end before the pixmap is handed to the icon, while the painter no longer
    // holds it.
    painter.end();
    return QIcon(pixmap);
}

const QColor Ink(40, 60, 90);
const QColor Paper(250, 250, 245);
const QColor Green(40, 150, 60);
const QColor Red(200, 50, 40);

// A sheet of paper with a folded corner.
void Sheet(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    // The corner is cut by 4 each way: for QRectF(2.5, 1.5, 12, 17) the slant runs from (10.5,
    // 1.5) to (14.5, 5.5).
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPath(path);
}

// `half` is the length of one arm without its round cap, which adds half the pen's width. With the
// centre at 14.5 and half 3.8, an arm ends at 18.3 and its cap at 19.5, still inside the canvas.
void Plus(QPainter &p, QPointF centre, qreal half, const QColor &colour)
{
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

// A film strip: the program's clips.
void Film(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(Paper);
    // The holes are 1.5 high with gaps of 1.5, and one is drawn only if it ends above the bottom
    // edge. For a strip from 2 to 18 they start at 3.5, 6.5, 9.5, 12.5 and 15.5; 18.5 would be
    // past the end.
    for (qreal y = r.top() + 1.5; y + 1.5 < r.bottom(); y += 3) {
        p.drawRect(QRectF(r.left() + 1, y, 1.5, 1.5));
        p.drawRect(QRectF(r.right() - 2.5, y, 1.5, 1.5));
    }
    p.setBrush(QColor(120, 170, 230));
    // The picture area sits between the two rows of holes, 1 away from each: a strip from x 2 to
    // 13 has holes at 3 to 4.5 and 10.5 to 12, and the area fills 5.5 to 9.5. The strip must be
    // wider than 7 and higher than 3.
    p.drawRect(QRectF(r.left() + 3.5, r.top() + 1.5, r.width() - 7, r.height() - 3));
}

// No value here means that the style is not asked at all. The pictures listed here have no drawing
// in Own, so if the style lacks one of them, ActionPicture falls through to the circle.
std::optional<QStyle::StandardPixmap> Standard(TActionPicture picture)
{
    switch (picture) {
    case TActionPicture::New:
        return QStyle::SP_FileIcon;
    case TActionPicture::Open:
        return QStyle::SP_DialogOpenButton;
    case TActionPicture::Save:
        return QStyle::SP_DialogSaveButton;
    case TActionPicture::Play:
        return QStyle::SP_MediaPlay;
    case TActionPicture::Stop:
        return QStyle::SP_MediaStop;
    case TActionPicture::About:
        return QStyle::SP_MessageBoxInformation;
    default:
        return std::nullopt;
    }
}

// Gives a null icon for a picture without a drawing, which ActionPicture takes as the sign to use
// its circle. Within a drawing, later shapes cover earlier ones, so the order of the calls
// matters.
QIcon Own(TActionPicture picture)
{
    switch (picture) {
    case TActionPicture::Exit:
        return Drawn([](QPainter &p) {
            p.setPen(QPen(Ink, 1.5));
            p.setBrush(Paper);
            p.drawRect(QRectF(3.5, 2.5, 9, 15));
            p.setPen(QPen(Red, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(9, 10), QPointF(18, 10));
            p.drawPolyline(QPolygonF({QPointF(15, 7), QPointF(18, 10), QPointF(15, 13)}));
        });
    case TActionPicture::SaveAs:
        return Drawn([](QPainter &p) {
            // Goes back through ActionPicture to reuse whatever Save looks like in this style. The
            // recursion stops there, because Save has no case in this switch.
            p.drawPixmap(0, 0, ActionPicture(TActionPicture::Save).pixmap(Side, Side));
            p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(11, 18), QPointF(18, 11));
        });
    case TActionPicture::Options:
        return Drawn([](QPainter &p) {
            p.setPen(QPen(Ink, 1.5));
            for (const qreal y : {5.0, 10.0, 15.0})
                p.drawLine(QPointF(2.5, y), QPointF(17.5, y));
            // The knobs come after the lines so that their filling hides the line beneath.
            p.setBrush(QColor(230, 160, 40));
            p.drawEllipse(QPointF(7, 5), 2.2, 2.2);
            p.drawEllipse(QPointF(13, 10), 2.2, 2.2);
            p.drawEllipse(QPointF(9, 15), 2.2, 2.2);
        });
    case TActionPicture::Video:
        return Drawn([](QPainter &p) {
            p.setPen(QPen(Ink, 1.5));
            p.setBrush(QColor(30, 30, 30));
            p.drawRoundedRect(QRectF(1.5, 3.5, 17, 11), 1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 170, 230));
            p.drawPolygon(QPolygonF({QPointF(8, 6), QPointF(13, 9), QPointF(8, 12)}));
            p.setPen(QPen(Ink, 1.5));
            p.drawLine(QPointF(6, 17.5), QPointF(14, 17.5));
        });
    case TActionPicture::AddFile:
        return Drawn([](QPainter &p) {
            Film(p, QRectF(2, 2, 11, 16));
            Plus(p, QPointF(14.5, 14.5), 3.8, Green);
        });
    case TActionPicture::AddN:
        return Drawn([](QPainter &p) {
            Film(p, QRectF(5, 1, 10, 13));
            // Drawn second, 3 further left and 3 lower, so the first strip shows only along its
            // top and right edges.
            Film(p, QRectF(2, 4, 10, 13));
            Plus(p, QPointF(14.5, 14.5), 3.8, Green);
        });
    case TActionPicture::DeleteFile:
        return Drawn([](QPainter &p) {
            Film(p, QRectF(2, 2, 11, 16));
            p.setPen(QPen(Red, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(11, 11), QPointF(18, 18));
            p.drawLine(QPointF(18, 11), QPointF(11, 18));
        });
    case TActionPicture::EditFile:
        return Drawn([](QPainter &p) {
            Sheet(p, QRectF(2.5, 1.5, 12, 17));
            p.setPen(QPen(QColor(230, 160, 40), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 15), QPointF(17, 6));
            p.setPen(QPen(Ink, 1));
            p.drawLine(QPointF(6.5, 17.5), QPointF(8, 15));
        });
    case TActionPicture::SelectAll:
        return Drawn([](QPainter &p) {
            p.setPen(QPen(Ink, 1));
            p.setBrush(QColor(120, 170, 230));
            for (const qreal y : {2.5, 8.5, 14.5})
                p.drawRect(QRectF(2.5, y, 15, 4));
        });
    default:
        return {};
    }
}

} // namespace

QIcon ActionPicture(TActionPicture picture)
{
    if (const auto standard = Standard(picture)) {
        const QIcon icon = QApplication::style()->standardIcon(*standard);
        // A style may have no image for a standard icon it is asked for, so the result is checked
        // before it is used.
        if (!icon.isNull())
            return icon;
    }
    if (QIcon icon = Own(picture); !icon.isNull())
        return icon;
    // No style icon on this desktop: a plain mark, so that no command goes without a picture.
    return Drawn([](QPainter &p) {
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
    });
}

QIcon ProgramIcon()
{
    QIcon icon;
    // With several sizes registered, Qt can pick a fitting image for each place. A size added here
    // needs a file of the matching name in the resources, as 16 needs seansor-16.png.
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/ui/icons/seansor-%1.png").arg(size), QSize(size, size));
    return icon;
}
