/*
 * Wraps a frameless line edit in a skinned panel and keeps the edit's palette and font, and the
 * field's fixed height, matched to the panel. SyncEditLook runs at construction, after a new
 * gradient, and on font, palette or enabled changes. When disabled, the panel paints a translucent
 * layer over itself. Password mode gives the edit a style whose mask character is '*'.
 */
#include "foundation/gui/QynInputField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>

TQynInputField::TQynInputField(QWidget *i_Parent)
    : TQynCyPanel(i_Parent)
{
    m_Edit = new QLineEdit(this);
    m_Edit->setFrame(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_Edit);
    // Focus given to the field passes on to the edit, so tab order and setFocus reach the text.
    setFocusProxy(m_Edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SyncEditLook();
}

void TQynInputField::SetHint(const QString &i_StrHint)
{
    m_Edit->setPlaceholderText(i_StrHint);
    setToolTip(i_StrHint);
}

void TQynInputField::SetDegrade(const TQynDegrade &i_Degrade)
{
    TQynCyPanel::SetDegrade(i_Degrade);
    SyncEditLook();
}

namespace {

// The '*' mask character of the password fields.
class TStarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint i_Hint, const QStyleOption *i_Option, const QWidget *i_Widget,
                  QStyleHintReturn *o_Return) const override
    {
        if (i_Hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(i_Hint, i_Option, i_Widget, o_Return);
    }
};

} // namespace

void TQynInputField::SetPasswordMode(bool i_bMasked)
{
    // An edit whose style is already a proxy style keeps it, so repeated calls add no further
    // styles. Parenting the style to the edit deletes it together with the edit.
    if (i_bMasked && !m_Edit->style()->inherits("QProxyStyle")) {
        auto *style = new TStarPasswordStyle;
        style->setParent(m_Edit);
        m_Edit->setStyle(style);
    }
    m_Edit->setEchoMode(i_bMasked ? QLineEdit::Password : QLineEdit::Normal);
}

void TQynInputField::paintEvent(QPaintEvent *i_Event)
{
    TQynCyPanel::paintEvent(i_Event);
    if (!isEnabled()) {
        // The same shade as the disabled edit inside, so the whole field reads as disabled.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 19));
    }
}

void TQynInputField::changeEvent(QEvent *i_Event)
{
    if (i_Event->type() == QEvent::FontChange || i_Event->type() == QEvent::PaletteChange ||
        i_Event->type() == QEvent::EnabledChange)
        SyncEditLook();
    TQynCyPanel::changeEvent(i_Event);
}

void TQynInputField::SyncEditLook()
{
    if (!m_Edit)
        return;
    // The edit sits on the panel's background and writes in the panel's font colour.
    QPalette pal = m_Edit->palette();
    // A disabled field shows a darker shade of the gradient's start colour.
    const QColor background = isEnabled() ? Degrade().FromColor : Degrade().FromColor.darker(108);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, FontColor());
    // The hint uses the text colour made translucent, so it reads fainter than typed text.
    QColor hint = FontColor();
    hint.setAlpha(120);
    pal.setColor(QPalette::PlaceholderText, hint);
    m_Edit->setPalette(pal);
    m_Edit->setFont(font());
    // The field's height follows the edit's preferred height, so a font change resizes the field
    // as well.
    setFixedHeight(m_Edit->sizeHint().height() + 12);
}
