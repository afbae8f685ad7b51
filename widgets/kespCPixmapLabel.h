#ifndef KESPCPIXMAPLABEL_H
#define KESPCPIXMAPLABEL_H

#include <QLabel>
#include <QPixmap>

// A label that keeps its picture and shows it scaled to its own size, always
// from the full-quality source.
class kespCPixmapLabel : public QLabel
{
public:
    explicit kespCPixmapLabel(QWidget* parent = nullptr);
    ~kespCPixmapLabel() override;

    void setPixmap(const QPixmap& pixmap);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_source;
};

#endif // KESPCPIXMAPLABEL_H
