/*
 * Builds, sorts and reloads animation items so that a test can loop over the types and treat them
 * alike. Three range tests split the types into lines, shapes and ellipses, and each family has
 * its own item class. drawitemsMakeItem turns a type into a filled-in item, passing plain lines
 * and ellipses on to the two smaller builders. drawitemsReadItem uses the same ranges to choose
 * the class that loads an element. Builders and reader return bare pointers from new, so the
 * caller has to delete the item or hand it to an owner.
 */
#ifndef DRAWITEMSFACTORY_H
#define DRAWITEMSFACTORY_H

// Items of every type, made the way the drawing view makes them (the
// constructor, then look and geometry), so that tests can run one check
// over all types.

#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespIAnimationObject.h"

#include <QList>

using ObjType = kespIAnimationObject::OBJECTTYPE;

inline QList<ObjType> drawitemsAllTypes()
{
    // Kept by hand: a type missing here is skipped by any test that loops over this list, without
    // an error.
    return {kespIAnimationObject::OBJ_LINE,        kespIAnimationObject::OBJ_CURVE,
            kespIAnimationObject::OBJ_SNAKELINE,   kespIAnimationObject::OBJ_CHAINLINE,
            kespIAnimationObject::OBJ_CHAINLINE_SMALL, kespIAnimationObject::OBJ_ARROW,
            kespIAnimationObject::OBJ_CURVEARROW,  kespIAnimationObject::OBJ_SNAKEARROW,
            kespIAnimationObject::OBJ_RECT,        kespIAnimationObject::OBJ_POLYGON,
            kespIAnimationObject::OBJ_NAMEITEM,    kespIAnimationObject::OBJ_TEXTITEM,
            kespIAnimationObject::OBJ_CIRCLE,      kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE,
            kespIAnimationObject::OBJ_HIGHLIGHTSPOT, kespIAnimationObject::OBJ_SPOT,
            kespIAnimationObject::OBJ_CHAINELLIPSE, kespIAnimationObject::OBJ_CHAINCIRCLE};
}

inline bool drawitemsIsLine(ObjType type)
{
    // Compares enum values, so it holds only while the line types stay together in the enum, from
    // OBJ_LINE to OBJ_SNAKEARROW. The two tests below depend on the order in the same way.
    return type >= kespIAnimationObject::OBJ_LINE && type <= kespIAnimationObject::OBJ_SNAKEARROW;
}

inline bool drawitemsIsShape(ObjType type)
{
    return type >= kespIAnimationObject::OBJ_RECT && type <= kespIAnimationObject::OBJ_TEXTITEM;
}

inline bool drawitemsIsEllipse(ObjType type)
{
    return type >= kespIAnimationObject::OBJ_CIRCLE && type <= kespIAnimationObject::OBJ_CHAINCIRCLE;
}

inline kespCAnimationLineItem* drawitemsMakeLine(ObjType type, const QPointF& start, const QPointF& end,
                                                 const QColor& colour = Qt::red, int penSize = 6,
                                                 Qt::PenStyle style = Qt::SolidLine)
{
    auto* item = new kespCAnimationLineItem(type);
    item->setColor(colour);
    item->setLineStyle(style);
    item->setPenSize(penSize);
    item->setStartPoint(start);
    // Begins with zero length at the press point, then the next call stretches the line to its
    // real end.
    item->setEndPoint(start);
    item->setEndPoint(end);
    return item;
}

// A ring or disc dragged from press to release, as the drawing view does it.
inline kespCAnimationHighlightEllipse* drawitemsMakeEllipse(ObjType type, const QPointF& press, const QPointF& release,
                                                            const QColor& colour = Qt::red, int penSize = 6,
                                                            Qt::PenStyle style = Qt::SolidLine)
{
    const bool spotTool = type == kespIAnimationObject::OBJ_HIGHLIGHTSPOT;
    // OBJ_HIGHLIGHTSPOT is not passed to the constructor: the item is made as OBJ_HIGHLIGHTELLIPSE
    // and becomes a spot through setSpot(true) at the end.
    auto* item = new kespCAnimationHighlightEllipse(spotTool ? kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE : type, false);
    item->setColor(colour);
    item->setPenSize(penSize);
    // Normalizing keeps width and height from going negative when the drag runs left or up. Press
    // (150, 150) and release (230, 180) give x 150, y 150, 80 wide and 30 high, and so does the
    // reverse drag.
    const QRectF dragged = QRectF(press, release).normalized();
    // These two types are sized through setEllipse and take the style; the others go through
    // setRect, and `style` has no effect on them.
    if (type == kespIAnimationObject::OBJ_CIRCLE || type == kespIAnimationObject::OBJ_SPOT) {
        item->setCenter(press);
        item->setEllipse(press.x(), press.y(), 0, 0);
        item->setLineStyle(style);
        item->setEllipse(dragged.x(), dragged.y(), dragged.width(), dragged.height());
    } else {
        item->setCenter(press);
        item->setRect(press.x(), press.y(), 0, 0);
        item->setRect(dragged.x(), dragged.y(), dragged.width(), dragged.height());
    }
    item->setSpot(spotTool);
    return item;
}

