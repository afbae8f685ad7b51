#include "kespCMessageBox.h"

#include "kespCIconFactory.h"
#include "kespCPixmapLabel.h"
#include "kespCScreenService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

kespCMessageBox::kespCMessageBox(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , m_text(text)
    , m_type(kespIConstants::MESSAGE_NOTICE)
{
    setup();
}

kespCMessageBox::kespCMessageBox(kespIConstants::MESSAGETYPE type, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , m_text(text)
    , m_type(type)
{
    setup();
}

kespCMessageBox::~kespCMessageBox() = default;

void kespCMessageBox::setup()
{
    setModal(true);
    // Qt::Dialog keeps the box a window of its own even when a parent is
    // given; with the frameless hint alone it would become an embedded child
    // placed by screen coordinates, possibly out of sight while exec() waits.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    init();
    setLookAndFeel();
}

void kespCMessageBox::init()
{
    const bool confirm = m_type == kespIConstants::MESSAGE_CONFIRM;
    const bool question = m_type == kespIConstants::MESSAGE_QUESTION;

    m_okButton = new QPushButton(tr("ok"), this);
    if (question)
        m_okButton->setText(tr("ja"));

    if (confirm || question) {
        m_secondButton = new QPushButton(confirm ? tr("abbrechen") : tr("nein"), this);
        connect(m_secondButton, &QPushButton::clicked, this, &QDialog::reject);
    }

    kespCIconFactory factory;
    const kespIIconFactory::IconType iconType =
        (confirm || question) ? kespIIconFactory::QUOTATION : kespIIconFactory::EXCLAMATION;
    QPixmap* icon = factory.createIcon(iconType);
    kespCPixmapLabel* iconLabel = new kespCPixmapLabel(this);
    iconLabel->setPixmap(*icon);
    delete icon;
    kespCScreenService screen;
    const int side = screen.calculateSize(0.05, QStringLiteral("width"));
    iconLabel->setMaximumSize(side, side);

    QLabel* textLabel = new QLabel(m_text, this);
    textLabel->setAlignment(Qt::AlignCenter);
    // A long message (one that names a file, say) would otherwise widen the
    // box to the screen's limit and then lose its start, its end and the
    // icon beside it. Wrapped, it keeps the panel's width beside the icon, so
    // a short one still stands on one line.
    textLabel->setWordWrap(true);
    textLabel->setMinimumWidth(qMax(0, screen.calculateSize(0.25, QStringLiteral("width")) - side - 40));

    QHBoxLayout* upperRow = new QHBoxLayout();
    upperRow->addStretch();
    upperRow->addWidget(iconLabel, 0, Qt::AlignVCenter);
    upperRow->addSpacing(5);
    upperRow->addWidget(textLabel, 1, Qt::AlignCenter);
    upperRow->addStretch();

    QHBoxLayout* buttonRow = new QHBoxLayout();
    if (m_secondButton)
        buttonRow->addWidget(m_secondButton, 0, Qt::AlignLeft);
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton, 0, Qt::AlignRight);
    m_okButton->setDefault(true);

    QVBoxLayout* column = new QVBoxLayout();
    column->addStretch();
    column->addLayout(upperRow, 1);
    column->addStretch();
    column->addLayout(buttonRow, 0);

    m_contentBox = new QGroupBox(this);
    m_contentBox->setLayout(column);

    QVBoxLayout* boxLayout = new QVBoxLayout(this);
    // The panel fills the box: a margin around it would be translucent, and
    // a desktop without a compositor paints translucent areas black.
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(m_contentBox, 1, Qt::AlignCenter);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void kespCMessageBox::setLookAndFeel()
{
    kespCScreenService screen;
    const int w = screen.calculateSize(0.25, QStringLiteral("width"));
    m_contentBox->setMinimumSize(w, static_cast<int>(w * 0.4));

    QString sheet;
    sheet += QStringLiteral("QDialog {border-radius: 5px;border: 2px solid white;background-color: red;}QGroupBox {background-color:")
             + kespLIGHTGREY;
    sheet += QStringLiteral(";font: 12px;color: ") + kespDARKBLUE;
    sheet += QStringLiteral(";border: 2px solid white;border-radius: 5px;}QWidget {background-color:") + kespLIGHTGREY;
    sheet += QStringLiteral(";font: 12px;color: ") + kespDARKBLUE;
    sheet += QStringLiteral(";border: 2px solid ") + kespDARKBLUE;
    sheet += QStringLiteral(";border-radius: 5px;}QLabel {background-color:") + kespLIGHTGREY;
    sheet += QStringLiteral(";border: 0px solid") + kespDARKBLUE;
    sheet += QStringLiteral(";font: 12px;color:") + kespDARKBLUE;
    sheet += QStringLiteral(";}QPushButton {background-color:") + kespBLUE;
    sheet += QStringLiteral(";font: 12px;color: white;border-radius:5px;padding: 5px;border: 1px solid") + kespDARKBLUE;
    sheet += QStringLiteral(";}QPushButton::!enabled {background-color: rgb(191,191,191);color: rgb(191,191,191);border: 0px solid red;}"
                            "QPushButton::hover {background-color:")
             + kespBLUE;
    sheet += QStringLiteral(";}QPushButton::pressed {background-color:") + kespLIGHTBLUE;
    sheet += QStringLiteral(";border: 2px solid") + kespDARKBLUE;
    sheet += QStringLiteral(";}");
    setStyleSheet(sheet);
}

void kespCMessageBox::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
    kespCScreenService screen;
    const QRect primary = screen.getPrimaryScreen();
    move(primary.width() / 2 - width() / 2, primary.height() / 2 - height() / 2);
}
