#include "foundation/gui/QynInputField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

TQynInputField::TQynInputField(QWidget *i_Parent)
    : TQynCyPanel(i_Parent)
{
    m_Edit = new QLineEdit(this);
    m_Edit->setFrame(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_Edit);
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
    const QColor background = isEnabled() ? Degrade().FromColor : Degrade().FromColor.darker(108);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, FontColor());
    QColor hint = FontColor();
    hint.setAlpha(120);
    pal.setColor(QPalette::PlaceholderText, hint);
    m_Edit->setPalette(pal);
    m_Edit->setFont(font());
    setFixedHeight(m_Edit->sizeHint().height() + 12);
}