// Every type with a typical geometry inside a 400 x 300 scene.
inline kespIAnimationObject* drawitemsMakeItem(ObjType type, const QColor& colour = Qt::red, int penSize = 6,
                                               Qt::PenStyle style = Qt::SolidLine)
{
    using O = kespIAnimationObject;
    // Chain links come before the general line case because they also need a rectangle at each
    // end. Each end point is the centre of its rectangle: (20, 40) plus half of 40 x 40 is (40,
    // 60). The link is solid whatever `style` says.
    if (type == O::OBJ_CHAINLINE || type == O::OBJ_CHAINLINE_SMALL) {
        auto* link = new kespCAnimationLineItem(type);
        link->setColor(colour);
        link->setLineStyle(Qt::SolidLine);
        link->setPenSize(penSize);
        link->setStartRect(QRectF(20, 40, 40, 40));
        link->setStartPoint(QPointF(40, 60));
        link->setEndRect(QRectF(220, 120, 60, 60));
        link->setEndPoint(QPointF(250, 150));
        return link;
    }
    if (drawitemsIsLine(type)) {
        auto* line = drawitemsMakeLine(type, QPointF(40, 60), QPointF(260, 140), colour, penSize, style);
        if (type == O::OBJ_CURVE || type == O::OBJ_CURVEARROW)
            line->setMidPoint(QPointF(150, 20));
        return line;
    }
    if (type == O::OBJ_RECT) {
        auto* rect = new kespCAnimationObject(type, QPointF(30, 40), QString(), penSize);
        rect->setColor(colour);
        rect->setLineStyle(style);
        // The fractions let a comparison notice geometry that was cut to whole numbers.
        rect->setRect(30.7, 40.2, 120.5, 80.9);
        return rect;
    }
    if (type == O::OBJ_POLYGON) {
        auto* polygon = new kespCAnimationObject(type, QPointF(60, 160), QString(), penSize);
        polygon->setColor(colour);
        polygon->setLineStyle(style);
        // The first corner repeats the constructor's position and is still appended, giving four
        // corners.
        polygon->appendPolygonPoint(QPointF(60, 160));
        polygon->appendPolygonPoint(QPointF(240.5, 160));
        polygon->appendPolygonPoint(QPointF(200, 60.25));
        polygon->appendPolygonPoint(QPointF(110, 40));
        return polygon;
    }
    if (type == O::OBJ_NAMEITEM) {
        auto* name = new kespCAnimationObject(type, QPointF(150, 150), QStringLiteral("Müller"), penSize);
        name->setColor(colour);
        name->setLineStyle(style);
        return name;
    }
    if (type == O::OBJ_TEXTITEM) {
        auto* text = new kespCAnimationObject(type, QPointF(200, 200), QStringLiteral("Tor"), penSize);
        text->setColor(colour);
        text->setLineStyle(style);
        return text;
    }
    // Whatever no branch above took ends up here as an ellipse.
    return drawitemsMakeEllipse(type, QPointF(150, 150), QPointF(230, 180), colour, penSize, style);
}

// The same item kind's own window test.
inline bool drawitemsHasPosition(kespIAnimationObject* item, qint64 t)
{
    // The test is called on the concrete class, so the casts find out which one it is. A null item
    // fails all three and gives false.
    if (auto* line = dynamic_cast<kespCAnimationLineItem*>(item))
        return line->hasAnimationPosition(t);
    if (auto* shape = dynamic_cast<kespCAnimationObject*>(item))
        return shape->hasAnimationPosition(t);
    if (auto* ellipse = dynamic_cast<kespCAnimationHighlightEllipse*>(item))
        return ellipse->hasAnimationPosition(t);
    return false;
}

// Reads an element back with the class that wrote it.
inline kespIAnimationObject* drawitemsReadItem(ObjType type, const QDomElement& element)
{
    // The class follows from `type` alone, not from the element, so pass the type the item was
    // made with.
    if (drawitemsIsLine(type))
        return new kespCAnimationLineItem(element);
    if (drawitemsIsShape(type))
        return new kespCAnimationObject(element);
    return new kespCAnimationHighlightEllipse(element);
}

#endif // DRAWITEMSFACTORY_H
