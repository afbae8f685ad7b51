#include "kespCPixmapLabel.h"

#include <QResizeEvent>

kespCPixmapLabel::kespCPixmapLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
{
    // Lets a layout shrink the label below the size of its picture.
    setMinimumSize(1, 1);
}

kespCPixmapLabel::~kespCPixmapLabel() = default;

void kespCPixmapLabel::setPixmap(const QPixmap& pixmap)
{
    m_source = pixmap;
    QLabel::setPixmap(pixmap);
}

void kespCPixmapLabel::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    if (m_source.isNull())
        return;
    QLabel::setPixmap(m_source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
