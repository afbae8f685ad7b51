#ifndef KESPCLINEEDIT_H
#define KESPCLINEEDIT_H

#include <QLineEdit>
#include <QProxyStyle>

#include "kespIConstants.h"

// Hides the text cursor of a clear-only field.
class kespCCustomLineEditProxyStyle : public QProxyStyle
{
public:
    kespCCustomLineEditProxyStyle();
    ~kespCCustomLineEditProxyStyle() override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

// Text field that accepts only what the pattern of its kind allows. It can be
// turned into a clear-only field that shows a value the program sets and
// lets the user do nothing but empty it.
class kespCLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit kespCLineEdit(QWidget* parent = nullptr);
    kespCLineEdit(kespIConstants::LINEEDITTYPE type, QWidget* parent = nullptr);
    kespCLineEdit(kespIConstants::LINEEDITTYPE type, const QString& text, QWidget* parent = nullptr);
    kespCLineEdit(const QString& text, QWidget* parent = nullptr);
    ~kespCLineEdit() override;

    void activateClearButton();

    // The pattern a kind validates with.
    static QString patternFor(int type);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPattern(const QString& pattern);

    kespCCustomLineEditProxyStyle* m_proxyStyle = nullptr;
};

#endif // KESPCLINEEDIT_H
