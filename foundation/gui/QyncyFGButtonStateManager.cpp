/*
 * Keeps one current object: notifying a new one releases the previous tray button and makes the
 * new object current, while notifying the current one again presses it down. Notify always returns
 * false.
 */
#include "foundation/gui/QyncyFGButtonStateManager.h"

#include "foundation/gui/QynCyFlatGriddedButton.h"

bool TQyncyFGButtonStateManager::Notify(QObject *i_o)
{
    if (i_o != m_NotifiedObject.data()) {
        if (auto *previous = GetNotifiedButton())
            previous->SetDown(false);
        m_NotifiedObject = i_o;
    } else if (auto *button = qobject_cast<TQynCyFlatGriddedButton *>(i_o)) {
        button->SetDown(true);
    }
    return false;
}

TQynCyFlatGriddedButton *TQyncyFGButtonStateManager::GetNotifiedButton() const
{
    return qobject_cast<TQynCyFlatGriddedButton *>(m_NotifiedObject.data());
}
